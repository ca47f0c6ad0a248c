#pragma once

#include "desk/browser/client_app.h"

namespace client_renderer {

// Tells the program whether the focus is on something the user can type into.
class ClientRenderDelegate : public ClientApp::RenderDelegate {
public:
    void OnFocusedNodeChanged(CefRefPtr<ClientApp> app, CefRefPtr<CefBrowser> browser,
                              CefRefPtr<CefFrame> frame, CefRefPtr<CefDOMNode> node) override;

private:
    bool last_node_is_editable_ = false;
    IMPLEMENT_REFCOUNTING(ClientRenderDelegate);
};

}  // namespace client_renderer
