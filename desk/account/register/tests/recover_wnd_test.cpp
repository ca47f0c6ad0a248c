// The password-recovery window on its real skin in a headless window,
// typed into and clicked, against the local test service: recovery by
// phone and by e-mail with the resend countdown (its timer driven tick by
// tick), a wrong code, an account nobody has, replies that are no success,
// what is sent byte for byte, and the new password taken by the service.
#include "desk/account/register/recover_wnd.h"

#include <gtest/gtest.h>

#include "common/net/http_request.h"
#include "common/net/url_encode.h"
#include "desk/account/password_cipher.h"
#include "desk/account/register/account_requests.h"
#include "desk/account/register/recover_form.h"
#include "desk/account/register/register_form.h"
#include "desk/account/register/tests/account_window_fixture.h"
#include "desk/core/posted/mrdk_messages.h"

namespace {

using account_test::MultipartBody;
using namespace DuiLib;

constexpr wchar_t kCode[] = L"482913";  // the code the test service sends

class RecoverWindow : public account_test::AccountWindowFixture<CRecoverPwdWnd> {
protected:
    void Open() {
        AccountWindowFixture::Open();
        window_->SetResendTickMs(3600 * 1000);  // the test ticks by hand
    }

    // Types the account and waits for the service's word on it.
    void TypeAccount(const std::wstring& account) {
        Type(L"accountEdit", account);
        WaitForRequests();
    }

    bool SendEnabled() { return Find(L"sendCodeBtn")->IsEnabled(); }

    // One second of the resend countdown.
    void Tick() {
        ResendCountdownTimerProc(hwnd_, 0, 0, 0);
        win::PumpMessages(0);
    }

    // Signs in at the service with the password, as the sign-in window does.
    bool ServiceTakesPassword(const std::string& name, const std::wstring& password) {
        std::string cipher;
        EXPECT_TRUE(EncipherPassword(password, &cipher));
        std::string reply;
        const CURLcode code = mirel::HttpPost(
            service_.BaseUrl() + "/service/user/member/pclogin",
            mirel::FormBody({{"loginName", name}, {"password", cipher}}), reply, curl_easy_init());
        return code == CURLE_OK && reply.find("\"authorkey\"") != std::string::npos;
    }
};

TEST_F(RecoverWindow, ByPhoneWithTheCountdownToANewPassword) {
    Open();
    EXPECT_EQ(win::GetClassNameString(hwnd_), L"CRecoverPwdWnd");
    EXPECT_EQ(win::GetWindowTextString(hwnd_), L"CreateRecoverPwdWnd");
    EXPECT_EQ(window_->Step(), 1);
    EXPECT_EQ(Text(L"sendCodeBtn"), L"获取短信验证码");
    EXPECT_FALSE(SendEnabled());
    EXPECT_FALSE(Find(L"codeEdit")->IsEnabled());

    TypeAccount(L"13912345678");
    EXPECT_TRUE(SendEnabled()) << "a bound number may have a code";
    EXPECT_TRUE(Find(L"codeEdit")->IsEnabled());
    Click(L"sendCodeBtn");
    WaitForRequests();
    EXPECT_EQ(TipText(CRecoverPwdWnd::kCodeTip), L"验证码已发送");
    EXPECT_FALSE(SendEnabled());
    EXPECT_EQ(window_->ResendSeconds(), 60);
    Tick();
    EXPECT_EQ(Text(L"sendCodeBtn"), L"(59秒后)重发");
    for (int i = 0; i < 58; ++i) {
        Tick();
    }
    EXPECT_EQ(Text(L"sendCodeBtn"), L"(1秒后)重发");
    EXPECT_FALSE(SendEnabled());
    Tick();
    EXPECT_EQ(Text(L"sendCodeBtn"), L"获取短信验证码");
    EXPECT_TRUE(SendEnabled());

    Type(L"codeEdit", kCode);
    Click(L"step1Btn");
    WaitForRequests();
    ASSERT_EQ(window_->Step(), 3);
    Type(L"pwdEdit", L"newpass9");
    Type(L"rePwdEdit", L"newpass9");
    Click(L"step3Btn");
    WaitForRequests();
    EXPECT_EQ(window_->Step(), 4);
    // The new password's cipher text and the form that carried it are gone
    // with the request: the open window keeps none of them.
    EXPECT_TRUE(win::PumpUntil([&] { return window_->SecretsAlive() == 0; }, 5000));

    EXPECT_EQ(Sent("/service/grzx/grzx/getZhmCode").at(0).path,
              "/service/grzx/grzx/getZhmCode?phone=13912345678");
    const auto checks = Sent("/service/grzx/grzx/hbackcode");
    ASSERT_FALSE(checks.empty());
    EXPECT_EQ(checks.back().path, "/service/grzx/grzx/hbackcode?phone=13912345678&code=482913");
    const auto change = Sent("/service/grzx/grzx/modifyhp");
    ASSERT_EQ(change.size(), 1u);
    std::string cipher;
    ASSERT_TRUE(EncipherPassword(L"newpass9", &cipher));
    EXPECT_EQ(change[0].body,
              MultipartBody({{"ndpassword", cipher}, {"hidephone", "13912345678"}}));
    EXPECT_TRUE(ServiceTakesPassword("student_01", L"newpass9"));
    EXPECT_FALSE(ServiceTakesPassword("student_01", L"pass1234"));

    // Enter on the last step asks for the sign-in window on its first page.
    win::SendMessageW(hwnd_, win::WM_KEYDOWN, win::VK_RETURN, 0);
    ASSERT_TRUE(win::PumpUntil([&] { return !win::IsWindow(hwnd_); }, 5000));
    const auto posted = PostedToMain();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, WM_MRDK_SHOW_ACCOUNT_DIALOG);
    EXPECT_EQ(posted[0].wParam, 1u);
    EXPECT_EQ(posted[0].lParam, 0);
}

TEST_F(RecoverWindow, ByMailAndAModeChangeStopsTheCountdown) {
    Open();
    Click(L"mailOption");
    EXPECT_EQ(window_->Mode(), kRecoverByMail);
    EXPECT_EQ(Text(L"accountEdit"), L"邮箱");
    EXPECT_EQ(Text(L"sendCodeBtn"), L"获取邮箱验证码");
    TypeAccount(L"teacher02@example.com");
    ASSERT_TRUE(SendEnabled());
    Click(L"sendCodeBtn");
    WaitForRequests();
    EXPECT_EQ(TipText(CRecoverPwdWnd::kCodeTip), L"验证码已发送");
    Tick();
    EXPECT_EQ(Text(L"sendCodeBtn"), L"(59秒后)重发");

    Type(L"codeEdit", kCode);
    Click(L"step1Btn");
    WaitForRequests();
    ASSERT_EQ(window_->Step(), 3);
    // Back to step 1, then to the phone: the countdown stops and the
    // button waits for a bound number.
    Click(L"BackToFirstLayoutBtn");
    EXPECT_EQ(window_->Step(), 1);
    EXPECT_EQ(Text(L"codeEdit"), L"验证码");
    Click(L"phoneOption");
    EXPECT_EQ(Text(L"sendCodeBtn"), L"获取短信验证码");
    EXPECT_FALSE(SendEnabled());
    EXPECT_EQ(Text(L"accountEdit"), L"手机号");
    Tick();
    EXPECT_EQ(Text(L"sendCodeBtn"), L"获取短信验证码") << "no countdown after the change";

    EXPECT_EQ(Sent("/service/grzx/grzx/getEmailCode").at(0).path,
              "/service/grzx/grzx/getEmailCode?hmail=teacher02%40example.com");
    EXPECT_EQ(Sent("/service/grzx/grzx/hbackmail").back().path,
              "/service/grzx/grzx/hbackmail?hmail=teacher02%40example.com&code=482913");
}

TEST_F(RecoverWindow, WrongCodesUnknownAccountsAndRefusals) {
    Open();
    // A number nobody has: the service says "true", which is no binding.
    TypeAccount(L"13800000000");
    EXPECT_FALSE(SendEnabled());
    Click(L"step1Btn");
    WaitForRequests();
    EXPECT_EQ(TipText(CRecoverPwdWnd::kAccountTip), L"该手机还未绑定MirelDesk会员号");

    TypeAccount(L"13912345678");
    Type(L"codeEdit", L"000000");
    Click(L"step1Btn");
    WaitForRequests();
    EXPECT_EQ(TipText(CRecoverPwdWnd::kCodeTip), L"验证码错误");
    EXPECT_EQ(window_->Step(), 1);

    // The code request refused: asked twice while a code is out.
    Click(L"sendCodeBtn");
    WaitForRequests();
    ASSERT_EQ(window_->ResendSeconds(), 60);
    for (int i = 0; i < 60; ++i) {
        Tick();
    }
    Click(L"sendCodeBtn");
    WaitForRequests();
    EXPECT_EQ(TipText(CRecoverPwdWnd::kCodeTip), L"请不要反复发送短信！");
}

TEST_F(RecoverWindow, OnlyTheAnswersMoveOnInWhateverShapeTheyCome) {
    struct Case {
        const char* rule;
        int step;  // where the window is afterwards
    } cases[] = {
        // A code check answered "1" and a line break is a wrong code.
        {R"({"path": "/service/grzx/grzx/hbackcode", "body": "1\n"})", 1},
        // The change's answer "0" with a line break, blanks, a byte-order
        // mark, as a JSON string or in an envelope is a change.
        {R"({"path": "/service/grzx/grzx/modifyhp", "shape": ["bom", "line"]})", 4},
        {R"({"path": "/service/grzx/grzx/modifyhp", "shape": "spaced"})", 4},
        {R"({"path": "/service/grzx/grzx/modifyhp", "shape": "quoted"})", 4},
        {R"({"path": "/service/grzx/grzx/modifyhp", "shape": "envelope"})", 4},
        // A change answered with a "0" among other characters is no change.
        {R"({"path": "/service/grzx/grzx/modifyhp", "body": "10"})", 3},
        {R"({"path": "/service/grzx/grzx/modifyhp", "body": "<html>0</html>"})", 3},
        {R"({"path": "/service/grzx/grzx/modifyhp", "body": "{\"error\": 0}"})", 3},
        {R"({"path": "/service/grzx/grzx/modifyhp", "status": 500, "body": "0"})", 3},
        // A service that promises more than it sends.
        {R"({"path": "/service/grzx/grzx/modifyhp", "body": "0", "content_length": 4000, "close_after": 1})",
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        ASSERT_TRUE(service_.Reset());
        ASSERT_TRUE(service_.SetRule(c.rule));
        Open();
        TypeAccount(L"15812345678");
        Type(L"codeEdit", kCode);
        Click(L"step1Btn");
        WaitForRequests();
        if (window_->Step() == 3) {
            Type(L"pwdEdit", L"another1");
            Type(L"rePwdEdit", L"another1");
            Click(L"step3Btn");
            WaitForRequests();
        }
        EXPECT_EQ(window_->Step(), c.step);
    }
}

TEST_F(RecoverWindow, PasswordRulesAndClosing) {
    Open();
    TypeAccount(L"18812345678");
    Type(L"codeEdit", kCode);
    win::SendMessageW(hwnd_, win::WM_CHAR, L'\r', 0);  // Enter in the code edit moves on
    WaitForRequests();
    ASSERT_EQ(window_->Step(), 3);
    Type(L"pwdEdit", L"abc 123");
    Click(L"step3Btn");
    EXPECT_EQ(TipText(CRecoverPwdWnd::kPasswordTip), L"密码不能包含空格");
    Type(L"pwdEdit", L"abc123");
    Click(L"step3Btn");
    EXPECT_EQ(TipText(CRecoverPwdWnd::kConfirmTip), L"确认密码不能为空");
    Type(L"rePwdEdit", L"abc124");
    Click(L"step3Btn");
    EXPECT_EQ(TipText(CRecoverPwdWnd::kConfirmTip), L"两次输入密码不一致");
    EXPECT_TRUE(Sent("/service/grzx/grzx/modifyhp").empty());

    win::SendMessageW(hwnd_, win::WM_CLOSE, 0, 0);
    EXPECT_TRUE(win::IsWindow(hwnd_)) << "nobody is signed in";
    Click(L"closeBtn");
    ASSERT_TRUE(win::PumpUntil([&] { return !win::IsWindow(hwnd_); }, 5000));
    const auto posted = PostedToMain();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, WM_MRDK_SHOW_ACCOUNT_DIALOG);
    EXPECT_EQ(posted[0].lParam, 3);
}

}  // namespace
