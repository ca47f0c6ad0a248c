#pragma once

// The password-recovery window ("CRecoverPwdWnd", skin "RecoverPwdWnd.xml"):
// the member proves the account through a code sent to its bound phone or
// e-mail (step 1), types a new password twice (step 3) and is done (step 4).
// After a code was sent, the button that sends codes waits 60 seconds and
// counts them down in its text. Every request runs off the window's thread
// and its answer comes back to it; tips beside the fields tell what went
// wrong.

#include <functional>
#include <string>

#include "desk/account/register/account_window.h"
#include "desk/core/posted/mrdk_messages.h"

// Timer 0 of the recovery window: one second passed, told to the window.
void ResendCountdownTimerProc(win::HWND hwnd, win::UINT, win::UINT_PTR, win::DWORD);

class CRecoverPwdWnd : public AccountWindow {
public:
    enum Tip { kAccountTip, kCodeTip, kPasswordTip, kConfirmTip, kTipCount };

    // Of the main window `frame` (null: none).
    explicit CRecoverPwdWnd(AccountArea* frame = nullptr);
    ~CRecoverPwdWnd() override;

    DuiLib::LRESULT HandleMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam,
                                  DuiLib::LPARAM lParam) override;
    void InitWindow() override;
    void OnClick(DuiLib::TNotifyUI& msg) override;
    void Notify(DuiLib::TNotifyUI& msg) override;

    CMrTooltip& GetTip(Tip tip) { return m_Tips[tip]; }
    int Mode() const { return m_Mode; }
    // 1, 3 or 4: the step on show.
    int Step() const;
    // The seconds left before another code may be asked for.
    int ResendSeconds() const { return m_ResendSeconds; }
    // The countdown's tick in milliseconds (1000). Tests stretch it and call
    // ResendCountdownTimerProc themselves, a second at a time.
    void SetResendTickMs(unsigned ms) { m_ResendTickMs = ms; }

protected:
    DuiLib::LRESULT MessageHandler(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                                   bool& bHandled) override;
    bool OnKey(DuiLib::WPARAM key, DuiLib::LRESULT* result) override;

private:
    void ChooseMode(int mode);
    void OnAccountTextChanged();
    void OnEditSetFocus(DuiLib::CControlUI* sender);
    void OnEditKillFocus(DuiLib::CControlUI* sender);
    // The account's rules, then the service's word that it is bound;
    // `then` gets the outcome on the window's thread.
    void CheckAccount(std::function<void(bool)> then);
    // The code typed, then the service's check of it.
    void CheckCode(std::function<void(bool)> then);
    void NextFromStep1();
    void RequestVerifyCode();
    void OnCodeRequested(int mode, const JobResult& result);
    void StartCountdown();
    void StopCountdown();
    void OnCountdown();
    bool CheckPasswords(int flags);
    void ModifyPassword();
    void OnNextStep();
    void ShowStep(int step);
    void HideAllTips();
    void SetStepTitle(const wchar_t* text);
    void SetSendEnabled(bool enabled);
    bool OnTabKey();
    const wchar_t* SendCodeText() const;

    int m_ResendSeconds = 0;
    unsigned m_ResendTickMs = 1000;
    DuiLib::CControlUI* m_pSteps[3] = {};
    std::wstring m_Account;
    DuiLib::CControlUI* m_pAccount = nullptr;
    DuiLib::CControlUI* m_pCode = nullptr;
    DuiLib::CControlUI* m_pPhone = nullptr;
    DuiLib::CControlUI* m_pMail = nullptr;
    DuiLib::CControlUI* m_pSendCode = nullptr;
    DuiLib::CControlUI* m_pPwd = nullptr;
    DuiLib::CControlUI* m_pRepwd = nullptr;
    int m_Mode = 0;
    DuiLib::CControlUI* m_pAccountRight = nullptr;
    DuiLib::CControlUI* m_pCodeRight = nullptr;
    DuiLib::CControlUI* m_pPwdRight = nullptr;
    DuiLib::CControlUI* m_pRepwdRight = nullptr;
    CMrTooltip m_Tips[kTipCount];
    bool m_CountingDown = false;
    // A step's checks or its request are on their way: another is not
    // started meanwhile.
    bool m_Busy = false;
};
