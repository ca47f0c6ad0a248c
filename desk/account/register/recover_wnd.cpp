/*
 * Runs the password-recovery window's three steps: step 1 proves the account with a code, step 3
 * sets the new password, and step 4 closes the flow. Typing an account asks the service in the
 * background whether it is bound, and only a bound account enables the send button and the code
 * edit. RequestVerifyCode asks for a code, and a "success" reply starts a countdown that timer 0
 * drives through WM_MRDK_RESEND_COUNTDOWN. NextFromStep1 chains CheckAccount and CheckCode, and
 * ModifyPassword posts the enciphered password. Requests run as m_Jobs jobs whose callbacks return
 * on the window's thread, drop answers whose mode or account went stale, and clear m_Busy, which
 * allows only one step's work at a time.
 */
#include "desk/account/register/recover_wnd.h"

#include <cwchar>
#include <utility>

#include "common/crypto/secure_wipe.h"
#include "common/logger/logger.h"
#include "common/sysutil/text_conversion.h"
#include "desk/account/password_cipher.h"
#include "desk/account/register/account_requests.h"
#include "desk/account/register/recover_form.h"
#include "desk/account/register/register_form.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/ui/find_controls.h"
#include "platform/win/ui/window.h"

using namespace DuiLib;

namespace {

// StartCountdown and StopCountdown must use the same timer id, or the kill would leave the ticks
// running.
constexpr win::UINT_PTR kCountdownTimer = 0;
// Traced: StartCountdown sets 60, the first tick makes 59 and shows "(59秒后)重发", and the 60th tick
// reaches 0 and restores the button.
constexpr int kResendWait = 60;
// A job that found the phone or address not bound and asked for no code.
constexpr int kNotBound = -101;

CLogger* Log() {
    return GetLogger(L"MirelDesk");
}

// The service's word on the account, asked on a job's thread; a failed
// request is logged and counts as not bound.
bool IsBound(int mode, const std::wstring& account) {
    // This is a blocking request that runs on a job's thread, so neither it nor IsBound may touch
    // any control.
    const JobResult result = GetServiceText(ServiceUrl(BoundCheckPath(mode, account)));
    if (result.code != 0) {
        // Only a failed request is logged; a reply saying "not bound" is not an error.
        LogError(Log(), mode == kRecoverByMail ? L"CRecoverPwdWnd::IsBlandMail 邮箱绑定出错"
                                               : L"CRecoverPwdWnd::IsBlandPhone 手机绑定出错");
    }
    // Per IsBoundReply, a nonzero result.code always gives false here.
    return IsBoundReply(result.code, result.reply);
}

// A reply as log text: wide, and never longer than a line should be.
std::wstring ReplyForLog(const std::string& reply) {
    // The reply is cut to its first 200 bytes before conversion, so a long HTML page cannot flood
    // the log.
    return Utf8ToWide(reply.substr(0, 200));
}

}  // namespace

// The tick is posted rather than handled here, so it reaches OnCountdown through HandleMessage,
// the same path that tests drive by calling this function themselves.
void ResendCountdownTimerProc(win::HWND hwnd, win::UINT, win::UINT_PTR, win::DWORD) {
    win::PostMessageW(hwnd, WM_MRDK_RESEND_COUNTDOWN, 0, 0);
}

CRecoverPwdWnd::CRecoverPwdWnd(AccountArea* frame)
    : AccountWindow(frame, L"CRecoverPwdWnd", L"CreateRecoverPwdWnd", L"RecoverPwdWnd.xml",
                    L"dest='15,10,35,30'") {}

CRecoverPwdWnd::~CRecoverPwdWnd() = default;

const wchar_t* CRecoverPwdWnd::SendCodeText() const {
    return m_Mode == kRecoverByMail ? L"获取邮箱验证码" : L"获取短信验证码";
}

// Controls missing from the skin stay null, which is why every later use checks them. The account
// limit starts at the phone's because m_Mode starts at kRecoverByPhone. The send button and code
// edit stay disabled until a bound account is confirmed.
void CRecoverPwdWnd::InitWindow() {
    FindControls(m_PaintManager, {
                                     {L"VerticalLayout_Step1", &m_pSteps[0]},
                                     {L"VerticalLayout_Step3", &m_pSteps[1]},
                                     {L"VerticalLayout_Step4", &m_pSteps[2]},
                                     {L"accountEdit", &m_pAccount},
                                     {L"codeEdit", &m_pCode},
                                     {L"phoneOption", &m_pPhone},
                                     {L"mailOption", &m_pMail},
                                     {L"sendCodeBtn", &m_pSendCode},
                                     {L"pwdEdit", &m_pPwd},
                                     {L"rePwdEdit", &m_pRepwd},
                                     {L"accountRight", &m_pAccountRight},
                                     {L"codeRight", &m_pCodeRight},
                                     {L"pwdEditRight", &m_pPwdRight},
                                     {L"rePwdEditRight", &m_pRepwdRight},
                                 });
    // The edits take no more than the service's fields hold; the account's
    // limit follows the mode.
    LimitEdit(m_pAccount, kMaxPhoneChars);
    LimitEdit(m_pCode, kMaxCodeChars);
    LimitEdit(m_pPwd, kMaxPasswordBytes);
    LimitEdit(m_pRepwd, kMaxPasswordBytes);
    SetPasswordEdits(m_pPwd, m_pRepwd);
    if (m_pSendCode) {
        m_pSendCode->SetText(SendCodeText());
    }
    SetSendEnabled(false);
    if (m_pCode) {
        m_pCode->SetEnabled(false);
    }
    if (auto* phone =
            m_pPhone ? static_cast<COptionUI*>(m_pPhone->GetInterface(L"Option")) : nullptr) {
        phone->Selected(true);
    }
    for (CControlUI* icon : {m_pAccountRight, m_pCodeRight, m_pPwdRight, m_pRepwdRight}) {
        if (icon) {
            icon->SetEnabled(false);
        }
    }
    // Creates kTipCount tips, one for each value of the Tip enum.
    CreateTips(m_Tips, kTipCount);
}

// m_pSteps[0..2] hold the layouts of steps 1, 3 and 4, and the first visible one wins. The result
// is 0 when none is visible or found.
int CRecoverPwdWnd::Step() const {
    const int steps[] = {1, 3, 4};
    for (int i = 0; i < 3; ++i) {
        if (m_pSteps[i] && m_pSteps[i]->IsVisible()) {
            return steps[i];
        }
    }
    return 0;
}

// Any step other than 1, 3 or 4 hides all three layouts.
void CRecoverPwdWnd::ShowStep(int step) {
    const int steps[] = {1, 3, 4};
    for (int i = 0; i < 3; ++i) {
        if (m_pSteps[i]) {
            m_pSteps[i]->SetVisible(steps[i] == step);
        }
    }
}

// ---- tips and icons ----

void CRecoverPwdWnd::HideAllTips() {
    for (CMrTooltip& tip : m_Tips) {
        tip.ShowWindow(false, false);
    }
    for (CControlUI* icon : {m_pAccountRight, m_pCodeRight, m_pPwdRight, m_pRepwdRight}) {
        SetIcon(icon, L"");
    }
    // Repaints at once so the cleared tips and icons do not linger until the next paint.
    win::UpdateWindow(m_hWnd);
}

void CRecoverPwdWnd::SetStepTitle(const wchar_t* text) {
    for (const wchar_t* name :
         {L"RecoverTypeNameLabel1", L"RecoverTypeNameLabel2", L"RecoverTypeNameLabel3"}) {
        // Each label found gets the same title, and a missing label is skipped.
        if (CControlUI* label = m_PaintManager.FindControl(name)) {
            label->SetText(text);
        }
    }
}

void CRecoverPwdWnd::SetSendEnabled(bool enabled) {
    if (m_pSendCode) {
        m_pSendCode->SetEnabled(enabled);
    }
}

// ---- the way of proof ----

void CRecoverPwdWnd::ChooseMode(int mode) {
    // The marks and title are refreshed even when the mode is unchanged.
    const bool mail = mode == kRecoverByMail;
    if (CControlUI* mark = m_PaintManager.FindControl(L"PhoneSelected")) {
        mark->SetVisible(!mail);
    }
    if (CControlUI* mark = m_PaintManager.FindControl(L"MailSelected")) {
        mark->SetVisible(mail);
    }
    SetStepTitle(mail ? L"1.输入邮箱" : L"1.输入手机号码");
    // Clicking the option already chosen keeps everything typed.
    if (mode == m_Mode) {
        return;
    }
    // A real switch resets the whole form: the account limit and placeholder, step 1, the code,
    // the countdown, the send label, both passwords and all tips.
    m_Mode = mode;
    LimitEdit(m_pAccount, mail ? kMaxMailChars : kMaxPhoneChars);
    if (m_pAccount) {
        m_pAccount->SetText(mail ? kMailPlaceholder : kPhonePlaceholder);
    }
    ShowStep(1);
    if (m_pCode) {
        m_pCode->SetText(kCodePlaceholder);
    }
    StopCountdown();
    if (m_pSendCode) {
        m_pSendCode->SetText(SendCodeText());
    }
    if (m_pPwd) {
        m_pPwd->SetText(kPasswordPlaceholder);
    }
    if (m_pRepwd) {
        m_pRepwd->SetText(kConfirmPlaceholder);
    }
    HideAllTips();
    // The button comes back with a valid, bound account.
    SetSendEnabled(false);
}

// This runs on every keystroke in the account edit, and each valid text starts its own bound
// check.
void CRecoverPwdWnd::OnAccountTextChanged() {
    const std::wstring account = TextOf(m_pAccount);
    const int mode = m_Mode;
    const bool valid = AccountProblem(mode, account) == nullptr;
    // Until the service has said whether a valid account is bound, neither
    // the button nor the code edit is offered.
    SetSendEnabled(false);
    if (m_pCode) {
        m_pCode->SetEnabled(false);
    }
    // An invalid account starts no request, and any leftover code tip and icon are cleared.
    if (!valid) {
        m_Tips[kCodeTip].ShowWindow(false, false);
        SetIcon(m_pCodeRight, L"");
        return;
    }
    m_Jobs.Start(
        m_hWnd, WM_MRDK_ACCOUNT_REQUEST_DONE,
        [mode, account] {
            // A bound account yields code 0 and an unbound one kNotBound. The reply stays empty
            // because only the code is read.
            return JobResult{IsBound(mode, account) ? 0 : kNotBound, ""};
        },
        [this, mode, account](const JobResult& result) {
            // An answer for an older text or mode must not enable the button for the current one.
            if (mode != m_Mode || account != TextOf(m_pAccount)) {
                return;  // typed on meanwhile: a newer answer is coming
            }
            SetSendEnabled(result.code == 0);
            if (m_pCode) {
                m_pCode->SetEnabled(result.code == 0);
            }
        });
}

// ---- checks ----

void CRecoverPwdWnd::CheckAccount(std::function<void(bool)> then) {
    // m_Account is the account that CheckCode and ModifyPassword later send, so they use the
    // account last checked here, not whatever the edit holds later.
    m_Account = TextOf(m_pAccount);
    const int mode = m_Mode;
    // The local rules fail without any request, and `then` is then called right away, not later.
    if (const wchar_t* problem = AccountProblem(mode, m_Account)) {
        ShowTip(m_Tips[kAccountTip], problem, m_pAccountRight, true);
        then(false);
        return;
    }
    m_Jobs.Start(
        m_hWnd, WM_MRDK_ACCOUNT_REQUEST_DONE,
        [mode, account = m_Account] {
            return JobResult{IsBound(mode, account) ? 0 : kNotBound, ""};
        },
        [this, mode, account = m_Account, then = std::move(then)](const JobResult& result) {
            // A stale answer still calls then(false), so a caller's m_Busy is always released.
            if (mode != m_Mode || account != TextOf(m_pAccount)) {
                then(false);
                return;
            }
            if (result.code != 0) {
                ShowTip(m_Tips[kAccountTip], NotBoundText(mode), m_pAccountRight, true);
                SetSendEnabled(false);
                then(false);
                return;
            }
            // Repaints before the tip hides and the tick shows.
            win::UpdateWindow(m_hWnd);
            m_Tips[kAccountTip].ShowWindow(false, false);
            ShowTick(m_pAccountRight);
            then(true);
        });
}

void CRecoverPwdWnd::CheckCode(std::function<void(bool)> then) {
    const std::wstring code = TextOf(m_pCode);
    // The placeholder counts as no code at all.
    if (code.empty() || code == kCodePlaceholder) {
        ShowTip(m_Tips[kCodeTip], L"请输入验证码", m_pCodeRight, true);
        then(false);
        return;
    }
    const int mode = m_Mode;
    m_Jobs.Start(
        m_hWnd, WM_MRDK_ACCOUNT_REQUEST_DONE,
        [path = CodeCheckPath(mode, m_Account, code)] {
            if (!IsServiceReachable()) {
                return JobResult{kUnreachable, ""};
            }
            return GetServiceText(ServiceUrl(path));
        },
        [this, mode, then = std::move(then)](const JobResult& result) {
            // Only a mode change makes the answer stale here; the account is not compared.
            if (mode != m_Mode) {
                then(false);
                return;
            }
            if (result.code == kUnreachable) {
                ShowTip(m_Tips[kCodeTip], L"请检查您的网络是否断开", m_pCodeRight, true);
                then(false);
                return;
            }
            // Only the exact reply "1" passes, so a failed request or any other text shows
            // "验证码错误".
            if (!IsCodeRightReply(result.code, result.reply)) {
                ShowTip(m_Tips[kCodeTip], L"验证码错误", m_pCodeRight, true);
                then(false);
                return;
            }
            win::UpdateWindow(m_hWnd);
            m_Tips[kCodeTip].ShowWindow(false, false);
            ShowTick(m_pCodeRight);
            then(true);
        });
}

// m_Busy is set here and cleared on every path through both callbacks, so a second click or Enter
// meanwhile does nothing. The code is checked only for a bound account.
void CRecoverPwdWnd::NextFromStep1() {
    if (m_Busy) {
        return;
    }
    m_Busy = true;
    CheckAccount([this](bool bound) {
        if (!bound) {
            m_Busy = false;
            return;
        }
        CheckCode([this](bool right) {
            m_Busy = false;
            // If the shown step changed while the checks ran, the window stays where it is.
            if (!right || Step() != 1) {
                return;
            }
            ShowStep(3);
            HideAllTips();
            if (m_pPwd) {
                m_pPwd->SetFocus();
            }
        });
    });
}

// flags is a bit set: 1 checks the password, 2 checks the confirmation, and 3 checks both. Groups
// run in order, and the first problem shows its tip and returns false. For example, with flags 3,
// a good password and a mismatched confirmation, the password gets a tick, the confirmation gets
// its tip, and the result is false.
bool CRecoverPwdWnd::CheckPasswords(int flags) {
    const std::wstring password = TextOf(m_pPwd);
    const struct {
        int flag;
        const wchar_t* problem;
        Tip tip;
        CControlUI* icon;
    } groups[] = {
        {1, NewPasswordProblem(password), kPasswordTip, m_pPwdRight},
        {2, NewConfirmationProblem(TextOf(m_pRepwd), password), kConfirmTip, m_pRepwdRight},
    };
    for (const auto& group : groups) {
        if ((flags & group.flag) == 0) {
            continue;
        }
        if (group.problem) {
            ShowTip(m_Tips[group.tip], group.problem, group.icon, true);
            return false;
        }
        win::UpdateWindow(m_hWnd);
        m_Tips[group.tip].ShowWindow(false, false);
        ShowTick(group.icon);
    }
    return true;
}

// ---- the code ----

void CRecoverPwdWnd::RequestVerifyCode() {
    const std::wstring account = TextOf(m_pAccount);
    const int mode = m_Mode;
    // The empty check comes before the m_Busy test, so the prompt shows even while other work
    // runs.
    if (account.empty() || account == kPhonePlaceholder || account == kMailPlaceholder) {
        ShowTip(m_Tips[kAccountTip], mode == kRecoverByMail ? L"请输入邮箱" : L"请输入手机号",
                m_pAccountRight, true);
        return;
    }
    if (m_Busy) {
        return;
    }
    // m_Account is stored before the rules are checked, so an invalid text still replaces it.
    m_Account = account;
    if (AccountProblem(mode, account)) {
        ShowTip(m_Tips[kAccountTip],
                mode == kRecoverByMail ? L"请输入正确的邮箱" : L"请输入正确的手机号！",
                m_pAccountRight, true);
        return;
    }
    m_Busy = true;
    // One job checks reachability, then whether the account is bound, then asks for the code, and
    // the first failure decides the JobResult.
    m_Jobs.Start(
        m_hWnd, WM_MRDK_ACCOUNT_REQUEST_DONE,
        [mode, account] {
            if (!IsServiceReachable()) {
                return JobResult{kUnreachable, ""};
            }
            if (!IsBound(mode, account)) {
                return JobResult{kNotBound, ""};
            }
            return GetServiceText(ServiceUrl(CodeRequestPath(mode, account)));
        },
        [this, mode](const JobResult& result) {
            // m_Busy is cleared even when the mode changed meanwhile and the answer is dropped.
            m_Busy = false;
            if (mode == m_Mode) {
                OnCodeRequested(mode, result);
            }
        });
}

void CRecoverPwdWnd::OnCodeRequested(int mode, const JobResult& result) {
    const bool mail = mode == kRecoverByMail;
    // An unreachable service shows no tip here.
    if (result.code == kUnreachable) {
        return;
    }
    if (result.code == kNotBound) {
        ShowTip(m_Tips[kAccountTip], NotBoundText(mode), m_pAccountRight, true);
        SetSendEnabled(false);
        return;
    }
    // A failed request only logs for mail; for a phone it logs and tells the member to retry.
    if (result.code != 0) {
        if (mail) {
            LogError(Log(), L"CRecoverPwdWnd.RequestVerifyCode 发送验证码失败");
        } else {
            LogError(Log(), L"手机找回密码，发送验证码失败，get请求失败,返回%d", result.code);
            ShowTip(m_Tips[kAccountTip], L"验证码发送失败，请重试一次！", m_pAccountRight, true);
        }
        return;
    }
    // Compared whole: any other text, even "success" with a line break, is a failed send.
    if (result.reply == "success") {
        StartCountdown();
        return;
    }
    LogError(Log(),
             mail ? L"邮箱找回密码，发送验证码失败，返回:%ls"
                  : L"手机找回密码，发送验证码失败，返回:%ls",
             ReplyForLog(result.reply).c_str());
    if (mail) {
        ShowTip(m_Tips[kCodeTip], L"验证码发送失败，请稍后再试！", m_pCodeRight, false);
    } else if (result.reply.find("perror") != std::string::npos) {
        ShowTip(m_Tips[kAccountTip], L"非该会员号绑定手机号！", m_pAccountRight, true);
    } else if (result.reply.find("noRepeat") != std::string::npos) {
        ShowTip(m_Tips[kCodeTip], L"请不要反复发送短信！", m_pCodeRight, true);
    } else {
        ShowTip(m_Tips[kCodeTip], L"验证码发送失败，请稍后再试！", m_pCodeRight, true);
    }
}

// The button text keeps SendCodeText until the first tick, m_ResendTickMs later, replaces it.
void CRecoverPwdWnd::StartCountdown() {
    ShowTip(m_Tips[kCodeTip], L"验证码已发送", m_pCodeRight, false);
    SetIcon(m_pCodeRight, L"");
    SetSendEnabled(false);
    m_ResendSeconds = kResendWait;
    m_CountingDown = true;
    win::SetTimer(m_hWnd, kCountdownTimer, m_ResendTickMs, &ResendCountdownTimerProc);
}

// Clearing the flag makes ticks already posted do nothing, because OnCountdown tests it first.
void CRecoverPwdWnd::StopCountdown() {
    win::KillTimer(m_hWnd, kCountdownTimer);
    m_CountingDown = false;
}

void CRecoverPwdWnd::OnCountdown() {
    // A tick posted before the countdown stopped changes nothing.
    if (!m_pSendCode || !m_CountingDown) {
        return;
    }
    // Never goes below 0.
    if (m_ResendSeconds > 0) {
        --m_ResendSeconds;
    }
    if (m_ResendSeconds != 0) {
        wchar_t text[32];
        // 32 wide characters leave ample room for "(60秒后)重发".
        std::swprintf(text, 32, L"(%d秒后)重发", m_ResendSeconds);
        m_pSendCode->SetText(text);
        return;
    }
    // At zero the countdown ends, and the button gets its label back and is enabled again.
    StopCountdown();
    m_pSendCode->SetText(SendCodeText());
    SetSendEnabled(true);
}

// ---- the new password ----

void CRecoverPwdWnd::ModifyPassword() {
    // When busy, the passwords are not even checked, so no tips change.
    if (m_Busy || !CheckPasswords(3)) {
        return;
    }
    // The new password, its cipher text and the form that carries it are
    // wiped once used: the window keeps none of them.
    std::string cipher;
    // A failed encipherment returns before m_Busy is set, so the member may simply try again.
    if (!EncipherPassword(TextOf(m_pPwd), &cipher)) {
        return;
    }
    // The fields carry m_Account, the account checked in step 1, and go to m_Secrets. The job
    // captures what Share returns and reads the fields through get().
    auto fields = m_Secrets.Share(PasswordChangeFields(m_Mode, cipher, m_Account));
    mirel::SecureWipe(cipher);
    m_Busy = true;
    m_Jobs.Start(
        m_hWnd, WM_MRDK_ACCOUNT_REQUEST_DONE,
        [path = PasswordChangePath(m_Mode), fields] {
            if (!IsServiceReachable()) {
                return JobResult{kUnreachable, ""};
            }
            return PostServiceFields(ServiceUrl(path), fields->get());
        },
        [this](const JobResult& result) {
            m_Busy = false;
            // Step 4 follows only a confirmed change while step 3 is still on show.
            if (!IsPasswordChangedReply(result.code, result.reply) || Step() != 3) {
                return;  // not confirmed: step 3 stays
            }
            ShowStep(4);
            if (m_pSteps[2]) {
                m_pSteps[2]->SetFocus();
            }
            HideAllTips();
        });
}

// ---- moving on, closing ----

void CRecoverPwdWnd::OnNextStep() {
    // Enter does what the current step's button does. Step 4 asks for the sign-in window with 0,
    // and finishing or closing asks with 3.
    switch (Step()) {
        case 1:
            NextFromStep1();
            break;
        case 3:
            ModifyPassword();
            break;
        case 4:
            AskForSignInWindow(0);
            break;
        default:
            break;
    }
}

void CRecoverPwdWnd::OnEditSetFocus(CControlUI* sender) {
    const std::wstring text = TextOf(sender);
    // Each edit clears only its own placeholder, so a typed text that equals another edit's
    // placeholder is kept.
    const bool placeholder =
        (sender == m_pAccount && (text == kPhonePlaceholder || text == kMailPlaceholder)) ||
        (sender == m_pCode && text == kCodePlaceholder) ||
        (sender == m_pPwd && text == kPasswordPlaceholder) ||
        (sender == m_pRepwd && text == kConfirmPlaceholder);
    if (placeholder) {
        sender->SetText(L"");
    }
}

void CRecoverPwdWnd::OnEditKillFocus(CControlUI* sender) {
    if (!sender) {
        return;
    }
    const bool empty = TextOf(sender).empty();
    if (sender == m_pAccount) {
        if (empty) {
            // Refills the placeholder before the check, so AccountProblem treats it as empty and
            // shows the prompt.
            sender->SetText(m_Mode == kRecoverByMail ? kMailPlaceholder : kPhonePlaceholder);
        }
        // The outcome is ignored, since only the tip and icon matter here. This check does not
        // touch m_Busy.
        CheckAccount([](bool) {});
    } else if (sender == m_pCode) {
        if (empty) {
            sender->SetText(kCodePlaceholder);
        }
        CheckCode([](bool) {});
    } else if (sender == m_pPwd || sender == m_pRepwd) {
        const bool first = sender == m_pPwd;
        // An empty password edit gets its placeholder back without any tip.
        if (!empty) {
            CheckPasswords(first ? 1 : 2);
        } else {
            sender->SetText(first ? kPasswordPlaceholder : kConfirmPlaceholder);
        }
    }
}

void CRecoverPwdWnd::OnClick(TNotifyUI& msg) {
    const CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
    if (name == L"phoneOption") {
        ChooseMode(kRecoverByPhone);
    } else if (name == L"mailOption") {
        ChooseMode(kRecoverByMail);
    } else if (name == L"step1Btn") {
        NextFromStep1();
    } else if (name == L"sendCodeBtn") {
        RequestVerifyCode();
    } else if (name == L"step3Btn") {
        ModifyPassword();
    } else if (name == L"finishBtn" || name == L"closeBtn") {
        AskForSignInWindow(3);
    } else if (name == L"BackToFirstLayoutBtn") {
        ShowStep(1);
        const std::pair<CControlUI*, const wchar_t*> resets[] = {{m_pPwd, kPasswordPlaceholder},
                                                                 {m_pRepwd, kConfirmPlaceholder},
                                                                 {m_pCode, kCodePlaceholder}};
        for (const auto& reset : resets) {
            if (reset.first) {
                reset.first->SetText(reset.second);
            }
        }
        HideAllTips();
    }
}

void CRecoverPwdWnd::Notify(TNotifyUI& msg) {
    if (msg.sType == DUI_MSGTYPE_CLICK) {
        OnClick(msg);
    } else if (msg.sType == DUI_MSGTYPE_KILLFOCUS) {
        OnEditKillFocus(msg.pSender);
    } else if (msg.sType == DUI_MSGTYPE_SETFOCUS) {
        OnEditSetFocus(msg.pSender);
    } else if (msg.sType == DUI_MSGTYPE_TEXTCHANGED) {
        if (msg.pSender == m_pAccount) {
            OnAccountTextChanged();
        }
    } else if (msg.sType == DUI_MSGTYPE_RETURN) {
        OnNextStep();
        // Enter in an edit moves on first, and then the base class still sees the notification.
        WindowImplBase::Notify(msg);
    }
}

// Tab moves between the two edits of a step: the account and the code, or the password and the
// confirmation. Elsewhere it returns false.
bool CRecoverPwdWnd::OnTabKey() {
    CControlUI* focus = m_PaintManager.GetFocus();
    const std::pair<CControlUI*, CControlUI*> moves[] = {
        {m_pAccount, m_pCode}, {m_pCode, m_pAccount}, {m_pPwd, m_pRepwd}, {m_pRepwd, m_pPwd}};
    for (const auto& move : moves) {
        if (focus && focus == move.first && move.second) {
            move.second->SetFocus();
            return true;
        }
    }
    return false;
}

bool CRecoverPwdWnd::OnKey(WPARAM key, LRESULT* result) {
    CControlUI* focus = m_PaintManager.GetFocus();
    const bool in_edit =
        focus && (focus == m_pAccount || focus == m_pCode || focus == m_pPwd || focus == m_pRepwd);
    // Enter inside an edit is handled by the RETURN notification, so doing it here as well would
    // move on twice.
    if (key == win::VK_RETURN && !in_edit) {
        // In an edit, Enter is the edit's "return", which moves on as well.
        OnNextStep();
        *result = 1;
        return true;
    }
    return false;
}

LRESULT CRecoverPwdWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    switch (uMsg) {
        case win::WM_DESTROY:
            // Stops the timer before the window goes away, then passes the message on.
            StopCountdown();
            break;
        case WM_MRDK_RESEND_COUNTDOWN:
            OnCountdown();
            // The tick is fully handled here and never reaches the base class.
            return 0;
        default:
            break;
    }
    return AccountWindow::HandleMessage(uMsg, wParam, lParam);
}

// Tab reaches the window's filters before its handler: between the two
// edits of a step it moves as the pairs say, elsewhere the kit moves it.
LRESULT CRecoverPwdWnd::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    // Tab is swallowed only when OnTabKey moved the focus; otherwise the base class handles it.
    if (uMsg == win::WM_KEYDOWN && wParam == win::VK_TAB && OnTabKey()) {
        bHandled = true;
        return 0;
    }
    return AccountWindow::MessageHandler(uMsg, wParam, lParam, bHandled);
}
