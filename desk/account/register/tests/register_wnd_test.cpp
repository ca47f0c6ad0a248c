// The sign-up window on its real skin in a headless window, typed into and
// clicked, against the local test service: a taken id and a free one, the
// account created and signed in on the main window, what is sent byte for
// byte, replies that are no success, an unreachable service, the field
// rules' tips, the keys that reach the edits and how the window closes.
#include "desk/account/register/register_wnd.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cwctype>
#include <thread>

#include "common/sysutil/text_conversion.h"
#include "desk/account/password_cipher.h"
#include "desk/account/register/account_requests.h"
#include "desk/account/register/register_form.h"
#include "desk/account/register/register_windows.h"
#include "desk/account/register/tests/account_window_fixture.h"
#include "desk/account/session_file.h"
#include "desk/core/posted/mrdk_messages.h"

namespace {

using account_test::MultipartBody;
using namespace DuiLib;

class RegisterWindow : public account_test::AccountWindowFixture<CRegisterWnd> {
protected:
    // Picks the entry of a combo as a user does: the click fills the list,
    // the choice selects the entry.
    void Choose(const wchar_t* combo, int index) {
        Click(combo);
        auto* list = static_cast<DuiLib::CComboUI*>(Find(combo)->GetInterface(L"Combo"));
        ASSERT_NE(list, nullptr);
        if (list->IsDropped()) {
            list->CloseDropDown();
        }
        ASSERT_TRUE(list->SelectItem(index));
    }

    void FillStudent(const std::wstring& id, int grade) {
        Type(L"AccountEdit", id);
        Type(L"PwdEdit", L"secret77");
        Type(L"RepwdEdit", L"secret77");
        Choose(L"ComboxUserType", grade);
    }

    static std::string Cipher(const std::wstring& password) {
        std::string hex;
        EXPECT_TRUE(EncipherPassword(password, &hex));
        return hex;
    }
};

TEST_F(RegisterWindow, ATakenIdIsRefusedAndAFreeOneTicked) {
    Open();
    EXPECT_EQ(win::GetClassNameString(hwnd_), L"CRegisterWnd");
    EXPECT_EQ(win::GetWindowTextString(hwnd_), L"RegisterWnd");
    RECT rc;
    win::GetWindowRect(hwnd_, &rc);
    EXPECT_EQ(rc.right - rc.left, 540);
    EXPECT_EQ(rc.bottom - rc.top, 344);
    EXPECT_EQ(frame_->AccountDialog(), hwnd_);

    Type(L"AccountEdit", L"student_01");
    Click(L"PwdEdit");  // leaving the id asks the service
    WaitForRequests();
    EXPECT_EQ(TipText(CRegisterWnd::kIdTip), L"Ostrel会员号已存在");
    EXPECT_NE(Icon(L"AccountEditRight"), std::wstring()) << "the warning beside the id";

    Type(L"AccountEdit", L"fresh_name");
    Click(L"PwdEdit");
    WaitForRequests();
    EXPECT_FALSE(TipShown(CRegisterWnd::kIdTip));
    EXPECT_EQ(Icon(L"AccountEditRight"), L"file='registerWnd\\ok.png' dest='0,10,20,30'");

    const auto sent = Sent("/service/user/member/verification");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].body, MultipartBody({{"userName", "student_01"}}));
    EXPECT_EQ(sent[1].body, MultipartBody({{"userName", "fresh_name"}}));
}

TEST_F(RegisterWindow, AFreeIdMakesTheAccountAndSignsTheMemberIn) {
    Open();
    FillStudent(L"newbie_07", 4);  // "高一年级"
    EXPECT_EQ(Text(L"TextGradeOrProject"), L"高一年级");
    Click(L"registerBtn");
    ASSERT_TRUE(win::PumpUntil([&] { return !win::IsWindow(hwnd_); }, 20000))
        << "the window closes once the member is signed in";

    const std::string cipher = Cipher(L"secret77");
    const auto sign_up = Sent("/service/user/member/pcaddusers");
    ASSERT_EQ(sign_up.size(), 1u);
    EXPECT_EQ(sign_up[0].body,
              "userName=newbie_07&passWord=" + cipher + "&mtype=1&grade=1&science=0");
    const auto sign_in = Sent("/service/user/member/pclogin");
    ASSERT_EQ(sign_in.size(), 1u);
    EXPECT_EQ(sign_in[0].body, "loginName=newbie_07&password=" + cipher);

    EXPECT_TRUE(session_.IsSignedIn());
    EXPECT_EQ(session_.User().loginName, "newbie_07");
    EXPECT_NE(session_.MemberId(), 0);
    EXPECT_EQ(LoadSavedUserName(), L"newbie_07");
    // The window's sections follow the session's sign-in: their tab
    // message reaches the stand-in window; the register window posts
    // nothing of its own.
    const auto posted = PostedToMain();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, WM_MRDK_MSCT_TAB_SELECT);
}

TEST_F(RegisterWindow, ATeachersChoicesAreSentAndRequired) {
    Open();
    Click(L"teacherReg");
    EXPECT_EQ(window_->UserType(), 2);
    EXPECT_EQ(Text(L"TextGradeOrProject"), L"所教学段");
    Type(L"AccountEdit", L"teacher_9");
    Type(L"PwdEdit", L"secret77");
    Type(L"RepwdEdit", L"secret77");
    Choose(L"ComboxUserType", 1);  // "高中"
    EXPECT_EQ(Text(L"TextProjectType"), L"所教学科") << "a new stage resets the subject";
    Click(L"registerBtn");
    WaitForRequests();
    EXPECT_EQ(TipText(CRegisterWnd::kSubjectTip), L"请选择所教学科");
    EXPECT_TRUE(Sent("/service/user/member/pcaddusers").empty());

    Choose(L"ComboxSubjectType", 8);  // "政治"
    EXPECT_EQ(Text(L"TextProjectType"), L"政治");
    Click(L"registerBtn");
    ASSERT_TRUE(win::PumpUntil([&] { return !win::IsWindow(hwnd_); }, 20000));
    const auto sign_up = Sent("/service/user/member/pcaddusers");
    ASSERT_EQ(sign_up.size(), 1u);
    EXPECT_EQ(sign_up[0].body, "userName=teacher_9&passWord=" + Cipher(L"secret77") +
                                   "&mtype=2&science=0&subject=ZZ&education=2");
}

TEST_F(RegisterWindow, RepliesThatAreNotTheAnswerSignNobodyIn) {
    struct Case {
        const char* rule;
        const wchar_t* tip;  // the id's tip afterwards
    } cases[] = {
        // The id check: a page that mentions "true" is no yes.
        {R"({"path": "/service/user/member/verification", "body": "<html>true</html>"})",
         L"Ostrel会员号已存在"},
        // The sign-up: a reply that merely contains the id is no account.
        {R"({"path": "/service/user/member/pcaddusers", "body": "<html>newbie_08b exists</html>"})",
         L""},
        {R"({"path": "/service/user/member/pcaddusers", "status": 500, "body": "newbie_08c"})",
         L""},
        // The sign-in: text naming both members, and member 0, are no sign-in.
        {R"({"path": "/service/user/member/pclogin", "body": "\"loginName\": \"authorkey\":"})",
         L"登录失败，请稍后再试！"},
        {R"({"path": "/service/user/member/pclogin", "body": "{\"mid\": 0, \"loginName\": \"newbie_08\", \"authorkey\": \"k\"}"})",
         L"登录失败，请稍后再试！"},
        // An envelope under a name that may mean the opposite is no answer.
        {R"({"path": "/service/user/member/pcaddusers", "body": "{\"error\": \"newbie_08f\"}"})",
         L""},
        {R"({"path": "/service/user/member/verification", "body": "{\"exists\": true}"})",
         L"Ostrel会员号已存在"},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        ASSERT_TRUE(service_.Reset());
        ASSERT_TRUE(service_.SetRule(c.rule));
        Open();
        // An id of its own each round: a round may have made its account.
        FillStudent(L"newbie_08" + std::wstring(1, static_cast<wchar_t>(L'a' + round++)), 0);
        Click(L"registerBtn");
        WaitForRequests();
        EXPECT_TRUE(win::IsWindow(hwnd_));
        EXPECT_FALSE(session_.IsSignedIn());
        EXPECT_EQ(TipText(CRegisterWnd::kIdTip), c.tip);
        EXPECT_TRUE(PostedToMain().empty());
        if (std::wstring(c.tip) == L"登录失败，请稍后再试！") {
            // The account exists: the sign-in window takes it from here.
            EXPECT_FALSE(Find(L"registerBtn")->IsEnabled());
            EXPECT_EQ(Text(L"registerBtn"), L"登录中...");
        }
        // Whatever the outcome, the window (still open) keeps no cipher text
        // or body once its requests have gone.
        EXPECT_TRUE(win::PumpUntil([&] { return window_->SecretsAlive() == 0; }, 5000));
        win::DestroyWindow(hwnd_);
    }
}

// The same answers in the shapes a service may send them: with a line
// break, blanks, a byte-order mark, as a JSON string or in an envelope.
TEST_F(RegisterWindow, TheAnswersCountInEveryShapeTheyMayCome) {
    const char* shapes[] = {
        R"("line")",     R"(["spaced", "bom"])",         R"("quoted")",
        R"("envelope")", R"(["quoted", "bom", "line"])",
    };
    int round = 0;
    for (const char* shape : shapes) {
        SCOPED_TRACE(shape);
        ASSERT_TRUE(service_.Reset());
        for (const char* path :
             {"/service/user/member/verification", "/service/user/member/pcaddusers"}) {
            ASSERT_TRUE(service_.SetRule(std::string(R"({"path": ")") + path + R"(", "shape": )" +
                                         shape + "}"));
        }
        Open();
        const std::wstring id = L"shaped_1" + std::wstring(1, static_cast<wchar_t>(L'a' + round++));
        FillStudent(id, 2);
        EXPECT_FALSE(TipShown(CRegisterWnd::kIdTip)) << "the id is free";
        Click(L"registerBtn");
        ASSERT_TRUE(win::PumpUntil([&] { return !win::IsWindow(hwnd_); }, 20000))
            << "the account is made and its member signed in";
        EXPECT_EQ(session_.User().loginName, WideToUtf8(id));
        EXPECT_EQ(Sent("/service/user/member/pcaddusers").size(), 1u);
    }
}

TEST_F(RegisterWindow, AnUnreachableServiceIsToldAndNothingSent) {
    setenv("MIREL_SERVICE_ROOT", "http://127.0.0.1:1", 1);
    Open();
    FillStudent(L"newbie_09", 0);
    Click(L"registerBtn");
    WaitForRequests();
    EXPECT_EQ(TipText(CRegisterWnd::kIdTip), L"请检查您的网络连接稍后重试");
    EXPECT_TRUE(mirel::test::Captured(service_).empty());
}

TEST_F(RegisterWindow, FieldTipsAndPlaceholders) {
    Open();
    EXPECT_EQ(Text(L"AccountEdit"), L"Ostrel会员号");
    Click(L"AccountEdit");
    EXPECT_EQ(Text(L"AccountEdit"), L"") << "focus empties the placeholder";
    Click(L"PwdEdit");
    EXPECT_EQ(TipText(CRegisterWnd::kIdTip), L"请输入会员号");
    EXPECT_EQ(Text(L"AccountEdit"), L"Ostrel会员号");

    Type(L"AccountEdit", L"1abcdef");
    Click(L"PwdEdit");
    EXPECT_EQ(TipText(CRegisterWnd::kIdTip), L"会员号必须以英文字母开头");
    // Typing stops at the longest id.
    Type(L"AccountEdit", L"a2345678901234567890");
    EXPECT_EQ(Text(L"AccountEdit"), L"a23456789012345678");

    Type(L"PwdEdit", L"abc def");
    Click(L"RepwdEdit");
    EXPECT_EQ(TipText(CRegisterWnd::kPasswordTip), L"不能包含空格");
    Type(L"PwdEdit", L"secret77");
    Type(L"RepwdEdit", L"secret78");
    Click(L"PwdEdit");
    EXPECT_EQ(TipText(CRegisterWnd::kConfirmTip), L"确认密码与输入密码不一致");

    // Choosing the kind of account again keeps the id, resets the passwords,
    // hides the tips and checks nothing.
    Type(L"AccountEdit", L"abc_123");
    WaitForRequests();
    Click(L"teacherReg");
    EXPECT_EQ(Text(L"AccountEdit"), L"abc_123");
    EXPECT_EQ(Text(L"PwdEdit"), L"密码");
    EXPECT_EQ(Text(L"RepwdEdit"), L"确认密码");
    for (int tip = 0; tip < CRegisterWnd::kTipCount; ++tip) {
        EXPECT_FALSE(TipShown(static_cast<CRegisterWnd::Tip>(tip)));
    }
    EXPECT_EQ(Icon(L"AccountEditRight"), L"");
    EXPECT_EQ(window_->PendingRequests(), 0u);

    // A confirmation never typed, and no stage chosen.
    Type(L"PwdEdit", L"secret77");
    Click(L"registerBtn");
    WaitForRequests();
    EXPECT_EQ(TipText(CRegisterWnd::kConfirmTip), L"再次输入密码");
}

TEST_F(RegisterWindow, KeysReachTheEditsButNoPasteIntoThePassword) {
    Open();
    Click(L"AccountEdit");
    for (wchar_t key : {L'c', L'v', L'C', L'V'}) {
        // The key press and then its character, as the keyboard sends them.
        const WPARAM vk = static_cast<WPARAM>(std::towupper(key));
        win::SendMessageW(hwnd_, win::WM_KEYDOWN, vk, 0);
        win::SendMessageW(hwnd_, win::WM_CHAR, key, 0);
        win::SendMessageW(hwnd_, win::WM_KEYUP, vk, 0);
    }
    EXPECT_EQ(Text(L"AccountEdit"), L"cvCV");

    Type(L"PwdEdit", L"abc");
    win::SendMessageW(hwnd_, win::WM_KEYDOWN, win::VK_CONTROL, 0);
    const LRESULT result = win::SendMessageW(hwnd_, win::WM_KEYDOWN, 'V', 0);
    win::SendMessageW(hwnd_, win::WM_KEYUP, win::VK_CONTROL, 0);
    EXPECT_EQ(result, 1);

    // Tab moves id -> password -> confirmation -> id.
    Click(L"AccountEdit");
    win::SendMessageW(hwnd_, win::WM_KEYDOWN, win::VK_TAB, 0);
    EXPECT_EQ(window_->GetPaintManager()->GetFocus(), Find(L"PwdEdit"));
    win::SendMessageW(hwnd_, win::WM_KEYDOWN, win::VK_TAB, 0);
    EXPECT_EQ(window_->GetPaintManager()->GetFocus(), Find(L"RepwdEdit"));
    win::SendMessageW(hwnd_, win::WM_KEYDOWN, win::VK_TAB, 0);
    EXPECT_EQ(window_->GetPaintManager()->GetFocus(), Find(L"AccountEdit"));
}

TEST_F(RegisterWindow, OnlyItsOwnButtonsCloseIt) {
    Open();
    win::SendMessageW(hwnd_, win::WM_CLOSE, 0, 0);
    EXPECT_TRUE(win::IsWindow(hwnd_)) << "nobody is signed in";
    win::SendMessageW(hwnd_, win::WM_SYSKEYDOWN, win::VK_F4, 0);
    win::SendMessageW(hwnd_, win::WM_KEYDOWN, win::VK_ESCAPE, 0);
    win::PumpMessages(0);
    EXPECT_TRUE(win::IsWindow(hwnd_));

    struct Case {
        const wchar_t* button;
        LPARAM page;
    } cases[] = {{L"closeBtn", 0}, {L"loginBtn", 3}};
    for (const Case& c : cases) {
        main_.posted.clear();
        Open();
        Click(c.button);
        ASSERT_TRUE(win::PumpUntil([&] { return !win::IsWindow(hwnd_); }, 5000));
        const auto posted = PostedToMain();
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].message, WM_MRDK_SHOW_ACCOUNT_DIALOG);
        EXPECT_EQ(posted[0].wParam, 1u);
        EXPECT_EQ(posted[0].lParam, c.page);
    }
}

// The main window's ways in: modal over the owner until their own button
// closes them; the account window on show is known meanwhile and
// forgotten after. A signed-in main window lets the desktop's close through.
TEST_F(RegisterWindow, TheEntryPointsRunTheWindowsModally) {
    struct Case {
        int (*run)(AccountArea&, win::HWND);
        const wchar_t* class_name;
    } cases[] = {{&RunRegisterWindow, L"CRegisterWnd"},
                 {&RunRecoverPasswordWindow, L"CRecoverPwdWnd"}};
    for (const Case& c : cases) {
        std::wstring shown;
        std::thread closer([&] {
            win::HWND open = nullptr;
            for (int i = 0; i < 1000 && !open; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                win::RunOnUiThread([&] { open = frame_->AccountDialog(); });
            }
            win::RunOnUiThread([&] {
                shown = win::GetClassNameString(open);
                session_.SignIn(UserRecord());
                win::PostMessageW(open, win::WM_CLOSE, 0, 0);
            });
        });
        session_.SignOut();
        EXPECT_EQ(c.run(*frame_, owner_hwnd_), 0) << "closed from outside, with no code of its own";
        closer.join();
        EXPECT_EQ(shown, c.class_name);
        EXPECT_EQ(frame_->AccountDialog(), nullptr);
        EXPECT_TRUE(win::IsWindowEnabled(owner_hwnd_));
    }
}

// On the display the desktop's editor lies over the edit that has the focus
// and takes the key presses itself; the window only sees them in its
// filter, which must let everything through but Ctrl+C and Ctrl+V in a
// password field.
class RegisterWindowOnDisplay : public RegisterWindow {
protected:
    win::UiMode Mode() const override { return win::UiMode::Gtk; }

    static GtkWidget* FocusedEditor() {
        GtkWidget* found = nullptr;
        GList* all = gtk_window_list_toplevels();
        for (GList* it = all; it && !found; it = it->next) {
            GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(it->data));
            if (focus && GTK_IS_ENTRY(focus)) {
                found = focus;
            }
        }
        g_list_free(all);
        return found;
    }

    // Presses the key in the edit's editor as the desktop delivers it. Other
    // programs on the display may take the keyboard meanwhile, which ends
    // the editor: the edit is clicked again until it has one.
    void Press(const wchar_t* edit, guint key, GdkModifierType modifiers) {
        GtkWidget* editor = FocusedEditor();
        for (int i = 0; i < 20 && !editor; ++i) {
            Click(edit);
            win::PumpUntil([&] { return FocusedEditor() != nullptr; }, 500);
            editor = FocusedEditor();
        }
        ASSERT_NE(editor, nullptr) << "no editor has the keyboard";
        GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
        event->key.window =
            GDK_WINDOW(g_object_ref(gtk_widget_get_window(gtk_widget_get_toplevel(editor))));
        event->key.keyval = key;
        event->key.state = modifiers;
        event->key.time = GDK_CURRENT_TIME;
        GdkKeymapKey* keys = nullptr;
        gint count = 0;
        if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()),
                                              key, &keys, &count) &&
            count > 0) {
            event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
        }
        g_free(keys);
        gdk_event_set_device(
            event, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
        gtk_main_do_event(event);
        gdk_event_free(event);
        win::PumpMessages(0);
    }
};

TEST_F(RegisterWindowOnDisplay, KeysReachTheDesktopsEditorButNoPasteIntoThePassword) {
    Open();
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), "pasted", -1);
    Click(L"AccountEdit");
    Press(L"AccountEdit", GDK_KEY_c, static_cast<GdkModifierType>(0));
    Press(L"AccountEdit", GDK_KEY_v, static_cast<GdkModifierType>(0));
    EXPECT_EQ(Text(L"AccountEdit"), L"cv");
    Click(L"PwdEdit");
    Press(L"PwdEdit", GDK_KEY_v, GDK_CONTROL_MASK);
    win::PumpMessages(50);
    EXPECT_EQ(Text(L"PwdEdit"), L"") << "nothing pasted into the password";
}

}  // namespace
