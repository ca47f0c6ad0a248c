/*
 * Runs the Weibo and QQ sign-in pages of one sign-in window, from opening a provider's
 * authorization page to signing the member in. Open lazily creates the invisible browser client
 * and loads the provider's authorize address. HandleMessage turns the client's messages into
 * placing the pop-up (ShowAuthorizePopup) or into BeginSignIn, which fetches the profile into
 * m_Profile and asks the service for a linked member. When none is linked, the registration page
 * is shown; its submit (OnNotify) registers with the same m_Profile. ApplyThirdPartyReply is the
 * single step that signs a member in and closes the window.
 */
#include "desk/account/provider/provider_pages.h"

#include <utility>

#include "common/logger/logger.h"
#include "common/sysutil/text_conversion.h"
#include "desk/account/sign_in_reply.h"
#include "desk/browser/load_watch.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/shell/account_area.h"
#include "platform/win/ui/window.h"

using namespace DuiLib;

namespace {

// The control names and the page size handed to ShowOnlyPage for one provider.
struct ProviderView {
    const wchar_t* key;
    const wchar_t* busy_label;
    const wchar_t* failed_label;
    int width;
    int height;
};

// Any provider other than kQq gets the Weibo view; both views are built once, on first use.
const ProviderView& ViewOf(SignInProvider provider) {
    static const ProviderView weibo{CThirdPlatformBrowserClient::kWeiboKey, L"sinaLogining",
                                    L"sinaLoginFailed", 752, 442};
    static const ProviderView qq{CThirdPlatformBrowserClient::kQqKey, L"qqLogining",
                                 L"qqLoginFailed", 710, 436};
    return provider == SignInProvider::kQq ? qq : weibo;
}

// Acts on the browser's native window rather than on a duilib control; a null browser is ignored.
void ShowWindowOf(CefRefPtr<CefBrowser> browser, bool show) {
    if (browser) {
        win::ShowWindow(browser->GetHost()->GetWindowHandle(), show ? win::SW_SHOW : win::SW_HIDE);
    }
}

// A value the service's redirect carries in its address.
std::string AddressValue(const std::wstring& url, const wchar_t* key) {
    // Decoding runs after the UTF-8 conversion, so "%XX" escapes become raw bytes of the UTF-8
    // result.
    return provider::PercentDecode(WideToUtf8(provider::ParseUrlQueryValue(url, key)));
}

}  // namespace

// The four page controls stay null when the layout lacks them; Visible and ShowAuthorizePopup
// treat null as hidden or absent.
ProviderPagesImpl::ProviderPagesImpl(ProviderPageHost& host, provider::ProviderConfig config)
    : m_Host(host), m_Config(std::move(config)) {
    CPaintManagerUI& manager = m_Host.PageManager();
    m_Register.Build(manager, m_Host.PageWindow());
    m_pSinaPage = manager.FindControl(L"SinaLoginLayout");
    m_pQqPage = manager.FindControl(L"QQLoginLayout");
    m_pSinaArea = manager.FindControl(L"SinaLayoutBrowser");
    m_pQqArea = manager.FindControl(L"QQLayoutBrowser");
}

// No browser window of this client stays open after the pages are destroyed.
ProviderPagesImpl::~ProviderPagesImpl() {
    CloseBrowsers();
}

// Every attach reads the settings again, so each sign-in window gets its own configuration.
std::unique_ptr<ProviderPages> ProviderSignInInstaller::Attach(ProviderPageHost& host) {
    return std::make_unique<ProviderPagesImpl>(host, provider::ProviderConfig::FromSettings());
}

// A null page counts as hidden.
bool ProviderPagesImpl::IsShown() const {
    return Visible(m_pSinaPage) || Visible(m_pQqPage) || Visible(m_Register.Page());
}

// Before the first Open there is no client and nothing to hide.
void ProviderPagesImpl::HideBrowsers() {
    if (!m_Client) {
        return;
    }
    ShowWindowOf(m_Client->MainBrowser(), false);
    for (CefWindowHandle popup : m_Client->PopupWindows()) {
        win::ShowWindow(popup, win::SW_HIDE);
    }
}

void ProviderPagesImpl::CloseBrowsers() {
    if (m_Client) {
        m_Client->CloseAllBrowsers(true);
    }
}

// The invisible browser, created at once so that the first click opens the
// provider's page. No access to local files is given to it.
void ProviderPagesImpl::CreateChildBrowser() {
    // The browsers of an earlier client are closed before m_Client is replaced.
    CloseBrowsers();
    m_Client = new CThirdPlatformBrowserClient(m_Config.where);
    m_Client->SetOwnerWindow(m_Host.PageWindow());
    // The providers' pages get the time the sections' pages get.
    m_Client->SetLoadLimit(PageLoadTimeoutSetting());
    CefWindowInfo info;
    info.style = 0x56010000u;  // child, visible, clipping, tab stop
    info.parent_window = m_Host.PageWindow();
    // The browser is a 1 by 1 pixel child of the page window.
    info.width = 1;
    info.height = 1;
    // A failure is only logged; Open then checks MainBrowser itself and stops there.
    if (!CefBrowserHost::CreateBrowserSync(info, m_Client.get(), m_Config.where.product_site,
                                           CefBrowserSettings())) {
        LogError(GetLogger(L"MirelDesk"), L"CLoginWnd.CreatChildBrower error");
    }
}

void ProviderPagesImpl::Open(SignInProvider provider) {
    m_Host.HideAllTips();
    HideBrowsers();
    // The browser is recreated on first use and whenever the client has lost its main browser.
    if (!m_BrowserCreated || !m_Client || !m_Client->MainBrowser()) {
        m_BrowserCreated = true;
        CreateChildBrowser();
    }
    CefRefPtr<CefBrowser> main = m_Client->MainBrowser();
    if (!main) {
        LogError(GetLogger(L"MirelDesk"), L"CLoginWnd.LoadChildURL error:%d", 1);
        return;
    }
    const ProviderView& view = ViewOf(provider);
    const bool qq = provider == SignInProvider::kQq;
    const std::string address =
        qq ? provider::QqAuthorizeUrl(m_Config) : provider::WeiboAuthorizeUrl(m_Config);
    // The page is switched before loading so the busy label shows during the load, and a failed
    // label left from an earlier attempt is hidden.
    m_Host.ShowOnlyPage(qq ? m_pQqPage : m_pSinaPage, view.width, view.height);
    CPaintManagerUI& manager = m_Host.PageManager();
    if (CControlUI* busy = manager.FindControl(view.busy_label)) {
        busy->SetVisible(true);
    }
    if (CControlUI* failed = manager.FindControl(view.failed_label)) {
        failed->SetVisible(false);
    }
    // An existing pop-up for this provider is reused: the address is loaded into it, its load is
    // watched, and it is shown.
    if (CefRefPtr<CefBrowser> popup = m_Client->PopupFor(view.key)) {
        popup->GetMainFrame()->LoadURL(address);
        m_Client->WatchPopupLoad(popup);
        ShowWindowOf(popup, true);
        return;
    }
    // Opened by the browser layer, not by window.open in the product's
    // site, which that page may have replaced.
    m_Client->OpenProviderPage(address);
}

// Answers a provider's READY message by placing that provider's pop-up over its area and hiding
// every other pop-up and the main browser.
void ProviderPagesImpl::ShowAuthorizePopup(SignInProvider provider) {
    if (!m_Client || !m_Client->MainBrowser()) {
        return;
    }
    const bool qq = provider == SignInProvider::kQq;
    CControlUI* page = qq ? m_pQqPage : m_pSinaPage;
    CControlUI* area = qq ? m_pQqArea : m_pSinaArea;
    // QQ's pop-up is only placed while its page is visible; Weibo carries on and, with its page
    // hidden, ends up hiding every pop-up.
    if (qq && !Visible(page)) {
        return;
    }
    ShowWindowOf(m_Client->MainBrowser(), false);
    CefRefPtr<CefBrowser> popup = m_Client->PopupFor(ViewOf(provider).key);
    // A null handle means no pop-up is placed, so the loop below hides all of them.
    const CefWindowHandle shown =
        popup && Visible(page) && area ? popup->GetHost()->GetWindowHandle() : nullptr;
    for (CefWindowHandle each : m_Client->PopupWindows()) {
        if (each != shown) {
            win::ShowWindow(each, win::SW_HIDE);
        }
    }
    if (!shown) {
        return;
    }
    RECT rc = area->GetPos();
    // The QQ pop-up is inset one pixel on each side; an area from 10 to 720 gives 11 to 719, a
    // width of 708.
    if (qq) {
        rc.left += 1;
        rc.right -= 1;
    }
    win::MoveWindow(shown, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, TRUE);
    win::ShowWindow(shown, win::SW_SHOW);
}

// `where` only names the step in the log; the labels are swapped only when both are found.
void ProviderPagesImpl::ShowFailure(SignInProvider provider, const wchar_t* where) {
    LogError(GetLogger(L"MirelDesk"), L"CLoginWnd.%ls error:%d", where, 1);
    const ProviderView& view = ViewOf(provider);
    CPaintManagerUI& manager = m_Host.PageManager();
    CControlUI* busy = manager.FindControl(view.busy_label);
    CControlUI* failed = manager.FindControl(view.failed_label);
    if (busy && failed) {
        busy->SetVisible(false);
        failed->SetVisible(true);
    }
}

// The code or the token the provider sent back becomes the user's profile.
void ProviderPagesImpl::BeginSignIn(SignInProvider which) {
    // What an earlier attempt learnt never mixes into this one.
    m_Profile = provider::ProviderProfile();
    // Needs m_Client; HandleMessage calls here only when one exists.
    const bool qq = which == SignInProvider::kQq;
    const std::string value = qq ? AddressValue(m_Client->m_QQTokenUrl, L"access_token")
                                 : AddressValue(m_Client->m_WeiboCodeUrl, L"code");
    const auto fetch = qq ? &provider::FetchQqProfile : &provider::FetchWeiboProfile;
    // An empty value skips the request; any result other than kOk shows the failure label and
    // stops.
    if (value.empty() || fetch(m_Config, value, m_Profile) != provider::FetchResult::kOk) {
        ShowFailure(which, qq ? L"BeingToLoginQQ" : L"BeingToLoginSina");
        return;
    }
    ThirdPartySignIn();
}

// A linked member signs in at once; otherwise the registration page asks
// who the user is.
void ProviderPagesImpl::ThirdPartySignIn() {
    // 1 means the member signed in. Any other reply, including an empty one from a failed request,
    // leads to the registration page.
    if (ApplyThirdPartyReply(provider::LookUpLinkedMember(m_Config, m_Profile)) != 0) {
        return;
    }
    HideBrowsers();
    // SendMessageW is synchronous; HandleMessage answers this message by showing the registration
    // page.
    win::SendMessageW(m_Host.PageWindow(), WM_MRDK_THIRD_PARTY_REGISTER_PAGE, 0, 0);
}

int ProviderPagesImpl::ApplyThirdPartyReply(const std::string& reply) {
    SignInReply read;
    AccountArea* main = m_Host.MainWindow();
    // Without a main window or a readable reply, nothing changes and 0 is returned.
    if (!main || !ReadThirdPartyReply(reply, read)) {
        return 0;
    }
    AccountArea& frame = *main;
    ApplySignIn(frame, read);
    frame.SetOutsidePicture(false, true);
    // The window and its parts followed the session's sign-in
    // (ApplySignIn, MainFrame::OnLoginFinished last); the sign-in window
    // closes.
    win::SendMessageW(m_Host.PageWindow(), WM_MRDK_ACCOUNT_CHANGED, 0, 0);
    return 1;
}

bool ProviderPagesImpl::HandleMessage(win::UINT message) {
    // Without a client, the client's messages are claimed but ignored, the registration message is
    // still handled, and anything else is left to the caller.
    if (!m_Client && message != WM_MRDK_THIRD_PARTY_REGISTER_PAGE) {
        // Only the client posts them; without one there is nothing to do.
        return message == WM_MRDK_OAUTH_WEIBO_READY || message == WM_MRDK_OAUTH_QQ_READY ||
               message == WM_MRDK_OAUTH_WEIBO_CODE || message == WM_MRDK_OAUTH_QQ_TOKEN ||
               message == WM_MRDK_OAUTH_POPUP_LEFT;
    }
    switch (message) {
        case WM_MRDK_OAUTH_WEIBO_READY:
            ShowAuthorizePopup(SignInProvider::kWeibo);
            return true;
        case WM_MRDK_OAUTH_QQ_READY:
            ShowAuthorizePopup(SignInProvider::kQq);
            return true;
        case WM_MRDK_OAUTH_WEIBO_CODE:
            BeginSignIn(SignInProvider::kWeibo);
            return true;
        case WM_MRDK_OAUTH_QQ_TOKEN:
            BeginSignIn(SignInProvider::kQq);
            return true;
        case WM_MRDK_THIRD_PARTY_REGISTER_PAGE:
            // The registration page is shown at 500 by 344.
            m_Host.ShowOnlyPage(m_Register.Page(), 500, 344);
            return true;
        case WM_MRDK_OAUTH_POPUP_LEFT:
            m_Host.LeaveProviderPage();
            return true;
        default:
            return false;
    }
}

// `choice` is filled only on a submit. A registration reply that is no member leaves the
// registration page shown with no message.
bool ProviderPagesImpl::OnNotify(TNotifyUI& msg) {
    provider::LinkChoice choice;
    bool submit = false;
    if (!m_Register.OnNotify(msg, choice, submit)) {
        return false;
    }
    if (submit) {
        ApplyThirdPartyReply(provider::RegisterLinkedMember(m_Config, m_Profile, choice));
    }
    return true;
}
