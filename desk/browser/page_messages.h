#pragma once

// The page messages of the main browser client's browsers: what a row's
// handler gets, and the table the client takes them from.

#include "desk/browser/message_table.h"
#include "platform/cef/cef_browser.h"
#include "platform/cef/cef_process_message.h"

class WebClient;

struct PageMessage {
    WebClient& client;
    CefRefPtr<CefBrowser> browser;
    CefProcessId source;
    CefRefPtr<CefProcessMessage> message;
    // The message's arguments, as its row's check found them.
    CefRefPtr<CefListValue> arguments;
};

using PageMessageTable = MessageTable<PageMessage>;
