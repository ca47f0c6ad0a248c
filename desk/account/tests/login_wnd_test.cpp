// The sign-in window on its real skins, over the real main window with its
// browsers, typed into and clicked, signing in against the local test
// service: what is sent byte for byte, what a good sign-in leaves behind
// (the main window's record, the cookie in the browsers' store, the session
// file, the automatic sign-in of the next start), and every reply that is
// no sign-in.
#include "desk/account/login_wnd.h"

#include <arpa/inet.h>
#include <cairo.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "common/crypto/crypto_helper.h"
#include "common/crypto/hex.h"
#include "common/net/tests/captured.h"
#include "common/net/url_encode.h"
#include "common/sysutil/text_conversion.h"
#include "desk/account/auto_sign_in_request.h"
#include "desk/account/card/main_account_windows.h"
#include "desk/account/session_file.h"
#include "desk/account/tests/login_driver.h"
#include "desk/mainwnd/tests/main_frame_fixture.h"
#include "desk/shell/account_windows_role.h"
#include "platform/cef/cef_cookie.h"
#include "platform/duilib/ui_render.h"
#include "platform/win/profile.h"
#include "platform/win/ui/paint.h"

namespace {

constexpr char kSignInPath[] = "/service/user/member/pclogin";

// The value of the browsers' session cookie, once the store has it.
std::string SessionCookieInStore() {
    std::string value;
    cef_test::RunUntil([&] {
        for (const CefCookie& cookie : cef_test::AllCookies(2000)) {
            if (cookie.name.ToString() == "OSL_SESSION_KEY") {
                value = cookie.value.ToString();
            }
        }
        return !value.empty();
    });
    return value;
}

// Records what the sign-in asks of the main window's account side.
class RecordingAccounts : public AccountWindows {
public:
    void ShowAccountDialog(AccountArea&, int which, int page) override {
        dialogs.push_back(which * 10 + page);
    }
    void ApplyLoginSession(AccountArea&) override {}
    void SetEducation(AccountArea&, int level, bool tell) override {
        levels.push_back(level * (tell ? -1 : 1));
    }
    void ShowEducationChooser(win::HWND, win::POINT) override {}
    // The account side's window messages and a sign-in's level, routed as
    // the feature routes its own.
    void RouteMessages(MessageRoutes& routes, AccountArea& window) override {
        RouteAccountWindowMessages(routes, *this, window);
        level_watch = ApplyLevelAtSignIn(*this, window);
    }
    std::vector<int> levels;
    std::vector<int> dialogs;  // which * 10 + page
    Session::Subscription level_watch;
};

class LoginWindow : public main_frame_test::MainFrameFixture {
protected:
    void SetUp() override {
        MainFrameFixture::SetUp();
        MainFrameParts parts;
        parts.accounts = &accounts_;
        frame_parts_ = parts;
        frame_ = Open();
    }

    void TearDown() override {
        login_.Close();
        MainFrameFixture::TearDown();
    }

    void OpenMemberPage() { ASSERT_TRUE(login_.Open(frame_, frame_->GetHWND())); }
    DuiLib::CControlUI* Find(const wchar_t* name) { return login_.Find(name); }
    std::wstring Text(const wchar_t* name) { return login_.Text(name); }
    std::wstring NameTip() { return login_.NameTip(); }

    // Types the name and password, clicks the sign-in button and waits for
    // the sign-in to end (the window closed, or back to the button). A
    // sign-in that went through keeps the button off until the window has
    // closed, which takes its own turns of the loop after the reply.
    void SignIn(const std::wstring& name, const std::wstring& password) {
        login_.Type(L"LoginNameEdit", name);
        login_.Type(L"PwdEdit", password);
        login_.Click(L"LoginBtn");
        ASSERT_TRUE(cef_test::RunUntil(
            [&] {
                return !win::IsWindow(login_.hwnd) ||
                       (!login_.window->IsSigningIn() && Find(L"LoginBtn")->IsEnabled());
            },
            40000));
        cef_test::RunFor(50);
    }

    std::vector<mirel::test::CapturedRequest> SignInPosts() {
        std::vector<mirel::test::CapturedRequest> posts;
        for (auto& request : mirel::test::Captured(service_)) {
            if (request.path == kSignInPath) {
                posts.push_back(request);
            }
        }
        return posts;
    }

    RecordingAccounts accounts_;
    MainFrame* frame_ = nullptr;
    LoginDriver login_;
};

std::string Cipher(const std::string& password) {
    mirel::CryptoHelper crypto;
    EXPECT_TRUE(crypto.Encrypt(password.c_str()));
    return mirel::BytesToHex(crypto.CipherBuffer().data(), crypto.PaddedLength());
}

TEST_F(LoginWindow, AGoodSignInFillsTheMainWindowSetsTheCookieAndSignsInAgainAtTheNextStart) {
    OpenMemberPage();
    EXPECT_EQ(win::GetClassNameString(login_.hwnd), L"CLoginWnd");
    EXPECT_EQ(win::GetWindowTextString(login_.hwnd), L"MRDK_LoginWnd");
    win::RECT rc{};
    win::GetWindowRect(login_.hwnd, &rc);
    EXPECT_EQ(rc.right - rc.left, 500);
    EXPECT_EQ(rc.bottom - rc.top, 344);
    EXPECT_EQ(Text(L"LoginNameEdit"), CLoginWnd::kNamePlaceholder);

    // An e-mail address as the name, a password of form characters; the
    // letters "c" and "v" typed as keys reach the edits.
    accounts_.levels.clear();
    SignIn(L"teacher02@example.com", L"teach&=+%");
    ASSERT_FALSE(win::IsWindow(login_.hwnd)) << win::ToSystemPath(NameTip());

    const std::vector<mirel::test::CapturedRequest> posts = SignInPosts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].method, "POST");
    EXPECT_EQ(posts[0].Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(posts[0].body, "loginName=teacher02%40example.com&password=" + Cipher("teach&=+%"));

    const Session& account = session_;
    EXPECT_TRUE(account.IsSignedIn());
    EXPECT_EQ(account.MemberId(), 1002);
    EXPECT_EQ(account.UserType(), 2);
    EXPECT_EQ(account.User().mid, 1002);
    EXPECT_EQ(account.User().nickname, "王老师");
    EXPECT_EQ(account.User().subject, "数学");
    EXPECT_EQ(account.User().grade, "高三") << "an empty grade gets its default";
    EXPECT_EQ(account.UserIdText(), L"1002");
    EXPECT_EQ(account.HomeAreaId(), 1) << "province 0 counts as 1";
    EXPECT_EQ(accounts_.levels, std::vector<int>{1})
        << "education 1 without a level: junior, quietly";
    EXPECT_EQ(LoadSavedUserName(), L"teacher02@example.com");

    // The session: in the browsers' store and in the session file.
    const std::string key = WideToUtf8(ReadSavedSessionKey());
    ASSERT_EQ(key.substr(0, 2), "AK");
    EXPECT_EQ(SessionCookieInStore(), "\"" + key + "\"");

    // The next start finds the saved key and asks the service with it.
    service_.Reset();
    SessionUserRecord next = RunAutomaticSignIn(AccountAutoSignInCalls());
    EXPECT_EQ(next.signedIn, 1);
    EXPECT_EQ(next.mid, 1002);
    EXPECT_EQ(next.currentEdu, 1);
    EXPECT_EQ(WideToUtf8(next.sessionKey), key);
    EXPECT_EQ(service_.CountRequests("/service/user/member/getUserinfoByKey?sessionKEY=" + key),
              1u);
}

TEST_F(LoginWindow, EveryReplyThatIsNoSignInLeavesTheWindowOpenWithItsReason) {
    struct Case {
        const char* rule;  // a reply rule of the sign-in path, or none
        const wchar_t* password;
        const wchar_t* tip;
    };
    const Case cases[] = {
        {nullptr, L"wrong-password", L"会员号或密码错误"},
        {R"({"path":"/service/user/member/pclogin","body":"\"loginName\": \"authorkey\": ok"})",
         L"pass1234", L"登录失败，请稍后再试！"},
        {R"({"path":"/service/user/member/pclogin","body":"{\"mid\":0,\"loginName\":\"a\",\"authorkey\":\"k\"}"})",
         L"pass1234", L"登录失败，请稍后再试！"},
        {R"({"path":"/service/user/member/pclogin","body":"{\"mid\":5,\"loginName\":\"a\",\"authorkey\":\"\"}"})",
         L"pass1234", L"登录失败，请稍后再试！"},
        {R"({"path":"/service/user/member/pclogin","body":"<html>\"loginName\": \"authorkey\":</html>"})",
         L"pass1234", L"登录失败，请稍后再试！"},
        {R"({"path":"/service/user/member/pclogin","status":500,"body":"{\"mid\":5,\"authorkey\":\"k\"}"})",
         L"pass1234", L"登录失败，请稍后再试！"},
    };
    OpenMemberPage();
    for (const Case& c : cases) {
        service_.Reset();
        if (c.rule) {
            ASSERT_TRUE(service_.SetRule(c.rule));
        }
        Find(L"LoginNameEdit")->SetText(L"");
        Find(L"PwdEdit")->SetText(L"");
        SignIn(L"student_01", c.password);
        ASSERT_TRUE(win::IsWindow(login_.hwnd)) << (c.rule ? c.rule : "wrong password");
        EXPECT_EQ(NameTip(), c.tip) << (c.rule ? c.rule : "wrong password");
        EXPECT_EQ(SignInPosts().size(), 1u);
        EXPECT_EQ(Text(L"PwdEdit"), L"") << "the password is emptied";
        EXPECT_TRUE(Find(L"LoginBtn")->IsEnabled());
        EXPECT_EQ(Text(L"LoginBtn"), L"登录");
        EXPECT_FALSE(session_.IsSignedIn());
        EXPECT_EQ(session_.MemberId(), 0);
        EXPECT_EQ(ReadSavedSessionKey(), L"") << "no session saved";
    }
    EXPECT_EQ(LoadSavedUserName(), L"student_01") << "the name is kept also when it failed";
}

TEST_F(LoginWindow, AnUnreachableServiceAndMissingInputsSendNothing) {
    OpenMemberPage();
    SignIn(L"", L"");
    EXPECT_EQ(NameTip(), L"您还没有输入会员号");
    Find(L"LoginNameEdit")->SetText(L"");
    SignIn(L"student_01", L"");
    EXPECT_EQ(login_.PasswordTip(), L"请输入密码");
    EXPECT_TRUE(SignInPosts().empty());

    // A port that is bound but never listens: every connection is refused.
    const int port_holder = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(port_holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t size = sizeof address;
    ASSERT_EQ(getsockname(port_holder, reinterpret_cast<sockaddr*>(&address), &size), 0);
    const std::string root = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    setenv("MIREL_SERVICE_ROOT", root.c_str(), 1);
    Find(L"LoginNameEdit")->SetText(L"");
    SignIn(L"student_01", L"pass1234");
    EXPECT_EQ(NameTip(), L"请检查您的网络是否畅通");
    EXPECT_TRUE(Find(L"LoginBtn")->IsEnabled());
    EXPECT_FALSE(session_.IsSignedIn());
    close(port_holder);
}

// The columns of rc that hold ink (anything darker than the light ground
// and the edit's border): the width of the text drawn there.
int InkColumns(cairo_surface_t* surface, const win::RECT& rc) {
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    int columns = 0;
    for (int x = rc.left + 2; x < rc.right - 2; ++x) {
        bool ink = false;
        for (int y = rc.top + 2; y < rc.bottom - 2 && !ink; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
            ink = ((row[x] >> 8) & 0xFF) < 0xA0;  // green of ARGB, a dark pixel
        }
        columns += ink;
    }
    return columns;
}

// The member page opens with both placeholders drawn (or the remembered
// name with the password's placeholder): no edit takes the caret, which
// would empty it.
TEST_F(LoginWindow, TheMemberPageOpensShowingItsPlaceholders) {
    struct Case {
        const wchar_t* remembered;
        const wchar_t* name_text;
    };
    for (const Case& c : {Case{L"", L"Ostrel会员号/手机号"}, Case{L"student_01", L"student_01"}}) {
        SCOPED_TRACE(WideToUtf8(c.name_text));
        ASSERT_TRUE(SaveLoginUserName(c.remembered));
        OpenMemberPage();
        cef_test::RunFor(200);
        EXPECT_EQ(Text(L"LoginNameEdit"), c.name_text);
        EXPECT_EQ(Text(L"PwdEdit"), L"密码");
        win::SurfacePtr picture = win::RenderWindowToSurface(login_.hwnd);
        ASSERT_TRUE(picture);
        cairo_surface_flush(picture.get());
        DuiLib::CPaintManagerUI* pm = login_.window->GetPaintManager();
        for (const wchar_t* field : {L"LoginNameEdit", L"PwdEdit"}) {
            auto* edit = dynamic_cast<DuiLib::CEditUI*>(Find(field));
            ASSERT_NE(edit, nullptr);
            const DuiLib::SIZE text = DuiLib::CRenderEngine::GetTextSize(
                nullptr, pm, edit->GetText().c_str(), edit->GetFont(), DuiLib::DT_SINGLELINE);
            EXPECT_GE(InkColumns(picture.get(), edit->GetPos()), text.cx / 2)
                << WideToUtf8(field) << " is drawn without its text";
        }
        login_.Close();
    }
    SaveLoginUserName(L"");
}

// The request's limit comes from the setting a deployment may change (20 s
// when unset), so the wait here is short.
TEST_F(LoginWindow, AStalledReplyEndsAsAFailureWithinTheRequestsLimit) {
    setenv("MIREL_REQUEST_TIMEOUT", "2", 1);
    ASSERT_TRUE(service_.SetRule(
        R"({"path":"/service/user/member/pclogin","stall":true,"stall_seconds":60})"));
    OpenMemberPage();
    const auto start = std::chrono::steady_clock::now();
    SignIn(L"student_01", L"pass1234");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(12))
        << "the sign-in waited past the set limit";
    ASSERT_TRUE(win::IsWindow(login_.hwnd));
    EXPECT_EQ(NameTip(), L"登录失败，请稍后再试！");
    EXPECT_TRUE(Find(L"LoginBtn")->IsEnabled());
}

}  // namespace
