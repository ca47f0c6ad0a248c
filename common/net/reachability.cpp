/*
 * Tests whether a host accepts a TCP connection, using libcurl in connect-only mode with proxies
 * disabled, so no request is sent. IsHostReachable splits the text into host and port and spends
 * one deadline of kReachabilityBudgetMs across up to four TryConnect calls, each given only the
 * time left. IsUrlHostReachable takes the host from a URL and falls back to UploadHost.
 * TryConnectPort80 makes one 5 s attempt.
 */
#include "common/net/reachability.h"

#include <chrono>
#include <thread>

#include "common/net/curl_handle.h"
#include "common/net/service_root.h"
#include "weburl/web_url.h"

namespace mirel {

namespace {

using Clock = std::chrono::steady_clock;

// A connection attempt bounded by the time given, name lookup included
// (libcurl resolves on a thread of its own, so the bound holds for it too).
bool TryConnect(const std::string& host, int port, long timeout_ms,
                const std::atomic<bool>* stop = nullptr) {
    // Once the deadline has passed, RemainingMs gives zero or less, and the attempt is skipped
    // without a connection.
    if (timeout_ms <= 0 || (stop && stop->load())) {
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
    curl_easy_setopt(curl.get(), CURLOPT_CONNECT_ONLY, 1L);
    // An empty proxy string makes libcurl use no proxy, even one named in the environment, so the
    // host itself is tested.
    curl_easy_setopt(curl.get(), CURLOPT_PROXY, "");
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT_MS, timeout_ms);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, timeout_ms);
    if (stop) {
        EndTransferWhenStopped(curl.get(), stop);
    }
    return PerformTransfer(curl.get()) == CURLE_OK;
}

long RemainingMs(Clock::time_point deadline) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
}

}  // namespace

bool IsUrlHostReachable(const char* url, const std::atomic<bool>* stop) {
    std::string host = url ? UrlHostText(url) : std::string();
    return IsHostReachable(host.empty() ? UploadHost() : host, stop);
}

bool IsHostReachable(const std::string& text, const std::atomic<bool>* stop) {
    std::string host;
    int port = 80;
    if (!ParseHostPort(text, host, port)) {
        return false;
    }
    // One deadline for all tries. If the first try times out after 5000 ms, the remaining time is
    // at most zero and the later tries return false at once.
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kReachabilityBudgetMs);
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (TryConnect(host, port, RemainingMs(deadline), stop)) {
            return true;
        }
        if (stop && stop->load()) {
            return false;
        }
        // Only the first failure pauses, for 100 ms. Later tries follow without a pause.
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
    // Any port the text names is parsed but not used, so the attempt always goes to port 80.
    if (!ParseHostPort(host, name, port)) {
        return false;
    }
    return TryConnect(name, 80, 5000);
}

}  // namespace mirel
