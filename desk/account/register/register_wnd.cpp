/*
 * Drives the sign-up window. InitWindow finds the controls, and the focus and key handlers check
 * each field as it is left. Register runs the whole chain: CheckLocal on the id,
 * CheckIdWithService, then CheckLocal on the passwords with CheckChoices, SendSignUp, OnSignedUp,
 * SignIn and OnSignInReply. Each later step is started from the callback of the job before it, and
 * those callbacks come back to the window's thread through WM_MRDK_ACCOUNT_REQUEST_DONE.
 * m_Registering is set when the chain starts and cleared when a check, the enciphering or the
 * sign-up request fails. m_Tips, indexed by Tip, carries every violation beside its field.
 */
#include "desk/account/register/register_wnd.h"

#include <iterator>
#include <utility>

#include "common/crypto/secure_wipe.h"
#include "common/sysutil/text_conversion.h"
#include "desk/account/password_cipher.h"
#include "desk/account/register/account_requests.h"
#include "desk/account/register/register_form.h"
#include "desk/account/session_file.h"
#include "desk/account/sign_in_reply.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/ui/find_controls.h"
#include "platform/win/ui/window.h"

using namespace DuiLib;

namespace {

// The drop-downs are this much higher than their rows.
constexpr int kDropMargin = 2;
// Shown when IsServiceReachable reports no connection, which the jobs turn into kUnreachable,
// during the id check or the sign-up.
constexpr wchar_t kNetworkProblem[] = L"请检查您的网络连接稍后重试";
// Replaces the register button's text while the sign-in job runs.
constexpr wchar_t kSigningIn[] = L"登录中...";

}  // namespace

CRegisterWnd::CRegisterWnd(AccountArea* frame)
    : AccountWindow(frame, L"CRegisterWnd", L"RegisterWnd", L"RegisterWnd.xml",
                    L"dest='0,10,20,30'") {}

CRegisterWnd::~CRegisterWnd() = default;

void CRegisterWnd::InitWindow() {
    // Both combos are found as plain controls and then narrowed through GetInterface.
    CControlUI* level = nullptr;
    CControlUI* subject = nullptr;
    FindControls(m_PaintManager, {
                                     {L"AccountEdit", &m_pAccount},
                                     {L"PwdEdit", &m_pPwd},
                                     {L"RepwdEdit", &m_pRepwd},
                                     {L"ComboxUserType", &level},
                                     {L"ComboxSubjectType", &subject},
                                     {L"studentReg", &m_pStudent},
                                     {L"teacherReg", &m_pTeacher},
                                     {L"AccountEditRight", &m_pAccountRight},
                                     {L"PwdEditRight", &m_pPwdRight},
                                     {L"RepwdEditRight", &m_pRepwdRight},
                                     {L"AccountEditTipInfo", &m_pAccountHint},
                                     {L"PwdEditTipInfo", &m_pPwdHint},
                                     {L"TextGradeOrProject", &m_pLevelLabel},
                                     {L"TextProjectType", &m_pSubjectLabel},
                                     {L"registerBtn", &m_pRegisterBtn},
                                     {L"loginBtn", &m_pLoginBtn},
                                 });
    // A control that is not a combo leaves the pointer null, and every later use checks for that.
    m_pLevel = level ? static_cast<CComboUI*>(level->GetInterface(L"Combo")) : nullptr;
    m_pSubject = subject ? static_cast<CComboUI*>(subject->GetInterface(L"Combo")) : nullptr;
    // The edits hold their whole text in memory; their limits keep it to
    // what the service takes, and the checks say so for text set otherwise.
    LimitEdit(m_pAccount, kMaxMemberIdChars);
    LimitEdit(m_pPwd, kMaxPasswordBytes);
    LimitEdit(m_pRepwd, kMaxPasswordBytes);
    SetPasswordEdits(m_pPwd, m_pRepwd);
    for (CControlUI* icon : {m_pAccountRight, m_pPwdRight, m_pRepwdRight}) {
        if (icon) {
            icon->SetEnabled(false);
        }
    }
    // The labels show the current choice over the combos. With their mouse off, a press on a label
    // hit-tests to the combo beneath, which OnLButtonDown needs so it can fill the list.
    for (CControlUI* label : {m_pLevelLabel, m_pSubjectLabel}) {
        if (label) {
            label->SetMouseEnabled(false);
        }
    }
    // Starts with the grades to match m_UserType's initial 1, a student. CreateTips makes the
    // kTipCount tooltips that m_Tips indexes by Tip.
    ResetLevelCombo(LevelList::kGrades);
    CreateTips(m_Tips, kTipCount);
}

// ---- combos ----

// The level combo offers the grades or the stages, the subject combo the
// subjects of the stage chosen there.
CComboUI* CRegisterWnd::ComboOf(LevelList list) const {
    // kGrades and kStages share the level combo; only kSubjects uses the subject combo.
    return list == LevelList::kSubjects ? m_pSubject : m_pLevel;
}

// The lists are filled just before they open, and a choice made before is
// kept.
void CRegisterWnd::FillLevelCombo(LevelList list) {
    CComboUI* combo = ComboOf(list);
    if (!combo) {
        return;
    }
    // Selection 0 of the level combo is the first stage, so the subjects come from the junior
    // table. For example, selection 0 gives LevelComboList(kSubjects, true) with ten entries, and
    // selection 1 or -1 gives the senior nine.
    const bool junior = m_pLevel && m_pLevel->GetCurSel() == 0;
    FillComboList(combo, LevelComboList(list, junior), kDropMargin, true);
    // The user is now choosing from this list, so its complaint tip goes away.
    m_Tips[list == LevelList::kSubjects ? kSubjectTip : kLevelTip].ShowWindow(false, false);
}

void CRegisterWnd::ResetLevelCombo(LevelList list) {
    CControlUI* label = list == LevelList::kSubjects ? m_pSubjectLabel : m_pLevelLabel;
    ResetComboList(ComboOf(list), label, LevelComboList(list, false));
}

void CRegisterWnd::OnItemSelect(CControlUI* sender) {
    // Picking a level copies its text to the label and enables the subject combo. It also resets
    // that combo to its placeholder, so a subject picked for another stage cannot stay. The white
    // background undoes the grey that ChooseKind gives the label.
    if (sender == m_pLevel && m_pLevel) {
        if (m_pLevelLabel) {
            m_pLevelLabel->SetText(m_pLevel->GetText().c_str());
        }
        if (m_pSubject) {
            m_pSubject->SetEnabled(true);
        }
        ResetLevelCombo(LevelList::kSubjects);
        if (m_pSubjectLabel) {
            m_pSubjectLabel->SetBkColor(0xFFFFFFFF);
        }
    } else if (sender == m_pSubject && m_pSubject && m_pSubjectLabel) {
        m_pSubjectLabel->SetText(m_pSubject->GetText().c_str());
    }
}

// ---- tips and icons ----

void CRegisterWnd::HideTips() {
    for (CMrTooltip& tip : m_Tips) {
        tip.ShowWindow(false, false);
    }
}

// ---- checks ----

bool CRegisterWnd::CheckLocal(int flags) {
    // All three problems are computed before the loop.
    struct Group {
        int flag;
        const wchar_t* problem;
        Tip tip;
        CControlUI* icon;
    };
    // Read once and used by both the password and the confirmation rules.
    const std::wstring password = TextOf(m_pPwd);
    const Group groups[] = {
        {kCheckId, MemberIdProblem(TextOf(m_pAccount)), kIdTip, m_pAccountRight},
        {kCheckPassword, PasswordProblem(password), kPasswordTip, m_pPwdRight},
        {kCheckConfirm, ConfirmationProblem(TextOf(m_pRepwd), password), kConfirmTip,
         m_pRepwdRight},
    };
    // Groups are walked in id, password, confirmation order, and the first group in flags with a
    // problem shows its tip and icon. Example: flags 6 (password and confirmation) with a valid
    // password but a mismatched confirmation skips the id by flag, passes the password and shows
    // the confirmation tip.
    for (const Group& group : groups) {
        if ((flags & group.flag) == 0 || !group.problem) {
            continue;
        }
        ShowTip(m_Tips[group.tip], group.problem, group.icon, true);
        return false;
    }
    return true;
}

// The service's checks of the id: its host first, then whether the id is
// free. The answer counts only while the edit still holds that id.
void CRegisterWnd::CheckIdWithService(std::wstring id, std::function<void(bool)> then) {
    // The job receives only this UTF-8 copy, so the worker never reads the edit itself.
    const std::string name = WideToUtf8(id);
    m_Jobs.Start(
        m_hWnd, WM_MRDK_ACCOUNT_REQUEST_DONE,
        [name] {
            // This gives an empty reply, which IsMemberIdFree rejects; the callback then shows the
            // network text.
            if (!IsServiceReachable()) {
                return JobResult{kUnreachable, ""};
            }
            return PostServiceFields(ServiceUrl("/service/user/member/verification"),
                                     {{mirel::kFormFieldText, "userName", name, ""}});
        },
        [this, id = std::move(id), then = std::move(then)](const JobResult& result) {
            // If the user changed the id while the request ran, the answer is about another id. It
            // is dropped as not free and shows no tip.
            if (TextOf(m_pAccount) != id) {
                then(false);
                return;
            }
            if (!IsMemberIdFree(result.code, result.reply)) {
                // Every failure other than kUnreachable, including a failed request, shows the
                // id-taken text.
                ShowTip(m_Tips[kIdTip],
                        result.code == kUnreachable ? kNetworkProblem : L"Ostrel会员号已存在",
                        m_pAccountRight, true);
                then(false);
                return;
            }
            then(true);
        });
}

bool CRegisterWnd::CheckChoices() {
    const std::wstring level = TextOf(m_pLevel);
    const bool teacher = m_UserType == 2;
    // A placeholder or empty text means nothing was chosen. An empty level gets the grade tip for
    // a student and the stage tip for a teacher.
    if (level == kGradePlaceholder || (level.empty() && !teacher)) {
        ShowTip(m_Tips[kLevelTip], kGradeTooltip, m_pLevel, false);
        return false;
    }
    if (level == kStagePlaceholder || (level.empty() && teacher)) {
        ShowTip(m_Tips[kLevelTip], kStageTooltip, m_pLevel, false);
        return false;
    }
    const std::wstring subject = TextOf(m_pSubject);
    // A student's empty subject passes, since ChooseKind hides that combo for students. A teacher
    // with a stage but the subject placeholder gets the subject tip.
    if (subject == kSubjectPlaceholder || (subject.empty() && teacher)) {
        ShowTip(m_Tips[kSubjectTip], kSubjectTooltip, m_pSubject, false);
        return false;
    }
    return true;
}

// ---- the sign-up ----

void CRegisterWnd::Register() {
    // Only the id's local rules run before the service is asked. The passwords and choices wait
    // until the id is known to be free, so a taken id is reported first.
    if (m_Registering || !CheckLocal(kCheckId)) {
        return;
    }
    // Set before the asynchronous check, so a second click or Enter during any request is ignored.
    m_Registering = true;
    CheckIdWithService(TextOf(m_pAccount), [this](bool free) {
        // Every failure here ends the attempt; the local checks have already shown their own tip.
        if (!free || !CheckLocal(kCheckPassword | kCheckConfirm) || !CheckChoices()) {
            m_Registering = false;
            return;
        }
        SendSignUp();
    });
}

void CRegisterWnd::SendSignUp() {
    SignUpForm form;
    form.member_id = WideToUtf8(TextOf(m_pAccount));
    form.user_type = m_UserType;
    // One combo serves both grade and stage, so its selection fills both indexes. BuildSignUpBody
    // reads the one that user_type calls for.
    const int level = m_pLevel ? m_pLevel->GetCurSel() : -1;
    form.grade_index = level;
    form.stage_index = level;
    form.subject_index = m_pSubject ? m_pSubject->GetCurSel() : -1;
    if (!EncipherPassword(TextOf(m_pPwd), &form.cipher_hex)) {
        m_Registering = false;
        ShowLoginFailed();  // the program's key is unusable: no request can succeed
        return;
    }
    // The body holds the cipher text, so it is shared through m_Secrets, and the job captures the
    // pointer rather than the text.
    auto body = m_Secrets.Share(BuildSignUpBody(form));
    // The sign-in after the account uses the cipher text the account was
    // made with, whatever the password edit holds by then.
    auto cipher = m_Secrets.Share(std::move(form.cipher_hex));
    // Wipes whatever the move left in form.cipher_hex.
    mirel::SecureWipe(form.cipher_hex);
    // BuildSignUpBody returns empty when an index is outside its list, for example grade_index 7
    // with seven grades (0 to 6). The attempt then ends without a request.
    if (body->get().empty()) {
        m_Registering = false;
        return;
    }
    m_Jobs.Start(
        m_hWnd, WM_MRDK_ACCOUNT_REQUEST_DONE,
        [body] {
            if (!IsServiceReachable()) {
                return JobResult{kUnreachable, ""};
            }
            return PostServiceForm(ServiceUrl("/service/user/member/pcaddusers"), body->get());
        },
        [this, id = form.member_id, cipher](const JobResult& result) {
            OnSignedUp(result, id, cipher);
        });
}

void CRegisterWnd::OnSignedUp(const JobResult& result, const std::string& member_id,
                              const SecretText& cipher) {
    // Unreachable is told apart before IsSignUpAccepted, which would reject it too, so only this
    // case gets a tip.
    if (result.code == kUnreachable) {
        m_Registering = false;
        ShowTip(m_Tips[kIdTip], kNetworkProblem, m_pAccountRight, true);
        return;
    }
    if (!IsSignUpAccepted(result.code, result.reply, member_id)) {
        m_Registering = false;  // the form stays as it was, to try again
        return;
    }
    // Kept on the window for SignIn's job, and saved as the name to sign in with.
    m_SignInName = member_id;
    SaveLoginUserName(Utf8ToWide(member_id));
    SignIn(cipher);
}

// The cipher text goes to the sign-in's job only: the window keeps none.
void CRegisterWnd::SignIn(const SecretText& cipher) {
    if (m_pRegisterBtn) {
        m_pRegisterBtn->SetEnabled(false);
        m_pRegisterBtn->SetText(kSigningIn);
    }
    m_Jobs.Start(
        m_hWnd, WM_MRDK_ACCOUNT_REQUEST_DONE,
        [name = m_SignInName, cipher] { return RequestMemberSignIn(name, cipher->get()); },
        [this](const JobResult& result) { OnSignInReply(result); });
}

void CRegisterWnd::OnSignInReply(const JobResult& result) {
    // A nonzero code or a reply ParseSignInReply cannot take counts as failure. On success m_User
    // is filled and the close code 1 reaches RunRegisterWindow.
    if (result.code != 0 || !ParseSignInReply(m_Main.Frame(), result.reply, m_User)) {
        ShowLoginFailed();  // the account exists; the sign-in window can take it from here
        return;
    }
    // The session's sign-in has completed the main window.
    CloseDialog(1);
}

void CRegisterWnd::ShowLoginFailed() {
    ShowTip(m_Tips[kIdTip], L"登录失败，请稍后再试！", m_pAccountRight, true);
}

// ---- input ----

void CRegisterWnd::ChooseKind(int type) {
    // The type is read later by CheckChoices, SendSignUp and OnLButtonDown. The combos themselves
    // were already reset in OnLButtonDown, on the press that came before this click.
    m_UserType = type;
    const bool teacher = type == 2;
    if (CControlUI* mark = m_PaintManager.FindControl(L"StudentSelected")) {
        mark->SetVisible(!teacher);
    }
    if (CControlUI* mark = m_PaintManager.FindControl(L"TeacherSelected")) {
        mark->SetVisible(teacher);
    }
    for (CControlUI* control : {static_cast<CControlUI*>(m_pSubject), m_pSubjectLabel}) {
        if (control) {
            control->SetVisible(teacher);
        }
    }
    // A teacher's subject combo stays disabled and grey until a stage is picked; OnItemSelect then
    // enables it.
    if (teacher) {
        if (m_pSubject) {
            m_pSubject->SetEnabled(false);
        }
        if (m_pSubjectLabel) {
            m_pSubjectLabel->SetBkColor(0xFFD8D8D8);
        }
    }
    ResetForm();
    if (m_pAccountRight) {
        m_pAccountRight->SetFocus();
    }
}

void CRegisterWnd::ResetForm() {
    // The id is kept, while both password edits go back to their placeholders.
    const std::wstring id = TextOf(m_pAccount);
    if (m_pPwd) {
        m_pPwd->SetText(kPasswordPlaceholder);
    }
    if (m_pRepwd) {
        m_pRepwd->SetText(kConfirmPlaceholder);
    }
    if (m_pAccount) {
        // An id edit showing its placeholder is emptied and focused; otherwise the caret goes to
        // the end of the id.
        if (id == kMemberIdPlaceholder) {
            m_pAccount->SetText(L"");
            m_pAccount->SetFocus();
        } else {
            FocusAtEnd(m_pAccount);
        }
    }
    HideTips();
    for (CControlUI* icon : {m_pAccountRight, m_pPwdRight, m_pRepwdRight}) {
        SetIcon(icon, L"");
    }
    for (CControlUI* edit : {m_pAccount, m_pPwd}) {
        if (edit) {
            // Restores the width and hint position that OnEditKillFocus narrows to 303 and (100,
            // 1).
            edit->SetFixedWidth(327);
        }
    }
    for (CControlUI* hint : {m_pAccountHint, m_pPwdHint}) {
        if (hint) {
            hint->SetFixedXY(SIZE{122, 1});
        }
    }
    if (m_pPwdHint) {
        m_pPwdHint->SetVisible(true);
    }
}

void CRegisterWnd::OnEditSetFocus(CControlUI* sender) {
    const struct {
        CControlUI* edit;
        const wchar_t* placeholder;
    } edits[] = {{m_pAccount, kMemberIdPlaceholder},
                 {m_pPwd, kPasswordPlaceholder},
                 {m_pRepwd, kConfirmPlaceholder}};
    for (const auto& e : edits) {
        // An edit showing its own placeholder is emptied, so typing does not append to it.
        if (sender == e.edit && TextOf(e.edit) == e.placeholder) {
            e.edit->SetText(L"");
        }
    }
    // Any focus change hides the level and subject tips that CheckChoices may have shown.
    m_Tips[kLevelTip].ShowWindow(false, false);
    m_Tips[kSubjectTip].ShowWindow(false, false);
}

void CRegisterWnd::OnEditKillFocus(CControlUI* sender) {
    // m_CheckOnLeave is false after a press on a kind button or the close button, and then leaving
    // an edit shows no tips.
    if (!m_CheckOnLeave || !sender) {
        return;
    }
    if (sender == m_pAccount || sender == m_pPwd) {
        const bool id = sender == m_pAccount;
        sender->SetFixedWidth(303);
        if (CControlUI* hint = id ? m_pAccountHint : m_pPwdHint) {
            hint->SetFixedXY(SIZE{100, 1});
        }
        // The check runs while the edit is still empty, so the empty-field tip shows; then the
        // placeholder is put back.
        if (TextOf(sender).empty()) {
            CheckLocal(id ? kCheckId : kCheckPassword);
            sender->SetText(id ? kMemberIdPlaceholder : kPasswordPlaceholder);
            return;
        }
        if (!id) {
            if (CheckLocal(kCheckPassword)) {
                ShowTick(m_pPwdRight);
                m_Tips[kPasswordTip].ShowWindow(false, false);
            }
            return;
        }
        // The id gets its local rules and then the service. The tick appears only when the id is
        // free and the edit still holds it; a taken id gets its tip inside CheckIdWithService.
        if (CheckLocal(kCheckId)) {
            CheckIdWithService(TextOf(m_pAccount), [this](bool free) {
                if (free) {
                    ShowTick(m_pAccountRight);
                    m_Tips[kIdTip].ShowWindow(false, false);
                }
            });
        }
        return;
    }
    if (sender == m_pRepwd) {
        if (TextOf(sender).empty()) {
            CheckLocal(kCheckConfirm);
            sender->SetText(kConfirmPlaceholder);
        } else if (CheckLocal(kCheckConfirm)) {
            ShowTick(m_pRepwdRight);
            m_Tips[kConfirmTip].ShowWindow(false, false);
        }
    }
}

void CRegisterWnd::OnEditTextChanged() {
    const std::wstring id = TextOf(m_pAccount);
    const std::wstring password = TextOf(m_pPwd);
    if (m_pAccountHint) {
        // Each hint shows only while its edit is empty or holds its placeholder.
        m_pAccountHint->SetVisible(id.empty() || id == kMemberIdPlaceholder);
    }
    if (m_pPwdHint) {
        m_pPwdHint->SetVisible(password.empty() || password == kPasswordPlaceholder);
    }
}

void CRegisterWnd::OnReturn(CControlUI* sender) {
    // OnKey lets Enter in the edits reach the kit, which sends the return notification handled
    // here. Enter steps through the fields, and Enter on the level combo signs up.
    if (sender == m_pAccount) {
        FocusAtEnd(m_pPwd);
    } else if (sender == m_pPwd) {
        // From the password, focus goes back to an empty id. It moves on to the confirmation only
        // when the password has text.
        if (TextOf(m_pAccount).empty()) {
            if (m_pAccount) {
                m_pAccount->SetFocus();
            }
        } else if (!TextOf(m_pPwd).empty()) {
            FocusAtEnd(m_pRepwd);
        }
    } else if (sender == m_pRepwd) {
        if (!TextOf(m_pRepwd).empty() && m_pLevel) {
            m_pLevel->SetFocus();
        }
    } else if (sender == m_pLevel) {
        Register();
    }
}

void CRegisterWnd::OnTabKey() {
    // Tab cycles id, password, confirmation, id. Elsewhere it does nothing, because MessageHandler
    // swallows it.
    CControlUI* focus = m_PaintManager.GetFocus();
    if (focus == m_pAccount) {
        FocusAtEnd(m_pPwd);
    } else if (focus == m_pPwd) {
        FocusAtEnd(m_pRepwd);
    } else if (focus == m_pRepwd) {
        FocusAtEnd(m_pAccount);
    }
}

void CRegisterWnd::OnClick(TNotifyUI& msg) {
    const CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
    // Close returns before the base handler; the other buttons still reach
    // WindowImplBase::OnClick.
    if (name == L"closeBtn") {
        AskForSignInWindow(0);
        return;
    }
    if (name == L"studentReg") {
        ChooseKind(1);
    } else if (name == L"teacherReg") {
        ChooseKind(2);
    } else if (name == L"loginBtn") {
        AskForSignInWindow(3);
    } else if (name == L"registerBtn") {
        Register();
    }
    WindowImplBase::OnClick(msg);
}

void CRegisterWnd::Notify(TNotifyUI& msg) {
    if (msg.sType == DUI_MSGTYPE_SETFOCUS) {
        OnEditSetFocus(msg.pSender);
    } else if (msg.sType == DUI_MSGTYPE_KILLFOCUS) {
        OnEditKillFocus(msg.pSender);
    } else if (msg.sType == DUI_MSGTYPE_TEXTCHANGED) {
        OnEditTextChanged();
    } else if (msg.sType == DUI_MSGTYPE_RETURN) {
        OnReturn(msg.pSender);
    } else if (msg.sType == DUI_MSGTYPE_CLICK) {
        // OnClick already passes the click to the base, so it is not handled a second time here.
        OnClick(msg);
        return;
    } else if (msg.sType == DUI_MSGTYPE_ITEMSELECT) {
        OnItemSelect(msg.pSender);
    }
    // Every notification except a click reaches WindowImplBase::Notify.
    WindowImplBase::Notify(msg);
}

// ---- window messages ----

void CRegisterWnd::OnLButtonDown(POINT pt) {
    // Runs on the raw press, before the kit's notifications. The kind buttons reset the combos to
    // their placeholders, and a press on a combo fills its list before it drops.
    CControlUI* control = m_PaintManager.FindControl(pt);
    const CDuiString name = control ? control->GetName() : CDuiString();
    if (name == L"studentReg") {
        ResetLevelCombo(LevelList::kGrades);
        // Repaints at once so the reset combo shows before the click is handled.
        win::UpdateWindow(m_hWnd);
    } else if (name == L"teacherReg") {
        ResetLevelCombo(LevelList::kStages);
        ResetLevelCombo(LevelList::kSubjects);
        win::UpdateWindow(m_hWnd);
    } else if (name == L"ComboxUserType") {
        FillLevelCombo(m_UserType == 2 ? LevelList::kStages : LevelList::kGrades);
        win::UpdateWindow(m_hWnd);
    } else if (name == L"ComboxSubjectType") {
        FillLevelCombo(LevelList::kSubjects);
        win::UpdateWindow(m_hWnd);
    }
    // Leaving an edit for the kind of account or the close button checks
    // nothing: the form is reset or given up.
    m_CheckOnLeave = name != L"studentReg" && name != L"teacherReg" && name != L"closeBtn";
}

void CRegisterWnd::OnMouseOver(POINT pt) {
    if (!m_pLoginBtn) {
        return;
    }
    auto* link = static_cast<CLabelUI*>(m_pLoginBtn->GetInterface(L"Label"));
    if (link) {
        // The login link's font index is 5 while the pointer is over it, else 3.
        link->SetFont(m_PaintManager.FindControl(pt) == m_pLoginBtn ? 5 : 3);
    }
}

// Keys the window takes before the kit; false to let the kit have it.
bool CRegisterWnd::OnKey(WPARAM key, LRESULT* result) {
    CControlUI* focus = m_PaintManager.GetFocus();
    if (key == win::VK_RETURN) {
        // In an edit, Enter is the edit's "return"; elsewhere it signs up.
        if (focus == m_pAccount || focus == m_pPwd || focus == m_pRepwd) {
            return false;
        }
        // Enter on a combo or a button signs up, and the key does not reach the kit.
        Register();
        *result = 0;
        return true;
    }
    return false;
}

LRESULT CRegisterWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (uMsg == win::WM_LBUTTONDOWN) {
        // The point comes from lParam in client coordinates, as FindControl expects. The handlers
        // run before AccountWindow sees the message.
        OnLButtonDown(POINT{win::GET_X_LPARAM(lParam), win::GET_Y_LPARAM(lParam)});
    } else if (uMsg == win::WM_MOUSEMOVE) {
        OnMouseOver(POINT{win::GET_X_LPARAM(lParam), win::GET_Y_LPARAM(lParam)});
    }
    return AccountWindow::HandleMessage(uMsg, wParam, lParam);
}

// Tab reaches the window's filters before its handler: the kit would move
// the focus through every control.
LRESULT CRegisterWnd::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    if (uMsg == win::WM_KEYDOWN && wParam == win::VK_TAB) {
        OnTabKey();
        // Marking Tab handled stops the kit from moving the focus itself. Every other message goes
        // to AccountWindow.
        bHandled = true;
        return 0;
    }
    return AccountWindow::MessageHandler(uMsg, wParam, lParam, bHandled);
}
