/*
 * Sets options on, or reads results from, a libcurl easy handle that the caller owns, and grows
 * header lists while ownership stays in a CurlHeaderList.
 */
#include "desk/app/net/curl_handle.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/win/settings.h"

namespace mirel {

void ApplyCommonCurlOptions(CURL* curl) {
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 makes libcurl check that the certificate names the host, not only that it is
    // signed.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    std::string ca_file = GetSetting("ca_file", "");
    // With no ca_file setting, libcurl's built-in CA location stays in force.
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
    // Four characters at most and digits only, so strtol cannot overflow and signs or spaces are
    // refused. "90" gives 90, while "0", "3601" and "-5" give 0.
    if (text.empty() || text.size() > 4 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return 0;
    }
    const long seconds = std::strtol(text.c_str(), nullptr, 10);
    return seconds >= 1 && seconds <= 3600 ? seconds : 0;
}

}  // namespace

void SetRequestTimeouts(CURL* curl, long connect_seconds, long total_seconds) {
    if (const long setting = RequestTimeoutSetting(); setting > 0) {
        total_seconds = setting;
        // Example: connect 10 and total 30 with the setting 5 become 5 and 5; with the setting 60
        // they become 10 and 60.
        connect_seconds = std::min(connect_seconds, setting);
    }
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, connect_seconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, total_seconds);
}

void SetPostBody(CURL* curl, const std::string& body) {
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // The size is set so libcurl does not measure the body with strlen, and a NUL byte inside it
    // does not cut it short.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
}

bool AppendHeader(CurlHeaderList& list, const char* line) {
    curl_slist* grown = curl_slist_append(list.get(), line);
    if (!grown) {
        return false;
    }
    // The returned head still holds the old nodes, so ownership moves to grown without freeing
    // them; on failure the old list stays owned and intact.
    list.release();
    list.reset(grown);
    return true;
}

long ResponseStatus(CURL* curl) {
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

}  // namespace mirel
