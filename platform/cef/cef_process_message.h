#pragma once

// A named message with an argument list, sent between the browser process
// and the render side (CefBrowser::SendProcessMessage).

#include "platform/cef/cef_values.h"

class CefProcessMessage : public CefBase {
public:
    static CefRefPtr<CefProcessMessage> Create(const CefString& name);

    bool IsValid() { return true; }
    bool IsReadOnly() { return arguments_->IsReadOnly(); }
    CefRefPtr<CefProcessMessage> Copy();
    CefString GetName() { return name_; }
    CefRefPtr<CefListValue> GetArgumentList() { return arguments_; }

    // For the layer: a received message whose arguments are read-only.
    static CefRefPtr<CefProcessMessage> CreateReceived(const CefString& name,
                                                       CefRefPtr<CefListValue> arguments);

private:
    CefProcessMessage(const CefString& name, CefRefPtr<CefListValue> arguments)
        : name_(name), arguments_(std::move(arguments)) {}
    CefString name_;
    CefRefPtr<CefListValue> arguments_;
    IMPLEMENT_REFCOUNTING(CefProcessMessage);
};
