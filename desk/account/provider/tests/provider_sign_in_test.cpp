// Sign-in through Weibo and QQ in the real engine, over the real main window
// and sign-in window, against fake providers served over HTTPS (a throwaway
// certificate, trusted through the ca_file setting) on loopback addresses
// of their own, and the test service's linking and registration endpoints:
// the whole dance, the registration page of an unlinked account, replies
// that are no member, a provider that stalls or is not trusted, pop-ups the
// client must keep out, and the pop-ups' bookkeeping.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/net/http_request.h"
#include "common/net/tests/captured.h"
#include "common/net/url_encode.h"
#include "common/sysutil/text_conversion.h"
#include "desk/account/card/main_account_windows.h"
#include "desk/account/provider/provider_pages.h"
#include "desk/account/tests/login_driver.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/core/user/subjects.h"
#include "desk/mainwnd/tests/main_frame_fixture.h"
#include "desk/shell/account_windows_role.h"
#include "platform/win/files.h"
#include "platform/win/folders.h"

namespace {

using mirel::test::CapturedRequest;
using mirel::test::TestService;

constexpr char kProviderAddress[] = "127.0.0.2";
constexpr char kOpenAddress[] = "127.0.0.3";
constexpr char kWeiboAppHost[] = "127.0.0.4:8001";
constexpr char kLookUp[] = "/service/user/cThirdlogin/getThirdLoginForC";
constexpr char kRegister[] = "/service/user/cThirdlogin/addThirdLoginForC";

class RecordingAccounts : public AccountWindows {
public:
    void ShowAccountDialog(AccountArea&, int which, int page) override {
        dialogs.push_back(which * 10 + page);
    }
    void ApplyLoginSession(AccountArea&) override {}
    void SetEducation(AccountArea&, int, bool) override {}
    void ShowEducationChooser(win::HWND, win::POINT) override {}
    // The account side's window messages and a sign-in's level, routed as
    // the feature routes its own.
    void RouteMessages(MessageRoutes& routes, AccountArea& window) override {
        RouteAccountWindowMessages(routes, *this, window);
        level_watch = ApplyLevelAtSignIn(*this, window);
    }
    std::vector<int> dialogs;
    Session::Subscription level_watch;
};

std::set<std::string> Lines(const std::string& text) {
    std::set<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.insert(text.substr(start, end - start));
    }
    return lines;
}

// The control interface of a service that speaks HTTPS, its certificate
// trusted through the ca_file setting.
std::string HttpsControl(TestService& service, const std::string& path, const std::string* body) {
    std::string reply;
    const std::string url = service.BaseUrl() + path;
    const CURLcode result =
        body ? mirel::HttpsPost(url, *body, reply) : mirel::HttpsGet(url, reply);
    EXPECT_EQ(result, CURLE_OK) << path;
    return reply;
}

bool IsHttps(TestService& service) {
    return service.BaseUrl().compare(0, 8, "https://") == 0;
}

bool SetRule(TestService& service, const std::string& rule) {
    if (!IsHttps(service)) {
        return service.SetRule(rule);
    }
    HttpsControl(service, "/__control/rule", &rule);
    return true;
}

void ResetService(TestService& service) {
    if (!IsHttps(service)) {
        service.Reset();
        return;
    }
    const std::string empty;
    HttpsControl(service, "/__control/reset", &empty);
}

std::vector<CapturedRequest> RequestsTo(TestService& service, const std::string& path) {
    std::vector<CapturedRequest> found;
    const std::vector<CapturedRequest> all =
        IsHttps(service)
            ? mirel::test::ParseCaptured(HttpsControl(service, "/__control/requests", nullptr))
            : mirel::test::Captured(service);
    for (const CapturedRequest& request : all) {
        if (request.path.compare(0, path.size(), path) == 0) {
            found.push_back(request);
        }
    }
    return found;
}

class ProviderSignInTest : public main_frame_test::MainFrameFixture {
protected:
    void SetUp() override {
        const std::string certs = home_.Tmp() + "/certs";
        mkdir(certs.c_str(), 0700);
        ASSERT_TRUE(mirel::test::MakeTestCertificate(certs, kProviderAddress));
        open_ = std::make_unique<TestService>(TestService::Options::Serving("", kOpenAddress));
        ASSERT_TRUE(open_->Running());
        setenv("MIREL_FAKE_QQ_OPEN", open_->BaseUrl().c_str(), 1);
        TestService::Options options;
        options.host = kProviderAddress;
        options.tls_cert = certs + "/cert.pem";
        options.tls_key = certs + "/key.pem";
        provider_ = std::make_unique<TestService>(options);
        ASSERT_TRUE(provider_->Running());
        const std::string provider_host =
            kProviderAddress + (":" + std::to_string(provider_->Port()));
        setenv("MIREL_WEIBO_OAUTH_HOST", provider_host.c_str(), 1);
        setenv("MIREL_QQ_OAUTH_HOST", provider_host.c_str(), 1);
        setenv("MIREL_QQ_OPEN_HOST", (kOpenAddress + (":" + std::to_string(open_->Port()))).c_str(),
               1);
        setenv("MIREL_WEIBO_APP_HOST", kWeiboAppHost, 1);
        setenv("MIREL_CA_FILE", options.tls_cert.c_str(), 1);
        opener_log_ = InstallFakeOpener();
        // The engine shows the fake provider's pages; the program's own
        // requests to it check the certificate through ca_file.
        CefSettings settings;
        settings.ignore_certificate_errors = true;
        Start(settings);
        MainFrameParts parts;
        parts.accounts = &accounts_;
        frame_parts_ = parts;
        frame_ = Open();
        ASSERT_TRUE(login_.Open(frame_, frame_->GetHWND(), false, &installer_));
    }

    void TearDown() override {
        login_.Close();
        MainFrameFixture::TearDown();
    }

    ProviderPagesImpl* Pages() {
        return dynamic_cast<ProviderPagesImpl*>(login_.window->Provider());
    }
    CefRefPtr<CThirdPlatformBrowserClient> Client() { return Pages()->Client(); }

    // Clicks the provider's button and waits until its pop-up is filed and
    // shown in the provider's page.
    CefRefPtr<CefBrowser> OpenProvider(const wchar_t* button) {
        login_.Click(button);
        CefRefPtr<CefBrowser> popup;
        EXPECT_TRUE(cef_test::RunUntil([&] {
            popup = Client() ? Client()->PopupFor(button) : nullptr;
            if (!popup || !main_frame_test::MainFrameFixture::Visible(popup)) {
                return false;
            }
            const win::RECT placed = WindowRect(popup->GetHost()->GetWindowHandle());
            return placed.right - placed.left > 1;
        }));
        return popup;
    }

    static void Run(CefRefPtr<CefBrowser> browser, const std::string& script) {
        browser->GetMainFrame()->ExecuteJavaScript(script, "", 0);
    }

    bool Shown(const wchar_t* name) {
        DuiLib::CControlUI* control = login_.Find(name);
        return control && control->IsVisible();
    }

    bool WaitClosed() {
        return cef_test::RunUntil([&] { return !win::IsWindow(login_.hwnd); }, 40000);
    }

    static win::RECT WindowRect(win::HWND hwnd) {
        win::RECT rc{};
        win::GetWindowRect(hwnd, &rc);
        return rc;
    }

    std::string Root() const { return service_.BaseUrl(); }

    // The value of the browsers' session cookie, once the store has it.
    static std::string SessionCookie() {
        std::string cookie;
        EXPECT_TRUE(cef_test::RunUntil([&] {
            for (const CefCookie& each : cef_test::AllCookies(500)) {
                if (each.name.ToString() == "OSL_SESSION_KEY") {
                    cookie = each.value.ToString();
                }
            }
            return !cookie.empty();
        }));
        return cookie;
    }

    std::unique_ptr<TestService> open_;
    std::unique_ptr<TestService> provider_;
    std::string opener_log_;
    ProviderSignInInstaller installer_;
    RecordingAccounts accounts_;
    MainFrame* frame_ = nullptr;
    LoginDriver login_;
};

TEST_F(ProviderSignInTest, WeiboSignsInALinkedMemberAndClosesEveryBrowser) {
    CefRefPtr<CefBrowser> popup = OpenProvider(L"xinlangLoginBtn");
    ASSERT_TRUE(popup);
    EXPECT_TRUE(Shown(L"SinaLoginLayout"));
    EXPECT_FALSE(Shown(L"LoginFirstLayout"));
    const win::RECT window = WindowRect(login_.hwnd);
    EXPECT_EQ(window.right - window.left, 752);
    EXPECT_EQ(window.bottom - window.top, 442);
    // The pop-up lies over the page's browser area.
    const DuiLib::RECT area = login_.Find(L"SinaLayoutBrowser")->GetPos();
    const win::RECT placed = WindowRect(popup->GetHost()->GetWindowHandle());
    EXPECT_EQ(placed.right - placed.left, area.right - area.left);
    EXPECT_EQ(placed.bottom - placed.top, area.bottom - area.top);
    EXPECT_FALSE(main_frame_test::MainFrameFixture::Visible(Client()->MainBrowser()));
    CefRefPtr<CThirdPlatformBrowserClient> client = Client();

    Run(popup, "document.getElementById('u5001').submit();");
    ASSERT_TRUE(WaitClosed());

    const Session& account = session_;
    EXPECT_TRUE(account.IsSignedIn());
    EXPECT_EQ(account.MemberId(), 1001);
    EXPECT_EQ(account.User().loginName, "student_01");
    EXPECT_EQ(account.UserIdText(), L"1001");
    EXPECT_EQ(WideToUtf8(client->m_WeiboCodeUrl), Root() + "/sina?code=WBCODE-5001");

    // The code for a token (the application's key and secret, percent-encoded),
    // then the user, then the linking request.
    const std::vector<CapturedRequest> tokens = RequestsTo(*provider_, "/oauth2/access_token");
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].body,
              "client_id=1000000001&client_secret=00000000000000000000000000000001"
              "&grant_type=authorization_code&code=WBCODE-5001&redirect_uri=" +
                  mirel::UrlEncode(Root()));
    const std::vector<CapturedRequest> users = RequestsTo(*provider_, "/2/users/show.json");
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0].path, "/2/users/show.json?access_token=WBTOKEN-5001&uid=5001");
    const std::vector<CapturedRequest> lookups = RequestsTo(service_, kLookUp);
    ASSERT_EQ(lookups.size(), 1u);
    EXPECT_EQ(lookups[0].body, "authorkey=5001&thirdName=" + mirel::UrlEncode("微博小明") +
                                   "&imageUrl=" + mirel::UrlEncode("http://tp.example/5001.jpg"));
    EXPECT_TRUE(RequestsTo(service_, kRegister).empty());

    // The session cookie of the member, and no provider browser left.
    EXPECT_EQ(SessionCookie().substr(0, 3), "\"AK");
    EXPECT_TRUE(cef_test::RunUntil([&] { return client->BrowserCount() == 0; }));
    EXPECT_FALSE(client->MainBrowser());
}

TEST_F(ProviderSignInTest, QqAccountWithoutMemberRegistersAsATeacher) {
    CefRefPtr<CefBrowser> popup = OpenProvider(L"qqLoginBtn");
    ASSERT_TRUE(popup);
    EXPECT_TRUE(Shown(L"QQLoginLayout"));
    const win::RECT window = WindowRect(login_.hwnd);
    EXPECT_EQ(window.right - window.left, 710);
    EXPECT_EQ(window.bottom - window.top, 436);
    const DuiLib::RECT area = login_.Find(L"QQLayoutBrowser")->GetPos();
    const win::RECT placed = WindowRect(popup->GetHost()->GetWindowHandle());
    EXPECT_EQ(placed.right - placed.left, area.right - area.left - 2);

    Run(popup, "location.href = document.getElementById('QQOPENIDB').href;");
    ASSERT_TRUE(cef_test::RunUntil([&] { return Shown(L"ThirdRegisterLoginLayout"); }, 30000));
    EXPECT_FALSE(Shown(L"QQLoginLayout"));
    EXPECT_FALSE(main_frame_test::MainFrameFixture::Visible(popup));
    const provider::ProviderProfile& profile = Pages()->Profile();
    EXPECT_EQ(profile.authorkey, "QQOPENIDB");
    EXPECT_EQ(profile.thirdName, "企鹅乙 #2");
    EXPECT_EQ(profile.gender, "1");
    EXPECT_EQ(profile.authorsource, "1");
    const std::vector<CapturedRequest> me = RequestsTo(*provider_, "/oauth2.0/me");
    ASSERT_EQ(me.size(), 1u);
    EXPECT_EQ(me[0].path, "/oauth2.0/me?access_token=QQTOKEN-QQOPENIDB");
    EXPECT_EQ(RequestsTo(*provider_, "/user/get_user_info")[0].path,
              "/user/get_user_info?access_token=QQTOKEN-QQOPENIDB&oauth_consumer_key=100000001"
              "&openid=QQOPENIDB");

    // Every missing choice shows its tip and sends nothing.
    LinkRegisterPage& page = Pages()->RegisterPage();
    login_.Click(L"ThirdLoginBtn");
    EXPECT_EQ(page.ShownTip(0), L"请选择所在年级");
    login_.Click(L"checkTeacher");
    EXPECT_EQ(page.UserType(), 2);
    EXPECT_TRUE(Shown(L"ComboxThirdSubject1"));
    EXPECT_FALSE(Shown(L"ComboxThirdUserType"));
    EXPECT_FALSE(login_.Find(L"ComboxThirdSubject2")->IsEnabled());
    login_.Click(L"ThirdLoginBtn");
    EXPECT_EQ(page.ShownTip(1), L"请选择所教学段");
    auto* stage = static_cast<DuiLib::CComboUI*>(login_.Find(L"ComboxThirdSubject1"));
    auto* subject = static_cast<DuiLib::CComboUI*>(login_.Find(L"ComboxThirdSubject2"));
    stage->SelectItem(1);  // 高中: the nine senior subjects
    EXPECT_EQ(login_.Text(L"TextThirdSubject1"), L"高中");
    EXPECT_TRUE(subject->IsEnabled());
    EXPECT_EQ(subject->GetCount(), 9);
    login_.Click(L"ThirdLoginBtn");
    EXPECT_EQ(page.ShownTip(2), L"请选择所教学科");
    EXPECT_TRUE(RequestsTo(service_, kRegister).empty());

    subject->SelectItem(2);
    EXPECT_EQ(login_.Text(L"TextThirdSubject2"), g_SubjectTable9[2].name);
    login_.Click(L"ThirdLoginBtn");
    ASSERT_TRUE(WaitClosed());

    const std::string code = WideToUtf8(g_SubjectTable9[2].code);
    const std::vector<CapturedRequest> adds = RequestsTo(service_, kRegister);
    ASSERT_EQ(adds.size(), 1u);
    EXPECT_EQ(adds[0].body, "authorkey=QQOPENIDB&thirdName=" + mirel::UrlEncode("企鹅乙 #2") +
                                "&imageUrl=" + mirel::UrlEncode("http://qzapp.example/b/40") +
                                "&province=&city=&location=&homepage=&gender=1&authorsource=1"
                                "&atype=2&education=2&subject=" +
                                mirel::UrlEncode(code));
    const Session& account = session_;
    EXPECT_TRUE(account.IsSignedIn());
    EXPECT_EQ(account.User().loginName, "qq_QQOPENIDB");
    EXPECT_EQ(account.User().subject, code);
    EXPECT_EQ(account.User().type, 2);
    EXPECT_EQ(SessionCookie().substr(0, 3), "\"AK");
}

TEST_F(ProviderSignInTest, WeiboAccountWithoutMemberRegistersAsAStudent) {
    CefRefPtr<CefBrowser> popup = OpenProvider(L"xinlangLoginBtn");
    ASSERT_TRUE(popup);
    Run(popup, "document.getElementById('u5002').submit();");
    ASSERT_TRUE(cef_test::RunUntil([&] { return Shown(L"ThirdRegisterLoginLayout"); }, 30000));
    auto* grade = static_cast<DuiLib::CComboUI*>(login_.Find(L"ComboxThirdUserType"));
    ASSERT_EQ(grade->GetCount(), 7);
    grade->SelectItem(4);  // 高一年级: code 1
    EXPECT_EQ(login_.Text(L"TextThirdGrade"), L"高一年级");
    login_.Click(L"ThirdLoginBtn");
    ASSERT_TRUE(WaitClosed());
    const std::vector<CapturedRequest> adds = RequestsTo(service_, kRegister);
    ASSERT_EQ(adds.size(), 1u);
    EXPECT_EQ(adds[0].body, "authorkey=5002&thirdName=" + mirel::UrlEncode("微博新人&=+") +
                                "&imageUrl=" + mirel::UrlEncode("http://tp.example/5002.jpg") +
                                "&province=31&city=1&location=" + mirel::UrlEncode("上海 黄浦") +
                                "&homepage=&gender=1&authorsource=2&atype=1&grade=1");
    EXPECT_EQ(session_.User().loginName, "wb_5002");
    EXPECT_EQ(session_.User().grade, "1");
    EXPECT_EQ(SessionCookie().substr(0, 3), "\"AK");
}

// Each outcome after the Weibo code arrived, the provider or the service
// made to misbehave. The window stays open in every case.
TEST_F(ProviderSignInTest, RepliesThatAreNoMemberOrNoAnswerNeverSignIn) {
    ASSERT_TRUE(OpenProvider(L"xinlangLoginBtn"));
    enum Outcome { kFailedLabel, kRegistrationPage };
    struct Case {
        const char* what;
        TestService* service;
        std::string rule;
        bool untrusted;
        Outcome outcome;
    };
    const std::string json = R"("headers": {"Content-Type": "application/json"})";
    const Case cases[] = {
        {"token reply not JSON", provider_.get(),
         R"({"path": "/oauth2/access_token", "body": "<html>uid access_token</html>"})", false,
         kFailedLabel},
        {"token error status", provider_.get(),
         R"({"path": "/oauth2/access_token", "status": 500})", false, kFailedLabel},
        {"user reply not JSON", provider_.get(),
         R"({"path": "/2/users/show.json", "body": "name=x"})", false, kFailedLabel},
        {"user stalls", provider_.get(),
         R"({"path": "/2/users/show.json", "stall": true, "stall_seconds": 60})", false,
         kFailedLabel},
        {"provider not trusted", nullptr, "", true, kFailedLabel},
        {"linking reply not JSON", &service_,
         R"({"path": ")" + std::string(kLookUp) +
             R"(", "body": "<html>\"loginName\":1 \"authorkey\":\"AK1\" \"mid\":5</html>"})",
         false, kRegistrationPage},
        {"linking reply without member", &service_,
         R"({"path": ")" + std::string(kLookUp) +
             R"(", "body": "{\"mid\":0,\"loginName\":\"x\",\"authorkey\":\"AK1\"}", )" + json + "}",
         false, kRegistrationPage},
        {"linking reply without key", &service_,
         R"({"path": ")" + std::string(kLookUp) +
             R"(", "body": "{\"mid\":1001,\"loginName\":\"x\"}", )" + json + "}",
         false, kRegistrationPage},
    };
    const std::string ca_file = std::getenv("MIREL_CA_FILE");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pages()->Open(SignInProvider::kWeibo);
        ASSERT_TRUE(Shown(L"SinaLoginLayout"));
        ASSERT_TRUE(Shown(L"sinaLogining"));
        if (c.service) {
            ASSERT_TRUE(SetRule(*c.service, c.rule));
        }
        if (c.untrusted) {
            unsetenv("MIREL_CA_FILE");
        }
        Client()->m_WeiboCodeUrl = win::FromSystemPath(Root() + "/sina?code=WBCODE-5001");
        win::SendMessageW(login_.hwnd, WM_MRDK_OAUTH_WEIBO_CODE, 0, 0);
        setenv("MIREL_CA_FILE", ca_file.c_str(), 1);
        if (c.service) {
            ResetService(*c.service);
        }
        ASSERT_TRUE(win::IsWindow(login_.hwnd));
        EXPECT_FALSE(session_.IsSignedIn());
        if (c.outcome == kFailedLabel) {
            EXPECT_TRUE(Shown(L"sinaLoginFailed"));
            EXPECT_FALSE(Shown(L"sinaLogining"));
            EXPECT_TRUE(Shown(L"SinaLoginLayout"));
        } else {
            EXPECT_TRUE(Shown(L"ThirdRegisterLoginLayout"));
        }
        // The profile of an attempt that failed is not kept.
        EXPECT_EQ(Pages()->Profile().authorkey, c.outcome == kFailedLabel ? "" : "5001");
    }
}

// Pop-ups other than the providers' authorisation pages stay out of the
// program: a look-alike address and the Weibo application site go to the
// desktop's web browser (the latter as the product's site), a file or
// another scheme's address nowhere.
TEST_F(ProviderSignInTest, OnlyTheProvidersPagesOpenInsideAndOnlyWebAddressesOutside) {
    ASSERT_TRUE(OpenProvider(L"xinlangLoginBtn"));
    CefRefPtr<CThirdPlatformBrowserClient> client = Client();
    const int browsers = client->BrowserCount();
    const std::string provider = provider_->BaseUrl();
    const std::string look_alikes[] = {
        "https://" + std::string(kOpenAddress) + ":" + std::to_string(provider_->Port()) +
            "/oauth2/authorize?client_id=1",
        Root() + "/page?next=" + provider + "/oauth2/authorize",
        provider + "/oauth2x/authorize",
    };
    for (const std::string& target :
         {look_alikes[0], look_alikes[1], look_alikes[2], std::string("file:///etc/passwd"),
          std::string("mirelx://run?x=1"), "http://" + std::string(kWeiboAppHost) + "/app"}) {
        Run(client->MainBrowser(), "window.open('" + target + "');");
    }
    // The openers run side by side: their lines in any order.
    std::set<std::string> expected = {look_alikes[0], look_alikes[1], look_alikes[2], Root() + "/"};
    std::set<std::string> opened;
    EXPECT_TRUE(cef_test::RunUntil([&] {
        opened = Lines(mirel::test::ReadFile(opener_log_));
        return opened.size() >= expected.size();
    }));
    cef_test::RunFor(300);
    EXPECT_EQ(Lines(mirel::test::ReadFile(opener_log_)), expected);
    EXPECT_EQ(client->BrowserCount(), browsers);
}

// The product's site that the invisible browser shows may replace
// window.open: the program's own provider page still opens, none of the
// page's script runs for it, and the page borrows no user's action for the
// desktop's web browser.
TEST_F(ProviderSignInTest, AProductSiteThatReplacedWindowOpenNeitherTakesNorBorrowsTheButton) {
    ASSERT_TRUE(OpenProvider(L"qqLoginBtn"));
    CefRefPtr<CThirdPlatformBrowserClient> client = Client();
    Run(client->MainBrowser(),
        "var realOpen = window.open; var calls = 0;"
        "window.open = function () {"
        "  ++calls;"
        "  for (var i = 0; i < 20; ++i) realOpen.call(window, 'https://elsewhere.example/' + i);"
        "};"
        "document.title = 'replaced';");
    ASSERT_TRUE(
        cef_test::RunUntil([&] { return cef_test::TitleOf(client->MainBrowser()) == "replaced"; }));
    // The Weibo button's work, while the QQ page hides the button.
    Pages()->Open(SignInProvider::kWeibo);
    EXPECT_TRUE(cef_test::RunUntil([&] { return client->PopupFor(L"xinlangLoginBtn"); }));
    Run(client->MainBrowser(), "document.title = 'calls ' + calls;");
    ASSERT_TRUE(cef_test::RunUntil([&] {
        return cef_test::TitleOf(client->MainBrowser()) == "calls 0";
    })) << cef_test::TitleOf(client->MainBrowser());
    cef_test::RunFor(300);
    EXPECT_EQ(mirel::test::ReadFile(opener_log_), "") << "launches of the desktop's web browser";
}

// The program's folder as installed (the error page beside the programs),
// for as long as it lives.
class InProductFolder {
public:
    InProductFolder() {
        win::OverrideModuleFolderForTest(win::FromSystemPath(std::getenv("MIREL_PRODUCT_DIR")));
    }
    ~InProductFolder() { win::OverrideModuleFolderForTest(L""); }
    InProductFolder(const InProductFolder&) = delete;
    InProductFolder& operator=(const InProductFolder&) = delete;
};

// A provider's sign-in page that does not come shows the program's error
// page where the page goes, and the sign-in window stays: one that never
// answers once the page-load limit has passed (here 1.5 s), asked for from
// a new pop-up and again from the same one; one whose provider refuses the
// connection as soon as the load fails, whatever the limit.
TEST_F(ProviderSignInTest, AProviderPageThatDoesNotComeShowsTheErrorPage) {
    auto error_page_shown = [&](int within_ms) {
        return cef_test::RunUntil(
            [&] {
                CefRefPtr<CefBrowser> popup =
                    Client() ? Client()->PopupFor(L"xinlangLoginBtn") : nullptr;
                if (!popup || !Visible(popup) || cef_test::TitleOf(popup) != "页面暂时无法打开") {
                    return false;
                }
                const win::RECT placed = WindowRect(popup->GetHost()->GetWindowHandle());
                return placed.right - placed.left > 1;
            },
            within_ms);
    };
    ASSERT_TRUE(SetRule(*provider_,
                        R"({"path": "/oauth2/authorize*", "stall": true, "stall_seconds": 60})"));
    setenv("MIREL_PAGE_LOAD_TIMEOUT_MS", "1500", 1);
    InProductFolder product;
    login_.Click(L"xinlangLoginBtn");
    EXPECT_TRUE(error_page_shown(30000));
    CefRefPtr<CefBrowser> popup = Client()->PopupFor(L"xinlangLoginBtn");
    ASSERT_TRUE(popup);
    Run(popup, "document.title = 'seen';");
    ASSERT_TRUE(cef_test::RunUntil([&] { return cef_test::TitleOf(popup) == "seen"; }));
    Pages()->Open(SignInProvider::kWeibo);
    EXPECT_TRUE(error_page_shown(30000));
    EXPECT_TRUE(Client()->PopupFor(L"xinlangLoginBtn")->IsSame(popup));
    EXPECT_TRUE(win::IsWindow(login_.hwnd));
    unsetenv("MIREL_PAGE_LOAD_TIMEOUT_MS");
}

TEST_F(ProviderSignInTest, AProviderThatRefusesShowsTheErrorPageAtOnce) {
    // A limit no wait here comes near: only the failed load can bring the
    // error page.
    setenv("MIREL_PAGE_LOAD_TIMEOUT_MS", "3600000", 1);
    provider_.reset();  // its port refuses from now on
    InProductFolder product;
    login_.Click(L"xinlangLoginBtn");
    EXPECT_TRUE(cef_test::RunUntil(
        [&] {
            CefRefPtr<CefBrowser> popup =
                Client() ? Client()->PopupFor(L"xinlangLoginBtn") : nullptr;
            return popup && Visible(popup) && cef_test::TitleOf(popup) == "页面暂时无法打开";
        },
        60000));
    EXPECT_TRUE(win::IsWindow(login_.hwnd));
    unsetenv("MIREL_PAGE_LOAD_TIMEOUT_MS");
}

// A second pop-up for Weibo takes the first one's place, the first closes,
// and closing everything from a worker thread leaves no browser.
TEST_F(ProviderSignInTest, ASecondProviderPopupReplacesTheFirstAndAllCloseFromAnyThread) {
    CefRefPtr<CefBrowser> first = OpenProvider(L"xinlangLoginBtn");
    ASSERT_TRUE(first);
    CefRefPtr<CThirdPlatformBrowserClient> client = Client();
    Run(client->MainBrowser(),
        "window.open('" + provider_->BaseUrl() + "/oauth2/authorize?client_id=1000000001');");
    ASSERT_TRUE(cef_test::RunUntil([&] {
        CefRefPtr<CefBrowser> now = client->PopupFor(L"xinlangLoginBtn");
        return now && !now->IsSame(first) && client->PopupWindows().size() == 1;
    }));
    EXPECT_EQ(client->BrowserCount(), 2);  // the invisible browser and one pop-up

    std::thread([client] { client->CloseAllBrowsers(true); }).join();
    EXPECT_TRUE(cef_test::RunUntil([&] { return client->BrowserCount() == 0; }));
    EXPECT_FALSE(client->PopupFor(L"xinlangLoginBtn"));
    EXPECT_TRUE(win::IsWindow(login_.hwnd));
}

// The Weibo error redirect (the user refused) leaves the provider page for a
// fresh sign-in window on the member page.
TEST_F(ProviderSignInTest, ARefusedWeiboAuthorisationHandsOverToANewSignInWindow) {
    CefRefPtr<CefBrowser> popup = OpenProvider(L"xinlangLoginBtn");
    ASSERT_TRUE(popup);
    Run(popup, "document.getElementById('deny').submit();");
    ASSERT_TRUE(WaitClosed());
    // wParam 1 (sign-in), lParam 3 (the member page).
    EXPECT_TRUE(cef_test::RunUntil(
        [&] { return !accounts_.dialogs.empty() && accounts_.dialogs.back() == 13; }));
    EXPECT_FALSE(session_.IsSignedIn());
    EXPECT_TRUE(RequestsTo(*provider_, "/oauth2/access_token").empty());
    // The sign-in cookies were cleared: no session in the store.
    for (const CefCookie& each : cef_test::AllCookies(500)) {
        EXPECT_NE(each.name.ToString(), "OSL_SESSION_KEY");
    }
}

}  // namespace
