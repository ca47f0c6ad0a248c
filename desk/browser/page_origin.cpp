#include "desk/browser/page_origin.h"

#include <algorithm>
#include <cctype>

#include "desk/browser/bridge_log.h"
#include "platform/cef/cef_frame.h"

namespace {

std::string g_service_root;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool AllDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](unsigned char c) { return std::isdigit(c) != 0; });
}

}  // namespace

std::string UrlOrigin(const std::string& url) {
    size_t colon = url.find("://");
    if (colon == std::string::npos) {
        return {};
    }
    std::string scheme = Lower(url.substr(0, colon));
    std::string default_port;
    if (scheme == "http") {
        default_port = "80";
    } else if (scheme == "https") {
        default_port = "443";
    } else {
        return {};
    }
    size_t start = colon + 3;
    size_t end = url.find_first_of("/?#\\", start);
    std::string authority =
        url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Whatever stands before the last "@" is a user name, never the host.
    size_t at = authority.rfind('@');
    if (at != std::string::npos) {
        authority = authority.substr(at + 1);
    }
    std::string host;
    std::string port;
    if (!authority.empty() && authority[0] == '[') {
        size_t close = authority.find(']');
        if (close == std::string::npos) {
            return {};
        }
        host = authority.substr(0, close + 1);
        std::string rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest[0] != ':') {
                return {};
            }
            port = rest.substr(1);
        }
    } else {
        size_t port_colon = authority.rfind(':');
        host = authority.substr(0, port_colon);
        if (port_colon != std::string::npos) {
            port = authority.substr(port_colon + 1);
        }
    }
    if (host.empty()) {
        return {};
    }
    if (port.empty()) {
        port = default_port;
    } else if (!AllDigits(port) || port.size() > 5) {
        return {};
    } else {
        port = std::to_string(std::stoi(port));
    }
    return scheme + "://" + Lower(host) + ":" + port;
}

void SetBridgeServiceRoot(const std::string& service_root) {
    g_service_root = service_root;
}

bool PageMayUseBridge(CefRefPtr<CefV8Context> context) {
    if (!context) {
        return false;
    }
    CefRefPtr<CefFrame> frame = context->GetFrame();
    std::string url = frame ? frame->GetURL().ToString() : std::string();
    std::string origin = UrlOrigin(url);
    if (!origin.empty() && origin == UrlOrigin(g_service_root)) {
        return true;
    }
    BridgeLog(BridgeLogLevel::kWarn, "page bridge refused to %s (not a page of the service)",
              url.c_str());
    return false;
}
