#pragma once

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "weburl/web_url.h"

namespace mirel {

struct CurlEasyCleanup {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct CurlSlistCleanup {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

struct CurlUrlCleanup {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

using CurlHandle = std::unique_ptr<CURL, CurlEasyCleanup>;
using CurlHeaderList = std::unique_ptr<curl_slist, CurlSlistCleanup>;
using CurlUrl = std::unique_ptr<CURLU, CurlUrlCleanup>;

// An http or https address as libcurl reads it for a transfer (its own URL
// parser), kept for the transfer (CURLOPT_CURLU): the origin a caller checks
// is the one libcurl connects to. Null, and the origin untouched, unless
// ParseWebOrigin reads the same scheme, host and port from it: an address
// that the two read differently ("host\@other", a user part, "127.1", a
// host in percent escapes, blanks or control characters) is refused rather
// than checked by one reading and fetched by the other.
CurlUrl ParseFetchUrl(const std::string& url, WebOrigin& origin);

// Options every request of the program carries: no signals (time-outs work
// on worker threads), plain and secure HTTP only, certificate and host
// verification against the system's CA store or the "ca_file" setting, and
// libcurl's trace only with the debug setting (it prints cookies).
void ApplyCommonCurlOptions(CURL* curl);

// Sets the request's connect and total time-outs. The "request_timeout"
// setting (whole seconds, 1 to 3600), where set, takes the total's place
// and bounds the connect: a deployment on a slow or a fast network, or a
// test of a service that never answers, sets it without a rebuild.
void SetRequestTimeouts(CURL* curl, long connect_seconds, long total_seconds);

// Makes the request a POST of the body, which libcurl reads from the
// caller's string during the transfer (it must outlive it).
void SetPostBody(CURL* curl, const std::string& body);

// Appends a header line; false when libcurl cannot allocate it.
bool AppendHeader(CurlHeaderList& list, const char* line);

// The HTTP status of the last transfer on the handle, 0 when none arrived.
long ResponseStatus(CURL* curl);

// How often a stoppable transfer looks at its flag, whatever the peer does.
inline constexpr std::chrono::milliseconds kStopLookInterval{50};

// A transfer on the handle ends (CURLE_ABORTED_BY_CALLBACK) within
// kStopLookInterval after `stop` becomes true when it runs through
// PerformTransfer, also while the peer is silent or a connection is being
// made; inside libcurl's own blocking waits (an FTP server's last answer)
// within about a second. How a worker is asked to end without being killed.
// The flag must outlive the transfer; null unmarks the handle.
void EndTransferWhenStopped(CURL* curl, const std::atomic<bool>* stop);

// A new easy handle whose transfers end with `stop` (EndTransferWhenStopped;
// none with a null flag), for the requests that take a caller's handle;
// null when libcurl cannot make one.
CURL* NewEasyHandle(const std::atomic<bool>* stop);

// Performs the handle's transfer as curl_easy_perform does, watching the
// flag EndTransferWhenStopped gave it. Every transfer of the program goes
// through here.
CURLcode PerformTransfer(CURL* curl);

}  // namespace mirel
