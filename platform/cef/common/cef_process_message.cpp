/*
 * Builds process messages. Locally made ones start with an empty, writable argument list and no
 * sender frame, while received ones get their whole argument tree frozen read-only.
 */
#include "platform/cef/cef_process_message.h"

CefRefPtr<CefProcessMessage> CefProcessMessage::Create(const CefString& name) {
    return new CefProcessMessage(name, CefListValue::Create(), 0, false);
}

CefRefPtr<CefProcessMessage> CefProcessMessage::Copy() {
    // The deep copy of the arguments is writable again, and the sender frame id and user-event
    // flag are reset.
    return new CefProcessMessage(name_, arguments_->Copy(), 0, false);
}

CefRefPtr<CefProcessMessage> CefProcessMessage::CreateReceived(const CefString& name,
                                                               CefRefPtr<CefListValue> arguments,
                                                               int64_t sender_frame_id,
                                                               bool in_user_event) {
    // A missing list becomes an empty one, so a received message always has an argument list.
    if (!arguments) {
        arguments = CefListValue::Create();
    }
    arguments->MarkReadOnly();
    return new CefProcessMessage(name, std::move(arguments), sender_frame_id, in_user_event);
}
