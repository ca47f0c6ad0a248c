/*
 * Hosts a provider sign-in flow in embedded browsers. The first browser created becomes the main
 * one; later pop-ups either go to the desktop's web browser (OnBeforePopup) or become hidden child
 * windows of the owner window. A pop-up that reaches a provider's sign-in page is filed under that
 * provider's key, shown, and reported to the owner window by a posted message carrying its window
 * handle; redirects carrying a code or token are hidden and reported the same way. Each pop-up's
 * load can be timed against a limit, and a late or failed load is replaced by the error page.
 * Bookkeeping sits under m_Lock, which is released before a browser is closed.
 */
#include "desk/browser/third_platform_client.h"

#include <utility>

#include "common/sysutil/desktop_opener.h"
#include "desk/browser/bridge_log.h"
#include "desk/browser/error_page.h"
#include "desk/browser/popup_bound.h"
#include "desk/browser/web_client_addresses.h"
#include "desk/core/posted/mrdk_messages.h"
#include "platform/cef/cef_task.h"
#include "platform/win/ui/window.h"

namespace {

// Yields an empty string when the browser or its main frame is missing, so callers need no null
// checks of their own.
std::string MainFrameUrl(CefRefPtr<CefBrowser> browser) {
    CefRefPtr<CefFrame> frame = browser ? browser->GetMainFrame() : nullptr;
    return frame ? frame->GetURL().ToString() : std::string();
}

// Does nothing when the browser or its host is gone.
void ShowBrowserWindow(CefRefPtr<CefBrowser> browser, bool show) {
    if (CefRefPtr<CefBrowserHost> host = browser ? browser->GetHost() : nullptr) {
        win::ShowWindow(host->GetWindowHandle(), show ? win::SW_SHOW : win::SW_HIDE);
    }
}

// Only a web address reaches the desktop's web browser; a page's asking on
// its own (cause kPageAlone) gets only a few openings a minute.
void OpenInDesktopBrowser(const std::string& url, mirel::OpenCause cause) {
    const std::wstring wide = CefString(url).ToWString();
    if (!IsWebAddress(wide)) {
        BridgeRefusal("a sign-in pop-up that is no web address was refused");
        return;
    }
    mirel::OpenOnDesktop(wide, mirel::OpenKind::kWebAddress, {}, std::wstring(), cause);
}

}  // namespace

// The error page is read once here; every later error page shows this same text.
CThirdPlatformBrowserClient::CThirdPlatformBrowserClient(mirel::ProviderAddresses where)
    : m_Where(std::move(where)), m_ErrorPage(ReadErrorPage(ErrorPagePath())) {}

// Zero turns the timing off, as WatchPopupLoad then posts no task; a new limit applies only to
// pop-ups watched afterwards.
void CThirdPlatformBrowserClient::SetLoadLimit(std::uint64_t limit_ms) {
    AutoLock lock_scope(&m_Lock);
    m_LoadLimitMs = limit_ms;
}

// Each watch gets a fresh number stored under the pop-up's id, and the delayed EndLateLoad acts
// only if that number is still current. A load that ended, a close or a newer watch thus voids the
// pending task without cancelling it.
void CThirdPlatformBrowserClient::WatchPopupLoad(CefRefPtr<CefBrowser> popup) {
    const int id = popup->GetIdentifier();
    unsigned watch = 0;
    std::uint64_t limit = 0;
    {
        AutoLock lock_scope(&m_Lock);
        limit = m_LoadLimitMs;
        if (limit == 0) {
            return;
        }
        watch = ++m_WatchCount;
        m_LoadWatches[id] = watch;
    }
    // The task holds a reference, which keeps the client alive until it runs, even if every
    // browser has closed by then.
    CefRefPtr<CThirdPlatformBrowserClient> self(this);
    CefPostDelayedTask(TID_UI,
                       CefCreateClosureTask([self, id, watch] { self->EndLateLoad(id, watch); }),
                       static_cast<int64_t>(limit));
}

// Called when a pop-up's main frame ends a load. It returns true only when that load was the error
// page, and it clears the mark so that the next load is treated as usual.
bool CThirdPlatformBrowserClient::EndLoadWatch(CefRefPtr<CefBrowser> popup) {
    AutoLock lock_scope(&m_Lock);
    m_LoadWatches.erase(popup->GetIdentifier());
    return m_ErrorPagesLoading.erase(popup->GetIdentifier()) > 0;
}

// The watch check also covers a closed pop-up, because OnBeforeClose drops its watch. Only the id
// travels with the task, so the browser is looked up in m_Popups.
void CThirdPlatformBrowserClient::EndLateLoad(int popup_id, unsigned watch) {
    CefRefPtr<CefBrowser> popup;
    std::string address;
    {
        AutoLock lock_scope(&m_Lock);
        auto it = m_LoadWatches.find(popup_id);
        if (it == m_LoadWatches.end() || it->second != watch) {
            return;  // loaded, failed or watched anew meanwhile
        }
        // operator[] adds an empty entry when no address was recorded for this pop-up.
        address = m_PopupAddresses[popup_id];
        for (const CefRefPtr<CefBrowser>& each : m_Popups) {
            if (each->GetIdentifier() == popup_id) {
                popup = each;
            }
        }
    }
    if (popup) {
        BridgeLog(BridgeLogLevel::kWarn, "a provider's sign-in page did not load in time");
        ShowErrorPage(popup, address);
    }
}

// The pop-up is marked before the string loads, so the OnLoadEnd for the error page itself is
// swallowed by EndLoadWatch rather than handled as a provider page. Loading under the failed
// address keeps that address as the frame's URL, which the checks below rely on.
void CThirdPlatformBrowserClient::ShowErrorPage(CefRefPtr<CefBrowser> popup,
                                                const std::string& address) {
    {
        AutoLock lock_scope(&m_Lock);
        m_LoadWatches.erase(popup->GetIdentifier());
        m_ErrorPagesLoading.insert(popup->GetIdentifier());
    }
    popup->GetMainFrame()->LoadString(m_ErrorPage, address);
    // Where the provider's page would have shown.
    if (mirel::IsProviderPage(m_Where, address, mirel::ProviderPage::kWeiboOAuth)) {
        Announce(popup, kWeiboKey, WM_MRDK_OAUTH_WEIBO_READY);
    } else if (mirel::IsProviderPage(m_Where, address, mirel::ProviderPage::kQqOAuth) ||
               mirel::IsProviderPage(m_Where, address, mirel::ProviderPage::kQqOpen)) {
        // The QQ open page counts here as well, because OnLoadEnd announces it too.
        Announce(popup, kQqKey, WM_MRDK_OAUTH_QQ_READY);
    }
}

void CThirdPlatformBrowserClient::SetOwnerWindow(CefWindowHandle owner) {
    AutoLock lock_scope(&m_Lock);
    m_OwnerHwnd = owner;
}

// The returned reference is taken under the lock, so callers may use it after the lock is
// released.
CefRefPtr<CefBrowser> CThirdPlatformBrowserClient::MainBrowser() {
    AutoLock lock_scope(&m_Lock);
    return m_Browser;
}

CefRefPtr<CefBrowser> CThirdPlatformBrowserClient::PopupFor(const std::wstring& key) {
    AutoLock lock_scope(&m_Lock);
    auto it = m_PopupBrowsers.find(key);
    return it == m_PopupBrowsers.end() ? nullptr : it->second;
}

std::vector<CefWindowHandle> CThirdPlatformBrowserClient::PopupWindows() {
    AutoLock lock_scope(&m_Lock);
    std::vector<CefWindowHandle> windows;
    for (const CefRefPtr<CefBrowser>& popup : m_Popups) {
        windows.push_back(popup->GetHost()->GetWindowHandle());
    }
    return windows;
}

// Opens the program's own sign-in pop-up from the main browser. It refuses when there is no main
// browser or the address is not a provider authorize address.
bool CThirdPlatformBrowserClient::OpenProviderPage(const std::string& address) {
    CefRefPtr<CefBrowser> main = MainBrowser();
    if (!main || !mirel::IsProviderAuthorizeAddress(m_Where, address)) {
        BridgeLog(BridgeLogLevel::kWarn, "the program's provider sign-in page was not opened");
        return false;
    }
    CefWindowInfo info;
    {
        AutoLock lock_scope(&m_Lock);
        // An invisible child of the sign-in window until the window places it.
        info.SetAsChild(m_OwnerHwnd, CefRect(0, 0, 1, 1));
    }
    // The layer reports the new browser (OnAfterCreated) before it returns.
    m_OpeningProgramPopup = true;
    // The flag set just before makes OnAfterCreated put this pop-up's id in m_ProgramPopupIds, so
    // PagePopupsAlive does not count it against the page limit.
    CefRefPtr<CefBrowser> popup = main->GetHost()->CreatePopupBrowserSync(info, this, address);
    m_OpeningProgramPopup = false;
    if (!popup) {
        return false;
    }
    // A page that never comes tells no address of its own: the error page
    // in its place still shows under the provider's.
    AutoLock lock_scope(&m_Lock);
    // emplace leaves in place an address that OnBeforeBrowse already recorded; this one only fills
    // the gap when no navigation was seen.
    m_PopupAddresses.emplace(popup->GetIdentifier(), address);
    return true;
}

// Both sets are added to together in OnAfterCreated and removed from together in OnBeforeClose, so
// the subtraction cannot go below zero. For example, three pop-ups of which one is the program's
// give 2. It takes no lock; OnBeforePopup calls it with m_Lock held.
size_t CThirdPlatformBrowserClient::PagePopupsAlive() const {
    return m_Popups.size() - m_ProgramPopupIds.size();
}

int CThirdPlatformBrowserClient::BrowserCount() {
    AutoLock lock_scope(&m_Lock);
    return m_BrowserCount;
}

// False when either browser is null.
bool CThirdPlatformBrowserClient::IsMain(CefRefPtr<CefBrowser> browser) {
    AutoLock lock_scope(&m_Lock);
    return m_Browser && browser && m_Browser->IsSame(browser);
}

// Nothing is posted while no owner window is set.
void CThirdPlatformBrowserClient::Post(unsigned message, long long lparam) {
    CefWindowHandle owner;
    {
        AutoLock lock_scope(&m_Lock);
        owner = m_OwnerHwnd;
    }
    if (owner) {
        win::PostMessageW(owner, message, 0, static_cast<win::LPARAM>(lparam));
    }
}

// An existing entry is kept when it is the same browser, or when replace is false. With replace,
// the previous browser is force-closed after the lock is released.
void CThirdPlatformBrowserClient::File(const std::wstring& key, CefRefPtr<CefBrowser> browser,
                                       bool replace) {
    CefRefPtr<CefBrowser> old;
    {
        AutoLock lock_scope(&m_Lock);
        CefRefPtr<CefBrowser>& entry = m_PopupBrowsers[key];
        if (entry && (entry->IsSame(browser) || !replace)) {
            return;
        }
        old = entry;
        entry = browser;
    }
    // A provider's newer pop-up takes the older one's place, so no pop-up
    // stays open outside the bookkeeping.
    if (old) {
        old->GetHost()->CloseBrowser(true);
    }
}

void CThirdPlatformBrowserClient::Announce(CefRefPtr<CefBrowser> browser, const std::wstring& key,
                                           unsigned message) {
    File(key, browser, true);
    ShowBrowserWindow(browser, true);
    // The lparam is the pop-up's window handle.
    Post(message, reinterpret_cast<long long>(browser->GetHost()->GetWindowHandle()));
}

// Returning true cancels the engine's own pop-up. Provider app pages and the service root's home
// page open the product site on the desktop, and any other non-authorize address opens as itself.
// Only provider authorize addresses become child browsers, and only when MayOpenPagePopup allows
// one more.
bool CThirdPlatformBrowserClient::OnBeforePopup(
    CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/, const CefString& target_url,
    const CefString& /*target_frame_name*/, const CefPopupFeatures& popupFeatures,
    CefWindowInfo& windowInfo, CefRefPtr<CefClient>& /*client*/, CefBrowserSettings& /*settings*/,
    bool* /*no_javascript_access*/) {
    const std::string target = target_url.ToString();
    // With a user gesture, such as a click, the opening counts as the user's action; without one,
    // the page is asking alone.
    const mirel::OpenCause cause =
        popupFeatures.userGesture ? mirel::OpenCause::kUserAction : mirel::OpenCause::kPageAlone;
    if (mirel::IsProviderPage(m_Where, target, mirel::ProviderPage::kWeiboApp) ||
        target == m_Where.service_root + "/") {
        OpenInDesktopBrowser(m_Where.product_site, cause);
        return true;
    }
    if (!mirel::IsProviderAuthorizeAddress(m_Where, target)) {
        OpenInDesktopBrowser(target, cause);
        return true;
    }
    // A provider's page that a page asked for: a child browser, one of the
    // few a page may open on the user's action.
    AutoLock lock_scope(&m_Lock);
    if (!MayOpenPagePopup("of a provider's sign-in page", popupFeatures.userGesture,
                          PagePopupsAlive())) {
        return true;
    }
    // Placed the same way as the program's own pop-ups in OpenProviderPage.
    windowInfo.SetAsChild(m_OwnerHwnd, CefRect(0, 0, 1, 1));
    return false;
}

// The first browser created becomes the main one; it is counted but never watched or announced. A
// later non-popup browser is only counted.
void CThirdPlatformBrowserClient::OnAfterCreated(CefRefPtr<CefBrowser> browser) {
    bool announce = false;
    {
        AutoLock lock_scope(&m_Lock);
        ++m_BrowserCount;
        if (!m_Browser) {
            m_Browser = browser;
            m_BrowserId = browser->GetIdentifier();
            return;
        }
        if (browser->IsPopup()) {
            m_Popups.push_back(browser);
            if (m_OpeningProgramPopup) {
                m_ProgramPopupIds.insert(browser->GetIdentifier());
            }
            announce = true;
        }
    }
    if (!announce) {
        return;
    }
    WatchPopupLoad(browser);
    // The engine may know the pop-up's address only once it loads; then the
    // end of that load announces it.
    const std::string url = MainFrameUrl(browser);
    if (mirel::IsProviderPage(m_Where, url, mirel::ProviderPage::kWeiboOAuth)) {
        Announce(browser, kWeiboKey, WM_MRDK_OAUTH_WEIBO_READY);
    } else if (mirel::IsProviderPage(m_Where, url, mirel::ProviderPage::kQqOAuth)) {
        Announce(browser, kQqKey, WM_MRDK_OAUTH_QQ_READY);
    }
}

// For the main browser, this tells the host its parent window will close and sets m_bIsClosing.
// Returning false lets the close go ahead for every browser.
bool CThirdPlatformBrowserClient::DoClose(CefRefPtr<CefBrowser> browser) {
    AutoLock lock_scope(&m_Lock);
    if (m_Browser && m_BrowserId == browser->GetIdentifier()) {
        browser->GetHost()->ParentWindowWillClose();
        m_bIsClosing = true;
    }
    return false;
}

// Drops every record tied to the closing browser's id. The main browser returns early, since it is
// never in the pop-up lists.
void CThirdPlatformBrowserClient::OnBeforeClose(CefRefPtr<CefBrowser> browser) {
    AutoLock lock_scope(&m_Lock);
    --m_BrowserCount;
    m_LoadWatches.erase(browser->GetIdentifier());
    m_ErrorPagesLoading.erase(browser->GetIdentifier());
    m_PopupAddresses.erase(browser->GetIdentifier());
    if (m_Browser && m_Browser->IsSame(browser)) {
        m_Browser = nullptr;
        return;
    }
    for (auto it = m_PopupBrowsers.begin(); it != m_PopupBrowsers.end();) {
        // Erases every key this browser is filed under, since one browser may sit under more than
        // one key.
        it = it->second && it->second->IsSame(browser) ? m_PopupBrowsers.erase(it) : std::next(it);
    }
    for (auto it = m_Popups.begin(); it != m_Popups.end(); ++it) {
        if ((*it)->IsSame(browser)) {
            // The loop breaks at once because the iterator is invalid after the erase.
            m_Popups.erase(it);
            m_ProgramPopupIds.erase(browser->GetIdentifier());
            break;
        }
    }
}

// On a Weibo code or QQ token redirect, the pop-up is hidden, the address is kept in a member, and
// the owner window is told by message.
void CThirdPlatformBrowserClient::OnLoadStart(CefRefPtr<CefBrowser> browser,
                                              CefRefPtr<CefFrame> /*frame*/) {
    const std::string url = MainFrameUrl(browser);
    if (mirel::IsWeiboCodeRedirect(m_Where, url)) {
        ShowBrowserWindow(browser, false);
        m_WeiboCodeUrl = CefString(url).ToWString();
        Post(WM_MRDK_OAUTH_WEIBO_CODE, 0);
    } else if (mirel::IsQqTokenRedirect(m_Where, url)) {
        ShowBrowserWindow(browser, false);
        m_QQTokenUrl = CefString(url).ToWString();
        Post(WM_MRDK_OAUTH_QQ_TOKEN, 0);
    }
}

void CThirdPlatformBrowserClient::OnLoadEnd(CefRefPtr<CefBrowser> browser,
                                            CefRefPtr<CefFrame> frame, int /*httpStatusCode*/) {
    const std::string url = MainFrameUrl(browser);
    const bool main = IsMain(browser);
    // The error-page check comes first, so the error page's own load end, which carries the
    // provider's address, does not announce again or hide the page.
    if (!main && frame && frame->IsMain() && EndLoadWatch(browser)) {
        return;  // the error page stays where it shows
    }
    if (!main && mirel::IsProviderPage(m_Where, url, mirel::ProviderPage::kWeiboAuthorize)) {
        Announce(browser, kWeiboKey, WM_MRDK_OAUTH_WEIBO_READY);
    } else if (!main && mirel::IsProviderPage(m_Where, url, mirel::ProviderPage::kQqOpen)) {
        Announce(browser, kQqKey, WM_MRDK_OAUTH_QQ_READY);
    } else if (mirel::IsWeiboErrorRedirect(m_Where, url)) {
        ShowBrowserWindow(browser, false);
        Post(WM_MRDK_OAUTH_POPUP_LEFT, 0);
    } else {
        ShowBrowserWindow(browser, false);
        // The invisible browser is closed on its own; filing it as well
        // would close it twice.
        if (!main) {
            // With replace false, an earlier browser already under kOtherKey keeps its entry.
            File(kOtherKey, browser, false);
        }
    }
}

// Records the latest address each pop-up's main frame is heading for, redirects included, so a
// failed or late load shows the error page under it. Returning false lets every navigation go on.
bool CThirdPlatformBrowserClient::OnBeforeBrowse(CefRefPtr<CefBrowser> browser,
                                                 CefRefPtr<CefFrame> frame,
                                                 CefRefPtr<CefRequest> request,
                                                 bool /*is_redirect*/) {
    if (frame && frame->IsMain() && !IsMain(browser)) {
        AutoLock lock_scope(&m_Lock);
        m_PopupAddresses[browser->GetIdentifier()] = request->GetURL().ToString();
    }
    return false;
}

void CThirdPlatformBrowserClient::OnLoadError(CefRefPtr<CefBrowser> browser,
                                              CefRefPtr<CefFrame> frame, ErrorCode errorCode,
                                              const CefString& /*errorText*/,
                                              const CefString& failedUrl) {
    // Aborted loads, the main browser and subframes are left alone; only the failure of a pop-up's
    // own page brings up the error page.
    if (errorCode == ERR_ABORTED || IsMain(browser) || (frame && !frame->IsMain())) {
        return;
    }
    BridgeLog(BridgeLogLevel::kWarn, "a provider's sign-in page failed to load: %d",
              static_cast<int>(errorCode));
    ShowErrorPage(browser, failedUrl.ToString());
}

void CThirdPlatformBrowserClient::OnBeforeContextMenu(CefRefPtr<CefBrowser> /*browser*/,
                                                      CefRefPtr<CefFrame> /*frame*/,
                                                      CefRefPtr<CefContextMenuParams> params,
                                                      CefRefPtr<CefMenuModel> model) {
    // Only menus whose type flags include page or frame are emptied.
    if (params->GetTypeFlags() & (CM_TYPEFLAG_PAGE | CM_TYPEFLAG_FRAME)) {
        model->Clear();
    }
}

// When called off the UI thread it reposts itself there, so the closing always runs on the UI
// thread. The key table and main browser are cleared under the lock, while m_Popups is left for
// OnBeforeClose to empty as each one closes.
void CThirdPlatformBrowserClient::CloseAllBrowsers(bool force) {
    if (!CefCurrentlyOn(TID_UI)) {
        CefRefPtr<CThirdPlatformBrowserClient> self(this);
        CefPostTask(TID_UI, CefCreateClosureTask([self, force] { self->CloseAllBrowsers(force); }));
        return;
    }
    std::vector<CefRefPtr<CefBrowser>> closing;
    {
        AutoLock lock_scope(&m_Lock);
        closing = m_Popups;
        m_PopupBrowsers.clear();
        if (m_Browser) {
            closing.push_back(m_Browser);
            m_Browser = nullptr;
        }
    }
    // Closing calls back into the client (DoClose, OnBeforeClose), so the
    // lock is not held here.
    for (const CefRefPtr<CefBrowser>& browser : closing) {
        browser->GetHost()->CloseBrowser(force);
    }
}
