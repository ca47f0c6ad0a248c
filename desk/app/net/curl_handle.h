#pragma once

#include <curl/curl.h>

#include <memory>
#include <string>

namespace mirel {

struct CurlEasyCleanup {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct CurlSlistCleanup {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

using CurlHandle = std::unique_ptr<CURL, CurlEasyCleanup>;
using CurlHeaderList = std::unique_ptr<curl_slist, CurlSlistCleanup>;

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

}  // namespace mirel
