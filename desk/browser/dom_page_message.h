#pragma once

// Tells a section page's DOM listeners that the page has loaded: kind 0
// "Message.XT", 1 "Message.SNMR", 2 "Message.CTBJ".

#include "platform/cef/cef_browser.h"

void SendDomPageMessage(CefRefPtr<CefBrowser> browser, int kind);
