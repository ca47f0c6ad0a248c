// The code-search page in the real main window of this process, on the
// engine and the product's skins, against the local test service: the
// history of each member, searches by code with their book card, video
// view and video list, damaged replies, an unreachable service and the
// back navigation.

#include "desk/pages/codesearch/code_search_page.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "common/net/tests/captured.h"
#include "desk/browser/web_client_addresses.h"
#include "desk/mainwnd/tests/main_frame_fixture.h"
#include "desk/mainwnd/tests/main_frame_test_access.h"
#include "desk/pages/answer/select_subject.h"
#include "desk/pages/codesearch/page_controls.h"
#include "desk/pages/codesearch/search_requests.h"
#include "desk/pages/service_picture.h"
#include "desk/shell/native_pages_role.h"
#include "platform/duilib/ui_html_text.h"
#include "platform/duilib/ui_render.h"
#include "platform/win/codepage.h"
#include "platform/win/files.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/paint.h"

namespace {

using cef_test::RunUntil;

constexpr int kMemberA = 1001;
constexpr int kMemberB = 1002;

std::string Narrow(const std::wstring& text) {
    return win::WideToMultiByte(win::CodePage::Utf8, text);
}

class CodeSearchPageTest : public main_frame_test::MainFrameFixture {
protected:
    void SetUp() override {
        MainFrameFixture::SetUp();
        MainFrameParts parts;
        parts.pages = &pages_;
        frame_parts_ = parts;
    }

    // The page and its answers go while the window is still there; the
    // window no longer reaches them.
    void TearDown() override {
        alive_.reset();
        if (frame_ && !frame_alive_.expired()) {
            frame_->SetParts(MainFrameParts());
        }
        page_.reset();
        answers_.reset();
        MainFrameFixture::TearDown();
    }

    // The window, past its start-up pages, with a member signed in.
    MainFrame* OpenSignedIn(int member) {
        frame_ = Open();
        EXPECT_TRUE(RunUntil([this] {
            CefRefPtr<CefBrowser> msct = web_client_->Sections().BrowserOf(kSectionMsct);
            return msct && !msct->IsLoading() && !web_client_->GetBrowser()->IsLoading();
        }));
        SignIn(member);
        return frame_;
    }

    void SignIn(int member) {
        if (member == 0) {
            frame_->Account().SignOut();
            return;
        }
        UserRecord user;
        user.mid = member;
        frame_->Account().SignIn(user);
    }

    // The section's tab, clicked as the quickbar reports it.
    // The first one opens the hidden video browser.
    void ClickTab() {
        frame_->Navigator().ForgetLastTabClick();
        ClickControl(frame_, L"znjf");
        EXPECT_TRUE(Settled());
        EXPECT_TRUE(RunUntil([this] { return web_client_->Sections().BrowserOf(kVideoPageKind); }));
    }

    bool Settled() {
        return RunUntil([this] { return page_->Pending() == 0; });
    }

    DuiLib::CControlUI* Control(const wchar_t* name) {
        return frame_->GetPaintManager()->FindControl(name);
    }

    std::wstring Text(const wchar_t* name) {
        DuiLib::CControlUI* control = Control(name);
        return control ? std::wstring(control->GetText().GetData()) : L"<missing>";
    }

    bool Shown(const wchar_t* name) {
        DuiLib::CControlUI* control = Control(name);
        return control && control->IsVisible();
    }

    // Types the code and clicks the search button; waits for the result.
    void SearchFor(const std::wstring& code) {
        Control(L"EditZNJFSearch")->SetText(code.c_str());
        ClickControl(frame_, L"btnZNJFOK");
        ASSERT_TRUE(Settled());
    }

    // The history cells on show, by book name.
    std::vector<std::wstring> HistoryNames() {
        std::vector<std::wstring> names;
        auto* list = codesearch::AsContainer(Control(L"layoutZNJFvideo"));
        for (int i = 0; list && i < list->GetCount(); ++i) {
            DuiLib::CControlUI* cell = list->GetItemAt(i);
            if (cell->GetName() == L"vLayoutZNJFhistory") {
                names.push_back(frame_->GetPaintManager()
                                    ->FindSubControlByName(cell, L"TextZNJFBookName")
                                    ->GetText()
                                    .GetData());
            }
        }
        return names;
    }

    std::vector<mirel::test::CapturedRequest> Sent(const std::string& path) {
        std::vector<mirel::test::CapturedRequest> found;
        for (const auto& request : mirel::test::Captured(service_)) {
            if (request.path.rfind(path, 0) == 0) {
                found.push_back(request);
            }
        }
        return found;
    }

    std::string Browsers() const {
        std::string all;
        for (const auto& [kind, browser] : web_client_->Sections().Browsers()) {
            all += std::to_string(kind) + " " + browser->GetMainFrame()->GetURL().ToString() + "\n";
        }
        return all;
    }

    std::string UrlOf(int kind) const {
        CefRefPtr<CefBrowser> browser = web_client_->Sections().BrowserOf(kind);
        return browser ? browser->GetMainFrame()->GetURL().ToString() : std::string();
    }

    bool BrowserShown(int kind) const {
        CefRefPtr<CefBrowser> browser = web_client_->Sections().BrowserOf(kind);
        return browser && Visible(browser);
    }

    std::unique_ptr<ZnjfAnswerDesk> answers_ = std::make_unique<ZnjfAnswerDesk>(service_.BaseUrl());
    std::unique_ptr<CodeSearchPage> page_ = std::make_unique<CodeSearchPage>(answers_.get());
    MainNativePages pages_{nullptr, page_.get()};
    MainFrame* frame_ = nullptr;
    // Tasks a test leaves queued look at it before they touch the test.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

TEST_F(CodeSearchPageTest, ASearchByCodeShowsTheBookCardAndRecordsTheBook) {
    OpenSignedIn(kMemberA);
    ClickTab();
    ASSERT_TRUE(page_->PageRoot());
    EXPECT_EQ(Text(L"TextZNJFTitle"), L"线上与线下的学习无缝链接");
    EXPECT_EQ(Text(L"EditZNJFSearch"), kZnjfPlaceholder);
    ASSERT_TRUE(RunUntil([this] { return HistoryNames().size() == 3; }));
    EXPECT_EQ(HistoryNames()[0], L"英语阅读训练");
    EXPECT_TRUE(win::PathFileExists(codesearch::HistoryCacheFile(kMemberA)));
    ASSERT_TRUE(RunUntil([this] { return web_client_->Sections().BrowserOf(kVideoPageKind); }))
        << "the first visit opens the hidden video browser";
    EXPECT_FALSE(BrowserShown(kVideoPageKind));

    SearchFor(L"BOOK1");
    EXPECT_EQ(page_->ViewState(), kZnjfBookCard);
    EXPECT_TRUE(Shown(L"btnZNJFSearckBookPic"));
    EXPECT_FALSE(Shown(L"vLayoutZNJFvideo"));
    EXPECT_EQ(Text(L"TextZNJFbname"), L"高中数学同步练习");
    EXPECT_EQ(Text(L"TextZNJFGrade"), L"高二");
    EXPECT_EQ(Text(L"TextZNJFProj"), L"数学（理科）");
    EXPECT_EQ(Text(L"TextZNJFQusNum"), L"12");
    EXPECT_EQ(Control(L"TextZNJFQusNum")->GetFixedWidth(), 55);
    EXPECT_TRUE(Shown(L"BtnZNJFBack"));
    EXPECT_EQ(Text(L"EditZNJFSearch"), kZnjfPlaceholder) << "the box is ready for the next code";
    // The picture: fetched into the program's own picture folder.
    auto* picture = codesearch::AsButton(Control(L"btnZNJFSearckBookPic"));
    ASSERT_TRUE(RunUntil([&] { return picture->GetNormalImage() && *picture->GetNormalImage(); }));
    const std::string file = Narrow(picture->GetNormalImage());
    EXPECT_NE(file.find("/Mirel/pictures/books/"), std::string::npos) << file;
    EXPECT_TRUE(win::PathFileExists(win::FromSystemPath(file)));
    // The service keeps the book in the member's history.
    ASSERT_TRUE(RunUntil([this] { return !Sent("/service/snmr/findbook/addHistory").empty(); }));
    EXPECT_EQ(Sent("/service/snmr/findbook/addHistory")[0].body, "mid=1001&bookId=501");
    EXPECT_EQ(Sent("/service/snmr/findbook/getBookOrVidoe")[0].body, "code=BOOK1");

    // Back: the history again, the searched book first.
    ClickControl(frame_, L"BtnZNJFBack");
    EXPECT_EQ(page_->ViewState(), kZnjfStart);
    EXPECT_FALSE(Shown(L"BtnZNJFBack"));
    EXPECT_FALSE(Shown(L"btnZNJFSearckBookPic"));
    ASSERT_TRUE(Settled());
    ASSERT_EQ(HistoryNames().size(), 3u);
    EXPECT_EQ(HistoryNames()[0], L"高中数学同步练习");
}

// A cover of 20000 x 20000 pixels (a few kilobytes of PNG) is refused by
// its header: nothing is kept and the card shows no picture.
TEST_F(CodeSearchPageTest, ACoverTooLargeToShowIsNotKept) {
    const std::string bomb = "/pictures/blank.png?w=20000&h=20000";
    const std::string book = R"({\"bookOrVidoe\": 0, \"book\": {\"bookId\": 509, )"
                             R"(\"bookCode\": \"BOOK9\", \"bookName\": \"大图\", )"
                             R"(\"imgPath\": \")" +
                             bomb + R"(\"}})";
    ASSERT_TRUE(service_.SetRule(R"({"path": "/service/snmr/findbook/getBookOrVidoe", )"
                                 R"("times": 1, "body": ")" +
                                 book + "\"}"));
    OpenSignedIn(kMemberA);
    ClickTab();
    SearchFor(L"BOOK9");
    ASSERT_EQ(page_->ViewState(), kZnjfBookCard);
    EXPECT_EQ(Text(L"TextZNJFbname"), L"大图");
    ASSERT_TRUE(RunUntil([this] { return service_.CountRequests("/pictures/blank.png") == 1; }));
    cef_test::RunFor(1500);
    auto* picture = codesearch::AsButton(Control(L"btnZNJFSearckBookPic"));
    EXPECT_TRUE(!picture->GetNormalImage() || !*picture->GetNormalImage());
    EXPECT_FALSE(win::PathFileExists(mirel::ServicePictureFile(L"books", bomb)));
}

// A book whose code holds "&" and "/" (only the history can hold such a
// code: the box keeps letters and digits) reaches the service whole.
// Right after start the famous-teacher section is on show; the first click
// on the tab builds the page, and no section's browser stays over it.
TEST_F(CodeSearchPageTest, TheFirstClickShowsThePageAndNoSectionBrowserOverIt) {
    OpenSignedIn(kMemberA);
    ASSERT_TRUE(BrowserShown(kSectionMsct));
    ClickTab();
    cef_test::RunFor(300);
    EXPECT_TRUE(page_->PageRoot() && page_->PageRoot()->IsVisible());
    for (const auto& [kind, browser] : web_client_->Sections().Browsers()) {
        EXPECT_FALSE(Visible(browser)) << "the browser of kind " << kind << " shows";
    }
    EXPECT_FALSE(Visible(web_client_->GetBrowser()));
}

TEST_F(CodeSearchPageTest, AHistoryBookIsLookedUpByItsWholeCode) {
    OpenSignedIn(kMemberA);
    ClickTab();
    ASSERT_TRUE(RunUntil([this] { return HistoryNames().size() == 3; }));
    DuiLib::TNotifyUI click;
    click.sType = L"click";
    auto* list = codesearch::AsContainer(Control(L"layoutZNJFvideo"));
    for (int i = 0; i < list->GetCount(); ++i) {
        DuiLib::CControlUI* cell = list->GetItemAt(i);
        if (cell->GetName() == L"vLayoutZNJFhistory") {
            click.pSender = frame_->GetPaintManager()->FindSubControlByName(cell, L"btnZNJFShPic");
            break;
        }
    }
    ASSERT_TRUE(click.pSender);
    static_cast<DuiLib::WindowImplBase*>(frame_)->OnClick(click);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Sent("/service/snmr/findbook/getBookOrVidoe").at(0).body, "code=A%26B%2FC");
    EXPECT_EQ(page_->ViewState(), kZnjfBookCard);
    EXPECT_EQ(Text(L"TextZNJFbname"), L"英语阅读训练");

    // Its new questions: the list page in the section's browser, the code
    // encoded in its address, the title with the count.
    ClickControl(frame_, L"TextZNJFQusNum");
    EXPECT_EQ(page_->ViewState(), kZnjfNewQuestions);
    ASSERT_TRUE(RunUntil([this] {
        return UrlOf(kSectionZnjf)
                   .find(
                       "/html/snmr/newtitle/snGoodPapeList.html?bookCode=A%26B%2FC"
                       "&bookId=503&subjectId=YY&titleSum=4") != std::string::npos;
    })) << Browsers();
    EXPECT_FALSE(page_->PageRoot()->IsVisible());
    EXPECT_NE(Text(L"TextZNJFTitle").find(L"新增试题："), std::wstring::npos);

    // Back from the list: the card of the same book, recorded again.
    const size_t recorded = Sent("/service/snmr/findbook/addHistory").size();
    ClickControl(frame_, L"BtnZNJFBack");
    ASSERT_TRUE(Settled());
    EXPECT_EQ(page_->ViewState(), kZnjfBookCard);
    EXPECT_TRUE(page_->PageRoot()->IsVisible());
    EXPECT_EQ(Text(L"TextZNJFbname"), L"英语阅读训练");
    ASSERT_TRUE(
        RunUntil([&] { return Sent("/service/snmr/findbook/addHistory").size() > recorded; }));
}

// The window's pointer moves reach the page: the history cell under the
// pointer takes the hovered look (its shade hidden) from the one before.
TEST_F(CodeSearchPageTest, TheHistoryCellUnderThePointerLooksHovered) {
    OpenSignedIn(kMemberA);
    ClickTab();
    ASSERT_TRUE(RunUntil([this] { return HistoryNames().size() == 3; }));
    cef_test::RunFor(300);  // laid out
    std::vector<DuiLib::CControlUI*> cells;
    auto* list = codesearch::AsContainer(Control(L"layoutZNJFvideo"));
    for (int i = 0; i < list->GetCount(); ++i) {
        if (list->GetItemAt(i)->GetName() == L"vLayoutZNJFhistory") {
            cells.push_back(list->GetItemAt(i));
        }
    }
    ASSERT_GE(cells.size(), 2u);
    DuiLib::CPaintManagerUI& manager = *frame_->GetPaintManager();
    auto sub = [&](DuiLib::CControlUI* cell, const wchar_t* name) {
        return manager.FindSubControlByName(cell, name);
    };
    auto move_onto = [&](DuiLib::CControlUI* control) {
        const DuiLib::RECT r = control->GetPos();
        win::SendMessageW(frame_->GetHWND(), win::WM_MOUSEMOVE, 0,
                          win::MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    };
    move_onto(sub(cells[0], L"TextZNJFBookName"));
    EXPECT_EQ(page_->Hover().HistoryCell(), cells[0]);
    EXPECT_FALSE(sub(cells[0], L"vLayoutZNJFtransparent")->IsVisible());
    move_onto(sub(cells[1], L"TextZNJFBookName"));
    EXPECT_EQ(page_->Hover().HistoryCell(), cells[1]);
    EXPECT_FALSE(sub(cells[1], L"vLayoutZNJFtransparent")->IsVisible());
    EXPECT_TRUE(sub(cells[0], L"vLayoutZNJFtransparent")->IsVisible());
}

// A book named in the mark-up of the title ("{x 99999}" 4,000 times, 36 KB:
// 100 million blanks once drawn) shows its name as it stands; only the
// count is marked up, and the title costs what its control shows.
TEST_F(CodeSearchPageTest, NamesFromTheServiceShowAsTheyStandInTheMarkedUpTitle) {
    std::string name;
    for (int i = 0; i < 4000; ++i) name += "{x 99999}";
    ASSERT_TRUE(service_.SetRule(
        R"({"path": "/service/snmr/findbook/getBookOrVidoe", "times": 1, "body": )"
        R"("{\"bookOrVidoe\": 0, \"book\": {\"bookId\": 510, \"bookCode\": \"MARKUP1\", )"
        R"(\"bookName\": \")" +
        name +
        R"(\", \"gradeName\": \"<b>高二\", \"subjectName\": \"{c #FFFF0000}数学\", )"
        R"(\"subjectId\": \"SX\", \"newTitleNum\": 3}}"})"));
    OpenSignedIn(kMemberA);
    ClickTab();
    SearchFor(L"MARKUP1");
    ASSERT_EQ(page_->ViewState(), kZnjfBookCard);
    EXPECT_EQ(Text(L"TextZNJFbname"), L"{x 99999}{x 99999}{x 9999") << "its first 25";
    ClickControl(frame_, L"TextZNJFQusNum");
    ASSERT_EQ(page_->ViewState(), kZnjfNewQuestions);

    ASSERT_TRUE(win::RenderWindowToSurface(frame_->GetHWND()));
    auto* title = codesearch::AsLabel(Control(L"TextZNJFTitle"));
    ASSERT_NE(title, nullptr);
    // What the mark-up shows (the word joiners that keep "<" and "{" from
    // opening a tag are drawn as nothing) and the looks it makes.
    auto shown = [](const std::wstring& markup, size_t* runs) {
        DuiLib::HtmlText html = DuiLib::ParseHtmlText(nullptr, markup, 0);
        *runs = html.runs;
        for (size_t at; (at = html.text.find("\u2060")) != std::string::npos;) {
            html.text.erase(at, 3);
        }
        return html.text;
    };
    const std::wstring markup = title->GetText();
    size_t runs = 0;
    EXPECT_EQ(shown(markup, &runs).rfind("{x 99999}{x 99999}", 0), 0u) << "the name as it stands";
    EXPECT_EQ(runs, 0u) << "the names make no looks; the count is past the text's bound";
    EXPECT_NE(shown(markup.substr(markup.size() - 60), &runs)
                  .find("<b>高二 {c #FFFF0000}数学 新增试题：3 道"),
              std::string::npos);
    EXPECT_EQ(runs, 2u) << "the count bold and green";
    PangoLayout* layout =
        DuiLib::CRenderEngine::CreateTextLayout(frame_->GetPaintManager(), title->GetText().c_str(),
                                                -1, title->GetTextStyle(), title->GetPos(), true);
    // One line of the page's width: a tenth of the name at most.
    EXPECT_LE(g_utf8_strlen(pango_layout_get_text(layout), -1), 4000);
    g_object_unref(layout);
}

// Each member sees their own history, from the service and from the cache.
TEST_F(CodeSearchPageTest, TheHistoryIsEachMembersOwn) {
    OpenSignedIn(kMemberA);
    ClickTab();
    ASSERT_TRUE(RunUntil([this] { return HistoryNames().size() == 3; }));
    EXPECT_FALSE(Shown(L"TextZNJFNoneHistory"));

    // The page follows the session's sign-in; the sign-in leaves for the
    // famous-teacher section, and the member comes back to an empty history.
    SignIn(kMemberB);
    ASSERT_TRUE(Settled());
    EXPECT_TRUE(HistoryNames().empty());
    EXPECT_EQ(Sent("/service/snmr/znjf/history?userId=1002").size(), 1u);
    EXPECT_TRUE(win::PathFileExists(codesearch::HistoryCacheFile(kMemberA)));
    ClickTab();
    ASSERT_TRUE(Settled());
    EXPECT_TRUE(HistoryNames().empty());
    EXPECT_TRUE(Shown(L"TextZNJFNoneHistory"));

    // Signed out: nobody's books, nothing asked.
    const size_t asked = Sent("/service/snmr/znjf/history").size();
    SignIn(0);
    ASSERT_TRUE(Settled());
    EXPECT_TRUE(HistoryNames().empty());
    EXPECT_EQ(Sent("/service/snmr/znjf/history").size(), asked);
}

// The member signs out on the video view with the answers open: nothing of
// theirs stays, neither now nor when the section's tab is clicked signed out.
TEST_F(CodeSearchPageTest, ASignOutLeavesNoVideoViewOrAnswersBehind) {
    OpenSignedIn(kMemberA);
    ClickTab();
    SearchFor(L"VIDEO1");
    ASSERT_EQ(page_->ViewState(), kZnjfVideoView);
    answers_->ShowAnswerDetail(frame_->GetHWND());
    ASSERT_NE(answers_->DetailWindow(), nullptr);

    SignIn(0);
    ASSERT_TRUE(RunUntil([this] { return answers_->DetailWindow() == nullptr; }));
    ClickTab();
    ASSERT_TRUE(Settled());
    EXPECT_EQ(page_->ViewState(), kZnjfStart);
    EXPECT_FALSE(page_->VideoShown());
    EXPECT_FALSE(Shown(L"TextVidoTitle"));
    EXPECT_EQ(answers_->DetailWindow(), nullptr);
}

// The service out of reach: the search says so and sends nothing; the
// history comes from the member's own cache.
TEST_F(CodeSearchPageTest, AnUnreachableServiceIsShownAsSuch) {
    OpenSignedIn(kMemberA);
    ClickTab();
    ASSERT_TRUE(RunUntil([this] { return HistoryNames().size() == 3; }));
    SearchFor(L"BOOK1");
    ASSERT_EQ(page_->ViewState(), kZnjfBookCard);
    ClickControl(frame_, L"BtnZNJFBack");
    ASSERT_TRUE(Settled());

    // A port nobody listens on.
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), length), 0);
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    close(probe);
    const std::string closed = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    setenv("MIREL_SERVICE_ROOT", closed.c_str(), 1);

    SearchFor(L"BOOK0");
    EXPECT_EQ(Text(L"EditZNJFSearch"), kZnjfNetworkFailed);
    EXPECT_EQ(codesearch::AsLabel(Control(L"EditZNJFSearch"))->GetTextColor() & 0xFFFFFF,
              0xFF0000u);
    EXPECT_EQ(page_->ViewState(), kZnjfStart);

    pages_.ReloadSearchHistory(frame_->Sections());
    ASSERT_TRUE(Settled());
    ASSERT_EQ(HistoryNames().size(), 3u) << "the member's cached books";
    EXPECT_EQ(HistoryNames()[0], L"高中数学同步练习");
    SignIn(kMemberB);
    pages_.ReloadSearchHistory(frame_->Sections());
    ASSERT_TRUE(Settled());
    EXPECT_TRUE(HistoryNames().empty()) << "another member never sees them";
}

// The page goes (the program's end) while a search waits for a service
// that never answers: the going waits for nothing.
TEST_F(CodeSearchPageTest, GoingWhileASearchWaitsForASilentServiceWaitsForNothing) {
    ASSERT_TRUE(
        service_.SetRule(R"({"path": "/service/snmr/findbook/getBookOrVidoe", "stall": true})"));
    OpenSignedIn(kMemberA);
    ClickTab();
    Control(L"EditZNJFSearch")->SetText(L"1234567");
    ClickControl(frame_, L"btnZNJFOK");
    ASSERT_TRUE(RunUntil(
        [&] { return service_.CountRequests("/service/snmr/findbook/getBookOrVidoe") == 1; }));
    EXPECT_EQ(page_->Pending(), 1);
    const auto start = std::chrono::steady_clock::now();
    alive_.reset();
    frame_->SetParts(MainFrameParts());
    page_.reset();
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(took, 2.0) << "the page waited for the service";
}

// Replies that carry no result, or one of the wrong shape, have found
// nothing; only a request that failed is the network's. The page keeps its
// view and never shows the previous result again; nothing crashes.
TEST_F(CodeSearchPageTest, DamagedRepliesFindNothingAndOnlyAFailedRequestIsTheNetworks) {
    OpenSignedIn(kMemberA);
    ClickTab();
    SearchFor(L"BOOK1");
    ASSERT_EQ(page_->ViewState(), kZnjfBookCard);
    ASSERT_TRUE(service_.SetRule(
        R"({"path": "/service/snmr/findbook/getBookOrVidoe", "status": 500, "body": "{}",
            "times": 1})"));
    struct Case {
        const wchar_t* code;
        const wchar_t* box;
    };
    const Case cases[] = {
        {L"ERRORSTATUS", kZnjfNetworkFailed}, {L"NOTJSON", kZnjfNothingFound},
        {L"EMPTYREPLY", kZnjfNothingFound},   {L"ARRAYROOT", kZnjfNothingFound},
        {L"WRONGTYPES", kZnjfNothingFound},   {L"WRONGLIST", kZnjfNothingFound},
        {L"NOSUCHCODE", kZnjfNothingFound},
    };
    for (const Case& c : cases) {
        SearchFor(c.code);
        EXPECT_EQ(Text(L"EditZNJFSearch"), c.box) << Narrow(c.code);
        EXPECT_EQ(page_->ViewState(), kZnjfBookCard) << Narrow(c.code);
        EXPECT_EQ(page_->Result().book.bookCode, L"BOOK1") << Narrow(c.code);
    }
    // Focusing the box clears the message.
    DuiLib::TNotifyUI focus;
    focus.sType = DUI_MSGTYPE_SETFOCUS;
    focus.pSender = Control(L"EditZNJFSearch");
    page_->Notify(focus);
    EXPECT_EQ(Text(L"EditZNJFSearch"), L"");

    // Wrongly typed members of a book read as empty: a card all the same.
    SearchFor(L"WRONGMEMBERS");
    EXPECT_EQ(page_->ViewState(), kZnjfBookCard);
    EXPECT_EQ(Text(L"TextZNJFbname"), L"42");
    EXPECT_EQ(Text(L"TextZNJFQusNum"), L"0");
    EXPECT_TRUE(frame_ && win::IsWindow(frame_->GetHWND()));
}

// A question's video plays in the video browser over the page, titled
// with its name; back ends it.
TEST_F(CodeSearchPageTest, AVideoResultPlaysInTheVideoBrowser) {
    OpenSignedIn(kMemberA);
    ClickTab();
    ASSERT_TRUE(RunUntil([this] { return web_client_->Sections().BrowserOf(kVideoPageKind); }));
    SearchFor(L"VIDEO1");
    EXPECT_EQ(page_->ViewState(), kZnjfVideoView);
    EXPECT_TRUE(page_->VideoShown());
    EXPECT_EQ(frame_->Navigator().CurrentTab(), kVideoPageKind);
    EXPECT_EQ(Text(L"TextVidoTitle"), L"函数的单调性讲解");
    EXPECT_TRUE(Shown(L"TextVidoTitle"));
    EXPECT_FALSE(Shown(L"btnZNJFanswer")) << "a list result of one question has no answer button";
    EXPECT_TRUE(HistoryNames().empty());
    ASSERT_TRUE(RunUntil([this] {
        return UrlOf(kVideoPageKind)
                   .find("/html/snmr/videoPlay.html?f=%2Fmedia%2Fv%2Ffunc%201%262.mp4") !=
               std::string::npos;
    })) << UrlOf(kVideoPageKind);
    EXPECT_TRUE(BrowserShown(kVideoPageKind));
    // Laid over the video's place, 20 px shorter.
    const DuiLib::RECT place = Control(L"layoutZNJFvideo")->GetPos();
    win::RECT window;
    win::GetWindowRect(
        web_client_->Sections().BrowserOf(kVideoPageKind)->GetHost()->GetWindowHandle(), &window);
    EXPECT_EQ(window.right - window.left, place.right - place.left);
    EXPECT_EQ(window.bottom - window.top, place.bottom - place.top - 20);

    // Another section, the window made wider meanwhile, and back: the
    // video view again, its columns sized for the new width.
    ClickControl(frame_, L"ctbj");
    EXPECT_FALSE(BrowserShown(kVideoPageKind));
    win::MoveWindow(frame_->GetHWND(), 0, 0, 1180, 700, TRUE);
    cef_test::RunFor(300);
    ClickTab();
    EXPECT_EQ(page_->ViewState(), kZnjfVideoView);
    EXPECT_TRUE(BrowserShown(kVideoPageKind));
    EXPECT_TRUE(Shown(L"TextVidoTitle"));
    const int width = MainFrameTestAccess::Controls(*frame_).m_ZnjfArea->GetWidth();
    EXPECT_GT(width, 980 - 40);
    EXPECT_EQ(Control(L"hContainerLeft")->GetFixedWidth(), width / 2 - 356);

    ClickControl(frame_, L"BtnZNJFBack");
    ASSERT_TRUE(Settled());
    EXPECT_EQ(page_->ViewState(), kZnjfStart);
    EXPECT_FALSE(page_->VideoShown());
    EXPECT_FALSE(BrowserShown(kVideoPageKind));
    EXPECT_FALSE(Shown(L"TextVidoTitle"));
    ASSERT_TRUE(RunUntil([this] { return UrlOf(kVideoPageKind) == Narrow(VideoPagePseudoUrl()); }))
        << "the video's page is emptied: " << UrlOf(kVideoPageKind);
    ASSERT_TRUE(RunUntil([this] { return HistoryNames().size() == 3; }));

    // Played again, then the famous-teacher page opens: the video stops.
    SearchFor(L"VIDEO1");
    ASSERT_TRUE(RunUntil(
        [this] { return UrlOf(kVideoPageKind).find("videoPlay.html") != std::string::npos; }));
    frame_->OpenMsctPage();
    EXPECT_FALSE(BrowserShown(kVideoPageKind));
    ASSERT_TRUE(RunUntil([this] { return UrlOf(kVideoPageKind) == Narrow(VideoPagePseudoUrl()); }));
}

// Several questions: the service's video list in the section's browser.
TEST_F(CodeSearchPageTest, AListResultLoadsTheVideoListPage) {
    OpenSignedIn(kMemberA);
    ClickTab();
    SearchFor(L"LIST3");
    EXPECT_EQ(page_->ViewState(), kZnjfVideoList);
    EXPECT_EQ(frame_->Navigator().CurrentTab(), kSectionZnjf);
    ASSERT_TRUE(RunUntil([this] {
        return UrlOf(kSectionZnjf).find("/html/snmr/findvideo/znjfvideoWrap.html?bookCode=LIST3") !=
               std::string::npos;
    })) << UrlOf(kSectionZnjf);
    ASSERT_TRUE(RunUntil([this] { return BrowserShown(kSectionZnjf); }))
        << "shown once its page has loaded";
    EXPECT_FALSE(page_->PageRoot()->IsVisible());
    EXPECT_TRUE(Shown(L"BtnZNJFBack"));

    ClickControl(frame_, L"BtnZNJFBack");
    ASSERT_TRUE(Settled());
    EXPECT_EQ(page_->ViewState(), kZnjfStart);
    EXPECT_TRUE(page_->PageRoot()->IsVisible());
    EXPECT_FALSE(BrowserShown(kSectionZnjf));
}

// The code box keeps letters and digits only, and a submit of the
// placeholder only turns it red.
TEST_F(CodeSearchPageTest, TheCodeBoxKeepsACode) {
    OpenSignedIn(kMemberA);
    ClickTab();
    DuiLib::CControlUI* box = Control(L"EditZNJFSearch");
    struct Case {
        const wchar_t* typed;
        const wchar_t* kept;
    };
    for (const Case& c : {Case{L"ab-c中1", L"abc1"}, Case{L"A&B/C d", L"ABCd"}, Case{L"é9", L"9"},
                          Case{kZnjfNothingFound, kZnjfNothingFound}}) {
        box->SetText(c.typed);
        DuiLib::TNotifyUI changed;
        changed.sType = DUI_MSGTYPE_TEXTCHANGED;
        changed.pSender = box;
        page_->Notify(changed);
        EXPECT_EQ(std::wstring(box->GetText().GetData()), c.kept) << Narrow(c.typed);
    }
    box->SetText(L"");
    DuiLib::TNotifyUI left;
    left.sType = DUI_MSGTYPE_KILLFOCUS;
    left.pSender = box;
    page_->Notify(left);
    EXPECT_EQ(std::wstring(box->GetText().GetData()), kZnjfPlaceholder);

    const size_t searches = Sent("/service/snmr/findbook/getBookOrVidoe").size();
    ClickControl(frame_, L"btnZNJFOK");
    ASSERT_TRUE(Settled());
    EXPECT_EQ(codesearch::AsLabel(box)->GetTextColor() & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(Sent("/service/snmr/findbook/getBookOrVidoe").size(), searches);

    // The Enter key that reaches the window searches too, unless the box
    // has the focus (the box reports its own Enter as "return").
    box->SetText(L"BOOK0");
    frame_->GetPaintManager()->SetFocus(nullptr);
    win::SendMessageW(frame_->GetHWND(), win::WM_KEYDOWN, win::VK_RETURN, 0);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(page_->ViewState(), kZnjfBookCard);
    EXPECT_EQ(page_->Result().book.bookCode, L"BOOK0");
    ClickControl(frame_, L"BtnZNJFBack");

    // "return" of the box searches as the button does.
    box->SetText(L"BOOK1");
    DuiLib::TNotifyUI enter;
    enter.sType = DUI_MSGTYPE_RETURN;
    enter.pSender = box;
    page_->Notify(enter);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(page_->ViewState(), kZnjfBookCard);
}

// Clicks an option of the subject chooser once it shows, again until it
// has gone; a chooser that stays open through 100 clicks is closed and one
// that never shows is given up after a minute, so a test fails rather than
// waits in the chooser's loop. It stops once its test has gone or its case
// is over: a pick left running would answer the next case's chooser first.
struct OptionPick {
    const wchar_t* option = L"OptionSubject2";
    std::wstring offered;
    std::weak_ptr<bool> test;
    ZnjfAnswerDesk* desk = nullptr;
    // The main window, alive while `test` is.
    MainFrame* frame = nullptr;
    int ticks = 0;
    int clicks = 0;
    bool case_over = false;
    // The main window knew the open chooser (it hides, shows and closes it
    // with itself).
    bool main_window_knew = false;

    static void Start(std::shared_ptr<OptionPick> pick) {
        g_timeout_add_full(
            G_PRIORITY_DEFAULT, 50, &Tick, new std::shared_ptr<OptionPick>(std::move(pick)),
            [](gpointer data) { delete static_cast<std::shared_ptr<OptionPick>*>(data); });
    }

    static gboolean Tick(gpointer data) {
        OptionPick& pick = **static_cast<std::shared_ptr<OptionPick>*>(data);
        if (pick.test.expired() || pick.case_over) {
            return G_SOURCE_REMOVE;
        }
        CZNJFSelectSubject* chooser = pick.desk->SubjectChooser();
        if (chooser && win::IsWindowVisible(chooser->GetHWND())) {
            if (++pick.clicks > 100) {
                chooser->Close(0);
                return G_SOURCE_REMOVE;
            }
            pick.main_window_knew =
                MainFrameTestAccess::OpenSubjectChooser(*pick.frame) == chooser->GetHWND();
            DuiLib::CPaintManagerUI* pm = chooser->GetPaintManager();
            pick.offered = std::wstring(pm->FindControl(L"OptionSubject1")->GetText().GetData()) +
                           L"|" + pm->FindControl(L"OptionSubject2")->GetText().GetData();
            pm->SendNotify(pm->FindControl(pick.option), DUI_MSGTYPE_CLICK);
            return G_SOURCE_CONTINUE;
        }
        if (!pick.offered.empty() || ++pick.ticks > 1200) {
            return G_SOURCE_REMOVE;
        }
        return G_SOURCE_CONTINUE;
    }
};

// A result whose question and first list entry differ in subject asks
// which to play: the first option names the book's subject and plays the
// result's own question, the second names the first entry's subject and
// plays that entry (there is no second entry to play).
TEST_F(CodeSearchPageTest, EachOptionOfTheSubjectChooserPlaysTheSubjectItNames) {
    OpenSignedIn(kMemberA);
    ClickTab();
    struct Case {
        const wchar_t* option;
        const wchar_t* title;
    } cases[] = {{L"OptionSubject1", L"阅读方法"}, {L"OptionSubject2", L"作文开头"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(win::ToSystemPath(c.option));
        // The chooser is modal: its option is clicked from inside its loop
        // by a timer of the loop, which looks every 50 ms.
        auto pick = std::make_shared<OptionPick>();
        pick->option = c.option;
        pick->test = alive_;
        pick->desk = answers_.get();
        pick->frame = frame_;
        OptionPick::Start(pick);
        const std::wstring& offered = pick->offered;
        Control(L"EditZNJFSearch")->SetText(L"KIND1OTHER");
        ClickControl(frame_, L"btnZNJFOK");
        // Waited for by what the chooser offered: a wait that ends while the
        // chooser's own loop runs would end that loop too.
        ASSERT_TRUE(RunUntil([&] { return !offered.empty(); }, 60000));
        EXPECT_EQ(offered, L"数学|语文") << "the book's subject, then the first entry's";
        ASSERT_TRUE(RunUntil([&] {
            return page_->ViewState() == kZnjfVideoView && Text(L"TextVidoTitle") == c.title;
        }));
        EXPECT_TRUE(Shown(L"btnZNJFanswer"));
        EXPECT_EQ(answers_->SubjectChooser(), nullptr);
        EXPECT_TRUE(pick->main_window_knew);
        EXPECT_EQ(MainFrameTestAccess::OpenSubjectChooser(*frame_), nullptr);
        ClickControl(frame_, L"BtnZNJFBack");
        ASSERT_TRUE(Settled());
        pick->case_over = true;
    }
}

}  // namespace
