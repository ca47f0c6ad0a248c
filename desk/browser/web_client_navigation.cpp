// Where the navigations of the client's browsers go. The service's pages do
// not know that the program shows the famous-teacher (msct), personal-centre
// (grzx) and famous-school (mxhj) sections in browsers of their own: a page
// of one of them asked for in another browser moves into the section's own
// browser. The program's pseudo addresses are never fetched, and no page
// starts a program of the desktop through an address of another scheme.
//
// Only navigations of main frames and sub-frames are judged (the engine
// offers nothing else); a section's page is one of the service's origin
// whose path lies in the section's folder. The section last asked for (the
// active one of SectionState, which the main window's openers set) decides
// whether a section's pages stay where they are: the famous-teacher section
// opened by its tab loads its own page without being handed over again.

#include "desk/browser/bridge_log.h"
#include "desk/browser/web_client.h"
#include "desk/browser/web_client_addresses.h"

namespace {

struct HandOverRule {
    SectionKind kind;
    // While one of these sections is the one last asked for (bit n:
    // section n), the section's pages stay where they are asked for.
    unsigned active_mask;
};

constexpr HandOverRule kHandOverRules[] = {
    {kSectionMsct, 1u << kSectionSy | 1u << kSectionTx | 1u << kSectionMsct | 1u << kSectionMxhj},
    {kSectionGrzx, 1u << kSectionGrzx},
    {kSectionMxhj, 1u << kSectionMxhj},
};

bool AnyActive(const SectionState& sections, unsigned mask) {
    for (int kind = 0; kind < kSectionCount; ++kind) {
        if ((mask & 1u << kind) && sections.IsActive(kind)) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool WebClient::OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> /*frame*/,
                               CefRefPtr<CefRequest> request, bool /*is_redirect*/) {
    return HandOverSectionPage(browser, request->GetURL().ToWString());
}

bool WebClient::HandOverSectionPage(CefRefPtr<CefBrowser> browser, const std::wstring& url) {
    for (const HandOverRule& rule : kHandOverRules) {
        if (!IsServicePageUnder(url, SectionOf(rule.kind).folder)) {
            continue;
        }
        // A move under way, or the section's pages kept where they are.
        if (m_Sections.Redirecting(rule.kind) != 0 || AnyActive(m_Sections, rule.active_mask)) {
            return false;
        }
        if (rule.kind == kSectionMsct && IsInlineMsctPage(url)) {
            return false;
        }
        HandOver(url, rule.kind, false);
        const bool own = browser->GetIdentifier() == m_Sections.OwnBrowserId(rule.kind);
        // The section's browser exists already: the second navigation
        // loads the page into it (the first only made it current).
        if (!own && m_Sections.BrowserOf(rule.kind)) {
            HandOver(url, rule.kind, true);
        }
        return !own;
    }
    return false;
}

void WebClient::HandOver(const std::wstring& url, int kind, bool again) {
    m_Sections.MakeOnlyActive(kind);
    if (kind == kSectionMxhj && !again) {
        // The personal-centre mark stays as the tab clicks left it.
        m_Sections.SetPending(kSectionMxhj, true);
        m_Sections.SetPending(kSectionMsct, false);
    } else {
        m_Sections.SetOnlyPending(kind);
    }
    // The main window opens the section's browser under its kind when it
    // has none yet.
    if (m_Owner) {
        m_Owner->NavigateTab(url, kind, true);
    }
    if (!again) {
        if (SectionNavigator* navigator = Navigator()) {
            navigator->SetCurrentTab(kind);
        }
        m_Sections.SetRedirecting(kind, 1);
    }
}

bool WebClient::OnBeforeResourceLoad(CefRefPtr<CefBrowser> /*browser*/,
                                     CefRefPtr<CefFrame> /*frame*/, CefRefPtr<CefRequest> request) {
    // Runs on the IO thread: it reads no member of the client.
    const std::wstring url = request->GetURL().ToWString();
    return url == AnswerDetailPseudoUrl() || url == VideoPagePseudoUrl();
}

void WebClient::OnProtocolExecution(CefRefPtr<CefBrowser> /*browser*/, const CefString& url,
                                    bool& allow_os_execution) {
    // A page never starts a program of the desktop.
    allow_os_execution = false;
    BridgeTrace("no program started for %s", url.ToString().c_str());
}
