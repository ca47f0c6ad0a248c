/*
 * Runs libcurl transfers into either a capped in-memory string or a PartialFile. All string
 * requests go through PerformStringRequest, which takes over the handle through CurlHandle,
 * applies the shared options, sets the URL, callback and time-outs, and either fails on HTTP
 * errors or reports the status. Downloads go through DownloadToFile, which shares a DownloadTarget
 * with CurlWriteFileSkip404. The callback judges the status once and enforces the byte limit.
 * DownloadToFile then turns the outcome into one result code, checked in a fixed order, and only
 * after every check passes does it commit the file.
 */
#include "common/net/http_request.h"

#include <algorithm>

#include "common/net/curl_handle.h"
#include "common/net/partial_file.h"
#include "common/sysutil/text_conversion.h"
#include "platform/win/files.h"

namespace mirel {

namespace {

// State of one download, shared with its write callback: the handle the status is read from, the
// file being filled, the byte limit (0 for none), whether the status has been judged, and whether
// the limit ended the transfer.
struct DownloadTarget {
    CURL* curl = nullptr;
    PartialFile* file = nullptr;
    std::uint64_t max_bytes = 0;
    bool status_checked = false;
    bool too_large = false;
};

bool IsSuccessStatus(long status) {
    return status >= 200 && status < 300;
}

// Declared ahead so that the public wrappers below can call it; it is defined in the anonymous
// namespace at the end.
int DownloadToFile(const std::string& url, const std::string& path, long connectSeconds,
                   long totalSeconds, const std::atomic<bool>* stop, const DownloadLimits& limits);

// With `status`, a reply of any status is delivered whole and its status
// written there; without, a status of 400 or more fails the request.
// `untraced`: never in libcurl's trace, whatever the debug setting says.
CURLcode PerformStringRequest(CurlHandle curl, const std::string& url, const std::string* body,
                              std::string& reply, long connect_seconds, long total_seconds,
                              long* status = nullptr, bool untraced = false) {
    // Reset first, so that the early return for a null handle still reports 0, meaning no reply
    // arrived.
    if (status) {
        *status = 0;
    }
    if (!curl) {
        return CURLE_FAILED_INIT;
    }
    CURL* handle = curl.get();
    // The shared options go first, so that the settings below, such as switching the trace off,
    // override them.
    ApplyCommonCurlOptions(handle);
    if (untraced) {
        curl_easy_setopt(handle, CURLOPT_VERBOSE, 0L);
    }
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_READFUNCTION, nullptr);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, CurlWriteStringCallback);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &reply);
    // With a status pointer, errors are not failures: the error page lands in reply and the status
    // is read after the transfer, even one that failed.
    curl_easy_setopt(handle, CURLOPT_FAILONERROR, status ? 0L : 1L);
    SetRequestTimeouts(handle, connect_seconds, total_seconds);
    if (body) {
        SetPostBody(handle, *body);
    }
    const CURLcode result = PerformTransfer(handle);
    if (status) {
        *status = ResponseStatus(handle);
    }
    return result;
}

}  // namespace

size_t CurlWriteStringCallback(char* data, size_t size, size_t count, void* reply) {
    auto* text = static_cast<std::string*>(reply);
    if (!text || !data) {
        return 0;
    }
    size_t bytes = size * count;
    // std::min clamps the room at 0 when the string already holds the cap or more, so the unsigned
    // subtraction cannot wrap. Example: with 100 bytes left, a 200-byte chunk is refused whole,
    // and returning 0 makes libcurl end with a write error.
    if (bytes > kMaxReplyBytes - std::min(text->size(), kMaxReplyBytes)) {
        return 0;
    }
    text->append(data, bytes);
    return bytes;
}

size_t CurlWriteFileSkip404(char* data, size_t size, size_t count, void* target) {
    auto* download = static_cast<DownloadTarget*>(target);
    size_t bytes = size * count;
    if (bytes == 0) {
        return 0;
    }
    // The headers are complete by the first body chunk, so the status is judged there once; a
    // non-2xx reply returns 0 before writing, and libcurl ends the transfer.
    if (!download->status_checked) {
        if (!IsSuccessStatus(ResponseStatus(download->curl))) {
            return 0;
        }
        download->status_checked = true;
    }
    // Compares against the room left instead of adding to Written(), so no sum can overflow.
    // Example: limit 1000 with 900 written, a 200-byte chunk passes the 100 left, sets too_large
    // and writes nothing of that chunk.
    if (download->max_bytes != 0 && bytes > download->max_bytes - download->file->Written()) {
        download->too_large = true;
        return 0;
    }
    return download->file->Write(data, bytes) ? bytes : 0;
}

CURLcode HttpPost(const std::string& url, const std::string& body, std::string& reply, CURL* curl) {
    // The CurlHandle takes the caller's handle, so it is cleaned up on every return; the time-outs
    // are 5 s to connect and 20 s in all.
    return PerformStringRequest(CurlHandle(curl), url, &body, reply, 5, 20);
}

CURLcode HttpGet(const std::string& url, std::string& reply, CURL* curl) {
    return PerformStringRequest(CurlHandle(curl), url, nullptr, reply, 10, 10);
}

CURLcode HttpGetUntraced(const std::string& url, std::string& reply, CURL* curl) {
    return PerformStringRequest(CurlHandle(curl), url, nullptr, reply, 10, 10, nullptr, true);
}

CURLcode HttpPostWithStatus(const std::string& url, const std::string& body, std::string& reply,
                            long* status, CURL* curl) {
    // A local status stands in for a null pointer, so the deliver-any-status mode is still chosen
    // rather than failing on error codes.
    long ignored = 0;
    return PerformStringRequest(CurlHandle(curl), url, &body, reply, 5, 20,
                                status ? status : &ignored);
}

CURLcode HttpGetWithStatus(const std::string& url, std::string& reply, long* status, CURL* curl) {
    long ignored = 0;
    return PerformStringRequest(CurlHandle(curl), url, nullptr, reply, 10, 10,
                                status ? status : &ignored);
}

CURLcode HttpsPost(const std::string& url, const std::string& body, std::string& reply) {
    // A null result of curl_easy_init reaches PerformStringRequest, which returns
    // CURLE_FAILED_INIT without sending.
    return PerformStringRequest(CurlHandle(curl_easy_init()), url, &body, reply, 20, 20, nullptr,
                                true);
}

CURLcode HttpsGet(const std::string& url, std::string& reply) {
    return PerformStringRequest(CurlHandle(curl_easy_init()), url, nullptr, reply, 3, 3, nullptr,
                                true);
}

int HttpDownloadFile(const std::wstring& url, const std::wstring& path) {
    return DownloadUrlToFile(WideToUtf8(url), win::ToSystemPath(path), 20, 20);
}

int DownloadUrlToFile(const std::string& url, const std::string& path, long connectSeconds,
                      long totalSeconds, const DownloadLimits& limits) {
    return DownloadToFile(url, path, connectSeconds, totalSeconds, nullptr, limits);
}

int DownloadUrlToFileUnlessStopped(const std::string& url, const std::string& path,
                                   long connectSeconds, long totalSeconds,
                                   const std::atomic<bool>& stop, const DownloadLimits& limits) {
    return DownloadToFile(url, path, connectSeconds, totalSeconds, &stop, limits);
}

namespace {

int DownloadToFile(const std::string& url, const std::string& path, long connectSeconds,
                   long totalSeconds, const std::atomic<bool>* stop, const DownloadLimits& limits) {
    CurlHandle curl(curl_easy_init());
    if (!curl) {
        return CURLE_FAILED_INIT;
    }
    // The temporary file is opened before any network traffic, so an unwritable target fails at
    // once.
    PartialFile file(path, limits.durable);
    if (!file.IsOpen()) {
        return kDownloadFileNotOpened;
    }
    DownloadTarget target{curl.get(), &file, limits.max_bytes};
    ApplyCommonCurlOptions(curl.get());
    if (limits.max_bytes != 0) {
        // A reply that announces more ends before its body; one that lies
        // about its length is ended by the write callback.
        curl_easy_setopt(curl.get(), CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(limits.max_bytes));
    }
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, CurlWriteFileSkip404);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &target);
    SetRequestTimeouts(curl.get(), connectSeconds, totalSeconds);
    if (stop) {
        EndTransferWhenStopped(curl.get(), stop);
    }
    // The status is read even after a failed transfer: a non-2xx reply ends with the callback's
    // write error and must be reported by its status, while 0 (no reply) falls through.
    CURLcode result = PerformTransfer(curl.get());
    long status = ResponseStatus(curl.get());
    if (status != 0 && !IsSuccessStatus(status)) {
        return status == 404 ? kDownloadNothingWritten : CURLE_HTTP_RETURNED_ERROR;
    }
    // Checked before the generic result, because both an announced oversize
    // (CURLE_FILESIZE_EXCEEDED) and the callback's refusal come back as failures.
    if (target.too_large || result == CURLE_FILESIZE_EXCEEDED) {
        return kDownloadTooLarge;
    }
    if (result != CURLE_OK) {
        return result;
    }
    // An empty 2xx body gets the same code as a 404, and nothing is committed.
    if (file.Written() == 0) {
        return kDownloadNothingWritten;
    }
    // Finish comes before the judge, so that accept reads the complete temporary file, and Commit
    // runs only after it approves.
    if (!file.Finish()) {
        return CURLE_WRITE_ERROR;
    }
    if (limits.accept && !limits.accept(file.TemporaryPath())) {
        return kDownloadRefused;
    }
    return file.Commit() ? CURLE_OK : CURLE_WRITE_ERROR;
}

}  // namespace

}  // namespace mirel
