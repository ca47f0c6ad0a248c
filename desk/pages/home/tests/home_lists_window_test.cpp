// The home lists in the real main window against the local test service:
// the lists filled with their photos, damaged replies, a load that replaces
// a running one, the stop of a worker whose reply stalls, the auto-scroll
// and what stops its timer, the subject buttons and the province strip.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>

#include "common/sysutil/app_folders.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/core/posted/posted_payload.h"
#include "desk/mainwnd/tests/main_frame_fixture.h"
#include "desk/mainwnd/tests/main_frame_test_access.h"
#include "desk/pages/home/home_list_items.h"
#include "desk/pages/home/main_home_lists.h"
#include "desk/pages/service_picture.h"
#include "desk/shell/home_lists_role.h"
#include "platform/duilib/ui_render.h"
#include "platform/win/codepage.h"
#include "platform/win/files.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/paint.h"

namespace {

using cef_test::RunUntil;

constexpr char kTeachersPath[] = "/service/msct/home/qTeacherList";
// The service's area whose lists are long enough to scroll (100 rows each).
constexpr int kLongLists = 906;
// The rows a list shows of a longer reply.
constexpr int kShownRows = 100;
// The service's area whose lists never end.
constexpr int kEndlessLists = 910;
constexpr win::UINT_PTR kScrollTimer = 1001;

// The "request_timeout" setting, in seconds, while it lives.
class RequestLimit {
public:
    explicit RequestLimit(const char* seconds) { setenv(kName, seconds, 1); }
    ~RequestLimit() { unsetenv(kName); }
    RequestLimit(const RequestLimit&) = delete;
    RequestLimit& operator=(const RequestLimit&) = delete;

private:
    static constexpr char kName[] = "MIREL_REQUEST_TIMEOUT";
};

// The lists, counting the scroll timer's ticks that reach them.
class CountingLists : public MainHomeLists {
public:
    void OnTimer(HomeListArea& frame, win::UINT_PTR id) override {
        scroll_ticks += id == kScrollTimer;
        MainHomeLists::OnTimer(frame, id);
    }
    int scroll_ticks = 0;
};

class HomeListsWindowTest : public main_frame_test::MainFrameFixture {
protected:
    void SetUp() override {
        MainFrameFixture::SetUp();
        MainFrameParts parts;
        parts.lists = &lists_;
        frame_parts_ = parts;
        frame_ = Open();
        // The window's own first load (area 1) once its browser is there.
        ASSERT_TRUE(WaitForLoads());
        ASSERT_EQ(Rows(kTeacherList), 3);
    }

    void TearDown() override {
        MainFrameFixture::TearDown();
        lists_.StopWorkers();
    }

    DuiLib::CListUI* List(HomeListKind kind) {
        return dynamic_cast<DuiLib::CListUI*>(frame_->GetPaintManager()->FindControl(
            kind == kTeacherList ? L"teacher_list_tab" : L"school_list_tab"));
    }

    int Rows(HomeListKind kind) { return List(kind)->GetCount(); }

    // The workers have ended and the window has taken every record they
    // posted. A hundred rows with their photos take half a minute under the
    // sanitizers on a busy machine: the wait tells an end from a hang only.
    bool WaitForLoads() {
        const bool ended = RunUntil(
            [&] { return lists_.RunningWorkers() == 0 && posted_payload::Waiting() == 0; }, 90000);
        cef_test::RunFor(100);
        return ended;
    }

    // The row layout of row i (its name is the id).
    DuiLib::CContainerUI* RowLayout(HomeListKind kind, int i) {
        auto* element = dynamic_cast<DuiLib::CContainerUI*>(List(kind)->GetItemAt(i));
        return element ? dynamic_cast<DuiLib::CContainerUI*>(element->GetItemAt(0)) : nullptr;
    }

    // A row the list does not have reads as empty: a failed expectation
    // about the rows goes on to the next check, never into a null row.
    std::wstring PhotoImage(int i) {
        DuiLib::CContainerUI* layout = RowLayout(kTeacherList, i);
        auto* photo = layout ? dynamic_cast<DuiLib::CButtonUI*>(layout->GetItemAt(0)) : nullptr;
        return photo ? photo->GetNormalImage() : L"";
    }

    std::wstring ChildText(DuiLib::CContainerUI* layout, const wchar_t* name) {
        DuiLib::CControlUI* found = layout ? layout->FindSubControl(name) : nullptr;
        return found ? found->GetText().GetData() : L"";
    }

    std::wstring RowName(HomeListKind kind, int i) {
        DuiLib::CContainerUI* layout = RowLayout(kind, i);
        return layout ? layout->GetName().GetData() : L"";
    }

    // The home column shown, the long lists in it.
    void ShowLongLists() {
        frame_->Sections().ShowArea(kSections[kSectionSy].area);
        lists_.LoadHomeLists(*frame_, kLongLists);
        ASSERT_TRUE(WaitForLoads());
        ASSERT_EQ(Rows(kTeacherList), 100);
        ASSERT_TRUE(
            RunUntil([&] { return ScrollPhase() == HomeListScroller::Phase::kPausing; }, 5000));
    }

    // A click on the window's control of that name, as the skin kit
    // reports it.
    void Click(const wchar_t* name) {
        DuiLib::TNotifyUI click;
        click.sType = L"click";
        click.pSender = frame_->GetPaintManager()->FindControl(name);
        ASSERT_TRUE(click.pSender) << name;
        static_cast<DuiLib::WindowImplBase*>(frame_)->OnClick(click);
    }

    HomeListScroller::Phase ScrollPhase() const { return lists_.Scroller().phase(); }
    int Position(HomeListKind kind) { return List(kind)->GetScrollPos().cy; }

    // The ticks of the scroll timer within `ms` of running the loop.
    int TicksWithin(int ms) {
        const int before = lists_.scroll_ticks;
        cef_test::RunFor(ms);
        return lists_.scroll_ticks - before;
    }

    // The pointer moves to the point of the window, as the display tells it.
    void MovePointer(win::POINT at) {
        win::SendMessageW(frame_->GetHWND(), win::WM_MOUSEMOVE, 0, win::MAKELPARAM(at.x, at.y));
    }
    static win::POINT Centre(DuiLib::CControlUI* control) {
        const DuiLib::RECT r = control->GetPos();
        return win::POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    CountingLists lists_;
    MainFrame* frame_ = nullptr;
};

TEST_F(HomeListsWindowTest, ListsShowTheServicesTeachersWithPhotosAndItsSchools) {
    ASSERT_EQ(Rows(kSchoolList), 4);
    const std::wstring photo =
        mirel::ServicePictureFile(L"teachers", "/home_lists/photos/teacher1.png");
    ASSERT_FALSE(photo.empty());
    EXPECT_TRUE(win::PathFileExists(photo));
    EXPECT_EQ(PhotoImage(0), L"file='" + photo + L"' dest='2,2,52,52'");
    // A photo the service does not have shows the failure picture.
    EXPECT_EQ(PhotoImage(2), std::wstring(L"file='") + kFailedPhotoImage + L"' dest='2,2,52,52'");

    DuiLib::CContainerUI* second = RowLayout(kTeacherList, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(std::wstring(second->GetName().GetData()), L"5002");  // a number in the reply
    EXPECT_EQ(std::wstring(second->GetUserData().GetData()), L"YY");
    EXPECT_EQ(ChildText(second, L"teacher_name"), L"张晓");
    EXPECT_EQ(ChildText(second, L"teacher_Info"), L"英语教研组长");

    DuiLib::CContainerUI* school = RowLayout(kSchoolList, 1);
    ASSERT_NE(school, nullptr);
    EXPECT_EQ(std::wstring(school->GetName().GetData()), L"302");
    EXPECT_EQ(ChildText(school, L"school_name"), L"人大附中");
    EXPECT_EQ(ChildText(school, L"school_ico"), L"\u2234");
}

// Area 0 stands for 1; every damaged reply leaves the lists empty, a huge
// one shows its first hundred, numbers become texts.
TEST_F(HomeListsWindowTest, DamagedRepliesGiveEmptyListsAndNoCrash) {
    struct Case {
        int area;
        const char* what;
        int teachers;
        int schools;
    };
    const Case cases[] = {
        {901, "not JSON", 0, 0},
        {902, "an object at the root", 0, 0},
        {903, "members of the wrong type", 0, 0},
        {905, "an empty list", 0, 0},
        {908, "elements that are no objects", 0, 0},
        {904, "numbers for texts", 1, 1},
        {906, "a huge list", 100, 100},
        {0, "area 0 (as 1)", 3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lists_.LoadHomeLists(*frame_, c.area);
        ASSERT_TRUE(WaitForLoads());
        EXPECT_EQ(Rows(kTeacherList), c.teachers);
        EXPECT_EQ(Rows(kSchoolList), c.schools);
    }
    // The rows left out are not left out silently.
    for (const wchar_t* kind : {L"teachers", L"schools"}) {
        const std::wstring line = std::wstring(L"MainFrame.ParseRecommendLists: more ") + kind +
                                  L" in the reply, the first 100 shown";
        EXPECT_NE(Log().find(win::WideToUtf16Le(line)), std::string::npos);
    }
    lists_.LoadHomeLists(*frame_, 904);
    ASSERT_TRUE(WaitForLoads());
    EXPECT_EQ(RowName(kTeacherList, 0), L"7");
    EXPECT_EQ(ChildText(RowLayout(kTeacherList, 0), L"teacher_name"), L"42");
    EXPECT_EQ(ChildText(RowLayout(kSchoolList, 0), L"school_name"), L"12");
    EXPECT_EQ(service_.CountRequests(std::string(kTeachersPath) + "?proid=1"), 2u);
}

// A service that writes a byte-order mark before its lists gets the same
// rows, photos among them.
TEST_F(HomeListsWindowTest, RepliesAfterAByteOrderMarkShowTheSameRows) {
    constexpr int kMarkedLists = 914;
    lists_.LoadHomeLists(*frame_, kMarkedLists);
    ASSERT_TRUE(WaitForLoads());
    ASSERT_EQ(Rows(kTeacherList), 3);
    ASSERT_EQ(Rows(kSchoolList), 4);
    EXPECT_EQ(ChildText(RowLayout(kTeacherList, 1), L"teacher_name"), L"张晓");
    EXPECT_EQ(ChildText(RowLayout(kSchoolList, 1), L"school_name"), L"人大附中");
    const std::wstring photo =
        mirel::ServicePictureFile(L"teachers", "/home_lists/photos/teacher1.png");
    EXPECT_EQ(PhotoImage(0), L"file='" + photo + L"' dest='2,2,52,52'");
}

// Rows of long introductions (or school names) show whole however long the
// reply, up to the bytes a list keeps; past them, a list shows the rows
// whole before its cut, never none.
TEST_F(HomeListsWindowTest, LongRowsShowAndACutListShowsItsWholeRows) {
    // The cut is checked here, not the list request's 10 s: on a busy
    // machine the test service takes longer than that to write its 24 MB,
    // and the request ended empty. The request's limit is the wait's own.
    const RequestLimit limit("90");
    struct Case {
        int area;
        const char* what;
        int rows;
    };
    const Case cases[] = {
        {911, "40 rows of 64 KiB", 40},
        {912, "80 rows of 30 KiB", 80},
        {913, "24 rows of 1 MB, cut at 16 MiB", 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lists_.LoadHomeLists(*frame_, c.area);
        ASSERT_TRUE(WaitForLoads());
        ASSERT_EQ(Rows(kTeacherList), c.rows);
        ASSERT_EQ(Rows(kSchoolList), c.rows);
        EXPECT_EQ(RowName(kTeacherList, c.rows - 1), std::to_wstring(c.rows));
    }
}

// An introduction is the service's mark-up; one that asks for 100 million
// blanks ("{x 99999}" 4,000 times, 36 KB) once held the main thread in pango
// with gigabytes. Drawn, the list lays out what its rows show and no more.
TEST_F(HomeListsWindowTest, AnIntroductionAskingForMoreThanItsRowShowsIsDrawnAsItsRowShowsIt) {
    std::string intro;
    for (int i = 0; i < 4000; ++i) intro += "{x 99999}";
    std::string teachers;
    for (const char* mid : {"1", "2", "3"}) {
        teachers += std::string(teachers.empty() ? "" : ",") + R"({\"mid\": \")" + mid +
                    R"(\", \"tname\": \"t\", \"photoPath\": \"\", \"personalInfo\": \")" + intro +
                    R"(\", \"subject\": \"SX\"})";
    }
    ASSERT_TRUE(service_.SetRule(std::string(R"({"path": ")") + kTeachersPath +
                                 R"(", "times": 1, "body": "[)" + teachers + R"(]"})"));
    frame_->Sections().ShowArea(kSections[kSectionSy].area);
    lists_.LoadHomeLists(*frame_, 1);
    ASSERT_TRUE(WaitForLoads());
    ASSERT_EQ(Rows(kTeacherList), 3);
    ASSERT_TRUE(win::RenderWindowToSurface(frame_->GetHWND()));
    for (int i = 0; i < 3; ++i) {
        auto* info = dynamic_cast<DuiLib::CTextUI*>(
            RowLayout(kTeacherList, i)->FindSubControl(L"teacher_Info"));
        ASSERT_NE(info, nullptr);
        EXPECT_TRUE(info->IsShowHtml());
        EXPECT_EQ(info->GetText().size(), intro.size()) << "the text kept whole";
        const DuiLib::RECT box = info->GetPos();
        ASSERT_GT(box.right - box.left, 0) << "laid out";
        PangoLayout* layout = DuiLib::CRenderEngine::CreateTextLayout(
            frame_->GetPaintManager(), info->GetText().c_str(), info->GetFont(),
            info->GetTextStyle(), box, true);
        // A row's 170 x 32 pixels hold a few hundred characters at most.
        EXPECT_LE(g_utf8_strlen(pango_layout_get_text(layout), -1), 1000);
        g_object_unref(layout);
    }
}

// Photo paths that climb out of the service or name the browser's cookie
// store are kept under hashed names in the pictures folder only.
TEST_F(HomeListsWindowTest, PhotoPathsNeverBecomeLocalPaths) {
    lists_.LoadHomeLists(*frame_, 907);
    ASSERT_TRUE(WaitForLoads());
    ASSERT_EQ(Rows(kTeacherList), 3);
    EXPECT_NE(PhotoImage(1).find(GetAppDataDir() + L"/pictures/teachers/"), std::wstring::npos);
    EXPECT_EQ(PhotoImage(0), std::wstring(L"file='") + kFailedPhotoImage + L"' dest='2,2,52,52'");
    EXPECT_EQ(PhotoImage(2), PhotoImage(0));
    namespace fs = std::filesystem;
    const std::regex hashed("[0-9a-f]{64}(\\.[a-z0-9]{1,5})?");
    // The browser keeps its own "Cookies" elsewhere; nothing of that name
    // appears among the per-user data.
    for (const auto& entry : fs::recursive_directory_iterator(home_.DataHome())) {
        EXPECT_NE(entry.path().filename(), "Cookies") << entry.path();
    }
    for (const auto& entry :
         fs::directory_iterator(win::ToSystemPath(GetAppDataDir() + L"/pictures/teachers"))) {
        EXPECT_TRUE(std::regex_match(entry.path().filename().string(), hashed)) << entry.path();
    }
}

// Photos that would decode to gigabytes, or that never end, show the
// failure picture and leave no file behind; a good one beside them shows.
TEST_F(HomeListsWindowTest, PhotosTooLargeToShowOrToFetchShowTheFailurePicture) {
    ASSERT_TRUE(
        service_.SetRule(R"({"path": "/photos/huge.png", "body": "\u0089PNG", "repeat_to": )" +
                         std::to_string(1u << 30) + "}"));
    lists_.LoadHomeLists(*frame_, 909);
    ASSERT_TRUE(WaitForLoads());
    ASSERT_EQ(Rows(kTeacherList), 3);
    const std::wstring failed = std::wstring(L"file='") + kFailedPhotoImage + L"' dest='2,2,52,52'";
    EXPECT_EQ(PhotoImage(0), failed);
    EXPECT_EQ(PhotoImage(2), failed);
    const std::wstring good =
        mirel::ServicePictureFile(L"teachers", "/pictures/blank.png?w=54&h=54");
    EXPECT_EQ(PhotoImage(1), L"file='" + good + L"' dest='2,2,52,52'");
    for (const char* photo : {"/pictures/blank.png?w=20000&h=20000", "/photos/huge.png"}) {
        EXPECT_FALSE(win::PathFileExists(mirel::ServicePictureFile(L"teachers", photo))) << photo;
    }
}

// A second load while the first one's reply is on its way: only the new
// reply's rows, and a record of an earlier load that is still queued is
// dropped (and freed).
TEST_F(HomeListsWindowTest, ASecondLoadLeavesOnlyTheNewItems) {
    ASSERT_TRUE(service_.SetRule(std::string(R"({"path":")") + kTeachersPath +
                                 R"(","delay":2,"times":1,"body":"[{\"mid\":\"9999\"}]"})"));
    lists_.LoadHomeLists(*frame_, 2);
    ASSERT_TRUE(RunUntil(
        [&] { return service_.CountRequests(std::string(kTeachersPath) + "?proid=2") == 1; }));
    lists_.LoadHomeLists(*frame_, 3);
    ASSERT_TRUE(WaitForLoads());
    cef_test::RunFor(2500);  // past the first reply's delay
    ASSERT_EQ(Rows(kTeacherList), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(RowName(kTeacherList, i), L"9999");
    }

    auto stale = std::make_unique<RecommendedTeacher>();
    stale->mid = L"8888";
    stale->load = 1;
    win::PostMessageW(frame_->GetHWND(), WM_MRDK_ADD_TEACHER_ITEM,
                      HandOverPayload(std::move(stale)), 0);
    cef_test::RunFor(100);
    EXPECT_EQ(Rows(kTeacherList), 3);
    EXPECT_EQ(posted_payload::Waiting(), 0u);
}

// The tray menu's exit: a worker whose reply never comes is asked to end
// and joined within the bound, and none is left behind.
TEST_F(HomeListsWindowTest, StopWorkersEndsAWorkerOnAStalledReply) {
    ASSERT_TRUE(
        service_.SetRule(std::string(R"({"path":")") + kTeachersPath + R"(","stall":true})"));
    lists_.LoadHomeLists(*frame_, 5);
    ASSERT_TRUE(RunUntil(
        [&] { return service_.CountRequests(std::string(kTeachersPath) + "?proid=5") == 1; }));
    // The school list's worker, whose reply does come, ends by itself.
    ASSERT_TRUE(RunUntil([&] { return lists_.RunningWorkers() == 1u; }));
    lists_.StopWorkers();
    EXPECT_TRUE(lists_.WorkersJoined());
    EXPECT_EQ(lists_.WorkerCount(), 0u);
    cef_test::RunFor(100);
    EXPECT_EQ(Rows(kTeacherList), 0);
}

// Loads one after another do not keep a thread each.
TEST_F(HomeListsWindowTest, EndedWorkersAreJoinedAtTheNextLoad) {
    for (int i = 0; i < 5; ++i) {
        lists_.LoadHomeLists(*frame_, 905);
        ASSERT_TRUE(WaitForLoads());
    }
    lists_.LoadHomeLists(*frame_, 905);
    EXPECT_LE(lists_.WorkerCount(), 2u);
    ASSERT_TRUE(WaitForLoads());
}

// A service whose lists never end: the first rows are shown and the load
// ends, the rest of the reply never read.
TEST_F(HomeListsWindowTest, AnEndlessReplyShowsItsFirstRowsAndEnds) {
    lists_.LoadHomeLists(*frame_, kEndlessLists);
    ASSERT_TRUE(WaitForLoads());
    EXPECT_EQ(Rows(kTeacherList), kShownRows);
    EXPECT_EQ(Rows(kSchoolList), kShownRows);
}

// A page signing in again and again, each sign-in reloading both lists from
// a service whose lists never end: one load of each list at a time, the
// newest, whose rows are the ones shown.
TEST_F(HomeListsWindowTest, SignInsFromAPageKeepOneLoadOfEachList) {
    UserRecord member;
    member.mid = 5;
    member.province = kEndlessLists;
    std::size_t most_threads = 0;
    for (int i = 0; i < 30; ++i) {
        // The lists follow the session's sign-in, whichever way it came.
        frame_->Account().PageSignedIn(member);
        most_threads = std::max(most_threads, lists_.WorkerCount());
    }
    // A list's thread, and one that ended but is not joined yet.
    EXPECT_LE(most_threads, 4u);
    ASSERT_TRUE(WaitForLoads());
    EXPECT_EQ(Rows(kTeacherList), kShownRows);
    EXPECT_LE(lists_.WorkerCount(), 2u);
}

// WM_MRDK_REFRESH_HOME_LIST: the shown list ends on a whole row.
TEST_F(HomeListsWindowTest, TheShownListIsPagedToWholeRows) {
    frame_->Sections().ShowArea(kSections[kSectionSy].area);
    DuiLib::CControlUI* navigator = MainFrameTestAccess::Controls(*frame_).m_RightNavigator;
    ASSERT_TRUE(RunUntil([&] { return navigator->GetHeight() > 45; }));
    const int rest = (navigator->GetHeight() - 45) % 70;
    ASSERT_NE(rest, 0) << "the skin's navigator holds whole rows already";
    win::PostMessageW(frame_->GetHWND(), WM_MRDK_REFRESH_HOME_LIST, 0, 0);
    EXPECT_TRUE(RunUntil([&] { return List(kTeacherList)->GetInset().bottom == rest + 1; }));
}

// The lists' tabs, clicked in the window: the chosen one's line marked, its
// page shown and its rows fitted to the column.
TEST_F(HomeListsWindowTest, TheRecommendedListsTabsMarkTheirLineAndFitTheirRows) {
    DuiLib::CPaintManagerUI& manager = *frame_->GetPaintManager();
    Click(L"recommendschool");
    EXPECT_EQ(manager.FindControl(L"SchoolselectedLine")->GetBkColor(), 0xFF0872BAu);
    EXPECT_EQ(manager.FindControl(L"TeacherselectedLine")->GetBkColor(), 0xFFD3D3D3u);
    auto* tabs = static_cast<DuiLib::CTabLayoutUI*>(manager.FindControl(L"tab_main"));
    EXPECT_EQ(tabs->GetCurSel(), 1);
    const int height = MainFrameTestAccess::Controls(*frame_).m_RightNavigator->GetHeight();
    const int rest = (height - 45) % 36;
    if (rest != 0) {
        EXPECT_EQ(List(kSchoolList)->GetInset().bottom, rest + 1);
    }
    Click(L"recommendteacher");
    EXPECT_EQ(manager.FindControl(L"TeacherselectedLine")->GetBkColor(), 0xFF0872BAu);
    EXPECT_EQ(tabs->GetCurSel(), 0);
}

// The scroll timer wakes the program only while a list can move on screen:
// never for lists too short to scroll, once for a whole 5-second pause, and
// not at all with the window hidden or minimised or the home column away.
TEST_F(HomeListsWindowTest, TheScrollTimerRunsOnlyWhileAListCanMoveOnScreen) {
    using Phase = HomeListScroller::Phase;
    frame_->Sections().ShowArea(kSections[kSectionSy].area);
    cef_test::RunFor(200);
    // The service's own lists (3 and 4 rows) never move.
    EXPECT_EQ(ScrollPhase(), Phase::kIdle);
    EXPECT_EQ(TicksWithin(300), 0);

    ShowLongLists();
    EXPECT_EQ(lists_.Scroller().active(), kTeacherList);
    EXPECT_EQ(TicksWithin(300), 0);  // a pause is one timer

    const win::HWND hwnd = frame_->GetHWND();
    struct Away {
        const char* what;
        std::function<void()> go;
        std::function<void()> back;
    };
    const Away aways[] = {
        {"hidden", [&] { win::ShowWindow(hwnd, win::SW_HIDE); },
         [&] { win::ShowWindow(hwnd, win::SW_SHOW); }},
        {"minimised", [&] { win::ShowWindow(hwnd, win::SW_MINIMIZE); },
         [&] { win::ShowWindow(hwnd, win::SW_RESTORE); }},
        {"another section", [&] { frame_->Sections().ShowArea(kSections[kSectionMsct].area); },
         [&] { frame_->Sections().ShowArea(kSections[kSectionSy].area); }},
    };
    for (const Away& away : aways) {
        SCOPED_TRACE(away.what);
        away.go();
        EXPECT_TRUE(RunUntil([&] { return ScrollPhase() == Phase::kIdle; }, 2000));
        away.back();
        EXPECT_TRUE(RunUntil([&] { return ScrollPhase() == Phase::kPausing; }, 2000));
    }

    // The school page of "tab_main": the timer follows the list shown.
    auto* tabs =
        dynamic_cast<DuiLib::CTabLayoutUI*>(frame_->GetPaintManager()->FindControl(L"tab_main"));
    ASSERT_TRUE(tabs);
    tabs->SelectItem(kSchoolList);
    EXPECT_TRUE(RunUntil([&] { return lists_.Scroller().active() == kSchoolList; }, 2000));
    tabs->SelectItem(kTeacherList);
    EXPECT_TRUE(RunUntil([&] { return lists_.Scroller().active() == kTeacherList; }, 2000));

    // Reloaded with short lists: at rest again.
    lists_.LoadHomeLists(*frame_, 1);
    ASSERT_TRUE(WaitForLoads());
    EXPECT_TRUE(RunUntil([&] { return ScrollPhase() == Phase::kIdle; }, 2000));
}

// The pointer comes from the window's mouse messages, not from asking the
// display (whose pointer lies elsewhere): over the list at the pause's end
// it holds the list; leaving it scrolls three rows at once, then a pause.
TEST_F(HomeListsWindowTest, ThePointerOverAListHoldsItAndLeavingScrollsIt) {
    ShowLongLists();
    MovePointer(Centre(List(kTeacherList)));
    cef_test::RunFor(5600);  // past the pause
    EXPECT_EQ(Position(kTeacherList), 0);
    EXPECT_EQ(ScrollPhase(), HomeListScroller::Phase::kPausing);

    win::SendMessageW(frame_->GetHWND(), win::WM_MOUSELEAVE, 0, 0);
    EXPECT_TRUE(RunUntil([&] { return Position(kTeacherList) == 210; }, 3000));
    EXPECT_TRUE(RunUntil([&] { return ScrollPhase() == HomeListScroller::Phase::kPausing; }, 3000));
    cef_test::RunFor(300);
    EXPECT_EQ(Position(kTeacherList), 210);
}

// A pause broken off by hiding the window goes on where it stopped: the
// list neither scrolled while nobody saw it nor at once when shown again.
TEST_F(HomeListsWindowTest, APauseOffScreenGoesOnWhereItStopped) {
    ShowLongLists();
    cef_test::RunFor(2500);
    win::ShowWindow(frame_->GetHWND(), win::SW_HIDE);
    cef_test::RunFor(4000);
    EXPECT_EQ(Position(kTeacherList), 0);
    win::ShowWindow(frame_->GetHWND(), win::SW_SHOW);
    cef_test::RunFor(1000);
    EXPECT_EQ(Position(kTeacherList), 0);
    // About 2.5 s of the pause are left.
    EXPECT_TRUE(RunUntil([&] { return Position(kTeacherList) == 210; }, 8000));
}

TEST_F(HomeListsWindowTest, SubjectButtonsMarkTheNamedSubjectOrNone) {
    DuiLib::CPaintManagerUI& manager = *frame_->GetPaintManager();
    auto image = [&](const wchar_t* name) {
        return std::wstring(manager.FindControl(name)->GetBkImage());
    };
    EXPECT_EQ(image(L"Buttonyuwen"), L"mainWnd/sub_bg.png");
    lists_.SelectSubjectButton(*frame_, L"数学");
    EXPECT_EQ(image(L"Buttonyuwen"), L"");
    EXPECT_EQ(image(L"Buttonshuxue"), L"mainWnd/sub_bg.png");
    lists_.SelectSubjectButton(*frame_, L"音乐");
    for (const wchar_t* name : {L"Buttonyuwen", L"Buttonshuxue", L"Buttonzhengzhi"}) {
        EXPECT_EQ(image(name), L"") << name;
    }
}

// The subject switch's click puts the subject back to Chinese: its picture
// back to the first one, and "语文" marked.
TEST_F(HomeListsWindowTest, TheSubjectSwitchGoesBackToItsFirstPictureAndChinese) {
    DuiLib::CPaintManagerUI& manager = *frame_->GetPaintManager();
    auto* button = dynamic_cast<DuiLib::CButtonUI*>(manager.FindControl(L"ButtonSwitch"));
    ASSERT_TRUE(button);
    button->SetNormalImage(L"mainWnd/btn1b.png");
    lists_.SelectSubjectButton(*frame_, L"数学");
    ClickControl(frame_, L"ButtonSwitch");
    EXPECT_EQ(std::wstring(button->GetNormalImage()), L"mainWnd/btn1a.png");
    EXPECT_EQ(std::wstring(manager.FindControl(L"Buttonyuwen")->GetBkImage()),
              L"mainWnd/sub_bg.png");
    EXPECT_EQ(std::wstring(manager.FindControl(L"Buttonshuxue")->GetBkImage()), L"");
}

TEST_F(HomeListsWindowTest, TheStripArrowsTurnTheProvinceNames) {
    DuiLib::CPaintManagerUI& manager = *frame_->GetPaintManager();
    auto text = [&](int k) {
        const std::wstring name = L"ButtonMSCT" + std::to_wstring(k);
        return std::wstring(manager.FindControl(name.c_str())->GetText().GetData());
    };
    ASSERT_EQ(text(1), L"北京");
    ClickControl(frame_, L"ButtonLeft");
    EXPECT_EQ(text(1), L"新疆");
    EXPECT_EQ(text(2), L"北京");
    EXPECT_EQ(text(21), L"广西");
    ClickControl(frame_, L"ButtonRight");
    ClickControl(frame_, L"ButtonRight");
    EXPECT_EQ(text(1), L"天津");
    EXPECT_EQ(text(21), L"重庆");
}

}  // namespace
