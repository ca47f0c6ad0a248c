#pragma once

// The sign-in window ("CLoginWnd"): a first page offering the ways in and a
// member page where a member id (or mobile number) and a password are typed.
// The password leaves enciphered, the request runs off the UI thread, and a
// successful reply signs the member in on the main window that made it and
// closes the window. Tips beside the fields tell what went wrong. A member
// who is not signed in cannot leave it with its close button.

#include <memory>
#include <string>

#include "desk/account/login_worker.h"
#include "desk/account/main_window_link.h"
#include "desk/account/provider_sign_in.h"
#include "desk/core/user/user_record.h"
#include "desk/ui/skin_window.h"
#include "platform/duilib/ui_lib.h"

class CMrTooltip;

class CLoginWnd : public SkinWindow, private ProviderPageHost {
public:
    static constexpr wchar_t kNamePlaceholder[] = L"Ostrel会员号/手机号";
    static constexpr wchar_t kPasswordPlaceholder[] = L"密码";
    // The longest texts the edits take.
    static constexpr int kMaxNameChars = 64;
    static constexpr int kMaxPasswordChars = 32;

    // Over the main window `frame` (null: none, nobody signs in), with the
    // provider side `providers` (borrowed; null: the provider buttons do
    // nothing).
    explicit CLoginWnd(AccountArea* frame = nullptr, ProviderSignIn* providers = nullptr);
    ~CLoginWnd() override;

    DuiLib::LPCTSTR GetWindowClassName() const override;
    DuiLib::LRESULT HandleMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam,
                                  DuiLib::LPARAM lParam) override;
    void OnFinalMessage(DuiLib::HWND hWnd) override;
    void InitWindow() override;
    void OnClick(DuiLib::TNotifyUI& msg) override;
    void Notify(DuiLib::TNotifyUI& msg) override;
    DuiLib::CControlUI* CreateControl(DuiLib::LPCTSTR pstrClass) override;

    // Creates the window over the owner, hidden until the modal loop shows
    // it. Returns 1, or 0 when no window could be made.
    int Create(DuiLib::HWND owner);
    int ShowMemberLoginPage();
    void BackToFirstPage();
    void CloseDialog(DuiLib::UINT result);

    // The member sign-in, as the sign-in button starts it.
    void OnLogin();
    bool CheckLoginInputs();
    void ShowLoginError(const std::wstring& text);
    void FillRememberedLoginName(const std::wstring& name);
    void ResetInputs();
    int HideAllTips() override;

    // What tests read.
    bool IsMemberPageShown() const;
    bool IsFirstPageShown() const;
    bool IsSigningIn() const { return m_Worker.Busy(); }
    const CMrTooltip* NameTip() const { return m_NameTip.get(); }
    const CMrTooltip* PasswordTip() const { return m_PasswordTip.get(); }
    const UserRecord& WorkingRecord() const { return m_User; }
    ProviderPages* Provider() const { return m_Provider.get(); }

protected:
    DuiLib::CDuiString GetSkinFile() override;
    DuiLib::LRESULT MessageHandler(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                                   bool& bHandled) override;

    DUI_DECLARE_MESSAGE_MAP()

private:
    void BuildLayouts();
    void CreateTips();
    void OnCloseButton(DuiLib::TNotifyUI& msg);
    void OnRegisterButton(DuiLib::TNotifyUI& msg);
    void OnRecoverButton(DuiLib::TNotifyUI& msg);
    void OnLoginButton(DuiLib::TNotifyUI& msg);
    void OnEditSetFocus(DuiLib::TNotifyUI& msg);
    void OnEditKillFocus(DuiLib::TNotifyUI& msg);
    void OnEditTextChanged(DuiLib::TNotifyUI& msg);
    void OnMouseMove(DuiLib::POINT pt);
    void OnHostChecked(bool reachable);
    void OnReplyReady();
    void SendSignIn();
    bool OnKeyDown(DuiLib::WPARAM key, DuiLib::LRESULT& result);
    bool IsCopyOrPasteInPassword(DuiLib::WPARAM key) const;
    void SwapEditFocus();
    void FocusEditAtEnd(DuiLib::CEditUI* edit);
    void ShowTip(CMrTooltip* tip, DuiLib::CControlUI* icon, const std::wstring& text);
    void HideTip(CMrTooltip* tip, DuiLib::CControlUI* icon);
    void SetPasswordText(const std::wstring& text);
    void SetLoginButton(bool enabled, const wchar_t* text);
    void ShowPage(DuiLib::CControlUI* page, int width = 500, int height = 344);
    bool MainWindowSignedIn() const;
    void CloseProviderBrowsers();

    // What the provider pages use of the window.
    AccountArea* MainWindow() const override { return m_Main.Frame(); }
    DuiLib::CPaintManagerUI& PageManager() override { return m_PaintManager; }
    DuiLib::HWND PageWindow() const override { return m_hWnd; }
    DuiLib::HWND PageOwner() const override { return m_hOwner; }
    void ShowOnlyPage(DuiLib::CControlUI* page, int width, int height) override {
        ShowPage(page, width, height);
    }
    void LeaveProviderPage() override;

    const MainWindowLink m_Main;
    ProviderSignIn* const m_Providers;
    DuiLib::HWND m_hOwner = nullptr;
    DuiLib::CControlUI* m_pRoot = nullptr;
    DuiLib::CControlUI* m_pFirstPage = nullptr;
    DuiLib::CControlUI* m_pMemberPage = nullptr;
    DuiLib::CEditUI* m_pNameEdit = nullptr;
    DuiLib::CEditUI* m_pPasswordEdit = nullptr;
    DuiLib::CControlUI* m_pNameIcon = nullptr;
    DuiLib::CControlUI* m_pPasswordIcon = nullptr;
    DuiLib::CControlUI* m_pTooltipLabel = nullptr;
    DuiLib::CControlUI* m_pLoginBtn = nullptr;
    std::unique_ptr<CMrTooltip> m_NameTip;
    std::unique_ptr<CMrTooltip> m_PasswordTip;
    UserRecord m_User;
    int m_PageMode = 0;
    bool m_Closing = false;
    LoginWorker m_Worker;
    std::unique_ptr<ProviderPages> m_Provider;
};
