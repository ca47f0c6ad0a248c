/*
 * The browser client of the hosting windows. The constructor fills m_Delegates with three page
 * messages, and OnProcessMessageReceived checks each message's sender before handing it to its
 * row. OnBeforePopup, OnBeforeBrowse and OpenOutside decide what a page may open. Under m_Lock,
 * the life-span handlers take the first browser created with this client as the hosting window's
 * and count every browser alive. Every engine download is cancelled, and those handed to
 * StartResourceDownload are remembered in m_HandedDownloads for OnDownloadUpdated.
 */
#include "desk/browser/answer_client.h"

#include <algorithm>

#include "common/sysutil/desktop_opener.h"
#include "common/sysutil/text_conversion.h"
#include "desk/browser/bridge_log.h"
#include "desk/browser/engine_download.h"
#include "desk/browser/page_download.h"
#include "desk/browser/page_messages.h"
#include "desk/browser/popup_bound.h"
#include "desk/browser/third_platform_client_addresses.h"
#include "desk/browser/web_client.h"
#include "desk/browser/web_client_addresses.h"
#include "desk/core/posted/mrdk_messages.h"
#include "platform/win/ui/window.h"

namespace {

// A missing argument, or one that is no text, reads as an empty text.
std::string TextAt(const CefRefPtr<CefListValue>& arguments, int index) {
    // A null list, or an index at or past the list's end, gives an empty text without reading the
    // list.
    if (!arguments || static_cast<int>(arguments->GetSize()) <= index) {
        return {};
    }
    return arguments->GetString(index).ToString();
}

// The video pop-up on show, or null.
win::HWND VideoWindowOf(const VideoWindowKeeper* keeper) {
    return keeper ? keeper->VideoWindow() : nullptr;
}

// The main window's download folder; the owner of the dialog and prompts is
// the video pop-up while one is open.
DownloadHost AnswerDownloadHost(const WebClient* main_client, win::HWND video_window) {
    DownloadHost host;
    if (main_client) {
        host = main_client->DownloadHostOfMainWindow();
    }
    // The video window replaces only the owner; the folder stays the main window's.
    if (video_window) {
        host.owner = video_window;
    }
    return host;
}

// The scheme of an address, for the log: never the rest, which may carry a
// token.
std::string SchemeOf(const std::wstring& url) {
    const size_t colon = url.find(L':');
    return WideToUtf8(url.substr(0, colon == std::wstring::npos ? 0 : std::min<size_t>(colon, 32)));
}

}  // namespace

bool IsNotOAuthUrl(const std::wstring& url) {
    return !mirel::IsProviderAuthorizeAddress(mirel::ProviderAddresses::FromSettings(),
                                              WideToUtf8(url));
}

CZNJFAnswerBroswerClient::CZNJFAnswerBroswerClient() {
    AddPageMessages();
}

void CZNJFAnswerBroswerClient::AddPageMessages() {
    // Each handler returns true, so a matched message counts as taken even when m_PageTarget is
    // null and nothing is done.
    m_Delegates.Add("flowerVideo", "|s", [](const Message& page) {
        if (page.client.m_PageTarget) {
            page.client.m_PageTarget->GiveFlower(TextAt(page.arguments, 0));
        }
        return true;
    });
    m_Delegates.Add("buyVideo", "|sss", [](const Message& page) {
        if (page.client.m_PageTarget) {
            page.client.m_PageTarget->BuyVideo(TextAt(page.arguments, 0), TextAt(page.arguments, 1),
                                               TextAt(page.arguments, 2));
        }
        return true;
    });
    m_Delegates.Add("downloadObject", "|ss", [](const Message& page) {
        // The main client and the video window are read when the message arrives, so a video
        // pop-up opened later still owns this download's dialog.
        const WebClient* main_client = page.client.m_MainClient.get();
        const win::HWND video = VideoWindowOf(page.client.m_VideoKeeper);
        DownloadHost host = AnswerDownloadHost(main_client, video);
        host.cause = WhoAsks(page.browser, page.in_user_event);
        // Without a main client, a default-constructed PageDownloadPlan takes its place.
        DownloadObject(host, main_client ? main_client->PageDownload() : PageDownloadPlan(),
                       Utf8ToWide(TextAt(page.arguments, 0)), Utf8ToWide(TextAt(page.arguments, 1)),
                       video);
        return true;
    });
}

void CZNJFAnswerBroswerClient::SetOwnerWindow(win::HWND owner) {
    AutoLock lock_scope(&m_Lock);
    m_OwnerHwnd = owner;
}

void CZNJFAnswerBroswerClient::SetPageTarget(AnswerPageTarget* target) {
    m_PageTarget = target;
}

void CZNJFAnswerBroswerClient::SetMainClient(CefRefPtr<WebClient> main_client) {
    m_MainClient = main_client;
}

CefRefPtr<CefBrowser> CZNJFAnswerBroswerClient::GetBrowser() {
    AutoLock lock_scope(&m_Lock);
    return m_Browser;
}

int CZNJFAnswerBroswerClient::BrowserCount() {
    AutoLock lock_scope(&m_Lock);
    return m_BrowserCount;
}

size_t CZNJFAnswerBroswerClient::PagePopupsAlive() const {
    // For example, with the hosting browser alive and m_BrowserCount at 3 this gives 2. After the
    // hosting browser closed with one pop-up left, it gives 1. A count that would be negative
    // gives 0.
    const int popups = m_BrowserCount - (m_Browser ? 1 : 0);
    return popups > 0 ? static_cast<size_t>(popups) : 0;
}

bool CZNJFAnswerBroswerClient::OnProcessMessageReceived(CefRefPtr<CefBrowser> browser,
                                                        CefProcessId /*source_process*/,
                                                        CefRefPtr<CefProcessMessage> message) {
    const std::string name = message->GetName().ToString();
    // A message whose sender fails the check is logged and still reported as handled, so nothing
    // else acts on it.
    if (std::string problem = PageMessageSenderProblem(browser, *message, name); !problem.empty()) {
        LogRefusedMessage(name, problem);
        return true;
    }
    const Message page{*this, browser, message->GetArgumentList(), message->IsSentInUserEvent()};
    // When Dispatch yields no value, the message is reported as unhandled.
    if (std::optional<bool> taken = m_Delegates.Dispatch(name, page.arguments, page)) {
        return *taken;
    }
    return false;
}

bool CZNJFAnswerBroswerClient::OnBeforePopup(
    CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/, const CefString& target_url,
    const CefString& /*target_frame_name*/, const CefPopupFeatures& popupFeatures,
    CefWindowInfo& windowInfo, CefRefPtr<CefClient>& client, CefBrowserSettings& /*settings*/,
    bool* /*no_javascript_access*/) {
    const std::wstring target = target_url.ToWString();
    // Every pop-up that is not a provider's sign-in page is cancelled here (true) and at most
    // handed to the desktop. userGesture decides whether it counts as the user's action.
    if (IsNotOAuthUrl(target)) {
        OpenOutside(target, popupFeatures.userGesture ? mirel::OpenCause::kUserAction
                                                      : mirel::OpenCause::kPageAlone);
        return true;
    }
    // A provider's sign-in page: an invisible child of the hosting window,
    // and one of the few a page may open on the user's action.
    AutoLock lock_scope(&m_Lock);
    // m_Lock is held so PagePopupsAlive reads a count that OnAfterCreated and OnBeforeClose cannot
    // change meanwhile. A refused pop-up is cancelled.
    if (!MayOpenPagePopup("of a provider's sign-in page", popupFeatures.userGesture,
                          PagePopupsAlive())) {
        return true;
    }
    // A 1 by 1 child of the hosting window, served by this same client. Its creation and close
    // therefore run through OnAfterCreated and OnBeforeClose and count in m_BrowserCount.
    windowInfo.SetAsChild(m_OwnerHwnd, CefRect(0, 0, 1, 1));
    client = this;
    return false;
}

// Only a web address reaches the desktop's web browser, as the opener's one
// argument: a file, a share or another scheme's handler is never started
// from a page.
void CZNJFAnswerBroswerClient::OpenOutside(const std::wstring& url, mirel::OpenCause cause) {
    if (!IsWebAddress(url)) {
        BridgeRefusal("a pop-up of the scheme \"%s\" was not opened", SchemeOf(url).c_str());
        return;
    }
    mirel::OpenOnDesktop(url, mirel::OpenKind::kWebAddress, {}, std::wstring(), cause);
}

void CZNJFAnswerBroswerClient::OnAfterCreated(CefRefPtr<CefBrowser> browser) {
    AutoLock lock_scope(&m_Lock);
    // Only the first browser created becomes the hosting window's; later ones are the sign-in
    // pop-ups and are only counted. The owner window gets the new browser's window handle in the
    // posted message's lParam.
    if (!m_Browser) {
        m_Browser = browser;
        m_BrowserId = browser->GetIdentifier();
        win::PostMessageW(m_OwnerHwnd, WM_MRDK_POPUP_BROWSER_CREATED, 0,
                          reinterpret_cast<win::LPARAM>(browser->GetHost()->GetWindowHandle()));
    }
    ++m_BrowserCount;
}

bool CZNJFAnswerBroswerClient::DoClose(CefRefPtr<CefBrowser> browser) {
    AutoLock lock_scope(&m_Lock);
    // Only the hosting browser is marked as closing. Returning false lets the close go on for
    // every browser.
    if (m_Browser && browser->GetIdentifier() == m_BrowserId) {
        browser->GetHost()->ParentWindowWillClose();
        m_bIsClosing = true;
    }
    return false;
}

void CZNJFAnswerBroswerClient::OnBeforeClose(CefRefPtr<CefBrowser> browser) {
    AutoLock lock_scope(&m_Lock);
    if (m_Browser && browser->GetIdentifier() == m_BrowserId) {
        // With m_Browser cleared, GetBrowser is empty and PagePopupsAlive counts every remaining
        // browser as a pop-up.
        m_Browser = nullptr;
    }
    --m_BrowserCount;
}

bool CZNJFAnswerBroswerClient::OnBeforeBrowse(CefRefPtr<CefBrowser> /*browser*/,
                                              CefRefPtr<CefFrame> frame,
                                              CefRefPtr<CefRequest> request, bool is_redirect) {
    if (!m_KeepOwnPage) {
        // Without KeepOwnPage, every navigation goes on.
        return false;
    }
    // Only what the user chose leaves, and only for the web browser: a
    // refresh or a redirect is no choice of the user's.
    const bool clicked = !is_redirect && frame && frame->IsMain() &&
                         (request->GetTransitionType() & TT_SOURCE_MASK) == TT_LINK;
    if (clicked) {
        OpenOutside(request->GetURL().ToWString(), mirel::OpenCause::kUserAction);
    }
    // Returning true cancels the navigation in the frame in every case, a clicked link included.
    return true;
}

void CZNJFAnswerBroswerClient::OnBeforeDownload(CefRefPtr<CefBrowser> browser,
                                                CefRefPtr<CefDownloadItem> download_item,
                                                const CefString& suggested_name,
                                                CefRefPtr<CefBeforeDownloadCallback> callback) {
    const std::wstring url = download_item->GetURL().ToWString();
    // Whatever the route, the engine's own download is cancelled below. Only a resource route that
    // started or is pending is recorded, for OnDownloadUpdated to end.
    if (ChooseBrowserDownloadRoute(url) == BrowserDownloadRoute::kResource) {
        DownloadHost host = AnswerDownloadHost(m_MainClient.get(), VideoWindowOf(m_VideoKeeper));
        host.cause = WhoAsks(browser, download_item->IsStartedByUserGesture());
        const RouteResult result =
            StartResourceDownload(browser, host, WideToUtf8(url), suggested_name.ToWString());
        if (result == RouteResult::kStarted || result == RouteResult::kPending) {
            m_HandedDownloads.insert(download_item->GetId());
        }
    }
    callback->Cancel();
}

void CZNJFAnswerBroswerClient::OnDownloadUpdated(CefRefPtr<CefBrowser> browser,
                                                 CefRefPtr<CefDownloadItem> download_item,
                                                 CefRefPtr<CefDownloadItemCallback> callback) {
    EndEngineDownload(m_HandedDownloads, browser, download_item, callback);
}

void CZNJFAnswerBroswerClient::OnBeforeContextMenu(CefRefPtr<CefBrowser> /*browser*/,
                                                   CefRefPtr<CefFrame> /*frame*/,
                                                   CefRefPtr<CefContextMenuParams> params,
                                                   CefRefPtr<CefMenuModel> model) {
    // Only a menu whose flags include the page or a frame is emptied. Other menus are left as the
    // engine builds them.
    if (params->GetTypeFlags() & (CM_TYPEFLAG_PAGE | CM_TYPEFLAG_FRAME)) {
        model->Clear();
    }
}
