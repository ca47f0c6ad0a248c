#pragma once

// Which pages may use the page bridge: only documents of the service (the
// service root's scheme, host and port). The render side learns the service
// root from the program when its web process starts.

#include <string>

#include "platform/cef/cef_v8.h"

// "scheme://host:port" of an http(s) address in lower case, with the default
// port written out; empty when the address has none (about:, data:, file:,
// javascript:, malformed).
std::string UrlOrigin(const std::string& url);

void SetBridgeServiceRoot(const std::string& service_root);

// True when the document of the context was loaded from the service.
bool PageMayUseBridge(CefRefPtr<CefV8Context> context);
