/*
 * Wraps libcurl for the program's HTTP requests: an address check that libcurl and ParseWebOrigin
 * read alike, the options every request carries, time-outs with a setting override, POST bodies,
 * header lists and transfers that can be stopped. EndTransferWhenStopped stores the stop flag both
 * as the handle's private pointer and as its progress callback's data. PerformTransfer reads the
 * flag back: with one set, it runs the handle in a multi handle of its own that polls every
 * kStopLookInterval, and otherwise it calls curl_easy_perform.
 */
#include "common/net/curl_handle.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/win/settings.h"

namespace mirel {

namespace {

struct CurlMultiCleanup {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
using CurlMulti = std::unique_ptr<CURLM, CurlMultiCleanup>;

// Reads back the flag that EndTransferWhenStopped stored as CURLOPT_PRIVATE; null when none was
// stored or the lookup fails.
const std::atomic<bool>* StopFlagOf(CURL* curl) {
    char* mark = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_PRIVATE, &mark) != CURLE_OK) {
        return nullptr;
    }
    return reinterpret_cast<const std::atomic<bool>*>(mark);
}

// libcurl's progress callback: its own blocking waits (an FTP server's
// final answer, the QUIT at a connection's end) look at it about once a
// second.
int StopTransferCallback(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* flag = static_cast<const std::atomic<bool>*>(stop);
    // A nonzero return makes libcurl abort the transfer with CURLE_ABORTED_BY_CALLBACK.
    return flag && flag->load() ? 1 : 0;
}

// A part of a parsed address; empty when libcurl has none.
std::string UrlPart(CURLU* url, CURLUPart part, unsigned int flags = 0) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, flags) != CURLUE_OK || !text) {
        return {};
    }
    std::string copy(text);
    // Text that libcurl allocates must go back through curl_free, so it is copied first.
    curl_free(text);
    return copy;
}

std::string AsciiLower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return text;
}

// The origin libcurl connects to, written as WebOrigin writes it.
bool CurlOrigin(CURLU* url, WebOrigin& origin) {
    // An address with a user, a password or an IPv6 zone id gets no origin, so ParseFetchUrl
    // refuses it.
    if (!UrlPart(url, CURLUPART_USER).empty() || !UrlPart(url, CURLUPART_PASSWORD).empty() ||
        !UrlPart(url, CURLUPART_ZONEID).empty()) {
        return false;
    }
    std::string host = AsciiLower(UrlPart(url, CURLUPART_HOST));
    // An IPv6 host loses its brackets, so "[::1]" becomes "::1"; the size > 2 test leaves "[]" as
    // it is.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    // CURLU_DEFAULT_PORT gives the scheme's port when none is written, for example 443 for https;
    // at most five digits keeps stoi within int.
    const std::string port = UrlPart(url, CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (host.empty() || port.empty() || port.size() > 5 ||
        port.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    origin.scheme = AsciiLower(UrlPart(url, CURLUPART_SCHEME));
    origin.host = std::move(host);
    origin.port = std::stoi(port);
    return true;
}

CURLcode ResultOfMulti(CURLMcode code) {
    // Any multi error other than out of memory is reported as a bad argument.
    return code == CURLM_OUT_OF_MEMORY ? CURLE_OUT_OF_MEMORY : CURLE_BAD_FUNCTION_ARGUMENT;
}

// The transfer in a multi handle of its own, so that the wait for the
// network wakes up every kStopLookInterval to look at the flag.
CURLcode PerformUnlessStopped(CURL* curl, const std::atomic<bool>& stop) {
    CurlMulti multi(curl_multi_init());
    if (!multi) {
        return CURLE_OUT_OF_MEMORY;
    }
    CURLMcode added = curl_multi_add_handle(multi.get(), curl);
    if (added != CURLM_OK) {
        return ResultOfMulti(added);
    }
    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    for (;;) {
        // The flag is checked before each step, so a flag already set stops the transfer before
        // any network work.
        if (stop.load()) {
            // A name lookup still running is left to its own thread.
            curl_easy_setopt(curl, CURLOPT_QUICK_EXIT, 1L);
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        int running = 0;
        const CURLMcode performed = curl_multi_perform(multi.get(), &running);
        if (performed != CURLM_OK) {
            result = ResultOfMulti(performed);
            break;
        }
        // No transfer is left running: this handle's done message gives the result, and without
        // one the result stays a bad argument.
        if (running == 0) {
            int left = 0;
            result = CURLE_BAD_FUNCTION_ARGUMENT;
            while (CURLMsg* message = curl_multi_info_read(multi.get(), &left)) {
                if (message->msg == CURLMSG_DONE && message->easy_handle == curl) {
                    result = message->data.result;
                }
            }
            break;
        }
        const auto wait = static_cast<int>(kStopLookInterval.count());
        // Waits at most the interval for socket activity, so the flag is seen in time even while
        // the peer is silent.
        const CURLMcode polled = curl_multi_poll(multi.get(), nullptr, 0, wait, nullptr);
        if (polled != CURLM_OK) {
            result = ResultOfMulti(polled);
            break;
        }
    }
    // The easy handle leaves the multi handle before the multi is cleaned up on return, so the
    // caller can reuse or free it.
    curl_multi_remove_handle(multi.get(), curl);
    return result;
}

}  // namespace

CurlUrl ParseFetchUrl(const std::string& url, WebOrigin& origin) {
    WebOrigin ours;
    // Both readings must succeed and agree on scheme, host and port; otherwise the result is null
    // and origin is left untouched.
    if (!ParseWebOrigin(url, ours)) {
        return nullptr;
    }
    CurlUrl parsed(curl_url());
    WebOrigin libcurls;
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK ||
        !CurlOrigin(parsed.get(), libcurls) || libcurls != ours) {
        return nullptr;
    }
    origin = std::move(ours);
    return parsed;
}

void EndTransferWhenStopped(CURL* curl, const std::atomic<bool>* stop) {
    // A null flag clears both the private pointer and the callback data, and turns progress
    // reporting off.
    curl_easy_setopt(curl, CURLOPT_PRIVATE, const_cast<std::atomic<bool>*>(stop));
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, stop ? StopTransferCallback : nullptr);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(stop));
    // A value of 0 is needed for libcurl to call the progress callback at all.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, stop ? 0L : 1L);
}

CURL* NewEasyHandle(const std::atomic<bool>* stop) {
    CURL* curl = curl_easy_init();
    if (curl && stop) {
        EndTransferWhenStopped(curl, stop);
    }
    return curl;
}

CURLcode PerformTransfer(CURL* curl) {
    const std::atomic<bool>* stop = StopFlagOf(curl);
    // Handles never marked use plain curl_easy_perform.
    return stop ? PerformUnlessStopped(curl, *stop) : curl_easy_perform(curl);
}

void ApplyCommonCurlOptions(CURL* curl) {
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    std::string ca_file = GetSetting("ca_file", "");
    if (!ca_file.empty()) {
        // libcurl copies the text, so the local string may go.
        curl_easy_setopt(curl, CURLOPT_CAINFO, ca_file.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_VERBOSE, IsDebugEnabled() ? 1L : 0L);
}

namespace {

// 0 where the setting is unset or no whole number of seconds in range.
long RequestTimeoutSetting() {
    const std::string text = GetSetting("request_timeout", "");
    // At most four digits, so strtol cannot overflow; "90" gives 90, while "0" or "5000" give 0.
    if (text.empty() || text.size() > 4 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return 0;
    }
    const long seconds = std::strtol(text.c_str(), nullptr, 10);
    return seconds >= 1 && seconds <= 3600 ? seconds : 0;
}

}  // namespace

void SetRequestTimeouts(CURL* curl, long connect_seconds, long total_seconds) {
    // The setting replaces the total and lowers the connect time-out when it is shorter: connect
    // 30 and total 300 with a setting of 10 give 10 and 10.
    if (const long setting = RequestTimeoutSetting(); setting > 0) {
        total_seconds = setting;
        connect_seconds = std::min(connect_seconds, setting);
    }
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, connect_seconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, total_seconds);
}

void SetPostBody(CURL* curl, const std::string& body) {
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // With the size given, libcurl sends body.size() bytes rather than stopping at a zero byte.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
}

bool AppendHeader(CurlHeaderList& list, const char* line) {
    curl_slist* grown = curl_slist_append(list.get(), line);
    if (!grown) {
        return false;
    }
    // release comes first because curl_slist_append returns the same first node, and reset with it
    // would otherwise free the list it just grew.
    list.release();
    list.reset(grown);
    return true;
}

long ResponseStatus(CURL* curl) {
    long status = 0;
    // status stays 0 when the call fails or no reply came.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

}  // namespace mirel
