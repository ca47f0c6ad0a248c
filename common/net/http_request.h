#pragma once

#include <curl/curl.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "common/net/curl_handle.h"

namespace mirel {

// The largest reply a string request keeps in memory; a longer one ends the
// transfer with CURLE_WRITE_ERROR.
inline constexpr std::size_t kMaxReplyBytes = 16u * 1024u * 1024u;

// Results of HttpDownloadFile beyond libcurl's own codes.
inline constexpr int kDownloadFileNotOpened = 1001;
inline constexpr int kDownloadNothingWritten = 1002;
// The body grew (or was announced) past the download's byte limit.
inline constexpr int kDownloadTooLarge = 1003;
// The whole body arrived and its judge refused it.
inline constexpr int kDownloadRefused = 1004;

// What a download may bring. A download past its limit, or refused, keeps
// nothing and leaves the old file as it was.
struct DownloadLimits {
    // The most bytes the body may hold; 0: no limit.
    std::uint64_t max_bytes = 0;
    // Judges the whole body in its temporary file (UTF-8 path) before it
    // replaces the old file; false refuses it.
    std::function<bool(const std::string& temporary_path)> accept;
    // False for a copy fetched again at every use: the file is still
    // replaced whole, but nothing waits for the disk (see PartialFile).
    bool durable = true;
};

// libcurl write callback: appends the bytes to the std::string the user data
// points to. A null string or data pointer, or a reply that would grow past
// kMaxReplyBytes, ends the transfer with a write error.
size_t CurlWriteStringCallback(char* data, size_t size, size_t count, void* reply);

// libcurl write callback of HttpDownloadFile: writes into the open file of the
// DownloadTarget it is given, but only the body of a successful (2xx) reply;
// an error page (the server's "404 Not Found" page and every other one) ends
// the transfer before a byte of it reaches the file.
size_t CurlWriteFileSkip404(char* data, size_t size, size_t count, void* target);

// The blocking requests. Each performs one request and returns libcurl's
// result code; the reply is appended to. An HTTP status of 400 or more is
// CURLE_HTTP_RETURNED_ERROR with nothing appended, so an error page is never
// taken for an answer. Redirects are not followed.
//
// HttpPost and HttpGet take an easy handle made by the caller and clean it up
// in every case; a null handle gives CURLE_FAILED_INIT and sends nothing.
CURLcode HttpPost(const std::string& url, const std::string& body, std::string& reply, CURL* curl);
CURLcode HttpGet(const std::string& url, std::string& reply, CURL* curl);

// As HttpGet, but never in libcurl's trace, also with the debug setting:
// for an address that carries a secret (a session key in its query).
CURLcode HttpGetUntraced(const std::string& url, std::string& reply, CURL* curl);

// As HttpPost and HttpGet, for callers that judge the service's error replies
// themselves: a reply of any HTTP status is delivered whole (an error page
// too) and the result is CURLE_OK whenever a reply arrived; `status` gets
// the HTTP status (0 when none arrived).
CURLcode HttpPostWithStatus(const std::string& url, const std::string& body, std::string& reply,
                            long* status, CURL* curl);
CURLcode HttpGetWithStatus(const std::string& url, std::string& reply, long* status, CURL* curl);

// The same over a handle of their own (CURLE_FAILED_INIT when none can be
// made), with the certificate and host name checked, and never in libcurl's
// trace: their addresses and bodies carry provider codes, tokens and keys.
CURLcode HttpsPost(const std::string& url, const std::string& body, std::string& reply);
CURLcode HttpsGet(const std::string& url, std::string& reply);

// Downloads the URL into the file at path (UTF-8 on disk). The reply goes to
// a temporary file beside it that replaces the old file only once the whole
// body has arrived, so a failed download leaves the old file as it was.
// 0 on success; CURLE_FAILED_INIT without a handle; kDownloadFileNotOpened
// when the file cannot be written; kDownloadNothingWritten for an empty reply
// or a 404; CURLE_HTTP_RETURNED_ERROR for any other non-2xx status; otherwise
// libcurl's code.
int HttpDownloadFile(const std::wstring& url, const std::wstring& path);

// HttpDownloadFile with a UTF-8 URL and file path and time-outs of the
// caller's choice, for callers that must not wait 20 s, and limits:
// kDownloadTooLarge once the body passes max_bytes (at once when the reply
// announces more), kDownloadRefused when `accept` refuses the body.
int DownloadUrlToFile(const std::string& url, const std::string& path, long connectSeconds,
                      long totalSeconds, const DownloadLimits& limits = {});

// DownloadUrlToFile that a worker can end through `stop`; an ended download
// keeps the old file.
int DownloadUrlToFileUnlessStopped(const std::string& url, const std::string& path,
                                   long connectSeconds, long totalSeconds,
                                   const std::atomic<bool>& stop,
                                   const DownloadLimits& limits = {});

}  // namespace mirel
