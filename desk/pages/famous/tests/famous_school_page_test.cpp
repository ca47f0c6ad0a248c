// The famous-school page in the real main window, on the engine and the
// product's skins, against the local test service: the first visit, the
// province chooser and the region store, the lists offline, the tiles'
// layout and pictures, following and unfollowing.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "common/sysutil/text_conversion.h"
#include "desk/mainwnd/tests/main_frame_fixture.h"
#include "desk/pages/famous/area_chooser.h"
#include "desk/pages/famous/famous_school_page.h"
#include "desk/pages/famous/region_store.h"
#include "desk/pages/native_pages.h"
#include "desk/shell/native_pages_role.h"
#include "desk/ui/tests/window_driver.h"
#include "platform/win/codepage.h"
#include "platform/win/ui/window.h"

namespace {

namespace fs = std::filesystem;
using cef_test::RunUntil;
using famous::MxhjSchoolItem;

class FamousSchoolPageTest : public main_frame_test::MainFrameFixture {
protected:
    void TearDown() override {
        MainFrameFixture::TearDown();
        unsetenv("MIREL_SERVICE_ROOT");
    }

    // The window with the page installed, a member signed in whose
    // famous-school province is Hebei.
    void OpenSignedIn(int member = 1001) {
        MainFrameParts parts;
        parts.pages = &pages_;
        frame_parts_ = parts;
        // As start-up has it: the store follows the session's sign-ins.
        member_regions_.emplace(session_, regions_);
        frame_ = Open();
        if (member != 0) {
            UserRecord user;
            user.mid = member;
            frame_->Account().SignIn(user);
        }
        frame_->Account().ChooseArea(35);
        frame_->Navigator().ForgetLastTabClick();
    }

    void Click(DuiLib::CControlUI* control) {
        ASSERT_TRUE(control);
        DuiLib::TNotifyUI click;
        click.sType = L"click";
        click.pSender = control;
        static_cast<DuiLib::WindowImplBase*>(frame_)->OnClick(click);
    }

    DuiLib::CControlUI* Control(const wchar_t* name) {
        return frame_->GetPaintManager()->FindControl(name);
    }

    // Waits until `count` lists have been shown.
    bool ListsShown(int count) {
        return RunUntil([&] { return page_.LoadsShown() >= count; });
    }

    const MxhjSchoolItem* Tile(int school_id) {
        const int index = page_.FindSchoolItem(school_id);
        return index < 0 ? nullptr : &page_.Items()[index];
    }

    DuiLib::CControlUI* TileControl(int school_id, const wchar_t* name) {
        const MxhjSchoolItem* tile = Tile(school_id);
        if (!tile) {
            return nullptr;
        }
        return static_cast<DuiLib::CContainerUI*>(tile->root->GetInterface(L"Container"))
            ->FindSubControl(name);
    }

    std::wstring Text(DuiLib::CControlUI* control) {
        return control ? control->GetText().GetData() : L"(none)";
    }

    bool ChooserVisible() {
        famous::MXHJAreaSelectWnd* chooser = page_.Chooser();
        return chooser && win::IsWindowVisible(chooser->GetHWND());
    }

    void ChooseInChooser(const wchar_t* button) {
        famous::MXHJAreaSelectWnd* chooser = page_.Chooser();
        ASSERT_TRUE(chooser);
        DuiLib::TNotifyUI click;
        click.sType = L"click";
        click.pSender = chooser->GetPaintManager()->FindControl(button);
        ASSERT_TRUE(click.pSender);
        chooser->OnClick(click);
    }

    std::string DataFile(const std::string& name) { return home_.DataHome() + "/Mirel/" + name; }

    // The pointer moves to the middle of the rectangle, as the display
    // tells the window.
    void MoveTo(const win::RECT& over) {
        const int x = (over.left + over.right) / 2;
        const int y = (over.top + over.bottom) / 2;
        win::SendMessageW(frame_->GetHWND(), win::WM_MOUSEMOVE, 0, win::MAKELPARAM(x, y));
    }

    famous::FamousSchoolPage page_{win::FromSystemPath(home_.Root() + "/regions.xml")};
    famous::XmlRegionStore regions_{win::FromSystemPath(home_.Root() + "/regions.xml")};
    std::optional<famous::MemberRegions> member_regions_;
    MainNativePages pages_{&page_, nullptr};
    MainFrame* frame_ = nullptr;
};

TEST_F(FamousSchoolPageTest, FirstVisitListsTheMembersProvinceWithTilesAndPictures) {
    OpenSignedIn();
    Click(Control(L"mxhj"));
    ASSERT_TRUE(page_.Built());
    EXPECT_EQ(Text(Control(L"ButtonAreaWndMXHJ")), L" 河北");
    ASSERT_TRUE(ListsShown(1));
    EXPECT_EQ(service_.CountRequests("/service/mxhj/nmxhj/schoolPage?mid=1001&areaId=35"), 1u);
    ASSERT_EQ(page_.Items().size(), 6u);
    EXPECT_TRUE(ControlVisible(frame_, L"TileLayoutSchool"));
    EXPECT_TRUE(ControlVisible(frame_, L"ButtonCareMXHJ"));
    EXPECT_FALSE(ControlVisible(frame_, L"ButtonMXLIST"));
    EXPECT_FALSE(ControlVisible(frame_, L"ButtonBackMXHJ"));

    // Texts, follow state and the new-paper count of each school.
    EXPECT_EQ(Text(Tile(21)->name), L"衡水中学");
    EXPECT_EQ(Text(Tile(21)->information), L"河北名校");
    EXPECT_EQ(Text(Tile(21)->new_count), L"3");
    EXPECT_EQ(Text(Tile(22)->new_count), L"0");
    EXPECT_EQ(Text(Tile(21)->follow), L"√ 已关注");
    EXPECT_FALSE(Tile(21)->follow->IsEnabled());
    EXPECT_EQ(Text(Tile(22)->follow), L"+ 关注");
    EXPECT_TRUE(Tile(22)->follow->IsEnabled());
    EXPECT_FALSE(Tile(21)->unfollow->IsVisible());
    EXPECT_EQ(Tile(21)->root->GetUserData(), L"21");

    // The picture comes off the UI thread and shows from a file of its own.
    ASSERT_TRUE(RunUntil([&] { return page_.PicturesShown() >= 1; }));
    const fs::path pictures = DataFile("pictures/mxhj");
    ASSERT_TRUE(fs::is_directory(pictures));
    // One of 20000 x 20000 pixels is not kept: its tile keeps the skin's.
    ASSERT_TRUE(RunUntil([&] { return service_.CountRequests("/pictures/blank.png") == 1; }));
    ASSERT_TRUE(RunUntil([&] {
        for (const auto& entry : fs::directory_iterator(pictures)) {
            if (entry.path().string().find(".part-") != std::string::npos) {
                return false;  // on its way
            }
        }
        return true;
    }));
    cef_test::RunFor(100);
    EXPECT_EQ(std::distance(fs::directory_iterator(pictures), fs::directory_iterator()), 1);
    auto* bomb = static_cast<DuiLib::CButtonUI*>(Tile(22)->picture->GetInterface(L"Button"));
    ASSERT_TRUE(bomb);
    EXPECT_EQ(win::ToSystemPath(bomb->GetNormalImage()), "mxhj/school_default.png");
}

// The program's end while the pictures wait for a service that never
// sends them: the page's workers stop at once.
TEST_F(FamousSchoolPageTest, TheWorkersStopAtOnceWhilePicturesWaitForASilentService) {
    ASSERT_TRUE(service_.SetRule(R"({"path": "/famous_school/pictures/*", "stall": true})"));
    OpenSignedIn();
    Click(Control(L"mxhj"));
    ASSERT_TRUE(ListsShown(1));
    ASSERT_TRUE(RunUntil([&] {
        return service_.CountRequests("/famous_school/pictures/hengshui.png") +
                   service_.CountRequests("/famous_school/pictures/xian.png") >=
               1;
    }));
    const auto start = std::chrono::steady_clock::now();
    page_.StopWorkers();
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(took, 2.0) << "the stop waited for the service";
    EXPECT_EQ(page_.PicturesShown(), 0);
}

TEST_F(FamousSchoolPageTest, PaperCountsTakeTheLayoutOfTheirNumberOfDigits) {
    OpenSignedIn();
    Click(Control(L"mxhj"));
    ASSERT_TRUE(ListsShown(1));
    struct Row {
        int school;  // its paper count
        bool hidden;
        int count_left;
        int count_width;
        int last_left;
    } rows[] = {
        {22, true, 0, 0, 0},        // "0"
        {25, false, 333, 15, 348},  // "7"
        {26, false, 333, 30, 363},  // "42"
        {21, false, 333, 40, 373},  // "123"
        {23, false, 333, 45, 378},  // "4567"
        {24, false, 333, 40, 373},  // "12345": as the skin has it
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.school);
        DuiLib::CControlUI* count = TileControl(row.school, L"LabelMXHJAllSetCount");
        DuiLib::CControlUI* last = TileControl(row.school, L"LabelMXHJLast");
        ASSERT_TRUE(count && last);
        EXPECT_EQ(count->IsVisible(), !row.hidden);
        EXPECT_EQ(last->IsVisible(), !row.hidden);
        EXPECT_EQ(TileControl(row.school, L"LabelMXHJFirst")->IsVisible(), !row.hidden);
        EXPECT_EQ(TileControl(row.school, L"LabelMXHJNO")->IsVisible(), row.hidden);
        if (row.hidden) {
            continue;
        }
        EXPECT_EQ(count->GetFixedXY().cx, row.count_left);
        EXPECT_EQ(count->GetFixedXY().cy, 28);
        EXPECT_EQ(count->GetFixedWidth(), row.count_width);
        EXPECT_EQ(count->GetFixedHeight(), 30);
        EXPECT_EQ(last->GetFixedXY().cx, row.last_left);
        EXPECT_EQ(last->GetFixedWidth(), 40);
    }
    EXPECT_EQ(Text(TileControl(23, L"LabelMXHJAllSetCount")), L"4567");
}

TEST_F(FamousSchoolPageTest, ChoosingAProvinceListsItKeepsItsCacheAndStoresItForTheMember) {
    OpenSignedIn();
    Click(Control(L"mxhj"));
    ASSERT_TRUE(ListsShown(1));
    ASSERT_TRUE(RunUntil([&] { return page_.PicturesShown() == 1; }));
    Click(Control(L"ButtonAreaWndMXHJ"));
    ASSERT_TRUE(ChooserVisible());
    ChooseInChooser(L"Buttonshanxi1MXHJ");
    ASSERT_TRUE(ListsShown(2));
    EXPECT_FALSE(ChooserVisible());
    EXPECT_EQ(Text(Control(L"ButtonAreaWndMXHJ")), L" 陕西");
    EXPECT_EQ(page_.CurrentArea(), 2807);
    EXPECT_EQ(service_.CountRequests("/service/mxhj/nmxhj/schoolPage?mid=1001&areaId=2807"), 1u);
    EXPECT_EQ(page_.Items().size(), 2u);
    EXPECT_TRUE(mirel::test::PathExists(DataFile("main/MXHJShanxi.txt")));
    std::string mid;
    std::string area;
    ASSERT_TRUE(regions_.LoadUserRegion(mid, area));
    EXPECT_EQ(mid, "1001");
    EXPECT_EQ(area, "2807");

    // A school picture named "Cookies" never replaces the browser's cookie
    // store: it is kept under a name of our own.
    ASSERT_TRUE(RunUntil([&] { return page_.PicturesShown() >= 3; }));
    EXPECT_FALSE(mirel::test::PathExists(DataFile("main/Cookies")));
    for (const auto& entry : fs::recursive_directory_iterator(home_.Root())) {
        if (entry.path().filename() == "Cookies") {
            EXPECT_NE(mirel::test::ReadFile(entry.path().string()).rfind("\x89PNG", 0), 0u)
                << entry.path();
        }
    }
}

TEST_F(FamousSchoolPageTest, AreaButtonOpensTheChooserAndASecondClickClosesIt) {
    OpenSignedIn();
    Click(Control(L"mxhj"));
    ASSERT_TRUE(ListsShown(1));
    DuiLib::CControlUI* button = Control(L"ButtonAreaWndMXHJ");
    Click(button);
    ASSERT_TRUE(ChooserVisible());
    // Placed under the button.
    win::RECT frame{};
    win::RECT chooser{};
    win::GetWindowRect(frame_->GetHWND(), &frame);
    win::GetWindowRect(page_.Chooser()->GetHWND(), &chooser);
    EXPECT_EQ(chooser.left, frame.left + button->GetPos().left);
    EXPECT_EQ(chooser.top, frame.top + button->GetPos().bottom);
    EXPECT_EQ(chooser.right - chooser.left, 653);
    Click(button);
    EXPECT_FALSE(ChooserVisible());
    EXPECT_FALSE(page_.ChooserShown());

    // Any other click closes it too, and a system close only hides it.
    Click(button);
    ASSERT_TRUE(ChooserVisible());
    Click(Control(L"ButtonCareMXHJ2"));
    EXPECT_FALSE(ChooserVisible());
    Click(button);
    ASSERT_TRUE(ChooserVisible());
    win::SendMessageW(page_.Chooser()->GetHWND(), win::WM_CLOSE, 0, 0);
    EXPECT_FALSE(ChooserVisible());
    EXPECT_FALSE(page_.ChooserShown());
    EXPECT_TRUE(win::IsWindow(page_.Chooser()->GetHWND()));
    Click(button);
    EXPECT_TRUE(ChooserVisible());
    EXPECT_EQ(page_.LoadsStarted(), 1) << "nothing was chosen";
}

// A reply of more schools than a province has: the first hundred become
// tiles, and the log says the rest were left out.
TEST_F(FamousSchoolPageTest, AHugeListShowsItsFirstHundredSchoolsAndSaysSo) {
    std::string page;
    for (int id = 1; id <= 150; ++id) {
        page += (page.empty() ? "" : ",") + std::string(R"({"schoolId": )") + std::to_string(id) +
                R"(, "schoolName": "s", "paperNum": "1", "content": "", "picPath": "", "mid": ""})";
    }
    const std::string body = R"({"listsum": [], "listpage": [)" + page + "]}";
    std::string rule = R"({"path": "/service/mxhj/nmxhj/schoolPage", "body": ")";
    for (char c : body) {
        rule += c == '"' ? std::string("\\\"") : std::string(1, c);
    }
    ASSERT_TRUE(service_.SetRule(rule + "\"}"));
    OpenSignedIn();
    Click(Control(L"mxhj"));
    ASSERT_TRUE(ListsShown(1));
    EXPECT_EQ(page_.Items().size(), 100u);
    EXPECT_EQ(page_.Items().back().record.school_id, 100);
    EXPECT_NE(Log().find(win::WideToUtf16Le(
                  L"MainFrame.addMX2LayoutMXHJ: 150 schools in the reply, the first 100 shown")),
              std::string::npos);
}

// A press on the page that sends no click (its header's background) takes
// the focus from the chooser's button, and the chooser goes with it.
TEST_F(FamousSchoolPageTest, TheChooserGoesWhenItsButtonLosesTheFocus) {
    OpenSignedIn();
    Click(Control(L"mxhj"));
    ASSERT_TRUE(ListsShown(1));
    const win::HWND hwnd = frame_->GetHWND();
    window_test::ClickControl(hwnd, Control(L"ButtonAreaWndMXHJ"));
    ASSERT_TRUE(ChooserVisible());
    ASSERT_EQ(frame_->GetPaintManager()->GetFocus(), Control(L"ButtonAreaWndMXHJ"));
    window_test::ClickControl(hwnd, Control(L"MXHJPageHeader"));
    EXPECT_NE(frame_->GetPaintManager()->GetFocus(), Control(L"ButtonAreaWndMXHJ"));
    EXPECT_FALSE(ChooserVisible());
    EXPECT_FALSE(page_.ChooserShown());
    // Its button opens it again.
    window_test::ClickControl(hwnd, Control(L"ButtonAreaWndMXHJ"));
    EXPECT_TRUE(ChooserVisible());
}

TEST_F(FamousSchoolPageTest, OfflineTheProvinceCacheShowsAndWithoutOneNothing) {
    OpenSignedIn();
    Click(Control(L"mxhj"));
    ASSERT_TRUE(ListsShown(1));
    ASSERT_TRUE(mirel::test::PathExists(DataFile("main/MXHJHebei.txt")));
    setenv("MIREL_SERVICE_ROOT", "http://127.0.0.1:1", 1);
    Click(Control(L"ButtonMXLIST"));
    ASSERT_TRUE(ListsShown(2));
    EXPECT_EQ(page_.Items().size(), 6u);
    EXPECT_EQ(Text(Tile(21)->name), L"衡水中学");
    page_.OnProvinceChosen(frame_->Sections(), L"广东");
    ASSERT_TRUE(ListsShown(3));
    EXPECT_TRUE(page_.Items().empty());
}

TEST_F(FamousSchoolPageTest, FollowOnlyOnTheReplyZeroAndUnfollowLeavesTheFollowedList) {
    OpenSignedIn();
    Click(Control(L"mxhj"));
    ASSERT_TRUE(ListsShown(1));
    Click(Tile(22)->follow);
    ASSERT_TRUE(RunUntil([&] { return page_.FollowRepliesSeen() == 1; }));
    EXPECT_EQ(service_.CountRequests("/service/mxhj/nmxhj/atten?mid=1001&schoolId=22"), 1u);
    EXPECT_EQ(Text(Tile(22)->follow), L"√ 已关注");
    EXPECT_FALSE(Tile(22)->follow->IsEnabled());
    EXPECT_TRUE(Tile(22)->line->IsVisible());

    ASSERT_TRUE(service_.SetRule(R"({"path": "/service/mxhj/nmxhj/atten", "body": "1"})"));
    Click(Tile(23)->follow);
    ASSERT_TRUE(RunUntil([&] { return page_.FollowRepliesSeen() == 2; }));
    EXPECT_EQ(Text(Tile(23)->follow), L"+ 关注");
    EXPECT_TRUE(Tile(23)->follow->IsEnabled());
    EXPECT_FALSE(Tile(23)->unfollow->IsVisible());

    // The followed list: its count, and a school unfollowed there leaves it.
    Click(Control(L"ButtonCareMXHJ"));
    ASSERT_TRUE(ListsShown(2));
    EXPECT_TRUE(page_.FollowedView());
    ASSERT_EQ(page_.Items().size(), 3u);  // 11 of Shaanxi, 21 and 22
    EXPECT_EQ(Text(Control(L"LabelMyAttentionSchool")), L"3");
    EXPECT_TRUE(ControlVisible(frame_, L"ButtonMXLIST"));
    EXPECT_FALSE(ControlVisible(frame_, L"ButtonAreaWndMXHJ"));
    Click(Tile(21)->unfollow);
    ASSERT_TRUE(RunUntil([&] { return page_.FollowRepliesSeen() == 3; }));
    EXPECT_EQ(page_.FindSchoolItem(21), -1);
    EXPECT_EQ(page_.Items().size(), 2u);
    EXPECT_EQ(Text(Control(L"LabelMyAttentionSchool")), L"2");

    // A recommended school opened over the followed list keeps that list
    // behind its papers (never a province list of area 0 cached as Beijing's).
    page_.OnRecommendedSchool(frame_->Sections(), 22);
    ASSERT_TRUE(ListsShown(3));
    EXPECT_EQ(service_.CountRequests("/service/mxhj/nmxhj/attenschool?mid=1001"), 2u);
    EXPECT_EQ(service_.CountRequests("/service/mxhj/nmxhj/schoolPage?mid=1001&areaId=0"), 0u);
    EXPECT_EQ(page_.Items().size(), 2u);
}

TEST_F(FamousSchoolPageTest, SchoolOpensItsPapersAndBackReturnsToTheList) {
    OpenSignedIn();
    Click(Control(L"mxhj"));
    ASSERT_TRUE(ListsShown(1));
    Click(Tile(21)->picture);
    EXPECT_TRUE(frame_->Sections().GetTabFlag("mxhj"));
    EXPECT_TRUE(ControlVisible(frame_, L"ButtonBackMXHJ"));
    EXPECT_FALSE(ControlVisible(frame_, L"ButtonAreaWndMXHJ"));
    ASSERT_TRUE(RunUntil([&] {
        CefRefPtr<CefBrowser> browser = web_client_->Sections().BrowserOf(kSectionMxhj);
        return browser &&
               browser->GetMainFrame()->GetURL().ToString().find(
                   "/html/mxhj/SchoolPaper.html?flag=1&schoolId=21") != std::string::npos;
    }));
    Click(Control(L"ButtonBackMXHJ"));
    EXPECT_FALSE(frame_->Sections().GetTabFlag("mxhj"));
    EXPECT_TRUE(ControlVisible(frame_, L"ButtonAreaWndMXHJ"));
    ASSERT_TRUE(ListsShown(2));
    EXPECT_EQ(page_.Items().size(), 6u);
}

// The section's pages hand the introduction and the school papers' path
// over through the real bridge: the page keeps them (the path whole, however
// long, taken once), the way back from a school's papers follows the path,
// the end of every click of the window ends the introduction, and the
// papers' follow buttons follow the school they are of.
TEST_F(FamousSchoolPageTest, ThePagesHandOversAreThePagesOwnAndTheWayBackFollowsThem) {
    OpenSignedIn();
    constexpr int kPageKind = 12;
    frame_->Sections().NavigateTab(Url("/html/test_c/binding.html"), kPageKind);
    CefRefPtr<CefBrowser> page;
    ASSERT_TRUE(RunUntil([&] {
        page = web_client_->Sections().BrowserOf(kPageKind);
        return page && !page->IsLoading() &&
               page->GetMainFrame()->GetURL().ToString().find("binding.html") != std::string::npos;
    }));
    auto sends = [&](const std::string& script) {
        page->GetMainFrame()->ExecuteJavaScript(script, "", 0);
    };

    const std::string long_path = "/" + std::string(1000, 'a') + "中文";
    sends("send('mxOnclickIntroduction'); send('mxSchoolPaper', ['" + long_path + "'])");
    std::wstring url;
    ASSERT_TRUE(RunUntil([&] { return page_.IntroOpened() && page_.TakeSchoolPaperUrl(url); }));
    EXPECT_EQ(url, Url(long_path));
    EXPECT_FALSE(page_.TakeSchoolPaperUrl(url)) << "taken once";
    Click(Control(L"mxhj"));
    EXPECT_FALSE(page_.IntroOpened()) << "a click ends the introduction";

    // Only a path on the service is followed; taken once, followed or not.
    const struct {
        const char* path;
        bool taken;
    } paths[] = {
        {"/html/mxhj/b.html", true}, {"@evil.example/x", false}, {".evil.example/x", false}};
    for (const auto& row : paths) {
        page_.SetSchoolPaperText(row.path);
        EXPECT_EQ(page_.TakeSchoolPaperUrl(url), row.taken) << row.path;
        EXPECT_FALSE(page_.TakeSchoolPaperUrl(url)) << row.path;
    }

    // Back from a school's papers to the path the page handed over.
    ASSERT_TRUE(ListsShown(1));
    Click(Tile(21)->picture);
    const std::string back = "/html/mxhj/SchoolPaper.html?flag=2&schoolId=8";
    sends("send('mxSchoolPaper', ['" + back + "'])");
    // The page's call has run once the path is pending (taken here and put
    // back).
    ASSERT_TRUE(RunUntil([&] {
        std::wstring pending;
        return page_.TakeSchoolPaperUrl(pending);
    }));
    page_.SetSchoolPaperText(back);
    Click(Control(L"ButtonBackMXHJ"));
    EXPECT_TRUE(RunUntil([&] {
        CefRefPtr<CefBrowser> browser = web_client_->Sections().BrowserOf(kSectionMxhj);
        return browser && browser->GetMainFrame()->GetURL().ToString() == service_.BaseUrl() + back;
    }));
    EXPECT_TRUE(frame_->Sections().GetTabFlag("mxhj")) << "the papers still show";

    // The papers' follow buttons follow the school they are of.
    ASSERT_EQ(Text(Tile(22)->follow), L"+ 关注");
    Click(Tile(22)->picture);
    sends("send('mxRelaAttention1', [])");
    EXPECT_TRUE(RunUntil([&] { return Text(Tile(22)->follow) == L"√ 已关注"; }));
    EXPECT_EQ(Text(Tile(21)->follow), L"√ 已关注") << "the other tile stays as it was";
}

TEST_F(FamousSchoolPageTest, FollowedTileUnderThePointerShowsItsUnfollowButton) {
    OpenSignedIn();
    Click(Control(L"mxhj"));
    ASSERT_TRUE(ListsShown(1));
    cef_test::RunFor(300);  // laid out
    MoveTo(Tile(21)->information->GetPos());
    EXPECT_TRUE(Tile(21)->unfollow->IsVisible());
    EXPECT_TRUE(Tile(21)->line->IsVisible());
    // Not followed: nothing to undo.
    MoveTo(Tile(22)->name->GetPos());
    EXPECT_FALSE(Tile(21)->unfollow->IsVisible());
    EXPECT_FALSE(Tile(22)->unfollow->IsVisible());
}

// The window's pointer moves reach the page: the tile under the pointer
// takes the highlight from the one before.
TEST_F(FamousSchoolPageTest, TheTileUnderThePointerTakesTheHighlight) {
    OpenSignedIn();
    Click(Control(L"mxhj"));
    ASSERT_TRUE(ListsShown(1));
    cef_test::RunFor(300);  // laid out
    constexpr DuiLib::DWORD kHot = 0xFFFCA717;
    constexpr DuiLib::DWORD kPlain = 0xFFE1E1E1;
    MoveTo(Tile(21)->information->GetPos());
    EXPECT_EQ(page_.Hover().Tile(), Tile(21)->root);
    EXPECT_EQ(Tile(21)->root->GetBorderColor(), kHot);
    MoveTo(Tile(22)->name->GetPos());
    EXPECT_EQ(page_.Hover().Tile(), Tile(22)->root);
    EXPECT_EQ(Tile(22)->root->GetBorderColor(), kHot);
    EXPECT_EQ(Tile(21)->root->GetBorderColor(), kPlain);
}

}  // namespace
