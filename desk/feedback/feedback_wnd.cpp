/*
 * Drives the feedback window. It judges the suggestion and the three contact fields as they are
 * typed, entered and left, and enables the submit button only when there is a suggestion and at
 * least one valid contact. Submission runs in two steps through m_Worker, a host check and then a
 * post, and each step ends in a posted message handled back on this window. Question boxes are
 * shown modally through AskQuestion, and m_Notice reports the outcome. HandleMessage counts the
 * messages in progress, so the object is deleted only after the window is gone and the outermost
 * handler has returned.
 */
#include "desk/feedback/feedback_wnd.h"

#include "common/sysutil/system_info.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/ui/find_controls.h"
#include "platform/win/ui/dialogs.h"
#include "platform/win/ui/window.h"

using namespace DuiLib;

namespace {

constexpr DWORD kFeedbackStyle = 0x96C80000;  // pop-up, visible, caption, system menu, clipping
constexpr DWORD kGrey = 0xFF888888;
constexpr DWORD kRed = 0xFFFF0000;
// Attribute lists applied to a contact field: the grey one while it is being edited, the red one
// when it shows a message. Their colours match kGrey and kRed.
constexpr wchar_t kFieldGrey[] = L"textcolor=\"#FF888888\"";
constexpr wchar_t kFieldRed[] = L"textcolor=\"#FFFF0000\"";

// The contact fields: their control name, the message of a wrong entry
// when the field is left, and the one of a missing entry at submission.
struct ContactField {
    const wchar_t* name;
    const wchar_t* wrong;
    const wchar_t* missing;
    // Checks the field's whole text; JudgeContact marks a field that fails as kFieldInvalid.
    bool (*valid)(const std::wstring&);
};

// Kept in the same order as m_pQQ, m_pPhone, m_pMail and their states. JudgeContact, OnSetFocus,
// OnTextChanged and CheckBeforeSending all pair kContacts[i] with the i-th entry of their own
// arrays, so reordering one of them breaks the others.
const ContactField kContacts[] = {
    {L"QQNum", L"请至少输入5位qq号!", L"请输入QQ号!", &IsValidQq},
    {L"PhoneNum", L"请输入11位手机号!", L"请输入11位手机号!", &IsValidPhone},
    {L"MailNum", L"请输入正确的邮箱!", L"请输入正确的邮箱!", &IsValidEmail},
};

// A missing control reads as empty text, and every validator in kContacts rejects empty text.
std::wstring TextOf(const CControlUI* control) {
    return control ? std::wstring(control->GetText().GetData()) : std::wstring();
}

// The text without its line breaks: an editor may keep the prompt's line
// ends its own way.
std::wstring WithoutLineBreaks(const std::wstring& text) {
    std::wstring out;
    for (wchar_t c : text) {
        if (c != L'\r' && c != L'\n') {
            out += c;
        }
    }
    return out;
}

// Both sides lose their line breaks before the compare, so the prompt still counts as unchanged if
// the editor hands it back with other line ends than the \r it was set with. An empty field counts
// as the prompt too.
bool IsPlaceholder(const std::wstring& text) {
    return text.empty() || WithoutLineBreaks(text) == WithoutLineBreaks(CFeedBackWnd::kDefaultText);
}

// A picture string naming one file, whatever characters its path holds.
std::wstring PictureOf(const std::wstring& path) {
    // Uses the quote that the path does not contain. For example, C:\it's.png is wrapped in double
    // quotes. A path holding both kinds of quote gets double quotes.
    const wchar_t quote = path.find(L'\'') == std::wstring::npos ? L'\'' : L'"';
    return std::wstring(L"file=") + quote + path + quote;
}

}  // namespace

CFeedBackWnd::CFeedBackWnd(Owner owner) : m_Owner(std::move(owner)) {}

CFeedBackWnd::~CFeedBackWnd() = default;

LPCTSTR CFeedBackWnd::GetWindowClassName() const {
    return L"FeedbackWnd";
}

CDuiString CFeedBackWnd::GetSkinFile() {
    return L"Feedback.xml";
}

// Returns null when creation fails; the caption, centring and showing happen only for a window
// that was created.
HWND CFeedBackWnd::CreateFeedbackWindow(HWND owner) {
    HWND hwnd = Create(owner, L"FeedBackWnd", kFeedbackStyle, 0, 0, 0, 605, 454);
    if (hwnd) {
        ShowCaptionOnDesktop(L"feedbackCaption");
        CenterWindow();
        ShowWindow(true, true);
    }
    return hwnd;
}

// Runs after the window is destroyed. The owner's window_gone callback runs first. The object is
// deleted here only when no HandleMessage call is still on the stack; otherwise the outermost
// HandleMessage deletes it on its way out.
void CFeedBackWnd::OnFinalMessage(HWND hWnd) {
    WindowImplBase::OnFinalMessage(hWnd);
    if (m_Owner.window_gone) {
        m_Owner.window_gone();
    }
    m_bGone = true;
    if (m_nHandling == 0) {
        delete this;
    }
}

// Every message is wrapped in a depth count. A message handled inside a nested modal loop, such as
// AskQuestion's ShowModal, can destroy the window. m_bGone then defers the delete until the depth
// is back to zero, so the code still running after ShowModal works on a live object.
LRESULT CFeedBackWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    ++m_nHandling;
    const LRESULT result = HandleFeedbackMessage(uMsg, wParam, lParam);
    if (--m_nHandling == 0 && m_bGone) {
        delete this;
    }
    return result;
}

LRESULT CFeedBackWnd::HandleFeedbackMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    switch (uMsg) {
        // The desktop's messages.
        case win::WM_CONTEXTMENU:
            if (m_FeedbackBoxHwnd) {
                return 1;  // nothing to offer while the question is open
            }
            break;
        case win::WM_MOUSEMOVE:
            // Every mouse move is passed on to decide whether the picture's delete button shows.
            OnMouseOver(POINT{win::GET_X_LPARAM(lParam), win::GET_Y_LPARAM(lParam)});
            break;
        case win::WM_SYSCOMMAND:
            // The system uses the low four bits of the command, so they are masked off before the
            // compare with SC_CLOSE.
            if ((wParam & 0xFFF0) == win::SC_CLOSE) {
                // The desktop's close is the window's own close button: it
                // asks before the report is thrown away.
                m_bCloseRequested = true;
            }
            break;

        // The browser's and the submission's.
        case WM_MRDK_FEEDBACK_BROWSER_CREATED:
            // The browser window's handle arrives in lParam and is laid over the client area at
            // once.
            m_hBrowser = reinterpret_cast<HWND>(lParam);
            LayOutBrowser();
            break;
        case WM_MRDK_FEEDBACK_BROWSER_LAYOUT:
            LayOutBrowser();
            break;
        case WM_MRDK_FEEDBACK_HOST_CHECKED:
            // The result is acted on only once the worker has ended; otherwise the message falls
            // through to the base handler. The reply below is treated the same way.
            if (m_Worker.Ended()) {
                OnHostChecked(wParam != 0);
                return 0;
            }
            break;
        case WM_MRDK_HTTP_REPLY_READY:
            if (m_Worker.Ended()) {
                OnReplyReady();
                return 0;
            }
            break;
        default:
            break;
    }
    return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

// The suggestion editor starts grey with the prompt text, which IsPlaceholder recognises later.
// The submit button's caption is kept so that SetWaiting can restore it.
void CFeedBackWnd::InitWindow() {
    CControlUI* suggestion = nullptr;
    FindControls(m_PaintManager, {
                                     {L"HorizontalLayout_ClientArea", &m_pClientArea},
                                     {L"QQNum", &m_pQQ},
                                     {L"PhoneNum", &m_pPhone},
                                     {L"MailNum", &m_pMail},
                                     {L"SuggestionRichEdit", &suggestion},
                                     {L"UploadPicControl", &m_pUploadPic},
                                     {L"picDelBtn", &m_pPicDel},
                                     {L"SubmitBtn", &m_pSubmit},
                                     {L"ContractType_Comb", &m_pContractType},
                                     {L"closebtn", &m_pCloseBtn},
                                 });
    // Any control other than a rich edit leaves m_pSuggestion null, and then every suggestion step
    // is skipped.
    m_pSuggestion = dynamic_cast<CRichEditUI*>(suggestion);
    if (m_pSuggestion) {
        m_pSuggestion->SetTextColor(kGrey);
        m_pSuggestion->SetText(kDefaultText);
    }
    if (m_pSubmit) {
        m_SubmitText = m_pSubmit->GetText().GetData();
    }
    win::SetFocus(m_hWnd);
    m_bShown = true;
}

// An unjudged suggestion also counts as missing, so the button stays off until the suggestion has
// been typed in or left at least once. Otherwise this is true only when none of the three contacts
// is valid.
bool CFeedBackWnd::MissingContact() const {
    if (m_SuggestionState == kFieldUnjudged) {
        return true;
    }
    return m_QQState != kFieldValid && m_PhoneState != kFieldValid && m_MailState != kFieldValid;
}

void CFeedBackWnd::SetSubmitEnabled(bool enabled) {
    if (!m_pSubmit) {
        return;
    }
    m_pSubmit->SetBkColor(enabled ? 0 : 0xFF808080);
    m_pSubmit->SetEnabled(enabled);
}

void CFeedBackWnd::UpdateSubmitButton() {
    // An unjudged suggestion is not invalid, but MissingContact still holds the button back for
    // it.
    SetSubmitEnabled(m_SuggestionState != kFieldInvalid && !MissingContact());
}

void CFeedBackWnd::ShowFieldMessage(CControlUI* control, const std::wstring& text) {
    if (!control) {
        return;
    }
    // Contact fields turn red through their attribute list; callers colour the suggestion editor
    // with SetTextColor instead.
    if (control->GetName() != L"SuggestionRichEdit") {
        control->ApplyAttributeList(kFieldRed);
    }
    control->SetText(text.c_str());
}

// Focus and text events are acted on only when all three contact controls were found, because
// OnSetFocus uses them directly.
void CFeedBackWnd::Notify(TNotifyUI& msg) {
    const CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
    const bool contacts = m_pQQ && m_pPhone && m_pMail;
    if (msg.sType == DUI_MSGTYPE_KILLFOCUS) {
        if (contacts) {
            OnKillFocus(name);
        }
    } else if (msg.sType == DUI_MSGTYPE_SETFOCUS) {
        if (contacts) {
            OnSetFocus(name);
        }
    } else if (msg.sType == DUI_MSGTYPE_TEXTCHANGED) {
        if (contacts) {
            OnTextChanged(name);
        }
    } else if (msg.sType == DUI_MSGTYPE_SIZECHANGED) {
        OnSizeChanged(msg);
    } else if (msg.sType == DUI_MSGTYPE_CLICK) {
        WindowImplBase::OnClick(msg);  // the close button asks to close
        if (name == L"AddPicBtn") {
            ChoosePicture();
        } else if (name == L"picDelBtn") {
            AskDeletePicture();
        } else if (name == L"closebtn") {
            m_bCloseRequested = true;
        } else if (name == L"SubmitBtn") {
            Submit();
        }
        // Clicks never reach WindowImplBase::Notify, because the base's OnClick has already seen
        // them.
        return;
    }
    WindowImplBase::Notify(msg);
}

// Judges only the contact whose control name matches. For example, leaving PhoneNum with
// 1380013800 (ten digits) marks m_PhoneState invalid. The wrong-entry message then replaces the
// text in red when the form is not otherwise sendable.
void CFeedBackWnd::JudgeContact(const CDuiString& name, bool show_message) {
    CControlUI* controls[] = {m_pQQ, m_pPhone, m_pMail};
    int* states[] = {&m_QQState, &m_PhoneState, &m_MailState};
    for (int i = 0; i < 3; ++i) {
        if (name != kContacts[i].name) {
            continue;
        }
        const bool valid = kContacts[i].valid(TextOf(controls[i]));
        *states[i] = valid ? kFieldValid : kFieldInvalid;
        // A wrong field is left alone while another contact already makes
        // the form sendable.
        if (!valid && show_message && (m_SuggestionState == kFieldInvalid || MissingContact())) {
            ShowFieldMessage(controls[i], kContacts[i].wrong);
        }
    }
}

// Leaving the suggestion rewrites its text. For example, leaving it with "abc" marks it invalid
// and shows kTooShort, and leaving it empty puts the prompt back. The size counts wchar_t units.
void CFeedBackWnd::OnKillFocus(const CDuiString& name) {
    if (name != L"SuggestionRichEdit") {
        JudgeContact(name, true);
        return;
    }
    if (!m_pSuggestion) {
        return;
    }
    const std::wstring text = TextOf(m_pSuggestion);
    std::wstring shown = text;
    if (IsPlaceholder(text)) {
        m_SuggestionState = kFieldInvalid;
        shown = kDefaultText;
    } else if (text.size() < 5) {
        m_SuggestionState = kFieldInvalid;
        shown = kTooShort;
    } else {
        // The too-short message is itself at least five characters long, so it is caught here and
        // stays invalid.
        m_SuggestionState = text == kTooShort ? kFieldInvalid : kFieldValid;
    }
    ShowFieldMessage(m_pSuggestion, shown);
}

// Entering a contact turns it grey and clears any text that is not a valid entry, such as the red
// message or a wrong value; a valid entry is kept. m_Focused takes 0 to 2 for the contacts and 3
// for the suggestion.
void CFeedBackWnd::OnSetFocus(const CDuiString& name) {
    CControlUI* controls[] = {m_pQQ, m_pPhone, m_pMail};
    const int states[] = {m_QQState, m_PhoneState, m_MailState};
    for (int i = 0; i < 3; ++i) {
        if (name == kContacts[i].name) {
            m_Focused = i;
            controls[i]->ApplyAttributeList(kFieldGrey);
            if (states[i] != kFieldValid) {
                controls[i]->SetText(L"");
            }
            return;
        }
    }
    if (name == L"SuggestionRichEdit" && m_pSuggestion) {
        m_Focused = 3;
        m_pSuggestion->SetTextColor(kGrey);
        const std::wstring text = TextOf(m_pSuggestion);
        if (IsPlaceholder(text) || text == kTooShort) {
            m_pSuggestion->SetText(L"");
        }
    }
}

// Typing in a contact judges it without showing a message, records its index in m_LastEdited and
// refreshes the button.
void CFeedBackWnd::OnTextChanged(const CDuiString& name) {
    if (name == L"SuggestionRichEdit") {
        OnSuggestionChanged();
        return;
    }
    for (int i = 0; i < 3; ++i) {
        if (name == kContacts[i].name) {
            m_LastEdited = i;
            JudgeContact(name, false);
            UpdateSubmitButton();
        }
    }
}

// The suggestion is judged as it is typed: fewer than five characters, the
// prompt or the too-short message are no suggestion, and the submit button
// waits for a suggestion and a contact.
void CFeedBackWnd::OnSuggestionChanged() {
    if (!m_pSuggestion) {
        return;
    }
    const std::wstring text = TextOf(m_pSuggestion);
    if (IsPlaceholder(text) || text.size() < 5 || text == kTooShort) {
        m_SuggestionState = kFieldInvalid;
        SetSubmitEnabled(false);
        return;
    }
    m_SuggestionState = kFieldValid;
    SetSubmitEnabled(!MissingContact());
}

void CFeedBackWnd::OnSizeChanged(TNotifyUI& msg) {
    // The compare ignores case.
    if (msg.pSender && msg.pSender->GetName().CompareNoCase(L"layout_browser") == 0) {
        LayOutBrowser();
    }
}

void CFeedBackWnd::LayOutBrowser() {
    if (!m_hBrowser || !m_pClientArea) {
        return;
    }
    const RECT& rc = m_pClientArea->GetPos();
    win::MoveWindow(m_hBrowser, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, TRUE);
}

// The delete button shows only while the cursor is over the picture or the button and a picture is
// chosen. Moving away hides it either way. Visibility changes only when it flips, not on every
// move.
void CFeedBackWnd::OnMouseOver(POINT pt) {
    if (!m_pPicDel) {
        return;
    }
    CControlUI* control = m_PaintManager.FindControl(pt);
    const bool over_picture = control && (control == m_pUploadPic || control == m_pPicDel);
    if (over_picture && !m_pPicDel->IsVisible() && m_bPicture) {
        m_pPicDel->SetVisible(true);
    } else if (!over_picture && m_pPicDel->IsVisible()) {
        m_pPicDel->SetVisible(false);
    }
}

void CFeedBackWnd::ChoosePicture() {
    // Pairs of description and pattern; the list ends with the explicit \0 followed by the
    // literal's own terminator.
    static const wchar_t kFilter[] =
        L"图片文件(*.jpg;*.jpeg;*.png;*.bmp)\0*.jpg;*.jpeg;*.png;*.bmp\0";
    wchar_t path[260] = {};
    wchar_t name[128] = {};
    win::OPENFILENAMEW ofn;
    ofn.hwndOwner = m_hWnd;
    ofn.lpstrFilter = kFilter;
    ofn.lpstrFile = path;
    ofn.nMaxFile = 260;
    ofn.lpstrFileTitle = name;
    ofn.nMaxFileTitle = 128;
    ofn.lpstrTitle = L"打开图片";
    ofn.Flags = win::OFN_EXPLORER;
    // The dialog runs its own message loop, so the window may have gone meanwhile. The choice is
    // kept only when a file was picked, the picture control exists and the window still exists.
    if (!win::GetOpenFileNameW(&ofn) || !m_pUploadPic || !win::IsWindow(m_hWnd)) {
        return;
    }
    m_PicturePath = path;
    m_PictureName = name;
    m_pUploadPic->SetBkImage(PictureOf(m_PicturePath).c_str());
    m_bPicture = true;
}

UINT CFeedBackWnd::AskQuestion(const wchar_t* text, DWORD ex_style) {
    // Copied before the modal loop, so the check after it tests the handle that opened the box.
    const HWND self = m_hWnd;
    FeedBackMsgBox box;
    HWND hwnd = box.Create(m_hWnd, L"反馈提示窗口", win::WS_VISIBLE | win::WS_OVERLAPPEDWINDOW,
                           ex_style, 0, 0, 200, 100);
    if (!hwnd) {
        return kAnswerClosed;
    }
    // The desktop shows the caption ("提示"); the window's text stays the
    // name the program knows it by.
    box.ShowCaptionOnDesktop(L"msgBoxCaption");
    // While this is set, context menus are refused and FeedbackBoxHwnd reports the open box.
    m_FeedbackBoxHwnd = hwnd;
    if (m_pCloseBtn) {
        m_pCloseBtn->SetBkImage(L"feedback\\close_nor.png");
        m_pCloseBtn->SetEnabled(false);
    }
    box.SetText(text);
    const UINT answer = box.ShowModal();
    // The object outlives the box even when its window went meanwhile: it
    // is deleted only once the message that asked has been handled.
    m_FeedbackBoxHwnd = nullptr;
    if (!win::IsWindow(self)) {
        return kAnswerClosed;  // the window went meanwhile: its controls with it
    }
    if (m_pCloseBtn) {
        m_pCloseBtn->SetEnabled(true);
    }
    return answer;
}

bool CFeedBackWnd::AskKeepEditing() {
    const UINT answer = AskQuestion(L"您确认放弃本次问题提交？", 0);
    // Cancle and closing the box both keep the user editing; only Ok lets the window close.
    return answer == kAnswerCancle || answer == kAnswerClosed;
}

void CFeedBackWnd::AskDeletePicture() {
    // Any answer but Ok, closing the box among them, keeps the picture.
    if (AskQuestion(L"您确认要删除这张图片吗？", win::WS_EX_TOPMOST) != kAnswerOk) {
        return;
    }
    if (m_pUploadPic) {
        m_pUploadPic->SetBkImage(L"");
    }
    m_PicturePath.clear();
    m_PictureName.clear();
    m_bPicture = false;
}

LRESULT CFeedBackWnd::OnClose(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    // Only a close the user asked for, through the close button or the desktop's close, is
    // questioned first. Keeping the window clears the request, so a later close that nobody asked
    // for is not questioned.
    if (m_bCloseRequested && AskKeepEditing()) {
        m_bCloseRequested = false;
        bHandled = TRUE;
        return 0;
    }
    m_bShown = false;
    m_bPicture = false;
    // FALSE lets the base class go on and close the window.
    bHandled = FALSE;
    return 0;
}

// ---- submission ----

void CFeedBackWnd::SetWaiting(bool waiting) {
    if (!m_pSubmit) {
        return;
    }
    m_pSubmit->SetText(waiting ? L"正在提交…" : m_SubmitText.c_str());
    if (waiting) {
        SetSubmitEnabled(false);
    } else {
        UpdateSubmitButton();
    }
}

void CFeedBackWnd::Submit() {
    // A click while a check or a post is running is ignored. If CheckHost leaves the worker idle,
    // the button is restored at once rather than waiting for the host-checked message.
    if (m_Worker.Busy()) {
        return;
    }
    SetWaiting(true);
    m_Worker.CheckHost(m_hWnd);
    if (!m_Worker.Busy()) {
        SetWaiting(false);
    }
}

bool CFeedBackWnd::CheckBeforeSending() {
    if (!m_pQQ || !m_pSuggestion || !m_pPhone || !m_pMail) {
        return false;
    }
    const bool contact =
        m_QQState == kFieldValid || m_PhoneState == kFieldValid || m_MailState == kFieldValid;
    CControlUI* controls[] = {m_pQQ, m_pPhone, m_pMail};
    const int states[] = {m_QQState, m_PhoneState, m_MailState};
    for (int i = 0; i < 3; ++i) {
        // With no valid contact, every field that is not valid shows its missing message. With one
        // valid contact the others are left alone. For example, a valid suggestion, an invalid QQ
        // and a valid e-mail show no message and return true.
        if (states[i] != kFieldValid && !contact) {
            ShowFieldMessage(controls[i], kContacts[i].missing);
        }
    }
    if (m_SuggestionState != kFieldValid) {
        const std::wstring text = TextOf(m_pSuggestion);
        m_pSuggestion->SetTextColor(kRed);
        // An empty suggestion gets the prompt back and its frame's border recoloured; a non-empty
        // one that failed shows the too-short message.
        if (text.empty()) {
            if (CControlUI* frame = m_PaintManager.FindControl(L"HorizontalLayout_EditInfo")) {
                frame->SetBorderColor(0xFF00FF00);
            }
            m_pSuggestion->SetText(kDefaultText);
        } else {
            m_pSuggestion->SetText(kTooShort);
        }
    }
    return m_SuggestionState == kFieldValid && contact;
}

void CFeedBackWnd::OnHostChecked(bool reachable) {
    // The worker's check is finished first, on every path. The fields are checked only once the
    // host has answered, so an unreachable host reports the network error and leaves the fields
    // untouched.
    m_Worker.Finish();
    if (!reachable) {
        SetWaiting(false);
        ShowNotice(L"网络异常!", false);
        return;
    }
    if (!CheckBeforeSending()) {
        SetWaiting(false);
        return;
    }
    FeedbackForm form;
    form.suggestion = TextOf(m_pSuggestion);
    form.qq = TextOf(m_pQQ);
    form.phone = TextOf(m_pPhone);
    form.email = TextOf(m_pMail);
    form.qq_state = m_QQState;
    form.phone_state = m_PhoneState;
    form.email_state = m_MailState;
    form.picture_path = m_PicturePath;
    form.picture_name = m_PictureName;
    // An owner without client_version sends an empty version.
    const std::wstring version = m_Owner.client_version ? m_Owner.client_version() : L"";
    if (!m_Worker.Post(m_hWnd, FeedbackUrl(),
                       BuildFeedbackFields(form, version, GetOsVersionText()))) {
        SetWaiting(false);
        ShowNotice(L"提交失败!", false);
    }
}

void CFeedBackWnd::OnReplyReady() {
    std::string reply;
    const int result = m_Worker.TakeReply(&reply);
    // The button is restored before any notice, so it works again whatever the reply.
    SetWaiting(false);
    if (IsFeedbackAccepted(result, reply)) {
        // Success shows the notice with no new text and closes the feedback window when the notice
        // closes.
        ShowNotice(nullptr, true);
    } else {
        ShowNotice(L"提交失败!", false);
    }
}

void CFeedBackWnd::ShowNotice(const wchar_t* text, bool close_parent) {
    // Only one notice at a time: an outcome that arrives while one is shown is dropped. A notice
    // with text re-enables the close button that Create disabled.
    if (m_Notice.IsShown()) {
        return;
    }
    m_Notice.SetCloseParent(close_parent);
    m_Notice.Create(m_hWnd, this);
    if (text) {
        m_Notice.SetText(text);
        if (m_pCloseBtn) {
            m_pCloseBtn->SetEnabled(true);
        }
    }
    m_Notice.ShowWindow(true, true);
}
