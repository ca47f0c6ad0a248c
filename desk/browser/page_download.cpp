/*
 * Sorts the addresses of page and engine downloads into routes and starts the downloads that a
 * page's "downloadObject" asks for. ChooseBrowserDownloadRoute tests the three service paths in
 * turn, then the payment origin. DownloadObject acts only on the prepared and resource paths,
 * handing them to StartPreparedDownload or to the Save-dialog download, and logs every other
 * address as refused. WhoAsks gives a download its cause from the user's recent input.
 */
#include "desk/browser/page_download.h"

#include "common/sysutil/text_conversion.h"
#include "desk/browser/web_client_addresses.h"
#include "desk/transfer/refusal_log.h"
#include "platform/win/ui/window.h"
#include "weburl/web_url.h"

namespace {

constexpr wchar_t kPreparedPath[] = L"/service/mxhj/mxhj/resource";
constexpr wchar_t kProblemSetPath[] = L"/service/msct/problem/addDownload";
constexpr wchar_t kResourceFolder[] = L"/source/";

// The text from the last dot on, dot included: "a.b.pdf" gives ".pdf", and a name without a dot
// gives an empty text.
std::wstring ExtensionOf(const std::wstring& name) {
    const size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos ? std::wstring() : name.substr(dot);
}

// Compared as origins, so the path does not count; if either the gateway address or the url fails
// to parse, the address is not a payment address.
bool IsPaymentAddress(const std::wstring& url) {
    mirel::WebOrigin payment;
    mirel::WebOrigin address;
    return mirel::ParseWebOrigin(WideToUtf8(PaymentGatewayUrl()), payment) &&
           mirel::ParseWebOrigin(WideToUtf8(url), address) && address == payment;
}

}  // namespace

DownloadCause WhoAsks(CefRefPtr<CefBrowser> browser, bool in_user_event) {
    // The host is fetched only for a request sent in a user event, so only such a request can take
    // the user's input; without a browser the cause is kPageAlone.
    CefRefPtr<CefBrowserHost> host = browser && in_user_event ? browser->GetHost() : nullptr;
    return host && host->TakeUserInput(kUserAskSpan) ? DownloadCause::kUserAction
                                                     : DownloadCause::kPageAlone;
}

// The checks run in this order and the first match wins; the payment origin is tested only after
// all three service paths have failed.
BrowserDownloadRoute ChooseBrowserDownloadRoute(const std::wstring& url) {
    if (IsServicePageUnder(url, kPreparedPath)) {
        return BrowserDownloadRoute::kPrepared;
    }
    if (IsServicePageUnder(url, kProblemSetPath)) {
        return BrowserDownloadRoute::kProblemSet;
    }
    if (IsServicePageUnder(url, kResourceFolder)) {
        return BrowserDownloadRoute::kResource;
    }
    if (IsPaymentAddress(url)) {
        return BrowserDownloadRoute::kPayment;
    }
    return BrowserDownloadRoute::kOther;
}

std::wstring ProposedResourceName(const std::wstring& url) {
    const std::string text = WideToUtf8(url);
    // The key is searched in the whole address, not only its query, and "msvkName" is tried only
    // when "mxhjName" is absent.
    size_t key = text.find("mxhjName");
    if (key == std::string::npos) {
        key = text.find("msvkName");
    }
    if (key == std::string::npos) {
        return {};
    }
    const size_t equals = text.find('=', key);
    if (equals == std::string::npos) {
        return {};
    }
    // Everything after the first '=' that follows the key is taken: "?mxhjName=a%20b.pdf&y=1"
    // gives "a b.pdf&y=1" before the path parts are stripped.
    std::wstring name = StripPathParts(Utf8ToWide(UrlDecode(text.substr(equals + 1))));
    // Cuts the decoded wide text to 259 characters; a shorter name stays whole.
    return name.substr(0, 259);
}

RouteResult StartPreparedDownload(const DownloadHost& host, const PageDownloadPlan& plan,
                                  const std::wstring& asked, const std::string& url) {
    // Unpacks the plan's folder, name and match text into the fuller overload.
    return StartPreparedDownload(host, plan.m_DownloadFolder, plan.m_PageDownloadName,
                                 plan.m_PageDownloadMatch, asked, url);
}

void DownloadObject(const DownloadHost& host, const PageDownloadPlan& plan, const std::wstring& url,
                    const std::wstring& name, win::HWND video_window) {
    // The problem-set and payment routes have no branch here, so their addresses reach the refusal
    // log.
    if (IsServicePageUnder(url, kPreparedPath)) {
        StartPreparedDownload(host, plan, name, WideToUtf8(url));
        return;
    }
    if (IsServicePageUnder(url, kResourceFolder)) {
        // The Save dialog stays over the video pop-up while one is open.
        DownloadHost dialog_host = host;
        // A handle whose pop-up has already closed fails IsWindow, and the dialog then keeps the
        // host's owner.
        if (video_window && win::IsWindow(video_window)) {
            dialog_host.owner = video_window;
        }
        StartDownloadWithDialog(dialog_host, SaveFilters::kPage, StripPathParts(name),
                                ExtensionOf(name), WideToUtf8(url));
        return;
    }
    // The refusal is logged under the host's cause.
    LogDownloadRefusal(host.cause, L"page download of %ls ignored: not the service's", url.c_str());
}
