#pragma once

// What every browser client of the program does with the engine's own
// downloads: the service's resource files ("/source/") go to Grablet through
// the Save dialog, and the engine's transfer is cancelled before it writes
// anything. The main browser client and the answer and video browser client
// share this code; each keeps its own set of handed-over downloads.

#include <cstdint>
#include <set>
#include <string>

#include "desk/transfer/download_routes.h"
#include "platform/cef/cef_browser.h"
#include "platform/cef/cef_download.h"

// The "/source/" route: the name from the address ("mxhjName", else
// "msvkName"), the extension from the engine's suggested name (".osl" takes
// the address name's own, and an address name without one is a bad link),
// the Save dialog, and the page's "cancelDown" with "1" (started) or "0"
// (cancelled), once the dialog has answered (kPending: a page's own dialog,
// which answers later; the page hears then, a refusal too). `url` is UTF-8.
RouteResult StartResourceDownload(CefRefPtr<CefBrowser> browser, const DownloadHost& host,
                                  const std::string& url, const std::wstring& suggested_name);

// The engine reported on a download: its own transfer is cancelled at its
// first report, and the page hears "cancelDown" "0" once it ends, unless
// Grablet took it over or a page's own Save dialog will answer (its id in
// `handed`, which it leaves).
void EndEngineDownload(std::set<uint32_t>& handed, CefRefPtr<CefBrowser> browser,
                       CefRefPtr<CefDownloadItem> download_item,
                       CefRefPtr<CefDownloadItemCallback> callback);
