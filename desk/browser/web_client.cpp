/*
 * The client of the main window's browsers. Every process message has its sender checked first. It
 * is then offered to the fixed delegate table, and then to the owner's feature rows. The first
 * browser created becomes the main one and its window is posted to the main window. Later pop-ups
 * are filed with m_Sections, and by kind only while the program itself opens one. Closing the main
 * browser marks the client as closing, and when the last browser closes the message loop quits.
 * SetOwner and WithdrawOwner hand the owner's references over under m_Lock.
 */
#include "desk/browser/web_client.h"

#include <vector>

#include "common/net/service_root.h"
#include "desk/browser/bridge_log.h"
#include "desk/browser/dom_page_message.h"
#include "desk/browser/error_page.h"
#include "desk/browser/own_messages.h"
#include "desk/browser/page_binding.h"
#include "desk/browser/page_origin.h"
#include "desk/browser/web_client_addresses.h"
#include "desk/core/posted/mrdk_messages.h"
#include "platform/cef/cef_command_line.h"
#include "platform/win/ui/window.h"

// The render side's own messages come only from the render side itself;
// every other message must come from a document of the service, which is
// checked here again whatever the web process checked before sending.
std::string PageMessageSenderProblem(CefRefPtr<CefBrowser> browser, CefProcessMessage& message,
                                     const std::string& name) {
    const int64_t sender = message.GetSenderFrameId();
    if (IsRenderSideMessage(name)) {
        // A render-side message must carry sender id 0, and every other message must carry a
        // non-zero one.
        return sender == 0 ? std::string() : "a page may not send it";
    }
    if (sender == 0) {
        return "no page sent it";
    }
    // The frame is looked up by id in the browser the message arrived on, and its address is read
    // at the moment of receipt.
    CefRefPtr<CefFrame> frame = browser->GetFrame(sender);
    if (!frame || !frame->IsValid()) {
        return "the frame that sent it is gone";
    }
    const std::string url = frame->GetURL().ToString();
    if (!IsServiceOrigin(url, mirel::ServiceRoot())) {
        return "sent by " + url + ", which is no page of the service";
    }
    return {};
}

namespace {

void MoveBrowserWindow(CefRefPtr<CefBrowser> browser, const win::RECT& rect) {
    win::HWND hwnd = browser->GetHost()->GetWindowHandle();
    // The rectangle holds edges, so the width is right - left and the height is bottom - top.
    win::MoveWindow(hwnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                    TRUE);
}

}  // namespace

WebClient::WebClient(LoadWatchList* load_watches) : m_LoadWatches(load_watches) {
    LoadErrorPage(ErrorPagePath());
    // Where the focus of a page went: whether the user can type there.
    m_MessageDelegates.Add(kFocusedNodeChangedMessage, "b", [](const PageMessage& page) {
        page.client.m_FocusOnEditable = page.arguments->GetBool(0);
        return true;
    });
    CreateFileDialogDelegates(m_MessageDelegates);
    CreateBindingDelegates(m_MessageDelegates);
    ReadDefaultBrowserW();
    ReadDefaultBrowserA();
    CefRefPtr<CefCommandLine> command_line = CefCommandLine::GetGlobalCommandLine();
    // The start address comes from the "url" switch and falls back to HomeDetectorUrl when the
    // switch is missing or empty.
    if (command_line && command_line->HasSwitch("url")) {
        m_StartUrl = command_line->GetSwitchValue("url").ToWString();
    }
    if (m_StartUrl.empty()) {
        m_StartUrl = HomeDetectorUrl();
    }
}

void WebClient::OnAfterCreated(CefRefPtr<CefBrowser> browser) {
    {
        AutoLock lock_scope(&m_Lock);
        if (!m_Browser) {
            // The first browser is the main one, whatever the engine calls it.
            m_Browser = browser;
            m_MainBrowserId = browser->GetIdentifier();
            win::PostMessageW(m_MainHwnd, WM_MRDK_MAIN_BROWSER_CREATED, 0,
                              reinterpret_cast<win::LPARAM>(browser->GetHost()->GetWindowHandle()));
            m_CookieManager = CefCookieManager::GetGlobalManager();
        } else if (browser->IsPopup()) {
            FilePopupBrowser(browser);
        }
    }
    // This count pairs with the decrement in OnBeforeClose, which quits the loop when it reaches
    // zero.
    ++m_BrowserCount;
}

void WebClient::FilePopupBrowser(CefRefPtr<CefBrowser> browser) {
    // Only the program's own ask takes its kind; every other pop-up is a
    // page's.
    if (!m_OpeningProgramPopup) {
        m_Sections.FilePagePopup(browser);
        MoveBrowserWindow(browser, m_TabRect);
        return;
    }
    // FilePending returns the kind of the program's pending ask, and that kind decides where the
    // pop-up's window goes.
    const int kind = m_Sections.FilePending(browser);
    switch (kind) {
        case kFeedbackKind:
            m_FeedbackBrowser = browser;
            win::PostMessageW(m_FeedbackHwnd, WM_MRDK_FEEDBACK_BROWSER_CREATED, 0,
                              reinterpret_cast<win::LPARAM>(browser->GetHost()->GetWindowHandle()));
            break;
        case kAnswerDetailKind:
            m_AnswerDetailBrowser = browser;
            win::PostMessageW(m_AnswerDetailHwnd, WM_MRDK_POPUP_BROWSER_CREATED, 0,
                              reinterpret_cast<win::LPARAM>(browser->GetHost()->GetWindowHandle()));
            break;
        case kVideoPageKind: {
            win::HWND hwnd = browser->GetHost()->GetWindowHandle();
            // The video page is kept alive as a 1×1 window at the origin and then hidden.
            win::MoveWindow(hwnd, 0, 0, 1, 1, TRUE);
            win::ShowWindow(hwnd, win::SW_HIDE);
            break;
        }
        default:
            MoveBrowserWindow(browser, m_TabRect);
            break;
    }
}

bool WebClient::DoClose(CefRefPtr<CefBrowser> browser) {
    if (browser->GetIdentifier() == m_MainBrowserId) {
        // m_IsClosing makes any later CloseAllForExit return at once.
        browser->GetHost()->ParentWindowWillClose();
        m_IsClosing = true;
    }
    // The layer goes on with its normal close.
    return false;
}

void WebClient::OnBeforeClose(CefRefPtr<CefBrowser> browser) {
    if (browser->GetIdentifier() == m_MainBrowserId) {
        m_Browser = nullptr;
        m_CookieManager = nullptr;
        m_RenderDelegate = nullptr;
    } else {
        m_Sections.Forget(browser);
    }
    // Only the last browser to close, whichever it is, releases the feedback browser and ends the
    // message loop.
    if (--m_BrowserCount == 0) {
        m_FeedbackBrowser = nullptr;
        CefQuitMessageLoop();
    }
}

namespace {

// The pages' sign-out; its row is the account side's.
constexpr char kPageSignOutMessage[] = "logout";

}  // namespace

bool WebClient::OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefProcessId source_process,
                                         CefRefPtr<CefProcessMessage> message) {
    const std::string name = message->GetName().ToString();
    if (std::string problem = PageMessageSenderProblem(browser, *message, name); !problem.empty()) {
        LogRefusedMessage(name, problem);
        // A refused message is reported as taken, so nothing else handles it.
        return true;
    }
    const PageMessage page{*this, browser, source_process, message, message->GetArgumentList()};
    // Dispatch gives no value when no delegate has that name; otherwise it gives the delegate's
    // own answer.
    if (std::optional<bool> taken = m_MessageDelegates.Dispatch(name, page.arguments, page)) {
        return *taken;
    }
    // The feature rows are set by SetOwner and cleared by WithdrawOwner. Without them, sign-out is
    // the only message still handled here.
    if (m_FeatureRows) {
        if (std::optional<bool> taken = m_FeatureRows->Dispatch(name, page.arguments, page)) {
            return *taken;
        }
    } else if (name == kPageSignOutMessage) {
        // The account side's row went with the main window; a page's
        // sign-out on a browser still closing still ends the session.
        ClearLoginCookies();
        return true;
    }
    BridgeTrace("page message \"%s\" taken by no delegate\n", name.c_str());
    return false;
}

bool WebClient::HasMainBrowser() const {
    // The identifier is compared as well as the pointer, so a reference that does not match
    // m_MainBrowserId is not counted as the main browser.
    return m_Browser && m_Browser->GetIdentifier() == m_MainBrowserId;
}

void WebClient::SetOwner(win::HWND main_window, WebClientOwner* owner,
                         const PageMessageTable* feature_rows) {
    AutoLock lock_scope(&m_Lock);
    m_MainHwnd = main_window;
    m_Owner = owner;
    m_FeatureRows = feature_rows;
}

void WebClient::WithdrawOwner(const WebClientOwner* owner) {
    AutoLock lock_scope(&m_Lock);
    if (m_Owner != owner) {
        // A withdrawal by an owner that has already been replaced leaves the newer owner's
        // references in place.
        return;
    }
    m_Owner = nullptr;
    m_MainHwnd = nullptr;
    m_FeatureRows = nullptr;
    m_Transfers = nullptr;
    m_Turns = nullptr;
}

void WebClient::SetTransfers(ClientTransfers* transfers, ModalTurns* turns) {
    AutoLock lock_scope(&m_Lock);
    m_Transfers = transfers;
    m_Turns = turns;
}

void WebClient::FlushCookies() {
    if (m_CookieManager) {
        m_CookieManager->FlushStore(this);
    }
}

void WebClient::CloseAllForExit() {
    // After DoClose has marked the main browser as closing, a second exit does nothing.
    if (m_IsClosing) {
        return;
    }
    FlushCookies();
    // A copy of the list, which the closes change.
    std::vector<CefRefPtr<CefBrowser>> browsers;
    for (const auto& entry : m_Sections.Browsers()) {
        browsers.push_back(entry.second);
    }
    if (m_Browser) {
        // The main browser is added last, so it is asked to close after the section browsers.
        browsers.push_back(m_Browser);
    }
    for (const CefRefPtr<CefBrowser>& browser : browsers) {
        browser->GetHost()->CloseBrowser(true);
    }
}
