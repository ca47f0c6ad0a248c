// The main browser client on the engine: its browsers, where pop-ups and
// section pages go, page messages, closing and a dead web process; real
// pages from the local test service in real web views.

#include "desk/browser/web_client.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "desk/browser/own_messages.h"
#include "desk/browser/session_cookie.h"
#include "desk/browser/tests/web_client_fixture.h"
#include "desk/browser/web_client_addresses.h"
#include "desk/core/posted/mrdk_messages.h"
#include "platform/cef/cef_task.h"
#include "platform/cef/tests/cef_harness.h"
#include "platform/win/codepage.h"
#include "platform/win/files.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/window.h"
#include "tests/support/test_home.h"
#include "tests/support/test_service.h"

namespace {

using cef_test::RunUntil;
using web_client_test::CountPosted;
using web_client_test::g_posted;
using web_client_test::WebClientTest;

TEST_F(WebClientTest, FirstBrowserIsTheMainOneAndTellsTheMainWindow) {
    CefRefPtr<CefBrowser> main = OpenMain("/html/home/detector/detectleft.html");
    ASSERT_TRUE(main);
    EXPECT_EQ(client_->MainBrowserId(), main->GetIdentifier());
    EXPECT_TRUE(client_->CookieStoreOpen());
    EXPECT_EQ(client_->BrowserCount(), 1);
    ASSERT_TRUE(RunUntil([] { return CountPosted(WM_MRDK_MAIN_BROWSER_CREATED) == 1; }));
    EXPECT_EQ(g_posted[0].lparam,
              reinterpret_cast<win::LPARAM>(main->GetHost()->GetWindowHandle()));
    EXPECT_TRUE(client_->Sections().Browsers().empty());
    EXPECT_TRUE(client_->Sections().IsLoaded(0));
}

TEST_F(WebClientTest, PopUpsAreFiledUnderThePendingKindAndPlacedOnTheTabArea) {
    CefRefPtr<CefBrowser> main = OpenMain("/html/home/detector/detectleft.html");
    ASSERT_TRUE(main);
    OpenFromPage(main, 5, "/html/ctbj/index.html");
    OpenFromPage(main, 5, "/html/ctbj/index.html");
    OpenFromPage(main, 2, "/html/msct/index.html");
    EXPECT_EQ(client_->Sections().PendingKind(), kPopupNone) << "back to none once filed";
    // A window a page opens later is not taken for a section's browser.
    size_t before = client_->Sections().Browsers().size();
    main->GetMainFrame()->ExecuteJavaScript("window.open('" + Url("/html/xt/index.html") + "');",
                                            "", 0);
    ASSERT_TRUE(RunUntil([&] { return client_->Sections().Browsers().size() == before + 1; }));

    EXPECT_EQ(client_->Sections().Browsers().count(5), 2u) << "both stay filed under the kind";
    EXPECT_EQ(client_->Sections().Browsers().count(2), 1u);
    EXPECT_EQ(client_->Sections().Browsers().count(kPopupNone), 1u);
    EXPECT_TRUE(client_->Sections().IsLoaded(5));
    EXPECT_TRUE(client_->Sections().IsLoaded(2));
    EXPECT_FALSE(client_->Sections().IsLoaded(1)) << "kind -1 marks no section";
    EXPECT_EQ(client_->Sections().OwnBrowserId(kSectionMsct),
              client_->Sections().Browsers().find(2)->second->GetIdentifier());
    EXPECT_EQ(client_->BrowserCount(), 5);

    // Each is a child of the main window, on the tab area.
    for (const auto& [kind, browser] : client_->Sections().Browsers()) {
        win::HWND hwnd = browser->GetHost()->GetWindowHandle();
        EXPECT_EQ(win::GetParent(hwnd), main_) << kind;
        win::RECT rect;
        win::GetWindowRect(hwnd, &rect);
        EXPECT_EQ(rect.right - rect.left, 600) << kind;
        EXPECT_EQ(rect.bottom - rect.top, 400) << kind;
    }
}

// Where each window a page asks for on the user's click goes: a child of
// one of the program's windows (created, filed later), or the desktop's web
// browser (refused here), or nowhere. Without the user's action, a page
// gets no child browser.
TEST_F(WebClientTest, PopUpsGoToTheProgramsWindowsTheWebBrowserOrNowhere) {
    CefRefPtr<CefBrowser> main = OpenMain("/html/home/detector/detectleft.html");
    ASSERT_TRUE(main);
    win::HWND feedback = win::CreateWindowExW(0, L"WebClientTestMain", L"feedback", 0, 0, 0, 10, 10,
                                              nullptr, nullptr, nullptr, nullptr);
    win::HWND answer = win::CreateWindowExW(0, L"WebClientTestMain", L"answer", 0, 0, 0, 10, 10,
                                            nullptr, nullptr, nullptr, nullptr);
    client_->SetFeedbackWindow(feedback);
    client_->SetAnswerDetailWindow(answer);
    const std::string gateway = win::ToSystemPath(PaymentGatewayUrl());
    const std::string service_page = Url("/html/xt/index.html");
    struct Case {
        std::string target;
        win::HWND parent;  // null: no child browser
        bool transparent;
        bool opened;  // handed to the desktop's web browser
    };
    const Case cases[] = {
        {Url("/html/feedback/feedback.html"), feedback, true, false},
        {win::ToSystemPath(AnswerDetailPseudoUrl()), answer, true, false},
        {win::ToSystemPath(VideoPagePseudoUrl()), main_, true, false},
        {service_page, main_, false, false},
        {service_page + "?currentEdu=1#top", main_, false, false},
        {win::ToSystemPath(PaymentControlInstallerUrl()), main_, false, false},
        {gateway + "pay?order=1", nullptr, false, true},
        {"https://elsewhere.example/page", nullptr, false, true},
        // The service root as a parameter of another site: that site's
        // page; as a user name: an address read two ways, opened nowhere.
        {"http://elsewhere.example/go?to=" + service_page, nullptr, false, true},
        {"http://" + service_.BaseUrl().substr(7) + "@elsewhere.example/", nullptr, false, false},
        // Nothing but web pages reaches the web browser.
        {"file:///etc/passwd", nullptr, false, false},
        {"javascript:alert(1)", nullptr, false, false},
        {"about:blank", nullptr, false, false},
        {"mailto:someone@elsewhere.example", nullptr, false, false},
        {"x-scheme-handler:run", nullptr, false, false},
    };
    CefPopupFeatures clicked;
    clicked.userGesture = true;
    for (const Case& c : cases) {
        CefWindowInfo info;
        CefRefPtr<CefClient> same = client_.get();
        CefBrowserSettings settings;
        if (c.parent) {
            EXPECT_TRUE(client_->OnBeforePopup(main, main->GetMainFrame(), c.target, "",
                                               CefPopupFeatures(), info, same, settings, nullptr))
                << c.target << " opened with no user action";
        }
        const std::string before = OpenedInWebBrowser();
        bool refused = client_->OnBeforePopup(main, main->GetMainFrame(), c.target, "", clicked,
                                              info, same, settings, nullptr);
        EXPECT_EQ(refused, c.parent == nullptr) << c.target;
        if (c.parent) {
            EXPECT_EQ(info.parent_window, c.parent) << c.target;
            EXPECT_EQ(info.style, 0x56010000u) << c.target;
            EXPECT_EQ(info.width, 1) << c.target;
            EXPECT_EQ(info.transparent_painting, c.transparent) << c.target;
        }
        if (c.opened) {
            ASSERT_TRUE(RunUntil([&] { return OpenedInWebBrowser() == before + c.target + "\n"; }))
                << c.target << " was not handed over whole, as one argument";
        } else {
            cef_test::RunFor(100);
            EXPECT_EQ(OpenedInWebBrowser(), before) << c.target;
        }
    }
    // The payment pop-up was numbered, the first as 16.
    EXPECT_EQ(client_->Sections().PendingKind(), kFirstPaymentKind);
    EXPECT_TRUE(client_->Sections().IsLoaded(kFirstPaymentKind));
    // That number is no request of the program's: a page's window on its
    // own still gets no browser.
    {
        CefWindowInfo info;
        CefRefPtr<CefClient> same = client_.get();
        CefBrowserSettings settings;
        EXPECT_TRUE(client_->OnBeforePopup(main, main->GetMainFrame(), service_page, "",
                                           CefPopupFeatures(), info, same, settings, nullptr));
    }

    // The program's hidden video-page browser is created hidden; a page's
    // outside address goes to the web browser.
    ASSERT_TRUE(client_->OpenProgramPopup(kVideoPageKind, VideoPagePseudoUrl()));
    main->GetMainFrame()->ExecuteJavaScript("window.open('https://elsewhere.example/from-page');",
                                            "", 0);
    ASSERT_EQ(client_->Sections().Browsers().count(53), 1u);
    win::HWND video = client_->Sections().Browsers().find(53)->second->GetHost()->GetWindowHandle();
    EXPECT_FALSE(win::IsWindowVisible(video));
    ASSERT_TRUE(RunUntil([&] {
        return OpenedInWebBrowser().find("https://elsewhere.example/from-page\n") !=
               std::string::npos;
    }));
    EXPECT_EQ(client_->Sections().Browsers().size(), 1u);

    // The narrow opener of the payment dialog keeps to web pages as well.
    const std::string before = OpenedInWebBrowser();
    client_->OpenWithDefaultBrowserA("file:///bin/sh");
    client_->OpenWithDefaultBrowserA("https://pay.elsewhere.example/?a=1&b=;rm -rf x");
    ASSERT_TRUE(RunUntil([&] {
        return OpenedInWebBrowser() == before + "https://pay.elsewhere.example/?a=1&b=;rm -rf x\n";
    }));
    win::DestroyWindow(feedback);
    win::DestroyWindow(answer);
}

TEST_F(WebClientTest, PageMessagesReachTheRowOfTheirNameWithTheirValuesReadAsSent) {
    std::vector<std::string> seen;
    auto record = [&seen](const PageMessage& page) {
        std::string text = page.message->GetName().ToString();
        for (size_t i = 0; i < page.arguments->GetSize(); ++i) {
            text += " " + page.arguments->GetString(static_cast<int>(i)).ToString();
        }
        seen.push_back(text);
        return true;
    };
    ASSERT_TRUE(client_->MessageDelegates().Add("page-ready", "s", record));
    ASSERT_TRUE(client_->MessageDelegates().Add("texts", "s|ss", record));
    EXPECT_FALSE(client_->MessageDelegates().Add("texts", "", record)) << "one row per name";
    CefRefPtr<CefBrowser> main = OpenMain("/bridge/echo.html");
    ASSERT_TRUE(main);
    ASSERT_TRUE(RunUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen[0], "page-ready " + Url("/bridge/echo.html"));

    // Wrong kinds, null, too few, too many: each reaches its row, a value
    // that is no text read as empty. A name in other letters reaches none.
    main->GetMainFrame()->ExecuteJavaScript(
        "report('texts', [1]); report('texts', []); report('texts', ['a', 'b', 'c', 'd']);"
        "report('texts', ['a', {}]); report('texts', [null, 'b']); report('TEXTS', ['a']);"
        "report('texts', ['last', 'x']);",
        "", 0);
    ASSERT_TRUE(RunUntil([&] { return seen.size() == 7; }));
    cef_test::RunFor(300);
    EXPECT_EQ(seen,
              (std::vector<std::string>{"page-ready " + Url("/bridge/echo.html"), "texts ", "texts",
                                        "texts a b c d", "texts a ", "texts  b", "texts last x"}));
    std::string log =
        mirel::test::ReadFile(home_.DataHome() + "/Mirel/crashdump/MRlog/MirelDesk.log");
    EXPECT_EQ(log.find(win::WideToUtf16Le(L"message \"texts\" refused")), std::string::npos);

    // The focus report is the client's own row, fed by the render side.
    main->GetMainFrame()->ExecuteJavaScript("document.getElementById('first').focus();", "", 0);
    ASSERT_TRUE(RunUntil([&] { return client_->FocusOnEditable(); }));
    main->GetMainFrame()->ExecuteJavaScript("document.getElementById('button').focus();", "", 0);
    ASSERT_TRUE(RunUntil([&] { return !client_->FocusOnEditable(); }));
}

TEST_F(WebClientTest, OnlyServicePagesReachTheRowsAndNoPageSendsTheProgramsOwnMessages) {
    mirel::test::TestService::Options elsewhere;
    elsewhere.host = mirel::test::UniqueLoopbackAddress();
    mirel::test::TestService foreign(elsewhere);
    ASSERT_TRUE(foreign.Running());
    std::vector<std::string> seen;
    ASSERT_TRUE(client_->MessageDelegates().Add("texts", "|s*", [&seen](const PageMessage& page) {
        seen.push_back(page.arguments->GetString(0).ToString());
        return true;
    }));
    const std::string foreign_page = foreign.BaseUrl() + "/bridge/foreign.html";
    CefRefPtr<CefBrowser> main = OpenMain("/html/test_c/frames.html?other=" + foreign_page);
    ASSERT_TRUE(main);
    CefRefPtr<CefFrame> own;
    CefRefPtr<CefFrame> outsider;
    ASSERT_TRUE(RunUntil([&] {
        own = main->GetFrame(CefString("own"));
        outsider = main->GetFrame(CefString("elsewhere"));
        return own && outsider && outsider->GetURL().ToString() == foreign_page;
    }));

    // The service's own documents reach the rows; a page may not use the
    // names of the render side's own messages.
    main->GetMainFrame()->ExecuteJavaScript(
        "app.sendMessage('texts', ['main']);"
        "try { app.sendMessage('ClientRenderer.FocusedNodeChanged', [true]); }"
        "catch (e) { app.sendMessage('texts', [e.message]); }",
        "", 0);
    own->ExecuteJavaScript("app.sendMessage('texts', ['own frame']);", "", 0);
    ASSERT_TRUE(RunUntil([&] { return seen.size() == 3; }));
    EXPECT_EQ(seen[0], "main");
    EXPECT_EQ(seen[1], "The program keeps this message name for itself");
    EXPECT_EQ(seen[2], "own frame");
    EXPECT_FALSE(client_->FocusOnEditable());

    // A web process that lies: messages it claims for a frame of another
    // origin, for no page, for a frame it never had, or the render side's
    // own names claimed for a page, reach no row.
    auto forged = [&](const char* name, int64_t sender, CefRefPtr<CefListValue> args) {
        return client_->OnProcessMessageReceived(
            main, PID_RENDERER, CefProcessMessage::CreateReceived(name, args, sender));
    };
    CefRefPtr<CefListValue> text = CefListValue::Create();
    text->SetString(0, "forged");
    CefRefPtr<CefListValue> yes = CefListValue::Create();
    yes->SetBool(0, true);
    EXPECT_TRUE(forged("texts", outsider->GetIdentifier(), text));
    EXPECT_TRUE(forged("texts", 0, text));
    EXPECT_TRUE(forged("texts", 0x7FF00001, text));
    EXPECT_TRUE(forged(kFocusedNodeChangedMessage, main->GetMainFrame()->GetIdentifier(), yes));
    EXPECT_FALSE(client_->FocusOnEditable());
    EXPECT_EQ(seen.size(), 3u);
    // What the render side sends as its own still counts.
    EXPECT_TRUE(forged(kFocusedNodeChangedMessage, 0, yes));
    EXPECT_TRUE(client_->FocusOnEditable());

    std::string log =
        mirel::test::ReadFile(home_.DataHome() + "/Mirel/crashdump/MRlog/MirelDesk.log");
    for (const std::wstring& line :
         {L"message \"texts\" refused: sent by " + win::FromSystemPath(foreign_page) +
              L", which is no page of the service",
          std::wstring(L"message \"texts\" refused: no page sent it"),
          std::wstring(L"message \"texts\" refused: the frame that sent it is gone"),
          std::wstring(
              L"message \"ClientRenderer.FocusedNodeChanged\" refused: a page may not send it")}) {
        EXPECT_NE(log.find(win::WideToUtf16Le(line)), std::string::npos) << win::ToSystemPath(line);
    }
}

std::vector<std::string> CookieNames() {
    std::vector<std::string> names;
    for (const CefCookie& cookie : cef_test::AllCookies()) {
        names.push_back(cookie.name.ToString());
    }
    std::sort(names.begin(), names.end());
    return names;
}

unsigned ModeOf(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST_F(WebClientTest, TheSessionCookieIsSetForPagesAndSavedUntilSignOut) {
    const std::string session = home_.DataHome() + "/Mirel/main/userinfo/Temp/FileInfoTemp.ini";
    // The outside sign-in sites' cookies, and one of the service that
    // sign-out leaves alone.
    CefRefPtr<CefCookieManager> manager = CefCookieManager::GetGlobalManager();
    ASSERT_TRUE(manager);
    auto set = [&](const std::string& url, const char* name) {
        CefPostTask(TID_IO, CefCreateClosureTask([manager, url, name] {
                        CefCookie cookie;
                        cookie.name = name;
                        cookie.value = "v";
                        manager->SetCookie(url, cookie);
                    }));
    };
    set(WeiboSiteUrl(), "SUB");
    set(QqSiteUrl(), "skey");
    set(service_.BaseUrl(), "keep");

    const std::wstring key = L"\"k=1&2/3\"";
    ASSERT_TRUE(client_->SetServiceCookie(L"OSL_SESSION_KEY", key));
    EXPECT_EQ(client_->CookieValue(), key);
    // Saved at once, owner-only.
    EXPECT_EQ(ModeOf(session), 0600u);
    EXPECT_EQ(ModeOf(home_.DataHome() + "/Mirel/main/userinfo/Temp"), 0700u);
    EXPECT_EQ(mirel::test::ReadFile(session), "[Cookie]\nMyCookie=\"k=1&2/3\"\n");
    ASSERT_TRUE(RunUntil([] { return CookieNames().size() == 4; }));

    // As the pages expect it: on the service's host, path "/", a session
    // cookie that pages may read and that goes with every request.
    for (const CefCookie& cookie : cef_test::AllCookies()) {
        if (cookie.name.ToString() != "OSL_SESSION_KEY") {
            continue;
        }
        EXPECT_EQ(cookie.value.ToString(), "\"k=1&2/3\"");
        EXPECT_EQ(cookie.domain.ToString(), service_.Host());
        EXPECT_EQ(cookie.path.ToString(), "/");
        EXPECT_FALSE(cookie.secure);
        EXPECT_FALSE(cookie.httponly);
        EXPECT_FALSE(cookie.has_expires);
    }
    std::vector<std::string> read;
    client_->MessageDelegates().Add("page-ready", "s", [](const PageMessage&) { return true; });
    client_->MessageDelegates().Add("cookie", "s", [&read](const PageMessage& page) {
        read.push_back(page.arguments->GetString(0).ToString());
        return true;
    });
    service_.Reset();
    CefRefPtr<CefBrowser> main = OpenMain("/bridge/echo.html");
    ASSERT_TRUE(main);
    EXPECT_NE(service_.Requests().find("OSL_SESSION_KEY=\\\"k=1&2/3\\\""), std::string::npos);
    main->GetMainFrame()->ExecuteJavaScript("report('cookie', [document.cookie]);", "", 0);
    ASSERT_TRUE(RunUntil([&] { return !read.empty(); }));
    EXPECT_NE(read[0].find("OSL_SESSION_KEY=\"k=1&2/3\""), std::string::npos) << read[0];

    // Sign-out: the saved session is gone before the call returns; the
    // session cookie and the outside sites' follow on the IO thread.
    ASSERT_TRUE(client_->ClearLoginCookies());
    EXPECT_EQ(mirel::test::ReadFile(session), "");
    ASSERT_TRUE(RunUntil([] { return CookieNames() == std::vector<std::string>{"keep"}; }));
    EXPECT_EQ(client_->CookieValue(), key) << "the last value set is kept";
}

// The account side's "logout" row goes with the main window; a page's
// sign-out on a browser still closing after it still ends the session.
TEST_F(WebClientTest, APageSignOutWithoutTheMainWindowStillEndsTheSession) {
    const std::string session = home_.DataHome() + "/Mirel/main/userinfo/Temp/FileInfoTemp.ini";
    ASSERT_TRUE(client_->SetServiceCookie(L"OSL_SESSION_KEY", L"\"k\""));
    ASSERT_EQ(mirel::test::ReadFile(session), "[Cookie]\nMyCookie=\"k\"\n");
    ASSERT_EQ(client_->FeatureRows(), nullptr);
    CefRefPtr<CefBrowser> main = OpenMain("/bridge/echo.html");
    ASSERT_TRUE(main);
    main->GetMainFrame()->ExecuteJavaScript("app.sendMessage('logout', []);", "", 0);
    EXPECT_TRUE(RunUntil([&] { return mirel::test::ReadFile(session).empty(); }));
}

TEST(WebClientRules, WithoutACookieStoreNothingIsSetAndTheSavedSessionStillGoes) {
    mirel::test::TestHome home;
    const std::string session = home.DataHome() + "/Mirel/main/userinfo/Temp/FileInfoTemp.ini";
    CefRefPtr<WebClient> client = new WebClient();
    EXPECT_FALSE(client->SetServiceCookie(L"OSL_SESSION_KEY", L"\"k\""));
    EXPECT_FALSE(mirel::test::PathExists(session)) << "nothing saved for a cookie never set";
    EXPECT_TRUE(client->CookieValue().empty());

    ASSERT_TRUE(win::CreateDirectoryTree(
        win::FromSystemPath(home.DataHome() + "/Mirel/main/userinfo/Temp")));
    mirel::test::WriteFile(session, "[UserInfo]\nusername=someone\n[Cookie]\nMyCookie=\"k\"\n");
    EXPECT_FALSE(client->ClearLoginCookies());
    EXPECT_EQ(mirel::test::ReadFile(session), "[UserInfo]\nusername=someone\n");

    // The diagnosis trace names the session cookie but never shows its value.
    setenv("MIREL_DEBUG", "1", 1);
    setenv("MIREL_SERVICE_ROOT", "http://svc.test:8080", 1);
    const std::string trace = home.Tmp() + "/trace";
    int saved = dup(STDERR_FILENO);
    int file = open(trace.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    dup2(file, STDERR_FILENO);
    CefCookie cookie;
    cookie.name = "osl_session_key";
    cookie.value = "secret-value";
    cookie.domain = "SVC.test";
    cookie.path = "/";
    bool remove = true;
    EXPECT_TRUE(client->Visit(cookie, 0, 1, remove));
    EXPECT_FALSE(remove);
    dup2(saved, STDERR_FILENO);
    close(saved);
    close(file);
    unsetenv("MIREL_DEBUG");
    std::string traced = mirel::test::ReadFile(trace);
    EXPECT_NE(traced.find("cookie.name.str=osl_session_key"), std::string::npos) << traced;
    EXPECT_EQ(traced.find("secret-value"), std::string::npos) << traced;
}

TEST_F(WebClientTest, ClosingTheLastBrowserEndsTheLoopOnce) {
    CefRefPtr<CefBrowser> main = OpenMain("/html/home/detector/detectleft.html");
    ASSERT_TRUE(main);
    OpenFromPage(main, 1, "/html/xt/index.html");
    ASSERT_EQ(client_->BrowserCount(), 2);

    // The pop-up goes first: the loop goes on.
    client_->Sections().Browsers().begin()->second->GetHost()->CloseBrowser(true);
    ASSERT_TRUE(RunUntil([&] { return client_->Sections().Browsers().empty(); }));
    EXPECT_EQ(client_->BrowserCount(), 1);
    EXPECT_FALSE(win::IsQuitPending());

    // Closing the main browser ends a running loop.
    main->GetHost()->CloseBrowser(true);
    win::UINT_PTR guard = win::SetTimer(
        nullptr, 0, 10000,
        [](win::HWND, win::UINT, win::UINT_PTR, win::DWORD) { win::QuitMessageLoop(99); });
    int code = win::RunMessageLoop();
    win::KillTimer(nullptr, guard);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(client_->BrowserCount(), 0);
    EXPECT_FALSE(client_->GetBrowser());
    EXPECT_TRUE(client_->IsClosing());
}

// A dead web process brings the home page back, but not the home page's
// own: a home page that kills its web process is not reloaded for ever.
TEST_F(WebClientTest, ADeadWebProcessReloadsTheHomePageOnce) {
    CefRefPtr<CefBrowser> main = OpenMain("/html/xt/index.html");
    ASSERT_TRUE(main);
    // The start address holds capitals; the dead page's address is compared
    // with it without regard to case.
    const std::string home = Url("/html/home/detector/detectleft.html?subject=YW&flag=2");
    ASSERT_EQ(client_->GetStartUrl(), win::FromSystemPath(home));
    owner_.home_browser = main;
    owner_.home_url = win::FromSystemPath(home);
    for (int pid : cef_test::WebProcessIds()) {
        kill(pid, SIGKILL);
    }
    ASSERT_TRUE(RunUntil([&] { return owner_.home_loads == 1; }));
    ASSERT_TRUE(RunUntil(
        [&] { return !main->IsLoading() && main->GetMainFrame()->GetURL().ToString() == home; }));

    // Now the home page's own process dies.
    ASSERT_FALSE(cef_test::WebProcessIds().empty());
    for (int pid : cef_test::WebProcessIds()) {
        kill(pid, SIGKILL);
    }
    cef_test::RunFor(1500);
    EXPECT_EQ(owner_.home_loads, 1) << "the home page was reloaded after its own death";

    // Without its owner (the main window has gone) nothing is reached.
    client_->SetOwner(client_->MainWindow(), nullptr, client_->FeatureRows());
    main->GetMainFrame()->LoadURL(Url("/html/xt/index.html"));
    ASSERT_TRUE(RunUntil([&] { return !main->IsLoading(); }));
    client_->OnRenderProcessTerminated(main, TS_PROCESS_CRASHED);
    EXPECT_EQ(owner_.home_loads, 1);
}

class Plugin : public CefWebPluginInfo {
public:
    explicit Plugin(const char* name) : name_(name) {}
    CefString GetName() override { return name_; }
    CefString GetPath() override { return ""; }
    CefString GetVersion() override { return ""; }
    CefString GetDescription() override { return ""; }

private:
    std::string name_;
    IMPLEMENT_REFCOUNTING(Plugin);
};

TEST(WebClientRules, PlugInsMenusAndDrags) {
    mirel::test::TestHome home;
    CefRefPtr<WebClient> client = new WebClient();
    EXPECT_TRUE(client->OnBeforePluginLoad(nullptr, "", "", new Plugin("Adobe Acrobat")));
    EXPECT_FALSE(client->OnBeforePluginLoad(nullptr, "", "", new Plugin("adobe acrobat")));
    EXPECT_FALSE(client->OnBeforePluginLoad(nullptr, "", "", new Plugin("Flash")));

    EXPECT_TRUE(client->OnContextMenuCommand(nullptr, nullptr, nullptr, 1, EVENTFLAG_NONE));
    EXPECT_FALSE(client->OnContextMenuCommand(nullptr, nullptr, nullptr, 2, EVENTFLAG_NONE));

    EXPECT_TRUE(client->OnDragEnter(nullptr, nullptr, DRAG_OPERATION_EVERY));
    EXPECT_TRUE(client->OnDragEnter(nullptr, nullptr, DRAG_OPERATION_LINK));
    EXPECT_FALSE(client->OnDragEnter(nullptr, nullptr, DRAG_OPERATION_COPY));

    CefRect rect;
    EXPECT_FALSE(client->GetViewRect(nullptr, rect)) << "no render delegate";
    EXPECT_EQ(client->Sections().PendingKind(), -1);
    EXPECT_EQ(client->Sections().NextPaymentKind(), 16);
}

// What the pages hand to the transfer code starts empty, but for the
// spoken answer's member and question texts, which start as "1".
TEST(WebClientRules, APageTransferStartsEmptyWithTheAnswersIdsAtOne) {
    mirel::test::TestHome home;
    CefRefPtr<WebClient> client = new WebClient();
    const PageDownloadPlan& plan = client->PageDownload();
    const VoiceAnswer& answer = client->PendingVoiceAnswer();
    EXPECT_EQ(answer.m_VoiceAnswerMid, "1");
    EXPECT_EQ(answer.m_VoiceAnswerErrqId, "1");
    for (const std::wstring* text : {&plan.m_PageDownloadName, &plan.m_DownloadFolder,
                                     &plan.m_PageDownloadMatch, &answer.m_VoiceAnswerFile}) {
        EXPECT_TRUE(text->empty());
    }
    EXPECT_TRUE(answer.m_VoiceAnswerVoxTime.empty());
}

TEST(WebClientRules, StartAddressIsTheHomeDetectorPageOfTheService) {
    mirel::test::TestHome home;
    setenv("MIREL_SERVICE_ROOT", "http://127.0.0.1:8123", 1);
    CefRefPtr<WebClient> client = new WebClient();
    EXPECT_EQ(client->GetStartUrl(),
              L"http://127.0.0.1:8123/html/home/detector/detectleft.html?subject=YW&flag=2");
}

// Whether an address is the service's, and which of its pages it is: by
// the parsed origin and path, never by a text found somewhere in it.
TEST(WebClientRules, ServiceAddressesByOriginAndPath) {
    setenv("MIREL_SERVICE_ROOT", "http://svc.test", 1);
    struct Case {
        const wchar_t* url;
        bool outside;
        bool under_msct;
        bool inline_msct;
    };
    const Case cases[] = {
        {L"http://svc.test/html/msct/teacher/t.html?id=1", false, true, false},
        {L"HTTP://SVC.TEST:80/html/msct/index.html", false, true, false},
        {L"http://svc.test/html/msct/search/msctListTeacher.html?key=a", false, true, true},
        {L"http://svc.test/html/msct/search/msctListTeacher.htmlx", false, true, false},
        {L"http://svc.test", false, false, false},
        {L"http://svc.test?x=/html/msct/", false, false, false},
        {L"http://svc.test/other/html/msct/x.html", false, false, false},
        {L"http://svc.test/html/MSCT/x.html", false, false, false},
        {L"https://svc.test/html/msct/x.html", true, false, false},
        {L"http://svc.test:8080/html/msct/x.html", true, false, false},
        {L"http://svc.testing/html/msct/x.html", true, false, false},
        {L"http://elsewhere.example/?to=http://svc.test/html/msct/x.html", true, false, false},
        {L"http://elsewhere.example/http://svc.test/html/msct/x.html", true, false, false},
        {L"http://svc.test@elsewhere.example/html/msct/x.html", true, false, false},
        {L"javascript:'http://svc.test/html/msct/'", true, false, false},
        {L"", true, false, false},
    };
    for (const Case& c : cases) {
        const std::string name = win::ToSystemPath(c.url);
        EXPECT_EQ(IsOutsideHomeSections(c.url), c.outside) << name;
        EXPECT_EQ(IsServicePageUnder(c.url, L"/html/msct/"), c.under_msct) << name;
        EXPECT_EQ(IsInlineMsctPage(c.url), c.inline_msct) << name;
    }
    EXPECT_TRUE(IsServicePage(L"http://svc.test/html/xt/index.html?x#y", L"/html/xt/index.html"));
    EXPECT_FALSE(IsServicePage(L"http://svc.test/html/xt/index.html/", L"/html/xt/index.html"));
}

}  // namespace
