#pragma once

// The sign-up window ("CRegisterWnd", skin "RegisterWnd.xml"): a student's
// or a teacher's account, its member id, password and confirmation checked
// as each field is left and all together before the request, the grade or
// the school stage and subject picked from combos. The service is asked
// whether the id is free, creates the account and signs the new member in;
// every request runs off the window's thread and its answer comes back to
// it. Rule violations show in tips beside the fields with a warning icon.

#include <functional>
#include <string>

#include "desk/account/register/account_jobs.h"
#include "desk/app/user_record.h"
#include "desk/app/windows/mr_tooltip.h"
#include "platform/duilib/ui_lib.h"

class CRegisterWnd : public DuiLib::WindowImplBase {
public:
    enum Tip { kIdTip, kPasswordTip, kConfirmTip, kLevelTip, kSubjectTip, kTipCount };
    // The groups of CheckInput.
    enum Check { kCheckId = 1, kCheckPassword = 2, kCheckConfirm = 4 };

    CRegisterWnd();
    ~CRegisterWnd() override;

    DuiLib::LPCTSTR GetWindowClassName() const override;
    DuiLib::LRESULT HandleMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam,
                                  DuiLib::LPARAM lParam) override;
    void InitWindow() override;
    void OnClick(DuiLib::TNotifyUI& msg) override;
    void Notify(DuiLib::TNotifyUI& msg) override;

    // The window under its owner, 540 x 344, centred over it; it becomes
    // the account window on show.
    DuiLib::HWND Create(DuiLib::HWND owner);
    // Closes the window for good with the code.
    virtual void CloseDialog(DuiLib::UINT code);

    // Starts the sign-up: the checks, then the requests.
    void Register();

    CMrTooltip& GetTip(Tip tip) { return m_Tips[tip]; }
    int UserType() const { return m_UserType; }
    // A check or request is out and the window waits for it.
    size_t PendingRequests() const { return m_Jobs.Pending(); }

protected:
    DuiLib::CDuiString GetSkinFolder() override;
    DuiLib::CDuiString GetSkinFile() override;
    DuiLib::UILIB_RESOURCETYPE GetResourceType() const override;
    DuiLib::LRESULT MessageHandler(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                                   bool& bHandled) override;
    DuiLib::LRESULT HandleCustomMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam,
                                        DuiLib::LPARAM lParam, DuiLib::BOOL& bHandled) override;

private:
    // Fills a combo (modes 1 to 6: grades, stages, the grade placeholder,
    // the stage placeholder, the subject placeholder, the subjects).
    void FillCombos(int mode);
    void FillCombo(DuiLib::CComboUI* combo, const wchar_t* const* entries, int count,
                   DuiLib::SIZE drop, Tip tip, const wchar_t* tooltip);
    void SetPlaceholderEntry(DuiLib::CComboUI* combo, DuiLib::CControlUI* label,
                             const wchar_t* text);
    // The rules that need no service, for the groups in flags; the first
    // failure shows its tip.
    bool CheckLocal(int flags);
    // The member id's check by the service, then `then` with the outcome.
    void CheckIdWithService(std::wstring id, std::function<void(bool)> then);
    bool CheckChoices();
    void SendSignUp();
    void OnSignedUp(const JobResult& result, const std::string& member_id);
    void SignIn();
    void OnSignInReply(const JobResult& result);
    void ShowLoginFailed();

    void OnLButtonDown(DuiLib::POINT pt);
    bool OnKey(DuiLib::WPARAM key, DuiLib::LRESULT* result);
    void OnTabKey();
    void OnEditSetFocus(DuiLib::CControlUI* sender);
    void OnEditKillFocus(DuiLib::CControlUI* sender);
    void OnEditTextChanged();
    void OnReturn(DuiLib::CControlUI* sender);
    void OnItemSelect(DuiLib::CControlUI* sender);
    void OnMouseOver(DuiLib::POINT pt);
    void ChooseKind(int type);
    void ResetForm();
    void ShowTip(Tip tip, const std::wstring& text, DuiLib::CControlUI* anchor);
    void HideTips();
    void SetIcon(DuiLib::CControlUI* icon, const std::wstring& picture);
    void FocusAtEnd(DuiLib::CControlUI* edit);
    void AskForSignInWindow(DuiLib::LPARAM page);
    std::wstring TextOf(const DuiLib::CControlUI* control) const;

    DuiLib::HWND m_hOwner = nullptr;
    DuiLib::CControlUI* m_pAccount = nullptr;
    DuiLib::CControlUI* m_pPwd = nullptr;
    DuiLib::CControlUI* m_pRepwd = nullptr;
    DuiLib::CComboUI* m_pLevel = nullptr;
    DuiLib::CComboUI* m_pSubject = nullptr;
    DuiLib::CControlUI* m_pStudent = nullptr;
    DuiLib::CControlUI* m_pTeacher = nullptr;
    DuiLib::CControlUI* m_pAccountRight = nullptr;
    DuiLib::CControlUI* m_pPwdRight = nullptr;
    DuiLib::CControlUI* m_pRepwdRight = nullptr;
    DuiLib::CControlUI* m_pAccountHint = nullptr;
    DuiLib::CControlUI* m_pPwdHint = nullptr;
    DuiLib::CControlUI* m_pLevelLabel = nullptr;
    DuiLib::CControlUI* m_pSubjectLabel = nullptr;
    DuiLib::CControlUI* m_pRegisterBtn = nullptr;
    DuiLib::CControlUI* m_pLoginBtn = nullptr;
    std::wstring m_WarningIcon;
    std::wstring m_TickIcon;
    int m_UserType = 1;
    CMrTooltip m_Tips[kTipCount];
    bool m_CheckOnLeave = true;
    bool m_Closing = false;
    // A sign-up is on its way (checks, account, sign-in): another is not
    // started meanwhile.
    bool m_Registering = false;
    std::string m_SignInName;
    std::string m_SignInCipher;
    UserRecord m_User;
    AccountJobs m_Jobs;
};
