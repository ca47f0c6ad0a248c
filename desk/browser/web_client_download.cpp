// The engine's downloads in the main browser client: each route hands the
// download to Grablet (desk/transfer) and cancels the engine's own transfer
// before it writes anything.

#include <algorithm>

#include "common/settings/user_settings.h"
#include "common/sysutil/text_conversion.h"
#include "desk/browser/engine_download.h"
#include "desk/browser/js_invoke.h"
#include "desk/browser/page_download.h"
#include "desk/browser/web_client.h"
#include "platform/win/files.h"

namespace {

// Returns the text from the last dot to the end, dot included: "a.b.pdf" gives ".pdf", and a name
// with no dot gives an empty string.
std::wstring ExtensionOf(const std::wstring& name) {
    const size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos ? std::wstring() : name.substr(dot);
}

// Extensions are told apart without regard to the case of their letters
// (a.PDF is a PDF file).
bool SameExtension(const std::wstring& a, const std::wstring& b) {
    // Only ASCII A to Z are folded to lower case; any other character must match exactly. The size
    // test comes first, so std::equal never reads past the end of b.
    auto lower = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? c - L'A' + L'a' : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [&](wchar_t x, wchar_t y) { return lower(x) == lower(y); });
}

}  // namespace

// Each part stays at its default when the owner, its settings or m_Transfers is null. The cause is
// not set here: OnBeforeDownload fills it in for each download.
DownloadHost WebClient::DownloadHostOfMainWindow() const {
    DownloadHost host;
    host.owner = m_MainHwnd;
    if (m_Owner) {
        UserSettings* settings = m_Owner->Settings();
        host.user_folder = settings ? settings->GetDownloadFolder() : std::wstring();
    }
    if (m_Transfers) {
        host.list = m_Transfers->DownloadTasks();
        host.prompter = m_Transfers->DownloadPrompts();
    }
    return host;
}

bool WebClient::MayShowPageBox() {
    return ::MayShowPageBox(m_Transfers ? m_Transfers->DownloadTasks() : nullptr);
}

void WebClient::OnBeforeDownload(CefRefPtr<CefBrowser> browser,
                                 CefRefPtr<CefDownloadItem> download_item,
                                 const CefString& suggested_name,
                                 CefRefPtr<CefBeforeDownloadCallback> callback) {
    // Kept in a member so that the prepared, resource and payment routes all name the file from
    // the engine's suggestion.
    m_LastSuggestedName = suggested_name.ToWString();
    const std::wstring url = download_item->GetURL().ToWString();
    const BrowserDownloadRoute route = ChooseBrowserDownloadRoute(url);
    // An address no route claims is never recorded in m_HandedDownloads, so when the engine
    // reports the cancellation, EndEngineDownload tells the page "0".
    if (route == BrowserDownloadRoute::kOther) {
        callback->Cancel();
        return;
    }
    const std::string url_utf8 = WideToUtf8(url);
    DownloadHost host = DownloadHostOfMainWindow();
    host.cause = WhoAsks(browser, download_item->IsStartedByUserGesture());
    // A page's own Save dialog answers later: the page hears then that
    // nothing started.
    auto told_later = [browser](RouteResult result) {
        if (result != RouteResult::kStarted) {
            SendJsInvoke(browser, "cancelDown", 1, "0");
        }
    };
    // Starts as kRefused, so the kOther case and any route that returns nothing better leave the
    // id unrecorded.
    RouteResult result = RouteResult::kRefused;
    switch (route) {
        case BrowserDownloadRoute::kPrepared:
            result = StartPreparedDownload(host, m_PageDownload, m_LastSuggestedName, url_utf8);
            break;
        case BrowserDownloadRoute::kProblemSet:
            // A problem set is always offered under the fixed name 题集.mr, with the .mr extension.
            result = StartDownloadWithDialog(host, SaveFilters::kBrowser, L"题集.mr", L".mr",
                                             url_utf8, nullptr, told_later);
            break;
        case BrowserDownloadRoute::kResource:
            result = StartResourceDownload(browser, host, url_utf8, m_LastSuggestedName);
            break;
        case BrowserDownloadRoute::kPayment:
            result = StartDownloadWithDialog(
                host, SaveFilters::kBrowser, StripPathParts(m_LastSuggestedName),
                ExtensionOf(m_LastSuggestedName), url_utf8, nullptr, told_later);
            break;
        case BrowserDownloadRoute::kOther:
            break;
    }
    // Grablet took it, or the page hears from the dialog's answer.
    if (result == RouteResult::kStarted || result == RouteResult::kPending) {
        m_HandedDownloads.insert(download_item->GetId());
    }
    // Every route cancels the engine's transfer, and only after the id is recorded, so the engine
    // writes nothing itself.
    callback->Cancel();
}

RouteResult StartResourceDownload(CefRefPtr<CefBrowser> browser, const DownloadHost& host,
                                  const std::string& url, const std::wstring& suggested_name) {
    std::wstring proposed = ProposedResourceName(win::FromSystemPath(url));
    std::wstring extension = ExtensionOf(suggested_name);
    // For example, with a suggested name of "x.PPT", a proposed "lesson.ppt" stays as it is, while
    // a proposed "lesson" becomes "lesson.PPT". For ".osl", the proposed name keeps its own
    // extension, and a name without a dot is refused with a prompt.
    if (extension != L".osl") {
        // The stored name usually carries the file's extension already.
        if (!SameExtension(ExtensionOf(proposed), extension)) {
            proposed += extension;
        }
    } else if (proposed.find(L'.') == std::wstring::npos) {
        ShowDownloadPrompt(host, kPromptBadLink, true);
        return RouteResult::kRefused;
    } else {
        extension = ExtensionOf(proposed);
    }
    auto tell = [browser](RouteResult result) {
        SendJsInvoke(browser, "cancelDown", 1, result == RouteResult::kStarted ? "1" : "0");
    };
    const RouteResult result = StartDownloadWithDialog(host, SaveFilters::kBrowser, proposed,
                                                       extension, url, nullptr, tell);
    // A refusal now is told as the engine's transfer ends (EndEngineDownload).
    if (result != RouteResult::kRefused && result != RouteResult::kPending) {
        tell(result);
    }
    return result;
}

void WebClient::OnDownloadUpdated(CefRefPtr<CefBrowser> browser,
                                  CefRefPtr<CefDownloadItem> download_item,
                                  CefRefPtr<CefDownloadItemCallback> callback) {
    EndEngineDownload(m_HandedDownloads, browser, download_item, callback);
}

void EndEngineDownload(std::set<uint32_t>& handed, CefRefPtr<CefBrowser> browser,
                       CefRefPtr<CefDownloadItem> download_item,
                       CefRefPtr<CefDownloadItemCallback> callback) {
    // Every update that comes before the cancellation cancels again, so the engine's transfer
    // cannot carry on.
    if (!download_item->IsCanceled()) {
        callback->Cancel();
        return;
    }
    // A download Grablet took over has started: the page is not told it
    // was cancelled.
    if (handed.erase(download_item->GetId()) == 0) {
        SendJsInvoke(browser, "cancelDown", 1, "0");
    }
}
