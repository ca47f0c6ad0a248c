// Stands in until the section pages' DOM listeners are built.

#include "desk/browser/dom_page_message.h"

void SendDomPageMessage(CefRefPtr<CefBrowser> /*browser*/, int /*kind*/) {}
