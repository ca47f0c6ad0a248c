// Load events of the main browser client: which section a finished page
// belongs to, told to the main window.

#include "desk/app/net/service_root.h"
#include "desk/browser/mrdk_messages.h"
#include "desk/browser/web_client.h"
#include "platform/win/ui/window.h"

namespace {

struct SectionLoadMessages {
    const char* path;
    int pending_index;
    int WebClient::*redirecting;
    win::UINT select;
    win::UINT restore;
};

const SectionLoadMessages kSectionLoads[] = {
    {"/html/msct/", 0, &WebClient::m_MsctRedirecting, WM_MRDK_MSCT_TAB_SELECT,
     WM_MRDK_MSCT_TAB_RESTORE},
    {"/html/grzx/", 1, &WebClient::m_GrzxRedirecting, WM_MRDK_GRZX_TAB_SELECT,
     WM_MRDK_GRZX_TAB_RESTORE},
    {"/html/mxhj/", 2, &WebClient::m_MxhjRedirecting, WM_MRDK_MXHJ_TAB_SELECT,
     WM_MRDK_MXHJ_TAB_RESTORE},
};

}  // namespace

void WebClient::OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                          int /*httpStatusCode*/) {
    AutoLock lock_scope(&m_Lock);
    const std::string main_url = browser->GetMainFrame()->GetURL().ToString();
    const win::LPARAM window = reinterpret_cast<win::LPARAM>(browser->GetHost()->GetWindowHandle());
    // The section whose page the main window asked for is now on show; any
    // other load puts the tab of the current section back.
    for (const SectionLoadMessages& section : kSectionLoads) {
        if (m_SectionPending[section.pending_index]) {
            if (main_url.find(section.path) != std::string::npos) {
                this->*section.redirecting = 0;
                win::PostMessageW(m_MainHwnd, section.select, 0, window);
            }
        } else {
            win::PostMessageW(m_MainHwnd, section.restore, static_cast<win::WPARAM>(g_CurrentTab),
                              window);
        }
    }
    const std::string root = mirel::ServiceRoot();
    if (frame->IsMain() &&
        main_url == root + "/html/home/detector/detectleft.html?subject=YW&flag=2") {
        win::PostMessageW(m_MainHwnd, WM_MRDK_HOME_PAGE_LOADED, 0, window);
    }
    if (main_url.find("/html/snmr/") != std::string::npos && g_CurrentTab != kVideoPageKind &&
        !browser->IsLoading()) {
        win::PostMessageW(m_MainHwnd, WM_MRDK_ZNJF_PAGE_LOADED, 0, 0);
    }
}

void WebClient::OnLoadingStateChange(CefRefPtr<CefBrowser> /*browser*/, bool isLoading,
                                     bool /*canGoBack*/, bool /*canGoForward*/) {
    if (!isLoading) {
        g_PageLoadDone = 1;
    }
}
