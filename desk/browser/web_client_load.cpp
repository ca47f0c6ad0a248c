// Load events of the main browser client: which section a finished page
// belongs to, told to the main window.

#include "desk/browser/mrdk_messages.h"
#include "desk/browser/web_client.h"
#include "desk/browser/web_client_addresses.h"
#include "platform/win/ui/window.h"

void WebClient::OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                          int /*httpStatusCode*/) {
    AutoLock lock_scope(&m_Lock);
    const std::wstring main_url = browser->GetMainFrame()->GetURL().ToWString();
    const win::LPARAM window = reinterpret_cast<win::LPARAM>(browser->GetHost()->GetWindowHandle());
    // The section whose page the main window asked for is now on show; any
    // other load puts the tab of the current section back.
    for (const SectionTabMessages& section : kSectionTabMessages) {
        if (m_Sections.IsPending(section.kind)) {
            if (main_url.find(SectionOf(section.kind).folder) != std::wstring::npos) {
                m_Sections.SetRedirecting(section.kind, 0);
                win::PostMessageW(m_MainHwnd, section.select, 0, window);
            }
        } else {
            win::PostMessageW(m_MainHwnd, section.restore, static_cast<win::WPARAM>(g_CurrentTab),
                              window);
        }
    }
    if (frame->IsMain() && main_url == HomeDetectorUrl()) {
        win::PostMessageW(m_MainHwnd, WM_MRDK_HOME_PAGE_LOADED, 0, window);
    }
    if (main_url.find(SectionOf(kSectionZnjf).folder) != std::wstring::npos &&
        g_CurrentTab != kVideoPageKind && !browser->IsLoading()) {
        win::PostMessageW(m_MainHwnd, WM_MRDK_ZNJF_PAGE_LOADED, 0, 0);
    }
}

void WebClient::OnLoadingStateChange(CefRefPtr<CefBrowser> /*browser*/, bool isLoading,
                                     bool /*canGoBack*/, bool /*canGoForward*/) {
    if (!isLoading) {
        g_PageLoadDone = 1;
    }
}
