// The main browser client on the engine: real section pages from the local
// test service in real web views, with the render side loaded.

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

#include "desk/browser/client_app.h"
#include "desk/browser/mrdk_messages.h"
#include "desk/browser/own_messages.h"
#include "desk/browser/session_cookie.h"
#include "desk/browser/web_client_addresses.h"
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

struct Posted {
    win::UINT msg;
    win::WPARAM wparam;
    win::LPARAM lparam;
};
std::vector<Posted> g_posted;

win::LRESULT RecorderProc(win::HWND hwnd, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam) {
    if (msg >= win::WM_USER) {
        g_posted.push_back({msg, wparam, lparam});
        return 0;
    }
    return win::DefWindowProcW(hwnd, msg, wparam, lparam);
}

// A top-level window standing in for the main window: it hosts the
// browsers and records the messages the client posts to it.
win::HWND MakeMainWindow() {
    static const bool registered = [] {
        win::WNDCLASSW wc;
        wc.lpfnWndProc = RecorderProc;
        wc.lpszClassName = L"WebClientTestMain";
        return win::RegisterClassW(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    return win::CreateWindowExW(0, L"WebClientTestMain", L"main", win::WS_VISIBLE, 0, 0, 800, 600,
                                nullptr, nullptr, nullptr, nullptr);
}

size_t CountPosted(win::UINT msg) {
    size_t n = 0;
    for (const Posted& p : g_posted) {
        n += p.msg == msg;
    }
    return n;
}

class RecordingOwner : public WebClientOwner {
public:
    void LoadHomePage() override { ++home_loads; }
    int home_loads = 0;
};

class WebClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service_.Running());
        setenv("MIREL_SERVICE_ROOT", service_.BaseUrl().c_str(), 1);
        runtime_ = std::make_unique<cef_test::Runtime>(new ClientApp());
        ASSERT_TRUE(runtime_->started());
        g_posted.clear();
        g_BrowserCount = 0;
        main_ = MakeMainWindow();
        ASSERT_TRUE(main_);
        client_ = new WebClient();
        client_->m_MainHwnd = main_;
        client_->m_Owner = &owner_;
        client_->m_TabRect = win::RECT{10, 100, 610, 500};
    }

    void TearDown() override {
        client_ = nullptr;
        runtime_.reset();
        win::DestroyWindow(main_);
    }

    std::string Url(const std::string& path) const { return service_.BaseUrl() + path; }

    // The main browser, as the main window creates it.
    CefRefPtr<CefBrowser> OpenMain(const std::string& path) {
        CefWindowInfo info;
        info.SetAsChild(main_, CefRect(0, 0, 400, 300));
        EXPECT_TRUE(
            CefBrowserHost::CreateBrowser(info, client_.get(), Url(path), CefBrowserSettings()));
        EXPECT_TRUE(RunUntil([&] { return client_->m_Browser.get() != nullptr; }));
        CefRefPtr<CefBrowser> browser = client_->GetBrowser();
        EXPECT_TRUE(browser && RunUntil([&] { return !browser->IsLoading(); }));
        return browser;
    }

    // Opens a page from the main browser's page with window.open, as the
    // main window does for a section.
    void OpenFromPage(CefRefPtr<CefBrowser> main, int kind, const std::string& path) {
        client_->m_Sections.SetPendingKind(kind);
        size_t before = client_->m_Sections.Browsers().size();
        main->GetMainFrame()->ExecuteJavaScript("window.open('" + Url(path) + "');", "", 0);
        ASSERT_TRUE(RunUntil([&] { return client_->m_Sections.Browsers().size() == before + 1; }))
            << path;
    }

    mirel::test::TestHome home_;
    mirel::test::TestService service_;
    std::unique_ptr<cef_test::Runtime> runtime_;
    win::HWND main_ = nullptr;
    RecordingOwner owner_;
    CefRefPtr<WebClient> client_;
};

TEST_F(WebClientTest, FirstBrowserIsTheMainOneAndTellsTheMainWindow) {
    CefRefPtr<CefBrowser> main = OpenMain("/html/home/detector/detectleft.html");
    ASSERT_TRUE(main);
    EXPECT_EQ(client_->m_MainBrowserId, main->GetIdentifier());
    EXPECT_TRUE(client_->m_CookieManager);
    EXPECT_EQ(g_BrowserCount, 1);
    ASSERT_TRUE(RunUntil([] { return CountPosted(WM_MRDK_MAIN_BROWSER_CREATED) == 1; }));
    EXPECT_EQ(g_posted[0].lparam,
              reinterpret_cast<win::LPARAM>(main->GetHost()->GetWindowHandle()));
    EXPECT_TRUE(client_->m_Sections.Browsers().empty());
    EXPECT_TRUE(client_->m_Sections.IsLoaded(0));
}

TEST_F(WebClientTest, PopUpsAreFiledUnderThePendingKindAndPlacedOnTheTabArea) {
    CefRefPtr<CefBrowser> main = OpenMain("/html/home/detector/detectleft.html");
    ASSERT_TRUE(main);
    OpenFromPage(main, 5, "/html/ctbj/index.html");
    OpenFromPage(main, 5, "/html/ctbj/index.html");
    OpenFromPage(main, 2, "/html/msct/index.html");
    OpenFromPage(main, kPopupNone, "/html/xt/index.html");

    EXPECT_EQ(client_->m_Sections.Browsers().count(5), 2u) << "both stay filed under the kind";
    EXPECT_EQ(client_->m_Sections.Browsers().count(2), 1u);
    EXPECT_EQ(client_->m_Sections.Browsers().count(kPopupNone), 1u);
    EXPECT_TRUE(client_->m_Sections.IsLoaded(5));
    EXPECT_TRUE(client_->m_Sections.IsLoaded(2));
    EXPECT_FALSE(client_->m_Sections.IsLoaded(1)) << "kind -1 marks no section";
    EXPECT_EQ(client_->m_Sections.OwnBrowserId(kSectionMsct),
              client_->m_Sections.Browsers().find(2)->second->GetIdentifier());
    EXPECT_EQ(client_->m_Sections.PendingKind(), kPopupNone) << "the kind is not reset";
    EXPECT_EQ(g_BrowserCount, 5);

    // Each is a child of the main window, on the tab area.
    for (const auto& [kind, browser] : client_->m_Sections.Browsers()) {
        win::HWND hwnd = browser->GetHost()->GetWindowHandle();
        EXPECT_EQ(win::GetParent(hwnd), main_) << kind;
        win::RECT rect;
        win::GetWindowRect(hwnd, &rect);
        EXPECT_EQ(rect.right - rect.left, 600) << kind;
        EXPECT_EQ(rect.bottom - rect.top, 400) << kind;
    }
}

TEST_F(WebClientTest, TheVideoPageBrowserIsHiddenAndPaymentPopUpsGoElsewhere) {
    CefRefPtr<CefBrowser> main = OpenMain("/html/home/detector/detectleft.html");
    ASSERT_TRUE(main);
    client_->m_Sections.SetPendingKind(kVideoPageKind);
    main->GetMainFrame()->ExecuteJavaScript(
        "window.open('" + win::ToSystemPath(VideoPagePseudoUrl()) + "');", "", 0);
    ASSERT_TRUE(RunUntil([&] { return client_->m_Sections.Browsers().count(53) == 1; }));
    win::HWND video = client_->m_Sections.Browsers().find(53)->second->GetHost()->GetWindowHandle();
    EXPECT_FALSE(win::IsWindowVisible(video));

    // A page outside the service never becomes a child browser.
    CefWindowInfo info;
    CefRefPtr<CefClient> same = client_.get();
    CefBrowserSettings settings;
    EXPECT_TRUE(client_->OnBeforePopup(main, main->GetMainFrame(), "http://elsewhere.example/", "",
                                       CefPopupFeatures(), info, same, settings, nullptr));
    EXPECT_TRUE(client_->OnBeforePopup(main, main->GetMainFrame(),
                                       win::ToSystemPath(PaymentGatewayUrl()) + "pay?order=1", "",
                                       CefPopupFeatures(), info, same, settings, nullptr));
    EXPECT_EQ(client_->m_Sections.PendingKind(), kFirstPaymentKind);
    EXPECT_TRUE(client_->m_Sections.IsLoaded(kFirstPaymentKind));
    // An address that merely carries the service root counts as inside.
    EXPECT_FALSE(client_->OnBeforePopup(main, main->GetMainFrame(),
                                        "http://elsewhere.example/?back=" + Url("/html/xt/"), "",
                                        CefPopupFeatures(), info, same, settings, nullptr));
    EXPECT_EQ(info.parent_window, main_);
    EXPECT_EQ(info.style, 0x56010000u);
}

TEST_F(WebClientTest, PageMessagesReachTheRowOfTheirNameOnlyWithTheArgumentsItTakes) {
    std::vector<std::string> seen;
    auto record = [&seen](const PageMessage& page) {
        std::string text = page.message->GetName().ToString();
        for (size_t i = 0; i < page.arguments->GetSize(); ++i) {
            text += " " + page.arguments->GetString(static_cast<int>(i)).ToString();
        }
        seen.push_back(text);
        return true;
    };
    ASSERT_TRUE(client_->m_MessageDelegates.Add("page-ready", "s", record));
    ASSERT_TRUE(client_->m_MessageDelegates.Add("texts", "s|ss", record));
    EXPECT_FALSE(client_->m_MessageDelegates.Add("texts", "", record)) << "one row per name";
    CefRefPtr<CefBrowser> main = OpenMain("/bridge/echo.html");
    ASSERT_TRUE(main);
    ASSERT_TRUE(RunUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen[0], "page-ready " + Url("/bridge/echo.html"));

    // A hostile page: wrong kinds, too few, too many, a name in other
    // letters; only the last call fits.
    main->GetMainFrame()->ExecuteJavaScript(
        "report('texts', [1]); report('texts', []); report('texts', ['a', 'b', 'c', 'd']);"
        "report('texts', ['a', {}]); report('TEXTS', ['a']); report('texts', ['last', 'x']);",
        "", 0);
    ASSERT_TRUE(RunUntil([&] { return seen.size() == 2; }));
    cef_test::RunFor(300);
    EXPECT_EQ(seen,
              (std::vector<std::string>{"page-ready " + Url("/bridge/echo.html"), "texts last x"}));
    std::string log =
        mirel::test::ReadFile(home_.DataHome() + "/Mirel/crashdump/MRlog/MirelDesk.log");
    EXPECT_NE(log.find(win::WideToUtf16Le(L"message \"texts\" refused: argument 0 is not a text")),
              std::string::npos);

    // The focus report is the client's own row, fed by the render side.
    main->GetMainFrame()->ExecuteJavaScript("document.getElementById('first').focus();", "", 0);
    ASSERT_TRUE(RunUntil([&] { return client_->m_FocusOnEditable; }));
    main->GetMainFrame()->ExecuteJavaScript("document.getElementById('button').focus();", "", 0);
    ASSERT_TRUE(RunUntil([&] { return !client_->m_FocusOnEditable; }));
}

TEST_F(WebClientTest, OnlyServicePagesReachTheRowsAndNoPageSendsTheProgramsOwnMessages) {
    mirel::test::TestService::Options elsewhere;
    elsewhere.host = mirel::test::UniqueLoopbackAddress();
    mirel::test::TestService foreign(elsewhere);
    ASSERT_TRUE(foreign.Running());
    std::vector<std::string> seen;
    ASSERT_TRUE(client_->m_MessageDelegates.Add("texts", "|s*", [&seen](const PageMessage& page) {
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
    EXPECT_FALSE(client_->m_FocusOnEditable);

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
    EXPECT_FALSE(client_->m_FocusOnEditable);
    EXPECT_EQ(seen.size(), 3u);
    // What the render side sends as its own still counts.
    EXPECT_TRUE(forged(kFocusedNodeChangedMessage, 0, yes));
    EXPECT_TRUE(client_->m_FocusOnEditable);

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

class Cookies : public CefCookieVisitor {
public:
    bool Visit(const CefCookie& cookie, int count, int total, bool&) override {
        seen.push_back(cookie);
        done = count + 1 == total;
        return true;
    }
    std::vector<CefCookie> seen;
    bool done = false;
    IMPLEMENT_REFCOUNTING(Cookies);
};

// Every cookie of the store, once a visit has gone through them all.
std::vector<CefCookie> AllCookies() {
    std::vector<CefCookie> cookies;
    CefRefPtr<Cookies> visitor = new Cookies();
    CefRefPtr<CefCookieManager> manager = CefCookieManager::GetGlobalManager();
    EXPECT_TRUE(manager->VisitAllCookies(visitor.get()));
    cef_test::RunFor(300);
    return visitor->seen;
}

std::vector<std::string> CookieNames() {
    std::vector<std::string> names;
    for (const CefCookie& cookie : AllCookies()) {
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
    EXPECT_EQ(client_->m_CookieValue, key);
    // Saved at once, owner-only.
    EXPECT_EQ(ModeOf(session), 0600u);
    EXPECT_EQ(ModeOf(home_.DataHome() + "/Mirel/main/userinfo/Temp"), 0700u);
    EXPECT_EQ(mirel::test::ReadFile(session), "[Cookie]\nMyCookie=\"k=1&2/3\"\n");
    ASSERT_TRUE(RunUntil([] { return CookieNames().size() == 4; }));

    // As the Part gives it: on the service's host, path "/", a session
    // cookie that pages may read and that goes with every request.
    for (const CefCookie& cookie : AllCookies()) {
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
    client_->m_MessageDelegates.Add("page-ready", "s", [](const PageMessage&) { return true; });
    client_->m_MessageDelegates.Add("cookie", "s", [&read](const PageMessage& page) {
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
    EXPECT_EQ(client_->m_CookieValue, key) << "the last value set is kept";
}

TEST(WebClientRules, WithoutACookieStoreNothingIsSetAndTheSavedSessionStillGoes) {
    mirel::test::TestHome home;
    const std::string session = home.DataHome() + "/Mirel/main/userinfo/Temp/FileInfoTemp.ini";
    CefRefPtr<WebClient> client = new WebClient();
    EXPECT_FALSE(client->SetServiceCookie(L"OSL_SESSION_KEY", L"\"k\""));
    EXPECT_FALSE(mirel::test::PathExists(session)) << "nothing saved for a cookie never set";
    EXPECT_TRUE(client->m_CookieValue.empty());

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
    ASSERT_EQ(g_BrowserCount, 2);

    // The pop-up goes first: the loop goes on.
    client_->m_Sections.Browsers().begin()->second->GetHost()->CloseBrowser(true);
    ASSERT_TRUE(RunUntil([&] { return client_->m_Sections.Browsers().empty(); }));
    EXPECT_EQ(g_BrowserCount, 1);
    EXPECT_FALSE(win::IsQuitPending());

    // Closing the main browser ends a running loop.
    main->GetHost()->CloseBrowser(true);
    win::UINT_PTR guard = win::SetTimer(
        nullptr, 0, 10000,
        [](win::HWND, win::UINT, win::UINT_PTR, win::DWORD) { win::QuitMessageLoop(99); });
    int code = win::RunMessageLoop();
    win::KillTimer(nullptr, guard);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(g_BrowserCount, 0);
    EXPECT_FALSE(client_->m_Browser);
    EXPECT_TRUE(client_->m_IsClosing);
}

TEST_F(WebClientTest, ADeadWebProcessReloadsTheHomePage) {
    CefRefPtr<CefBrowser> main = OpenMain("/html/home/detector/detectleft.html?subject=YW&flag=2");
    ASSERT_TRUE(main);
    // The start address holds capitals, so even the home page itself counts
    // as elsewhere once lowered.
    client_->m_StartUrl =
        win::FromSystemPath(Url("/html/home/detector/detectleft.html?subject=YW&flag=2"));
    for (int pid : cef_test::WebProcessIds()) {
        kill(pid, SIGKILL);
    }
    ASSERT_TRUE(RunUntil([&] { return owner_.home_loads == 1; }));

    // Without its owner (the main window has gone) nothing is reached.
    client_->m_Owner = nullptr;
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
    EXPECT_EQ(client->m_Sections.PendingKind(), -1);
    EXPECT_EQ(client->m_Sections.NextPaymentKind(), 16);
}

TEST(WebClientRules, StartAddressIsTheHomeDetectorPageOfTheService) {
    mirel::test::TestHome home;
    setenv("MIREL_SERVICE_ROOT", "http://127.0.0.1:8123", 1);
    CefRefPtr<WebClient> client = new WebClient();
    EXPECT_EQ(client->GetStartUrl(),
              L"http://127.0.0.1:8123/html/home/detector/detectleft.html?subject=YW&flag=2");
}

TEST(WebClientRules, OutsideAddresses) {
    setenv("MIREL_SERVICE_ROOT", "http://svc.test", 1);
    EXPECT_FALSE(IsOutsideHomeSections(L"http://svc.test/html/xt/index.html"));
    EXPECT_FALSE(IsOutsideHomeSections(L"http://svc.test/html/grzx/index.html?currentEdu=1"));
    EXPECT_FALSE(IsOutsideHomeSections(L"http://svc.test/anything"));
    EXPECT_TRUE(IsOutsideHomeSections(L"http://svc.test"));
    EXPECT_TRUE(IsOutsideHomeSections(L"http://svc.testing/html/xt/index.html"));
    EXPECT_TRUE(IsOutsideHomeSections(L"https://other.example/"));
}

}  // namespace
