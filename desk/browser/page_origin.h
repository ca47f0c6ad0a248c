#pragma once

// Which pages may use the page bridge: only documents of the service (the
// service root's scheme, host and port, compared as mirel::ParseWebOrigin
// reads them). The render side learns the service root from the program
// when its web process starts.

#include <string>

#include "platform/cef/cef_v8.h"
#include "weburl/web_url.h"

// The service's origin as the web process's application object keeps it,
// set once at the process's start and read on the same (render) thread.
class BridgeOrigin {
public:
    // None (no page may use the bridge) until the program names a service
    // root that is a web address.
    void SetBridgeServiceRoot(const std::string& service_root);
    // True when the document of the context was loaded from the service.
    bool PageMayUseBridge(CefRefPtr<CefV8Context> context) const;

private:
    bool m_ServiceKnown = false;
    mirel::WebOrigin m_Service;
};

// True when the address is of the service root's origin: the one rule of
// both sides, the program's own check of a message's sender included.
bool IsServiceOrigin(const std::string& url, const std::string& service_root);
