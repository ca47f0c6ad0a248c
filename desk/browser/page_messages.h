#pragma once

// The page messages of the main browser client's browsers: what a row's
// handler gets, the readers of its values, and the table the client takes
// them from.

#include <string>

#include "desk/browser/message_table.h"
#include "platform/cef/cef_browser.h"
#include "platform/cef/cef_process_message.h"

class WebClient;

struct PageMessage {
    WebClient& client;
    CefRefPtr<CefBrowser> browser;
    CefProcessId source;
    CefRefPtr<CefProcessMessage> message;
    // The message's arguments as the page sent them (read through the
    // list's getters: a missing or mistyped value is empty or 0).
    CefRefPtr<CefListValue> arguments;
};

// A page's values as sent: a value that is missing, null or of another kind
// reads as an empty text or 0.
namespace page_values {

inline std::string Utf8(const PageMessage& page, int index) {
    return page.arguments->GetString(index).ToString();
}

inline std::wstring Wide(const PageMessage& page, int index) {
    return page.arguments->GetString(index).ToWString();
}

inline int Int(const PageMessage& page, int index) {
    return page.arguments->GetInt(index);
}

}  // namespace page_values

// The pages' messages are read as sent, never refused for their values.
class PageMessageTable : public MessageTable<PageMessage> {
public:
    PageMessageTable() : MessageTable<PageMessage>(ArgumentReading::kAsSent) {}
};

// Why a browser client does not take the message from its sender, or
// nothing: a page's message must come from a document of the service's
// origin, and the render side's own messages from the render side.
std::string PageMessageSenderProblem(CefRefPtr<CefBrowser> browser, CefProcessMessage& message,
                                     const std::string& name);
