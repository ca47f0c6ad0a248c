/*
 * The web process tells the program whether the focused DOM node is editable, sending
 * kFocusedNodeChangedMessage only when that answer changes, so a run of focus moves between
 * editable fields reaches the program once.
 */
#include "desk/browser/client_renderer.h"

#include "desk/browser/own_messages.h"

namespace client_renderer {

void ClientRenderDelegate::OnFocusedNodeChanged(CefRefPtr<ClientApp> /*app*/,
                                                CefRefPtr<CefBrowser> browser,
                                                CefRefPtr<CefFrame> /*frame*/,
                                                CefRefPtr<CefDOMNode> node) {
    // A null node, meaning focus left every node, counts as not editable.
    bool is_editable = node && node->IsEditable();
    // The remembered state starts false, so a first focus on a non-editable node sends nothing.
    if (is_editable == last_node_is_editable_) {
        return;
    }
    last_node_is_editable_ = is_editable;
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(kFocusedNodeChangedMessage);
    message->GetArgumentList()->SetBool(0, is_editable);
    browser->SendProcessMessage(PID_BROWSER, message);
}

}  // namespace client_renderer

void ClientApp::CreateRenderDelegates(RenderDelegateSet& delegates) {
    delegates.insert(new client_renderer::ClientRenderDelegate);
}
