#pragma once

// A named message with an argument list, sent between the browser process
// and the render side (CefBrowser::SendProcessMessage).

#include <cstdint>

#include "platform/cef/cef_values.h"

class CefProcessMessage : public CefBase {
public:
    static CefRefPtr<CefProcessMessage> Create(const CefString& name);

    bool IsValid() { return true; }
    bool IsReadOnly() { return arguments_->IsReadOnly(); }
    CefRefPtr<CefProcessMessage> Copy();
    CefString GetName() { return name_; }
    CefRefPtr<CefListValue> GetArgumentList() { return arguments_; }
    // Received in the browser process: the identifier of the frame whose
    // document sent the message (CefFrame::SendProcessMessage in the web
    // process), or 0 when the render side sent it as the browser's
    // (CefBrowser::SendProcessMessage), not on behalf of a page. Always 0
    // for a message made here.
    int64_t GetSenderFrameId() const { return sender_frame_id_; }

    // For the layer: a received message whose arguments are read-only.
    static CefRefPtr<CefProcessMessage> CreateReceived(const CefString& name,
                                                       CefRefPtr<CefListValue> arguments,
                                                       int64_t sender_frame_id = 0);

private:
    CefProcessMessage(const CefString& name, CefRefPtr<CefListValue> arguments,
                      int64_t sender_frame_id)
        : name_(name), arguments_(std::move(arguments)), sender_frame_id_(sender_frame_id) {}
    CefString name_;
    CefRefPtr<CefListValue> arguments_;
    int64_t sender_frame_id_ = 0;
    IMPLEMENT_REFCOUNTING(CefProcessMessage);
};
