// The answer-detail window and the subject chooser in the real engine and
// skin kit against the local test service: the page of a fixture as the
// window loads it, a hostile explanation that neither runs nor loads
// another site, pictures of another site never fetched and a clicked link
// that leaves for the web browser only, a browser without the page bridge,
// the ways of closing, a resize, records that come after the click, and the
// chooser's picks.

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <memory>

#include "common/sysutil/text_conversion.h"
#include "desk/browser/tests/web_client_fixture.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/pages/answer/answer_desk.h"
#include "desk/pages/answer/answer_detail.h"
#include "desk/pages/answer/answer_page.h"
#include "desk/pages/answer/answer_requests.h"
#include "desk/pages/answer/select_subject.h"
#include "desk/ui/tests/window_driver.h"
#include "platform/win/files.h"
#include "platform/win/ui/window.h"

namespace web_client_test {
namespace {

using cef_test::RunUntil;

constexpr char kPicture[] = "/answers/pictures/formula.png";
constexpr char kBeacon[] = "/answers/beacon";

// Hears what a page of the window's browser asks of the program.
struct PageRecorder : AnswerPageTarget {
    void GiveFlower(const std::string& text) override { flowers.push_back(text); }
    void BuyVideo(const std::string&, const std::string&, const std::string&) override {
        ++purchases;
    }
    std::vector<std::string> flowers;
    int purchases = 0;
};

win::RECT WindowRect(win::HWND hwnd) {
    win::RECT rect{};
    win::GetWindowRect(hwnd, &rect);
    return rect;
}

class AnswerWindowTest : public WebClientTest {
protected:
    void SetUp() override {
        WebClientTest::SetUp();
        const std::string source = getenv("MIREL_SOURCE_DIR");
        DuiLib::CPaintManagerUI::SetResourcePath(
            win::FromSystemPath(source + "/skin/MirelDesk/").c_str());
        desk_ = std::make_unique<ZnjfAnswerDesk>(service_.BaseUrl());
    }
    void TearDown() override {
        desk_->CloseDetail();
        RunUntil([&] { return !desk_->DetailWindow(); });
        desk_.reset();
        cef_test::RunFor(100);
        WebClientTest::TearDown();
    }

    CefRefPtr<CefBrowser> BrowserOf(CZNJFAnswerDetail* window) {
        return window ? window->Client()->GetBrowser() : nullptr;
    }
    // The window's page has loaded into its browser.
    bool PageShown(CZNJFAnswerDetail* window) {
        CefRefPtr<CefBrowser> browser = BrowserOf(window);
        return browser && !window->LoadedPage().empty() && !browser->IsLoading() &&
               browser->GetMainFrame()->GetURL().ToString() == mirel::kAnswerPageUrl;
    }
    // The records of the question, then the window over the main window
    // with its page loaded.
    CZNJFAnswerDetail* Open(int quesId) {
        desk_->getZNJFAnswerDetailVO(quesId, L"02");
        EXPECT_TRUE(RunUntil([&] { return desk_->Loaded(); }));
        desk_->ShowAnswerDetail(main_);
        CZNJFAnswerDetail* window = desk_->DetailWindow();
        EXPECT_TRUE(window && RunUntil([&] { return PageShown(window); })) << quesId;
        return window;
    }

    // The control: the question's first explanation (after its first
    // answer, with_answer) as the service sent them, in a browser with the
    // engine's defaults (scripts run); null when it could not be opened.
    CefRefPtr<CefBrowser> ShowRawTexts(int quesId, bool with_answer) {
        const std::atomic<bool> go{false};
        const ZnjfAnswerRecords raw =
            mirel::FetchZnjfAnswerRecords(service_.BaseUrl(), quesId, L"02", go);
        CefRefPtr<cef_test::RecordingClient> plain = new cef_test::RecordingClient();
        CefRefPtr<CefBrowser> control = runtime_->Open(plain, "about:blank");
        if (!control || raw.sections.empty()) {
            return nullptr;
        }
        const std::wstring answer =
            with_answer && !raw.answers.empty() ? raw.answers[0].answer : L"";
        control->GetMainFrame()->LoadString(
            "<html><body>" + WideToUtf8(answer + raw.sections[0].title + raw.sections[0].content) +
                "</body></html>",
            mirel::kAnswerPageUrl);
        return control;
    }

    std::unique_ptr<ZnjfAnswerDesk> desk_;
};

TEST_F(AnswerWindowTest, ShowsTheQuestionsAnswerAndExplanationsOverItsLayout) {
    CZNJFAnswerDetail* window = Open(101);
    ASSERT_TRUE(window);
    const win::HWND hwnd = window->GetHWND();
    wchar_t name[64] = {};
    win::GetClassNameW(hwnd, name, 64);
    EXPECT_EQ(std::wstring(name), L"ZNJFAnserDetail");
    EXPECT_TRUE(win::IsWindowVisible(hwnd));
    EXPECT_EQ(win::GetWindowOwner(hwnd), main_);

    const std::string& page = window->LoadedPage();
    EXPECT_EQ(page, mirel::BuildAnswerHtml(desk_->Records().answers, desk_->Records().sections,
                                           service_.BaseUrl()));
    EXPECT_NE(page.find("<p><b>【正确答案】</b><span id=\"answerSpan\">B</span></p>"
                        "<div id=\"answerDetailSpan\"><p><b>【考点】</b><span "
                        "class=\"answerCon\">勾股定理：a<sup>2</sup>+b<sup>2</sup>=c<sup>2</sup>"
                        "</span></p><p><b>【解析】</b><span class=\"answerCon\"><p>由图可知</p>"
                        "<img src=\"" +
                        service_.BaseUrl() + kPicture + "\">，故选B。</span></p></div>"),
              std::string::npos)
        << page;
    // The view read the page: the service's picture in it was fetched.
    EXPECT_TRUE(RunUntil([&] { return service_.CountRequests(kPicture) >= 1; }));

    // The browser covers the layout less 2 px on every side.
    const DuiLib::RECT layout =
        window->GetPaintManager()->FindControl(L"hLayoutZNJFAnswerDetail")->GetPos();
    const win::RECT placed = WindowRect(BrowserOf(window)->GetHost()->GetWindowHandle());
    EXPECT_EQ(placed.right - placed.left, layout.right - layout.left - 4);
    EXPECT_EQ(placed.bottom - placed.top, layout.bottom - layout.top - 4);
}

// The explanation's script, its event attribute and its javascript: link
// never run, its frame of another site never loads; the picture of the
// service after them does. The same text in a browser that runs scripts
// shows that each of them would.
TEST_F(AnswerWindowTest, AHostileExplanationNeitherRunsNorLoadsAnotherSite) {
    CZNJFAnswerDetail* window = Open(666);
    ASSERT_TRUE(window);
    EXPECT_TRUE(RunUntil([&] { return service_.CountRequests(kPicture) >= 1; }));
    cef_test::RunFor(500);
    EXPECT_EQ(service_.CountRequests(kBeacon), 0u);
    EXPECT_EQ(service_.CountRequests("/answers/frame"), 0u);
    const std::string& page = window->LoadedPage();
    for (const char* word : {"<script", "onerror", "<iframe", "javascript", "ascript:"}) {
        EXPECT_EQ(page.find(word), std::string::npos) << word;
    }
    EXPECT_NE(page.find("甲乙"), std::string::npos);

    // The control: the text as the service sent it, in a browser that runs
    // scripts.
    CefRefPtr<CefBrowser> control = ShowRawTexts(666, false);
    ASSERT_TRUE(control);
    EXPECT_TRUE(RunUntil([&] {
        return service_.CountRequests("/answers/beacon?script") == 1 &&
               service_.CountRequests("/answers/beacon?onerror") == 1 &&
               service_.CountRequests("/answers/frame") == 1;
    }));
    control->GetHost()->CloseBrowser(true);
}

// Pictures of another site in the answer, the heading (after a blank) and
// the explanation (in capitals) are never fetched, the service's picture
// is. The explanation's link to another site covers the window: clicked, it
// opens in the desktop's web browser, and the window keeps its page; the
// site's page (which would refresh itself onwards) is never loaded, neither
// by the click nor by a load of the program's. The same texts in a plain
// browser show that each of them would reach the other site.
TEST_F(AnswerWindowTest, ItsPageFetchesOnlyFromTheServiceAndClickedLinksGoToTheWebBrowser) {
    const std::string bin = home_.Tmp() + "/bin";
    const std::string opened = home_.Tmp() + "/opened.log";
    mkdir(bin.c_str(), 0755);
    mirel::test::WriteFile(
        bin + "/xdg-open",
        "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" + opened + "'\n");
    chmod((bin + "/xdg-open").c_str(), 0755);
    setenv("PATH", (bin + ":" + getenv("PATH")).c_str(), 1);
    const std::string away =
        "http://localhost:" + std::to_string(service_.Port()) + "/answers/away.html";

    CZNJFAnswerDetail* window = Open(667);
    ASSERT_TRUE(window);
    EXPECT_TRUE(RunUntil([&] { return service_.CountRequests(kPicture) >= 1; }));
    cef_test::RunFor(1000);
    EXPECT_EQ(service_.CountRequests("/answers/foreign"), 0u);

    win::MoveWindow(window->GetHWND(), 0, 0, 500, 400, TRUE);
    GtkWidget* view = cef_test::ViewOf(BrowserOf(window));
    ASSERT_TRUE(view);
    ASSERT_TRUE(RunUntil([&] {
        window_test::Settle(window->GetHWND());
        return PageShown(window) && gtk_widget_get_allocated_height(view) > 100;
    }));
    cef_test::RunFor(300);
    cef_test::ClickView(view, 60, 60);
    EXPECT_TRUE(RunUntil([&] { return mirel::test::ReadFile(opened) == away + "\n"; }))
        << mirel::test::ReadFile(opened);
    // The program's own load of that page goes nowhere either.
    BrowserOf(window)->GetMainFrame()->LoadURL(away);
    cef_test::RunFor(1500);
    EXPECT_TRUE(PageShown(window));
    EXPECT_EQ(service_.CountRequests("/answers/away.html"), 0u);
    EXPECT_EQ(service_.CountRequests("/answers/beacon"), 0u);
    EXPECT_EQ(mirel::test::ReadFile(opened), away + "\n") << "only the click opens";

    // The control: the texts as the service sent them, in a plain browser.
    CefRefPtr<CefBrowser> control = ShowRawTexts(667, true);
    ASSERT_TRUE(control);
    EXPECT_TRUE(RunUntil([&] {
        return service_.CountRequests("/answers/foreign?answer") == 1 &&
               service_.CountRequests("/answers/foreign?title") == 1 &&
               service_.CountRequests("/answers/foreign?upper") == 1;
    }));
    control->GetHost()->CloseBrowser(true);
}

// A page in the window's browser, even one of the service's own origin,
// neither runs its script nor reaches the program through the bridge; the
// same page in a browser of the same client with the engine's defaults
// does both.
TEST_F(AnswerWindowTest, ThePagesOfItsBrowserCannotReachThePageBridge) {
    CZNJFAnswerDetail* window = Open(101);
    ASSERT_TRUE(window);
    PageRecorder heard;
    window->Client()->SetPageTarget(&heard);
    CefRefPtr<CefBrowser> browser = BrowserOf(window);
    // The window's browser goes nowhere by navigation: the page is shown as
    // the window shows its own, under the service's address.
    const std::string bridge = mirel::test::ReadFile(std::string(getenv("MIREL_SOURCE_DIR")) +
                                                     "/tests/service/fixtures/answers/bridge.html");
    ASSERT_FALSE(bridge.empty());
    browser->GetMainFrame()->LoadString(bridge, Url("/answers/bridge.html"));
    EXPECT_TRUE(RunUntil([&] {
        return service_.CountRequests("/answers/pictures/formula.png?bridge") == 1 &&
               !browser->IsLoading();
    }));
    cef_test::RunFor(500);
    EXPECT_EQ(service_.CountRequests("/answers/beacon?bridge"), 0u);
    EXPECT_TRUE(heard.flowers.empty());
    window->Client()->SetPageTarget(nullptr);

    CefRefPtr<CZNJFAnswerBroswerClient> client = new CZNJFAnswerBroswerClient();
    client->SetOwnerWindow(main_);
    client->SetPageTarget(&heard);
    CefWindowInfo info;
    info.SetAsChild(main_, CefRect(0, 0, 200, 100));
    ASSERT_TRUE(CefBrowserHost::CreateBrowser(info, client.get(), Url("/answers/bridge.html"),
                                              CefBrowserSettings()));
    EXPECT_TRUE(RunUntil([&] { return heard.flowers.size() == 1; }));
    EXPECT_EQ(heard.flowers, std::vector<std::string>{"花"});
    EXPECT_EQ(service_.CountRequests("/answers/beacon?bridge"), 1u);
    client->SetPageTarget(nullptr);
    if (CefRefPtr<CefBrowser> other = client->GetBrowser()) {
        other->GetHost()->CloseBrowser(true);
    }
    EXPECT_TRUE(RunUntil([&] { return client->BrowserCount() == 0; }));
}

// The close button, the title bar's close and CloseDetail each let the
// window and its browser go; the next click makes a new window with a new
// browser.
TEST_F(AnswerWindowTest, EachWayOfClosingLetsTheWindowGoAndTheNextClickMakesANewOne) {
    const struct {
        const char* how;
        void (*close)(ZnjfAnswerDesk&, CZNJFAnswerDetail&);
    } kWays[] = {
        {"close button",
         [](ZnjfAnswerDesk&, CZNJFAnswerDetail& window) {
             window_test::ClickControl(window.GetHWND(),
                                       window.GetPaintManager()->FindControl(L"closebtn"));
         }},
        {"title bar",
         [](ZnjfAnswerDesk&, CZNJFAnswerDetail& window) {
             win::SendMessageW(window.GetHWND(), win::WM_SYSCOMMAND, win::SC_CLOSE, 0);
         }},
        {"CloseDetail", [](ZnjfAnswerDesk& desk, CZNJFAnswerDetail&) { desk.CloseDetail(); }},
    };
    int last_browser = -1;
    for (const auto& way : kWays) {
        SCOPED_TRACE(way.how);
        CZNJFAnswerDetail* window = Open(106);
        ASSERT_TRUE(window);
        EXPECT_EQ(desk_->DetailWindow(), window);
        const win::HWND hwnd = window->GetHWND();
        CefRefPtr<CZNJFAnswerBroswerClient> client = window->Client();
        const int id = client->GetBrowser()->GetIdentifier();
        EXPECT_NE(id, last_browser);
        last_browser = id;
        // A second click while it is open keeps the one window.
        desk_->ShowAnswerDetail(main_);
        EXPECT_EQ(desk_->DetailWindow(), window);

        way.close(*desk_, *window);
        EXPECT_TRUE(RunUntil([&] { return !win::IsWindow(hwnd); }));
        EXPECT_EQ(desk_->DetailWindow(), nullptr);
        EXPECT_TRUE(RunUntil([&] { return client->BrowserCount() == 0; }));
    }
}

TEST_F(AnswerWindowTest, AResizePlacesTheBrowserAgainAndReloadsThePage) {
    CZNJFAnswerDetail* window = Open(101);
    ASSERT_TRUE(window);
    const win::HWND hwnd = window->GetHWND();
    CefRefPtr<CefBrowser> browser = BrowserOf(window);
    DuiLib::CControlUI* layout = window->GetPaintManager()->FindControl(L"hLayoutZNJFAnswerDetail");
    ASSERT_TRUE(layout);
    const int loads = window->PageLoads();
    win::MoveWindow(hwnd, 20, 20, 600, 500, TRUE);
    EXPECT_TRUE(RunUntil([&] {
        window_test::Settle(hwnd);
        const win::RECT placed = WindowRect(browser->GetHost()->GetWindowHandle());
        const DuiLib::RECT& want = layout->GetPos();
        return want.right - want.left > 500 &&
               placed.right - placed.left == want.right - want.left - 4 &&
               placed.bottom - placed.top == want.bottom - want.top - 4;
    }));
    EXPECT_GT(window->PageLoads(), loads);
    EXPECT_TRUE(RunUntil([&] { return PageShown(window); }));
}

// Clicked before the records came (no task of the worker has run yet): the
// window shows them once they arrive, whether its browser was there first
// or not; a window opened for an earlier question is not changed by a
// later one's records.
TEST_F(AnswerWindowTest, RecordsThatComeAfterTheClickReachTheOpenWindow) {
    ASSERT_TRUE(service_.SetRule(
        "{\"path\": \"/service/snmr/newtitle/getAnswerDetail\", \"delay\": 1, \"times\": 1, "
        "\"body\": \"[{\\\"answer\\\": \\\"LATE\\\", \\\"baseQuesTypeId\\\": 1}]\"}"));
    desk_->getZNJFAnswerDetailVO(101, L"02");
    desk_->ShowAnswerDetail(main_);
    CZNJFAnswerDetail* window = desk_->DetailWindow();
    ASSERT_TRUE(window);
    ASSERT_FALSE(desk_->Loaded());
    EXPECT_TRUE(window->answers.empty());
    EXPECT_TRUE(RunUntil([&] {
        return PageShown(window) && window->LoadedPage().find(
                                        "<span id=\"answerSpan\">LATE</span>") != std::string::npos;
    }));

    desk_->getZNJFAnswerDetailVO(106, L"02");
    EXPECT_TRUE(RunUntil([&] { return desk_->Loaded(); }));
    cef_test::RunFor(200);
    EXPECT_NE(window->LoadedPage().find("LATE"), std::string::npos);
}

// Each option posts its number to the main window and closes the chooser,
// which is modal over the main window; closed without a pick it posts
// nothing. Every chooser window is let go.
TEST_F(AnswerWindowTest, TheChooserPostsThePickedOptionAndGoes) {
    const struct {
        const char* control;
        int posted;  // -1: nothing
    } kPicks[] = {{"OptionSubject1", 0}, {"OptionSubject2", 1}, {"closebtn", -1}};
    for (const auto& pick : kPicks) {
        SCOPED_TRACE(pick.control);
        g_posted.clear();
        window_test::ModalAnswers answers;
        std::wstring first_text, second_text;
        bool owner_disabled = false;
        answers.WhenShows(L"ZNJFSelectSubject", [&](DuiLib::HWND hwnd) {
            auto* chooser = window_test::ModalAnswers::DialogOf(hwnd);
            ASSERT_TRUE(chooser);
            DuiLib::CPaintManagerUI* skin = chooser->GetPaintManager();
            first_text = skin->FindControl(L"OptionSubject1")->GetText().GetData();
            second_text = skin->FindControl(L"OptionSubject2")->GetText().GetData();
            owner_disabled = !win::IsWindowEnabled(main_);
            // Asked again while it is open: the same window, no second one.
            desk_->ShowSubjectChooser(main_, L"物理", L"化学");
            EXPECT_EQ(desk_->SubjectChooser(), chooser);
            EXPECT_EQ(skin->FindControl(L"OptionSubject1")->GetText().GetData(),
                      std::wstring(L"语文"));
            window_test::ClickControl(hwnd,
                                      skin->FindControl(win::FromSystemPath(pick.control).c_str()));
        });
        desk_->ShowSubjectChooser(main_, L"语文", L"数学");
        EXPECT_TRUE(answers.Empty());
        EXPECT_EQ(first_text, L"语文");
        EXPECT_EQ(second_text, L"数学");
        EXPECT_TRUE(owner_disabled);
        EXPECT_TRUE(win::IsWindowEnabled(main_));
        EXPECT_EQ(desk_->SubjectChooser(), nullptr);
        EXPECT_FALSE(win::FindWindowW(L"ZNJFSelectSubject", nullptr));
        cef_test::RunFor(50);
        EXPECT_EQ(CountPosted(WM_MRDK_ZNJF_SUBJECT_CHOSEN), pick.posted < 0 ? 0u : 1u);
        for (const Posted& p : g_posted) {
            if (p.msg == WM_MRDK_ZNJF_SUBJECT_CHOSEN) {
                EXPECT_EQ(p.wparam, static_cast<win::WPARAM>(pick.posted));
                EXPECT_EQ(p.lparam, static_cast<win::LPARAM>(pick.posted));
            }
        }
    }
}

}  // namespace
}  // namespace web_client_test
