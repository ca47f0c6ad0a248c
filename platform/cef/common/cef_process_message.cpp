#include "platform/cef/cef_process_message.h"

CefRefPtr<CefProcessMessage> CefProcessMessage::Create(const CefString& name) {
    return new CefProcessMessage(name, CefListValue::Create());
}

CefRefPtr<CefProcessMessage> CefProcessMessage::Copy() {
    return new CefProcessMessage(name_, arguments_->Copy());
}

CefRefPtr<CefProcessMessage> CefProcessMessage::CreateReceived(const CefString& name,
                                                               CefRefPtr<CefListValue> arguments) {
    if (!arguments) {
        arguments = CefListValue::Create();
    }
    arguments->MarkReadOnly();
    return new CefProcessMessage(name, std::move(arguments));
}
