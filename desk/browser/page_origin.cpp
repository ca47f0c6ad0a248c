/*
 * Decides which documents may use the page bridge by comparing origins. BridgeOrigin parses the
 * service root once and keeps it, while IsServiceOrigin parses both addresses again on every call.
 */
#include "desk/browser/page_origin.h"

#include "desk/browser/bridge_log.h"
#include "platform/cef/cef_frame.h"

void BridgeOrigin::SetBridgeServiceRoot(const std::string& service_root) {
    // A root that fails to parse leaves the origin unknown, and every page is then refused; a
    // later call replaces the earlier result.
    m_ServiceKnown = mirel::ParseWebOrigin(service_root, m_Service);
}

bool IsServiceOrigin(const std::string& url, const std::string& service_root) {
    mirel::WebOrigin page;
    mirel::WebOrigin service;
    return mirel::ParseWebOrigin(service_root, service) && mirel::ParseWebOrigin(url, page) &&
           page == service;
}

bool BridgeOrigin::PageMayUseBridge(CefRefPtr<CefV8Context> context) const {
    // A null context is refused without a log entry.
    if (!context) {
        return false;
    }
    CefRefPtr<CefFrame> frame = context->GetFrame();
    std::string url = frame ? frame->GetURL().ToString() : std::string();
    mirel::WebOrigin page;
    if (m_ServiceKnown && mirel::ParseWebOrigin(url, page) && page == m_Service) {
        return true;
    }
    // Every other refusal is logged with the frame's address as it was read.
    BridgeRefusal("page bridge refused to %s (not a page of the service)", url.c_str());
    return false;
}
