// The sign-in window on its real skins in a headless window, with nobody
// signed in: the remembered name, the placeholders and their tips, typed
// keys, the length limits, and the ways out that a member who is not signed
// in does not have.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "common/sysutil/app_folders.h"
#include "desk/account/login_wnd.h"
#include "desk/account/run_login_window.h"
#include "desk/account/session_file.h"
#include "desk/account/tests/login_driver.h"
#include "desk/account/tests/stand_in_main_frame.h"
#include "desk/core/posted/mrdk_messages.h"
#include "platform/win/files.h"
#include "platform/win/folders.h"
#include "platform/win/ui/window.h"
#include "tests/support/test_home.h"

namespace {

class LoginKeys : public ::testing::Test {
protected:
    void SetUp() override {
        if (!win::InitUi(win::UiMode::Headless)) {
            GTEST_SKIP() << "no window layer";
        }
        win::OverrideModuleFolderForTest(win::FromSystemPath(home_.Root() + "/program"));
        InitAppDataDir();
        const std::string source = getenv("MIREL_SOURCE_DIR");
        DuiLib::CPaintManagerUI::SetResourcePath(
            win::FromSystemPath(source + "/skin/MirelDesk/").c_str());
        owner_hwnd_ =
            owner_.Create(nullptr, L"owner", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 0, 980, 640);
        frame_ = std::make_unique<account_test::StandInMainFrame>(session_, owner_hwnd_);
    }

    void TearDown() override {
        login_.Close();
        frame_.reset();
        if (owner_hwnd_ && win::IsWindow(owner_hwnd_)) {
            win::DestroyWindow(owner_hwnd_);
        }
        win::OverrideModuleFolderForTest(L"");
    }

    void Open() {
        ASSERT_TRUE(login_.Open(frame_.get(), owner_hwnd_));
        hwnd_ = login_.hwnd;
        window_ = login_.window.get();
    }
    DuiLib::CControlUI* Find(const wchar_t* name) { return login_.Find(name); }
    std::wstring Text(const wchar_t* name) { return login_.Text(name); }
    void Click(const wchar_t* name) { login_.Click(name); }
    void Key(win::WPARAM key) { login_.Key(key); }
    void Type(const std::wstring& text) { login_.Type(text); }
    DuiLib::CControlUI* Focus() { return login_.Focus(); }
    std::wstring NameTip() { return login_.NameTip(); }

    mirel::test::TestHome home_;
    window_test::OwnerWindow owner_;
    Session session_;
    // Nobody signs in: the window's only way to it is the account window
    // on show.
    std::unique_ptr<account_test::StandInMainFrame> frame_;
    win::HWND owner_hwnd_ = nullptr;
    LoginDriver login_;
    CLoginWnd* window_ = nullptr;
    win::HWND hwnd_ = nullptr;
};

TEST_F(LoginKeys, ARememberedNameIsFilledInOnlyWhenItIsAnIdOrAnAddress) {
    struct Case {
        const wchar_t* saved;
        bool filled;
    };
    const Case cases[] = {
        {L"student_01", true},
        {L"me.name@example.com", true},
        {L"abcde", false},  // five characters are not remembered
        {L"name-with-dash", false},
        {L"bad@address", false},
        {L"abcdefghijabcdefghijabcdefghij123", false},  // 33 characters
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(SaveLoginUserName(c.saved));
        Open();
        EXPECT_EQ(Text(L"LoginNameEdit"), c.filled ? c.saved : CLoginWnd::kNamePlaceholder)
            << c.saved;
        login_.Close();
    }
}

TEST_F(LoginKeys, TypedLettersReachTheEditsAndTabAndEnterMoveBetweenThem) {
    Open();
    Click(L"LoginNameEdit");
    EXPECT_EQ(Text(L"LoginNameEdit"), L"") << "the placeholder goes when the edit is entered";
    Type(L"cvcv_01");
    EXPECT_EQ(Text(L"LoginNameEdit"), L"cvcv_01");

    Key(win::VK_TAB);
    EXPECT_EQ(Focus(), Find(L"PwdEdit"));
    EXPECT_EQ(Text(L"PwdEdit"), L"");
    Type(L"cv");
    EXPECT_EQ(Text(L"PwdEdit"), L"cv");
    Key(win::VK_TAB);
    EXPECT_EQ(Focus(), Find(L"LoginNameEdit"));

    // With Ctrl down, copy and paste are taken from the password edit only
    // (answered 1: an editor lying over it never gets them).
    win::SendMessageW(hwnd_, win::WM_KEYDOWN, win::VK_CONTROL, 1);
    EXPECT_EQ(win::SendMessageW(hwnd_, win::WM_KEYDOWN, 'V', 1), 0);
    Key(win::VK_TAB);
    EXPECT_EQ(win::SendMessageW(hwnd_, win::WM_KEYDOWN, 'V', 1), 1);
    EXPECT_EQ(win::SendMessageW(hwnd_, win::WM_KEYDOWN, 'C', 1), 1);
    win::SendMessageW(hwnd_, win::WM_KEYUP, win::VK_CONTROL, 1);
    EXPECT_EQ(win::SendMessageW(hwnd_, win::WM_KEYDOWN, 'V', 1), 0);
    Key(win::VK_TAB);

    // Leaving the name empty puts the placeholder back and says so.
    Find(L"LoginNameEdit")->SetText(L"");
    Click(L"PwdEdit");
    EXPECT_EQ(Text(L"LoginNameEdit"), CLoginWnd::kNamePlaceholder);
    EXPECT_EQ(NameTip(), L"您还没有输入会员号");
    EXPECT_TRUE(window_->IsMemberPageShown());

    // The warning icon beside a field leads back into it.
    Click(L"LoginNameEditRight");
    EXPECT_EQ(Focus(), Find(L"LoginNameEdit"));
    Click(L"PwdEditRight");
    EXPECT_EQ(Focus(), Find(L"PwdEdit"));
}

TEST_F(LoginKeys, TheEditsStopAtTheirLengthAndSaySo) {
    Open();
    Click(L"LoginNameEdit");
    Type(std::wstring(CLoginWnd::kMaxNameChars + 6, L'a'));
    EXPECT_EQ(Text(L"LoginNameEdit").size(), static_cast<size_t>(CLoginWnd::kMaxNameChars));
    EXPECT_EQ(NameTip(), L"最多输入64个字符");
    Click(L"PwdEdit");
    Type(std::wstring(CLoginWnd::kMaxPasswordChars + 1, L'p'));
    EXPECT_EQ(Text(L"PwdEdit").size(), static_cast<size_t>(CLoginWnd::kMaxPasswordChars));
    EXPECT_EQ(login_.PasswordTip(), L"最多输入32个字符");
}

TEST_F(LoginKeys, NobodySignedInCannotCloseItButComesBackToTheFirstPage) {
    Open();
    ASSERT_TRUE(window_->IsMemberPageShown());
    Click(L"closeBtn");
    EXPECT_TRUE(win::IsWindow(hwnd_));
    EXPECT_TRUE(window_->IsFirstPageShown());
    EXPECT_FALSE(window_->IsMemberPageShown());
    win::RECT rc{};
    win::GetWindowRect(hwnd_, &rc);
    EXPECT_EQ(rc.right - rc.left, 500);
    EXPECT_EQ(rc.bottom - rc.top, 344);

    Key(win::VK_ESCAPE);
    win::SendMessageW(hwnd_, win::WM_SYSKEYDOWN, win::VK_F4, 1 << 29);
    win::SendMessageW(hwnd_, win::WM_CLOSE, 0, 0);
    win::PumpMessages(0);
    EXPECT_TRUE(win::IsWindow(hwnd_));
    EXPECT_TRUE(win::IsWindowVisible(hwnd_));

    Click(L"MRDKLoginBtn");
    EXPECT_TRUE(window_->IsMemberPageShown());
    Click(L"BackToFirstLayoutBtn");
    EXPECT_TRUE(window_->IsFirstPageShown());

    // A sign-in elsewhere (a page, another window) closes it.
    win::PostMessageW(hwnd_, WM_MRDK_ACCOUNT_CHANGED, 0, 0);
    EXPECT_TRUE(win::PumpUntil([&] { return !win::IsWindow(hwnd_); }, 5000));
}

// The main window's way in: modal over its owner, on the member page when
// asked, until something closes it; the account window's handle is known
// meanwhile and forgotten after.
TEST_F(LoginKeys, RunLoginWindowRunsItModallyUntilItCloses) {
    win::RECT shown{};
    std::thread closer([&] {
        win::HWND open = nullptr;
        for (int i = 0; i < 1000 && !open; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            win::RunOnUiThread([&] { open = frame_->AccountDialog(); });
        }
        win::RunOnUiThread([&] {
            win::GetWindowRect(open, &shown);
            win::PostMessageW(open, WM_MRDK_ACCOUNT_CHANGED, 0, 0);
        });
    });
    EXPECT_EQ(RunLoginWindow(*frame_, owner_hwnd_, kLoginMemberPage, nullptr), 1);
    closer.join();
    EXPECT_EQ(shown.right - shown.left, 500) << "the member page";
    EXPECT_EQ(shown.bottom - shown.top, 344);
    EXPECT_EQ(frame_->AccountDialog(), nullptr);
}

}  // namespace
