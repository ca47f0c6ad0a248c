#include "desk/browser/page_origin.h"

#include "desk/browser/bridge_log.h"
#include "platform/cef/cef_frame.h"
#include "weburl/web_url.h"

namespace {

// The service's origin; none (no page may use the bridge) until the
// program has named a service root that is a web address.
bool g_service_known = false;
mirel::WebOrigin g_service;

}  // namespace

void SetBridgeServiceRoot(const std::string& service_root) {
    g_service_known = mirel::ParseWebOrigin(service_root, g_service);
}

bool IsServiceOrigin(const std::string& url, const std::string& service_root) {
    mirel::WebOrigin page;
    mirel::WebOrigin service;
    return mirel::ParseWebOrigin(service_root, service) && mirel::ParseWebOrigin(url, page) &&
           page == service;
}

bool PageMayUseBridge(CefRefPtr<CefV8Context> context) {
    if (!context) {
        return false;
    }
    CefRefPtr<CefFrame> frame = context->GetFrame();
    std::string url = frame ? frame->GetURL().ToString() : std::string();
    mirel::WebOrigin page;
    if (g_service_known && mirel::ParseWebOrigin(url, page) && page == g_service) {
        return true;
    }
    BridgeLog(BridgeLogLevel::kWarn, "page bridge refused to %s (not a page of the service)",
              url.c_str());
    return false;
}
