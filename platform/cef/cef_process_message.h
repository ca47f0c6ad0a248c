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
    // Received in the browser process (the layer's own): whether the
    // frame's document sent it while it handled an input event of the
    // user's, a trusted press, click or key (the render side asks with the
    // document's own functions, taken before the page's scripts ran).
    // Always false for a message made here.
    bool IsSentInUserEvent() const { return in_user_event_; }

    // For the layer: a received message whose arguments are read-only.
    static CefRefPtr<CefProcessMessage> CreateReceived(const CefString& name,
                                                       CefRefPtr<CefListValue> arguments,
                                                       int64_t sender_frame_id = 0,
                                                       bool in_user_event = false);

private:
    CefProcessMessage(const CefString& name, CefRefPtr<CefListValue> arguments,
                      int64_t sender_frame_id, bool in_user_event)
        : name_(name),
          arguments_(std::move(arguments)),
          sender_frame_id_(sender_frame_id),
          in_user_event_(in_user_event) {}
    CefString name_;
    CefRefPtr<CefListValue> arguments_;
    int64_t sender_frame_id_ = 0;
    bool in_user_event_ = false;
    IMPLEMENT_REFCOUNTING(CefProcessMessage);
};
