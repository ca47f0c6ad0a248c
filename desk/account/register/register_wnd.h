#pragma once

// The sign-up window ("CRegisterWnd", skin "RegisterWnd.xml"): a student's
// or a teacher's account, its member id, password and confirmation checked
// as each field is left and all together before the request, the grade or
// the school stage and subject picked from combos. The service is asked
// whether the id is free, creates the account and signs the new member in;
// every request runs off the window's thread and its answer comes back to
// it. Rule violations show in tips beside the fields with a warning icon.

#include <functional>
#include <memory>
#include <string>

#include "desk/account/register/account_requests.h"
#include "desk/account/register/account_window.h"
#include "desk/account/register/register_form.h"
#include "desk/core/user/user_record.h"

class CRegisterWnd : public AccountWindow {
public:
    enum Tip { kIdTip, kPasswordTip, kConfirmTip, kLevelTip, kSubjectTip, kTipCount };
    // The groups of CheckInput.
    enum Check { kCheckId = 1, kCheckPassword = 2, kCheckConfirm = 4 };

    // Of the main window `frame` (null: none, nobody signs in).
    explicit CRegisterWnd(AccountArea* frame = nullptr);
    ~CRegisterWnd() override;

    DuiLib::LRESULT HandleMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam,
                                  DuiLib::LPARAM lParam) override;
    void InitWindow() override;
    void OnClick(DuiLib::TNotifyUI& msg) override;
    void Notify(DuiLib::TNotifyUI& msg) override;

    // Starts the sign-up: the checks, then the requests.
    void Register();

    CMrTooltip& GetTip(Tip tip) { return m_Tips[tip]; }
    int UserType() const { return m_UserType; }

protected:
    DuiLib::LRESULT MessageHandler(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                                   bool& bHandled) override;
    bool OnKey(DuiLib::WPARAM key, DuiLib::LRESULT* result) override;

private:
    // The combo of a list: the level combo for the grades and the stages.
    DuiLib::CComboUI* ComboOf(LevelList list) const;
    // The list's entries in its combo, the choice kept, the list's tip hidden.
    void FillLevelCombo(LevelList list);
    // The list's placeholder alone in its combo and label.
    void ResetLevelCombo(LevelList list);
    // The rules that need no service, for the groups in flags; the first
    // failure shows its tip.
    bool CheckLocal(int flags);
    // The member id's check by the service, then `then` with the outcome.
    void CheckIdWithService(std::wstring id, std::function<void(bool)> then);
    bool CheckChoices();
    void SendSignUp();
    using SecretText = std::shared_ptr<const Secret<std::string>>;
    void OnSignedUp(const JobResult& result, const std::string& member_id,
                    const SecretText& cipher);
    void SignIn(const SecretText& cipher);
    void OnSignInReply(const JobResult& result);
    void ShowLoginFailed();

    void OnLButtonDown(DuiLib::POINT pt);
    void OnTabKey();
    void OnEditSetFocus(DuiLib::CControlUI* sender);
    void OnEditKillFocus(DuiLib::CControlUI* sender);
    void OnEditTextChanged();
    void OnReturn(DuiLib::CControlUI* sender);
    void OnItemSelect(DuiLib::CControlUI* sender);
    void OnMouseOver(DuiLib::POINT pt);
    void ChooseKind(int type);
    void ResetForm();
    void HideTips();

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
    int m_UserType = 1;
    CMrTooltip m_Tips[kTipCount];
    bool m_CheckOnLeave = true;
    // A sign-up is on its way (checks, account, sign-in): another is not
    // started meanwhile.
    bool m_Registering = false;
    std::string m_SignInName;
    UserRecord m_User;
};
