// Load events of the main browser client: which section a finished page
// belongs to (told to the main window), the section pages' DOM messages and
// download folder, the end of a watched load, and the program's error page
// in place of a page that failed or stalled.

#include "common/settings/user_settings.h"
#include "common/sysutil/download_folder.h"
#include "common/sysutil/text_conversion.h"
#include "desk/browser/bridge_log.h"
#include "desk/browser/dom_page_message.h"
#include "desk/browser/error_page.h"
#include "desk/browser/js_invoke.h"
#include "desk/browser/load_watch.h"
#include "desk/browser/web_client.h"
#include "desk/browser/web_client_addresses.h"
#include "desk/core/posted/mrdk_messages.h"
#include "platform/win/files.h"
#include "platform/win/folders.h"
#include "platform/win/ui/window.h"

namespace {

// The kinds of SendDomPageMessage.
enum DomPageMessage { kDomXt = 0, kDomSnmr = 1, kDomCtbj = 2 };

std::wstring StartPageUrl(SectionKind kind) {
    return ServiceRootW() + kSections[kind].start_page;
}

// The kind of a pop-up browser that is the first of its kind (the one the
// main window shows, loads into and hands to the error page), else
// kPopupNone.
int FirstOfKind(const SectionState& sections, const CefRefPtr<CefBrowser>& browser) {
    for (const auto& [kind, filed] : sections.Browsers()) {
        if (filed->IsSame(browser)) {
            CefRefPtr<CefBrowser> first = sections.BrowserOf(kind);
            return first && first->IsSame(browser) ? kind : kPopupNone;
        }
    }
    return kPopupNone;
}

// The section whose start page the address is; -1 for any other address.
int SectionOfStartPage(const std::wstring& url) {
    const std::wstring root = ServiceRootW();
    for (const Section& section : kSections) {
        const std::wstring start = root + section.start_page;
        if (section.kind == kSectionMsct) {
            // Whatever follows: the school level, the skip-home mark.
            if (IsServicePage(url, section.start_page)) {
                return section.kind;
            }
        } else if (url == start || (section.by_level && (url == start + L"?currentEdu=1" ||
                                                         url == start + L"?currentEdu=2"))) {
            return section.kind;
        }
    }
    return -1;
}

}  // namespace

void WebClient::OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                          int /*httpStatusCode*/) {
    AutoLock lock_scope(&m_Lock);
    const std::wstring main_url = browser->GetMainFrame()->GetURL().ToWString();
    const std::wstring frame_url = frame->GetURL().ToWString();
    const win::LPARAM window = reinterpret_cast<win::LPARAM>(browser->GetHost()->GetWindowHandle());
    if (frame->IsMain()) {
        m_Sections.NoteMade(browser);
    }
    // The section whose page the main window asked for is now on show; any
    // other load puts the tab of the current section back.
    const SectionNavigator* navigator = Navigator();
    const int current = navigator ? navigator->CurrentTab() : int{kSectionSy};
    for (const SectionTabMessages& section : kSectionTabMessages) {
        if (m_Sections.IsPending(section.kind)) {
            if (IsServicePageUnder(main_url, SectionOf(section.kind).folder)) {
                m_Sections.SetRedirecting(section.kind, 0);
                win::PostMessageW(m_MainHwnd, section.select, 0, window);
            }
        } else {
            win::PostMessageW(m_MainHwnd, section.restore, static_cast<win::WPARAM>(current),
                              window);
        }
    }
    // The section pages' listeners, and the home page's check of who is
    // signed in.
    if (!frame->IsMain() && main_url == StartPageUrl(kSectionTx)) {
        SendDomPageMessage(browser, kDomXt, m_Owner);
    } else if (!frame->IsMain() && main_url == StartPageUrl(kSectionZnjf)) {
        SendDomPageMessage(browser, kDomSnmr, m_Owner);
    } else if (frame->GetName() == "right" && main_url == StartPageUrl(kSectionCtbj)) {
        SendDomPageMessage(browser, kDomCtbj, m_Owner);
    } else if (frame->IsMain() && main_url == HomeDetectorUrl()) {
        win::PostMessageW(m_MainHwnd, WM_MRDK_HOME_PAGE_LOADED, 0, window);
    }
    if (IsServicePage(frame_url, L"/html/snmr/newtitle/snGoodPapeList.html") ||
        IsServicePage(frame_url, L"/html/xt/ques/index.html")) {
        SendInitialPathToPage(browser, frame);
    }
    if (IsServicePageUnder(main_url, SectionOf(kSectionZnjf).folder) && current != kVideoPageKind &&
        !browser->IsLoading()) {
        win::PostMessageW(m_MainHwnd, WM_MRDK_ZNJF_PAGE_LOADED, 0, 0);
    }
    // The watched load has ended: that of the address, and that of the
    // browser's kind wherever its page went (after a redirect).
    if (!m_LoadWatches) {
        return;
    }
    m_LoadWatches->EndLoadWatch(main_url);
    const int kind = FirstOfKind(m_Sections, browser);
    if (kind > kSectionSy) {
        m_LoadWatches->EndLoadWatchOfTab(kind);
    }
}

void WebClient::OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                            ErrorCode errorCode, const CefString& /*errorText*/,
                            const CefString& failedUrl) {
    BridgeLog(BridgeLogLevel::kError, "OnLoadError:%d", static_cast<int>(errorCode));
    if (errorCode == ERR_ABORTED) {
        return;
    }
    if (frame && frame->IsMain()) {
        m_Sections.NoteMade(browser);
    }
    const std::string failed = failedUrl.ToString();
    // A music player's link: the page stays as it is (no program is
    // started for it, see OnProtocolExecution).
    if (errorCode == ERR_UNKNOWN_URL_SCHEME && failed.rfind("spotify:", 0) == 0) {
        return;
    }
    ResetSectionLoaded(failedUrl.ToWString());
    if (frame) {
        frame->LoadString(m_ErrorPage, failed);
    }
}

void WebClient::ShowLoadTimeoutPage(CefRefPtr<CefFrame> frame, int tab_id) {
    std::wstring address;
    if (m_LoadWatches) {
        m_LoadWatches->FindLoadWatch(tab_id, &address);
    }
    ResetSectionLoaded(address);
    if (frame) {
        frame->LoadString(m_ErrorPage, address);
    }
}

void WebClient::ResetSectionLoaded(const std::wstring& url) {
    const int section = SectionOfStartPage(url);
    if (section >= 0) {
        m_Sections.SetLoaded(section, false);
    }
}

void WebClient::LoadErrorPage(const std::wstring& path) {
    m_ErrorPage = ReadErrorPage(path);
}

// The folder goes to the page as a script string literal (SendJsInvoke2),
// exactly as it is: nothing in it is doubled or escaped by hand.
void WebClient::SendInitialPathToPage(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame) {
    if (!browser || !frame || !frame->IsValid()) {
        return;
    }
    UserSettings* settings = m_Owner ? m_Owner->Settings() : nullptr;
    std::wstring folder = settings ? settings->GetDownloadFolder() : std::wstring();
    if (folder.empty()) {
        folder = DefaultDownloadFolder();
    }
    const std::string frame_id = std::to_string(frame->GetIdentifier());
    SendJsInvoke2(browser, "initalPath", 2, frame_id.c_str(), WideToUtf8(folder).c_str());
}

void WebClient::OnLoadingStateChange(CefRefPtr<CefBrowser> browser, bool isLoading,
                                     bool /*canGoBack*/, bool /*canGoForward*/) {
    if (!isLoading) {
        if (SectionNavigator* navigator = Navigator()) {
            navigator->SetPageLoadDone();
        }
    }
    const int uploads = m_Transfers ? m_Transfers->UploadItemCount() : 0;
    if (uploads > 0 && IsServicePage(browser->GetMainFrame()->GetURL().ToWString(),
                                     L"/html/msct/teach_main.html")) {
        win::PostMessageW(m_MainHwnd, WM_MRDK_UPLOAD_COMPLETED, static_cast<win::WPARAM>(uploads),
                          0);
    }
}
