#pragma once

// Downloads that pages start: the page message "downloadObject" and the
// engine's own downloads of the browser client (web_client_download.cpp).
// Every one becomes a Grablet task (desk/transfer); the engine never writes
// a file itself.

#include <chrono>
#include <string>

#include "desk/browser/page_transfer.h"
#include "desk/transfer/download_routes.h"
#include "platform/cef/cef_browser.h"
#include "platform/win/ui/types.h"

// How soon after the user's own input on a page's view a request of that
// page is the user's: a click on a paper's link asks within a moment, and
// a page kept busy a few seconds more still answers the user's click.
inline constexpr std::chrono::seconds kUserAskSpan{5};

// Who asks for a download: the user when the page asked while it handled
// an input event of the user's (`in_user_event`: its message was sent in
// the user's trusted press, click or key, CefProcessMessage::
// IsSentInUserEvent, or its download came of a link the user followed,
// CefDownloadItem::IsStartedByUserGesture) and its view had the user's own
// input (a press of the pointer or a key that the display delivered, which
// neither the page nor its web process can make) within kUserAskSpan that no
// earlier request took; the page on its own otherwise. Each input lets one
// request through, as browsers let a page download again after each
// interaction, and only a request of the user's event takes it: what the
// page asks meanwhile on its own (a flood from a timer) never takes the
// user's click from the user. UI thread.
DownloadCause WhoAsks(CefRefPtr<CefBrowser> browser, bool in_user_event);

// Whoever makes the video pop-up: its window while one is on show, else
// null. The Save dialog and the prompts of a download its page starts, and
// the Save dialog of any page's "downloadObject", stay over that window.
class VideoWindowKeeper {
public:
    virtual win::HWND VideoWindow() const = 0;

protected:
    ~VideoWindowKeeper() = default;
};

// "downloadObject" (address, file name), on the UI thread, asked as the
// host's cause says. Only addresses of the service's own origin are taken:
// under
// "/service/mxhj/mxhj/resource" the download "Dialog1" prepared (`plan`,
// the main browser client's; only when the name equals its match text),
// into the folder it gave inside the user's download folder; under
// "/source/" wherever the user chooses in the Save dialog, owned by
// `video_window` (the video pop-up on show, may be null) while it is a
// window, else by the host's owner. Anything else is ignored.
void DownloadObject(const DownloadHost& host, const PageDownloadPlan& plan, const std::wstring& url,
                    const std::wstring& name, win::HWND video_window);

// The prepared route (download_routes.h) with the plan "Dialog1" made, for
// a download asked for under the name `asked`.
RouteResult StartPreparedDownload(const DownloadHost& host, const PageDownloadPlan& plan,
                                  const std::wstring& asked, const std::string& url);

// Which way an engine download goes, by its address.
enum class BrowserDownloadRoute {
    kPrepared,    // the service's "/service/mxhj/mxhj/resource": "Dialog1"'s download
    kProblemSet,  // the service's "/service/msct/problem/addDownload": "题集.mr"
    kResource,    // the service's "/source/": the name from the address
    kPayment,     // the payment provider's downloads
    kOther,       // nothing is downloaded
};
BrowserDownloadRoute ChooseBrowserDownloadRoute(const std::wstring& url);

// The name a "/source/" address proposes: the value of its "mxhjName" (else
// "msvkName") parameter, everything after the first "=" to the end,
// percent-decoded UTF-8, at most 259 characters, without separators; empty
// without either key.
std::wstring ProposedResourceName(const std::wstring& url);
