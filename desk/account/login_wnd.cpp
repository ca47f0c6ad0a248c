/*
 * Runs the sign-in window. InitWindow builds the first and member pages from the skins, makes the
 * two field tips, attaches the provider pages and fills in a remembered name. A member sign-in
 * goes OnLogin → host check on the worker → WM_LOGIN_HOST_CHECKED → OnHostChecked validates the
 * fields → SendSignIn enciphers the password and sends the form → WM_LOGIN_REPLY_READY →
 * OnReplyReady, which parses the reply into m_User and the main frame and closes the window on
 * success. Both worker messages are acted on only while m_Worker is busy. A WM_CLOSE is refused,
 * and the window shown again, unless the main link lets account windows close or CloseDialog has
 * set m_Closing.
 */
#include "desk/account/login_wnd.h"

#include "common/crypto/secure_wipe.h"
#include "common/net/service_root.h"
#include "common/net/url_encode.h"
#include "common/sysutil/text_conversion.h"
#include "desk/account/account_helpers.h"
#include "desk/account/password_cipher.h"
#include "desk/account/run_login_window.h"
#include "desk/account/session_file.h"
#include "desk/account/sign_in_reply.h"
#include "desk/browser/web_client.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/ui/button_gif.h"
#include "desk/ui/mr_tooltip.h"
#include "platform/win/ui/window.h"

using namespace DuiLib;

namespace {

constexpr DWORD kLoginStyle = 0x96C80000;  // pop-up, visible, caption, system menu, clipping
constexpr wchar_t kWarningIcon[] = L"file='registerWnd/warring.png' dest='15,10,35,30'";
// Appended to ServiceRoot() in SendSignIn to form the sign-in URL.
constexpr wchar_t kSignInPath[] = L"/service/user/member/pclogin";

// Tip texts. kFailed covers a host check or request that could not start, an enciphering failure,
// a nonzero worker result and a refused parse. kWrongPassword is for an empty reply, and
// kNoNetwork is for an unreachable host.
constexpr wchar_t kFailed[] = L"登录失败，请稍后再试！";
constexpr wchar_t kWrongPassword[] = L"会员号或密码错误";
constexpr wchar_t kNoNetwork[] = L"请检查您的网络是否畅通";
constexpr wchar_t kNoName[] = L"您还没有输入会员号";
constexpr wchar_t kNoPassword[] = L"请输入密码";

// Virtual-key codes compared with the wParam of WM_KEYDOWN in IsCopyOrPasteInPassword. Letter keys
// use the codes of their uppercase characters.
constexpr WPARAM kKeyC = 67;
constexpr WPARAM kKeyV = 86;

// Reads a control's text safely when the control is null. A missing control reads as empty, which
// the checks and edit handlers treat like an empty field.
std::wstring TextOf(const CControlUI* control) {
    return control ? std::wstring(control->GetText().GetData()) : std::wstring();
}

// The link labels whose font follows the pointer: (name, font under the
// pointer, font otherwise).
struct HoverFont {
    const wchar_t* name;
    int hot;
    int normal;
};
// OnMouseMove walks this table on every move. For example, with the pointer over RegBtn that label
// gets font 12, and otherwise 13. The numbers are font indexes of the paint manager.
constexpr HoverFont kHoverFonts[] = {
    {L"RegBtn", 12, 13},
    {L"NewRegBtn", 14, 7},
    {L"RecoverPwdBtn", 14, 7},
    {L"BackToFirstLayoutBtn", 14, 7},
};

}  // namespace

// Named buttons go to their own handlers. The click-type entry routes clicks to OnClick, which
// handles the remaining buttons by name.
DUI_BEGIN_MESSAGE_MAP(CLoginWnd, WindowImplBase)
DUI_ON_CLICK_CTRNAME(L"closeBtn", OnCloseButton)
DUI_ON_CLICK_CTRNAME(L"RegBtn", OnRegisterButton)
DUI_ON_CLICK_CTRNAME(L"NewRegBtn", OnRegisterButton)
DUI_ON_CLICK_CTRNAME(L"RecoverPwdBtn", OnRecoverButton)
DUI_ON_CLICK_CTRNAME(L"LoginBtn", OnLoginButton)
DUI_ON_MSGTYPE(DUI_MSGTYPE_CLICK, OnClick)
DUI_END_MESSAGE_MAP()

CLoginWnd::CLoginWnd(AccountArea* frame, ProviderSignIn* providers)
    : m_Main(frame), m_Providers(providers) {}

CLoginWnd::~CLoginWnd() {
    // Closing the provider browsers here as well as on WM_CLOSE means none of them outlives this
    // object.
    CloseProviderBrowsers();
}

LPCTSTR CLoginWnd::GetWindowClassName() const {
    return L"CLoginWnd";
}

CDuiString CLoginWnd::GetSkinFile() {
    return L"LoginWnd.xml";
}

CControlUI* CLoginWnd::CreateControl(LPCTSTR pstrClass) {
    // Every custom class name in the skins is resolved by CreateButtonGifControl.
    return CreateButtonGifControl(pstrClass);
}

int CLoginWnd::Create(HWND owner) {
    m_hOwner = owner;
    // The window starts at 370 × 246 at the origin. CenterWindow then moves it, and ShowPage later
    // resizes it (500 × 344 by default).
    HWND hwnd = CWindowWnd::Create(owner, L"MRDK_LoginWnd", kLoginStyle, 0, 0, 0, 370, 246);
    if (!hwnd) {
        return 0;
    }
    ShowCaptionOnDesktop(L"loginCaption");
    CenterWindow();
    ShowWindow(false, false);
    // The window is registered with the main link only after creation succeeds. OnFinalMessage
    // removes the same handle.
    m_Main.NoteAccountWindow(hwnd);
    return 1;
}

void CLoginWnd::OnFinalMessage(HWND hWnd) {
    m_Main.ForgetAccountWindow(hWnd);
    WindowImplBase::OnFinalMessage(hWnd);
}

void CLoginWnd::InitWindow() {
    BuildLayouts();
    // Page mode 0 means the first or member page, where Tab swaps the two edits (see OnKeyDown).
    m_PageMode = 0;
    CreateTips();
    if (m_Providers) {
        // The provider side gets this window as its ProviderPageHost and reaches its pages through
        // PageManager().
        m_Provider = m_Providers->Attach(*this);
    }
    const std::wstring name = LoadSavedUserName();
    // Names of 5 characters or fewer are never filled in. For example, "student_01" (10) gets past
    // this check, and FillRememberedLoginName then applies IsRememberableLoginName.
    if (name.size() > 5) {
        FillRememberedLoginName(name);
    }
}

void CLoginWnd::BuildLayouts() {
    m_pRoot = m_PaintManager.FindControl(L"VerticalLayout_Root");
    // The member page comes from a separate skin file and is added to the root hidden, so the
    // FindControl calls below can reach its controls. Without a container root nothing is added,
    // and the member controls stay null.
    if (auto* root = dynamic_cast<CContainerUI*>(m_pRoot)) {
        CDialogBuilder builder;
        if (CControlUI* page = builder.Create(L"LoginMRWnd.xml", nullptr, this, &m_PaintManager)) {
            root->Add(page);
            page->SetVisible(false);
        }
    }
    m_pMemberPage = m_PaintManager.FindControl(L"VerticalLayout_Global");
    m_pFirstPage = m_PaintManager.FindControl(L"LoginFirstLayout");
    m_pNameEdit = dynamic_cast<CEditUI*>(m_PaintManager.FindControl(L"LoginNameEdit"));
    m_pPasswordEdit = dynamic_cast<CEditUI*>(m_PaintManager.FindControl(L"PwdEdit"));
    m_pNameIcon = m_PaintManager.FindControl(L"LoginNameEditRight");
    m_pPasswordIcon = m_PaintManager.FindControl(L"PwdEditRight");
    m_pTooltipLabel = m_PaintManager.FindControl(L"TooltipLabel");
    m_pLoginBtn = m_PaintManager.FindControl(L"LoginBtn");
    // The icons take no clicks of their own. WM_LBUTTONDOWN maps a press on one of them to its
    // edit.
    for (CControlUI* icon : {m_pNameIcon, m_pPasswordIcon}) {
        if (icon) {
            icon->SetEnabled(false);
        }
    }
    if (m_pNameEdit) {
        m_pNameEdit->SetMaxChar(kMaxNameChars);
        // The name edit holds the placeholder as real text, and every comparison with
        // kNamePlaceholder depends on this.
        m_pNameEdit->SetText(kNamePlaceholder);
    }
    if (m_pPasswordEdit) {
        m_pPasswordEdit->SetMaxChar(kMaxPasswordChars);
    }
    SetPasswordText(L"");
}

void CLoginWnd::CreateTips() {
    // Both tips are child windows of this window, 253 × 42, and stay hidden until ShowTip places
    // them beside an icon.
    for (std::unique_ptr<CMrTooltip>* tip : {&m_NameTip, &m_PasswordTip}) {
        *tip = std::make_unique<CMrTooltip>();
        (*tip)->Create(m_hWnd, L"mrTooltip", win::WS_CHILD | win::WS_VISIBLE | win::WS_CLIPCHILDREN,
                       0, 0, 0, 253, 42);
        (*tip)->ShowWindow(false, true);
    }
}

// ---- pages ----

bool CLoginWnd::IsMemberPageShown() const {
    return m_pMemberPage && m_pMemberPage->IsVisible();
}

bool CLoginWnd::IsFirstPageShown() const {
    return m_pFirstPage && m_pFirstPage->IsVisible();
}

// Every page of the window: the first and member pages, the provider pages
// and the registration page.
void CLoginWnd::ShowPage(CControlUI* page, int width, int height) {
    // Every listed page except the given one is hidden. A name the skin lacks is skipped, and a
    // page not in this list keeps its visibility.
    for (const wchar_t* name : {L"LoginFirstLayout", L"VerticalLayout_Global", L"SinaLoginLayout",
                                L"QQLoginLayout", L"ThirdRegisterLoginLayout"}) {
        if (CControlUI* each = m_PaintManager.FindControl(name)) {
            each->SetVisible(each == page);
        }
    }
    // Any other page, such as a provider or registration page, is mode 1, where Tab is left to the
    // kit.
    m_PageMode = page == m_pFirstPage || page == m_pMemberPage ? 0 : 1;
    CenterOverWindow(m_hWnd, m_hOwner, width, height);
}

int CLoginWnd::ShowMemberLoginPage() {
    if (m_Provider) {
        m_Provider->HideBrowsers();
    }
    // No caret is placed: an edit with the caret is emptied of its
    // placeholder, and the page opens showing both.
    ShowPage(m_pMemberPage);
    return 1;
}

// From a provider page or the registration page the way back is a fresh
// sign-in window on the member page, without the provider's cookies.
void CLoginWnd::BackToFirstPage() {
    if (m_Provider && m_Provider->IsShown()) {
        AccountArea* frame = m_Main.Frame();
        if (WebClient* client = frame ? frame->GetWebClient() : nullptr) {
            client->ClearLoginCookies();
        }
        m_Main.HandOverAccountWindow(m_hWnd, 1, kLoginMemberPage);
        CloseDialog(1);
        return;
    }
    if (m_Provider) {
        m_Provider->HideBrowsers();
    }
    ShowPage(m_pFirstPage);
}

void CLoginWnd::LeaveProviderPage() {
    // Inputs are reset first, so the first page opens with no tips and the password placeholder.
    ResetInputs();
    BackToFirstPage();
}

void CLoginWnd::CloseProviderBrowsers() {
    if (m_Provider) {
        m_Provider->CloseBrowsers();
    }
}

void CLoginWnd::CloseDialog(UINT result) {
    // m_Closing lets the WM_CLOSE that Close sends get past the guard in HandleMessage.
    m_Closing = true;
    Close(result);
}

bool CLoginWnd::MainWindowSignedIn() const {
    const AccountArea* frame = m_Main.Frame();
    // A null frame counts as not signed in.
    return frame && frame->Account().IsSignedIn();
}

// ---- clicks ----

void CLoginWnd::OnClick(TNotifyUI& msg) {
    WindowImplBase::OnClick(msg);
    const CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
    if (name == L"MRDKLoginBtn") {
        ShowMemberLoginPage();
    } else if (name == L"BackToFirstLayoutBtn") {
        BackToFirstPage();
    } else if ((name == L"xinlangLoginBtn" || name == L"qqLoginBtn") && m_Provider) {
        // Only qqLoginBtn maps to kQq; the other provider button maps to kWeibo.
        m_Provider->Open(name == L"qqLoginBtn" ? SignInProvider::kQq : SignInProvider::kWeibo);
    }
}

void CLoginWnd::OnCloseButton(TNotifyUI&) {
    // A signed-in member closes the window, after HideDisableWnd on the frame. Otherwise the close
    // button only goes back to the first page with the inputs reset.
    if (MainWindowSignedIn()) {
        m_Main.Frame()->HideDisableWnd();
        CloseDialog(1);
        return;
    }
    ResetInputs();
    BackToFirstPage();
}

void CLoginWnd::OnRegisterButton(TNotifyUI&) {
    // Hands this handle to the main link with 2 and page 0 before closing. The recover button
    // below does the same with 3.
    m_Main.HandOverAccountWindow(m_hWnd, 2, 0);
    CloseDialog(1);
}

void CLoginWnd::OnRecoverButton(TNotifyUI&) {
    m_Main.HandOverAccountWindow(m_hWnd, 3, 0);
    CloseDialog(1);
}

void CLoginWnd::OnLoginButton(TNotifyUI&) {
    OnLogin();
}

// ---- inputs ----

void CLoginWnd::FillRememberedLoginName(const std::wstring& name) {
    // Nothing is filled unless both edits were found and the name passes IsRememberableLoginName.
    if (m_pPasswordEdit && m_pNameEdit && IsRememberableLoginName(name)) {
        m_pNameEdit->SetText(name.c_str());
    }
}

void CLoginWnd::SetPasswordText(const std::wstring& text) {
    if (!m_pPasswordEdit) {
        return;
    }
    // The placeholder is shown as words, a password as dots.
    const bool placeholder = text.empty();
    m_pPasswordEdit->SetPasswordMode(!placeholder);
    m_pPasswordEdit->SetText(placeholder ? kPasswordPlaceholder : text.c_str());
}

bool CLoginWnd::CheckLoginInputs() {
    // Without the edits there is nothing to check, so the inputs count as valid.
    if (!m_pNameEdit || !m_pPasswordEdit) {
        return true;
    }
    const std::wstring name = TextOf(m_pNameEdit);
    // The placeholder counts as empty because the edit holds it as real text. Only the first
    // missing field gets a tip.
    if (name.empty() || name == kNamePlaceholder) {
        ShowTip(m_NameTip.get(), m_pNameIcon, kNoName);
        return false;
    }
    const std::wstring password = TextOf(m_pPasswordEdit);
    if (password.empty() || password == kPasswordPlaceholder) {
        ShowTip(m_PasswordTip.get(), m_pPasswordIcon, kNoPassword);
        return false;
    }
    return true;
}

void CLoginWnd::ResetInputs() {
    if (m_pTooltipLabel) {
        m_pTooltipLabel->SetVisible(false);
    }
    // Only the password is cleared; a typed name stays.
    SetPasswordText(L"");
    HideAllTips();
}

int CLoginWnd::HideAllTips() {
    HideTip(m_NameTip.get(), m_pNameIcon);
    HideTip(m_PasswordTip.get(), m_pPasswordIcon);
    // Repaints at once, so the cleared icons show before the next message is handled.
    win::UpdateWindow(m_hWnd);
    return 1;
}

void CLoginWnd::ShowTip(CMrTooltip* tip, CControlUI* icon, const std::wstring& text) {
    if (!tip || !icon) {
        return;
    }
    icon->SetBkImage(kWarningIcon);
    // The tip is placed from the icon's rectangle, and the icon gets the warning image.
    tip->SetTip(text, icon->GetPos());
    win::UpdateWindow(m_hWnd);
    tip->ShowTip(true);
}

void CLoginWnd::HideTip(CMrTooltip* tip, CControlUI* icon) {
    if (tip) {
        tip->ShowTip(false);
    }
    if (icon) {
        icon->SetBkImage(L"");
    }
}

void CLoginWnd::OnEditSetFocus(TNotifyUI& msg) {
    // Focus empties the name edit only while it holds the placeholder; a typed name stays.
    if (msg.pSender == m_pNameEdit && TextOf(m_pNameEdit) == kNamePlaceholder) {
        m_pNameEdit->SetText(L"");
    } else if (msg.pSender == m_pPasswordEdit && !m_pPasswordEdit->IsPasswordMode()) {
        m_pPasswordEdit->SetText(L"");
        m_pPasswordEdit->SetPasswordMode(true);
    }
}

void CLoginWnd::OnEditKillFocus(TNotifyUI& msg) {
    if (msg.pSender == m_pNameEdit) {
        // A non-empty name hides its tip. An empty one gets the placeholder back along with the
        // missing-name tip.
        if (!TextOf(m_pNameEdit).empty()) {
            HideTip(m_NameTip.get(), m_pNameIcon);
            return;
        }
        m_pNameEdit->SetText(kNamePlaceholder);
        ShowTip(m_NameTip.get(), m_pNameIcon, kNoName);
    } else if (msg.pSender == m_pPasswordEdit) {
        // An empty password gets its placeholder back with no tip. A typed password hides its tip.
        if (TextOf(m_pPasswordEdit).empty()) {
            SetPasswordText(L"");
            return;
        }
        HideTip(m_PasswordTip.get(), m_pPasswordIcon);
    }
}

// An edit that has reached its length says so; what it holds stays.
void CLoginWnd::OnEditTextChanged(TNotifyUI& msg) {
    const bool name = msg.pSender == m_pNameEdit;
    if (!name && msg.pSender != m_pPasswordEdit) {
        return;
    }
    const int limit = name ? kMaxNameChars : kMaxPasswordChars;
    // Length is counted in UTF-16 units. For example, the 64th unit in the name edit shows the tip
    // with the number 64 in it.
    if (static_cast<int>(TextOf(msg.pSender).size()) >= limit) {
        ShowTip(name ? m_NameTip.get() : m_PasswordTip.get(), name ? m_pNameIcon : m_pPasswordIcon,
                L"最多输入" + std::to_wstring(limit) + L"个字符");
    }
}

void CLoginWnd::Notify(TNotifyUI& msg) {
    // The provider pages see each notification first and may consume it.
    if (m_Provider && m_Provider->OnNotify(msg)) {
        return;
    }
    if (msg.sType == DUI_MSGTYPE_RETURN) {
        // Return in the name field moves to the password. In the password field it goes back to an
        // empty name, or starts the sign-in when both hold text. A name still showing the
        // placeholder is caught later by CheckLoginInputs.
        if (msg.pSender == m_pNameEdit) {
            FocusEditAtEnd(m_pPasswordEdit);
        } else if (msg.pSender == m_pPasswordEdit) {
            if (TextOf(m_pNameEdit).empty()) {
                FocusEditAtEnd(m_pNameEdit);
            } else if (!TextOf(m_pPasswordEdit).empty()) {
                OnLogin();
            }
        }
    } else if (msg.sType == DUI_MSGTYPE_KILLFOCUS) {
        OnEditKillFocus(msg);
    } else if (msg.sType == DUI_MSGTYPE_SETFOCUS) {
        OnEditSetFocus(msg);
    } else if (msg.sType == DUI_MSGTYPE_TEXTCHANGED) {
        OnEditTextChanged(msg);
    }
    WindowImplBase::Notify(msg);
}

// ---- the sign-in ----

void CLoginWnd::SetLoginButton(bool enabled, const wchar_t* text) {
    if (m_pLoginBtn) {
        m_pLoginBtn->SetEnabled(enabled);
        m_pLoginBtn->SetText(text);
    }
}

void CLoginWnd::OnLogin() {
    // The busy check also absorbs the second call when Return reaches both OnKeyDown and Notify.
    if (m_Worker.Busy()) {
        return;  // one sign-in at a time
    }
    // Whether the service can be reached is asked off the UI thread, which
    // it could hold for seconds.
    if (!m_Worker.CheckHost(m_hWnd)) {
        ShowTip(m_NameTip.get(), m_pNameIcon, kFailed);
        return;
    }
    SetLoginButton(false, L"登录中...");
}

void CLoginWnd::OnHostChecked(bool reachable) {
    // The host check's result is taken and discarded before any sign-in request.
    m_Worker.TakeReply(nullptr);
    SetLoginButton(true, L"登录");
    if (!reachable) {
        ShowTip(m_NameTip.get(), m_pNameIcon, kNoNetwork);
        return;
    }
    // The fields are checked only once the host has answered. A missing name or password ends here
    // with the button enabled again.
    if (!CheckLoginInputs()) {
        return;
    }
    SendSignIn();
}

void CLoginWnd::SendSignIn() {
    const std::wstring name = TextOf(m_pNameEdit);
    // The name is saved before enciphering, so it is remembered even if the request then fails.
    SaveLoginUserName(name);
    std::string cipher;
    // An enciphering failure ends before any request is made, and the plain password never enters
    // the body.
    if (!EncipherPassword(TextOf(m_pPasswordEdit), &cipher)) {
        ShowLoginError(kFailed);
        return;
    }
    std::string body = mirel::FormBody({{"loginName", WideToUtf8(name)}, {"password", cipher}});
    // The enciphered copy is wiped once it is in the body, and the body is then moved into the
    // worker.
    mirel::SecureWipe(cipher);
    const std::string url = mirel::ServiceRoot() + WideToUtf8(kSignInPath);
    if (!m_Worker.SignIn(m_hWnd, url, std::move(body))) {
        ShowTip(m_NameTip.get(), m_pNameIcon, kFailed);
        return;
    }
    SetLoginButton(false, L"登录中...");
}

void CLoginWnd::OnReplyReady() {
    std::string reply;
    const int result = m_Worker.TakeReply(&reply);
    // Any nonzero worker result shows kFailed. A zero result with an empty body is reported as a
    // wrong member id or password.
    if (result != 0) {
        ShowLoginError(kFailed);
        return;
    }
    if (reply.empty()) {
        ShowLoginError(kWrongPassword);
        return;
    }
    // The session's sign-in has completed the main window
    // (MainFrame::OnLoginFinished last).
    if (!ParseSignInReply(m_Main.Frame(), reply, m_User)) {
        ShowLoginError(kFailed);
        return;
    }
    CloseDialog(1);
}

void CLoginWnd::ShowLoginError(const std::wstring& text) {
    SetLoginButton(true, L"登录");
    ShowTip(m_NameTip.get(), m_pNameIcon, text);
    // The error goes to the name tip, and the password is cleared, so the member can retype it
    // with the name kept.
    HideTip(m_PasswordTip.get(), m_pPasswordIcon);
    if (m_pPasswordEdit) {
        m_pPasswordEdit->SetText(L"");
    }
}

// ---- keys and window messages ----

void CLoginWnd::FocusEditAtEnd(CEditUI* edit) {
    if (!edit) {
        return;
    }
    edit->SetFocus();
    const long end = static_cast<long>(TextOf(edit).size());
    // Puts the caret after the last character.
    edit->SetSel(end, end);
}

void CLoginWnd::SwapEditFocus() {
    CControlUI* focus = m_PaintManager.GetFocus();
    if (focus == m_pNameEdit) {
        FocusEditAtEnd(m_pPasswordEdit);
    } else if (focus == m_pPasswordEdit) {
        FocusEditAtEnd(m_pNameEdit);
    }
}

// Copying the password out or pasting into it is refused; every other key,
// typed letters included, goes to the edit.
bool CLoginWnd::IsCopyOrPasteInPassword(WPARAM key) const {
    if (key != kKeyC && key != kKeyV) {
        return false;
    }
    // The high bit of GetKeyState is set while Ctrl is held down.
    const bool ctrl = (win::GetKeyState(win::VK_CONTROL) & 0x8000) != 0;
    return ctrl && m_pPasswordEdit && m_PaintManager.GetFocus() == m_pPasswordEdit;
}

// Every key of the window and of its native editors comes here first.
bool CLoginWnd::OnKeyDown(WPARAM key, LRESULT& result) {
    result = 0;
    if (key == win::VK_ESCAPE || key == win::VK_F4) {
        return true;  // neither closes the window
    }
    // In page mode 0, Tab swaps the edits only when one of them has focus. Otherwise it goes on to
    // the kit.
    if (key == win::VK_TAB && m_PageMode == 0) {
        CControlUI* focus = m_PaintManager.GetFocus();
        if (focus && (focus == m_pNameEdit || focus == m_pPasswordEdit)) {
            SwapEditFocus();
            return true;
        }
        return false;
    }
    if (key == win::VK_RETURN && IsMemberPageShown()) {
        // This is not consumed, so the edit's return notification also reaches Notify. OnLogin's
        // busy check then makes the second start return at once.
        OnLogin();
        return false;
    }
    if (IsCopyOrPasteInPassword(key)) {
        // Result 1 marks the key as handled, so the edit never sees the Ctrl+C or Ctrl+V.
        result = 1;
        return true;
    }
    return false;
}

LRESULT CLoginWnd::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    LRESULT result = 0;
    if ((uMsg == win::WM_KEYDOWN && OnKeyDown(wParam, result)) ||
        (uMsg == win::WM_SYSKEYDOWN && wParam == win::VK_F4)) {
        bHandled = true;
        return result;
    }
    return WindowImplBase::MessageHandler(uMsg, wParam, lParam, bHandled);
}

void CLoginWnd::OnMouseMove(POINT pt) {
    CControlUI* under = m_PaintManager.FindControl(pt);
    for (const HoverFont& link : kHoverFonts) {
        if (auto* label = dynamic_cast<CLabelUI*>(m_PaintManager.FindControl(link.name))) {
            label->SetFont(label == under ? link.hot : link.normal);
        }
    }
}

// The window's one switch: the desktop's messages, the program's and the
// sign-in worker's; the provider side takes its own. What none of them
// ends goes on to the kit.
LRESULT CLoginWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    switch (uMsg) {
        case win::WM_CLOSE:
            // Only a close the main link allows, or one started by CloseDialog, reaches the base
            // handler.
            if (m_Main.LetsAccountWindowsClose() || m_Closing) {
                CloseProviderBrowsers();
                break;
            }
            // Returning here means the base never sees WM_CLOSE.
            ShowWindow(true, true);  // a member who is not signed in stays here
            return 1;
        case win::WM_CONTEXTMENU:
            return 1;
        case win::WM_MOUSEMOVE:
            OnMouseMove(POINT{win::GET_X_LPARAM(lParam), win::GET_Y_LPARAM(lParam)});
            break;
        case win::WM_LBUTTONDOWN: {
            CControlUI* at = m_PaintManager.FindControl(
                POINT{win::GET_X_LPARAM(lParam), win::GET_Y_LPARAM(lParam)});
            // A press on a field's icon focuses that field and selects all its text, and the base
            // never sees the press.
            CEditUI* edit = at && at == m_pNameIcon       ? m_pNameEdit
                            : at && at == m_pPasswordIcon ? m_pPasswordEdit
                                                          : nullptr;
            if (edit) {
                edit->SetFocus();
                edit->SetSelAll();
                return 0;
            }
            break;
        }
        case WM_MRDK_ACCOUNT_CHANGED:
            // On an account change the window closes with result 1, after closing the provider
            // browsers.
            CloseProviderBrowsers();
            CloseDialog(1);
            return 1;
        // A worker's answer counts only while its request is under way.
        case WM_LOGIN_HOST_CHECKED:
            if (m_Worker.Busy()) {
                OnHostChecked(wParam != 0);
                return 0;
            }
            break;
        case WM_LOGIN_REPLY_READY:
            if (m_Worker.Busy()) {
                OnReplyReady();
                return 0;
            }
            break;
        default:
            // Messages the provider side handles stop here with 1; all others go on to the base.
            if (m_Provider && m_Provider->HandleMessage(uMsg)) {
                return 1;
            }
            break;
    }
    return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}
