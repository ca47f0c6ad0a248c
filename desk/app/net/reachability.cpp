/*
 * Tells whether a host accepts a TCP connection. UrlHostText cuts the host text from a URL, and
 * ParseHostPort splits and checks it. IsHostReachable then calls TryConnect up to four times
 * against one shared deadline, so retries never stretch the total past kReachabilityBudgetMs.
 * TryConnect opens a connection through libcurl but sends no request and uses no proxy.
 */
#include "desk/app/net/reachability.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "desk/app/net/curl_handle.h"
#include "desk/app/net/service_root.h"

namespace mirel {

namespace {

using Clock = std::chrono::steady_clock;

bool IsHostNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_';
}

bool IsAddress6Char(char c) {
    return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || (c >= '0' && c <= '9') || c == ':' ||
           c == '.';
}

// A connection attempt bounded by the time given, name lookup included
// (libcurl resolves on a thread of its own, so the bound holds for it too).
bool TryConnect(const std::string& host, int port, long timeout_ms) {
    // A spent budget must not reach libcurl as 0, which libcurl reads as no limit.
    if (timeout_ms <= 0) {
        return false;
    }
    CurlHandle curl(curl_easy_init());
    if (!curl) {
        return false;
    }
    bool literal6 = host.find(':') != std::string::npos;
    std::string url =
        "http://" + (literal6 ? "[" + host + "]" : host) + ":" + std::to_string(port) + "/";
    ApplyCommonCurlOptions(curl.get());
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    // CONNECT_ONLY stops once the connection is made; the empty proxy string turns proxies off,
    // including any set in the environment.
    curl_easy_setopt(curl.get(), CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_PROXY, "");
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT_MS, timeout_ms);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, timeout_ms);
    return curl_easy_perform(curl.get()) == CURLE_OK;
}

long RemainingMs(Clock::time_point deadline) {
    // The result is negative once the deadline has passed, which TryConnect treats as no time
    // left.
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
}

}  // namespace

std::string UrlHostText(const std::string& url) {
    size_t start = url.find("//");
    start = start == std::string::npos ? 0 : start + 2;
    size_t end = url.find_first_of("/?#", start);
    return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool ParseHostPort(const std::string& text, std::string& host, int& port) {
    // The last "@" ends any user part. Example: "u@[::1]:8080" gives host "::1" and port 8080,
    // while "host.lan:" gives port 80 because an empty port text keeps the default.
    size_t at = text.rfind('@');
    std::string rest = at == std::string::npos ? text : text.substr(at + 1);
    std::string port_text;
    if (!rest.empty() && rest.front() == '[') {
        size_t close = rest.find(']');
        if (close == std::string::npos) {
            return false;
        }
        host = rest.substr(1, close - 1);
        if (host.empty() || host.find(':') == std::string::npos) {
            return false;
        }
        for (char c : host) {
            if (!IsAddress6Char(c)) {
                return false;
            }
        }
        std::string tail = rest.substr(close + 1);
        if (!tail.empty()) {
            if (tail.front() != ':') {
                return false;
            }
            port_text = tail.substr(1);
        }
    } else {
        size_t colon = rest.find(':');
        host = rest.substr(0, colon);
        if (colon != std::string::npos) {
            port_text = rest.substr(colon + 1);
        }
        if (host.empty()) {
            return false;
        }
        for (char c : host) {
            if (!IsHostNameChar(c)) {
                return false;
            }
        }
    }
    port = 80;
    if (port_text.empty()) {
        return true;
    }
    // Five digits at most keeps atoi within int range; "00080" is taken as 80, while "0" and
    // "70000" are refused.
    if (port_text.size() > 5 || port_text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    port = std::atoi(port_text.c_str());
    return port > 0 && port <= 65535;
}

bool IsUrlHostReachable(const char* url) {
    // A null URL, or one whose host text is empty, tests UploadHost instead.
    std::string host = url ? UrlHostText(url) : std::string();
    return IsHostReachable(host.empty() ? UploadHost() : host);
}

bool IsHostReachable(const std::string& text) {
    std::string host;
    int port = 80;
    if (!ParseHostPort(text, host, port)) {
        return false;
    }
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kReachabilityBudgetMs);
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (TryConnect(host, port, RemainingMs(deadline))) {
            return true;
        }
        // Only the first failure waits 100 ms. Later attempts follow at once until the deadline
        // leaves no time, and from then on they return false without connecting.
        if (attempt == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    return false;
}

bool TryConnectPort80(const char* host) {
    if (!host) {
        return false;
    }
    std::string name;
    int port = 80;
    // Parsing only checks the text and drops any user part; the connection always goes to port 80,
    // whatever port the text names.
    if (!ParseHostPort(host, name, port)) {
        return false;
    }
    return TryConnect(name, 80, 5000);
}

}  // namespace mirel
