#pragma once

// The render side of the section pages' DOM messages (dom_page_message.h):
// the download folder written into the page's "downPath" field, and the
// record button "beginBtn" of the wrong-question notebook's frame "right",
// whose press asks the program to start recording and whose release writes
// the held seconds into "voxTime". Only documents of the service are
// written to or hooked.

#include <cstdint>

#include "desk/browser/client_app.h"
#include "desk/browser/message_table.h"
#include "platform/cef/cef_dom.h"

namespace dom_render {

// The record button's listener, one for the whole web process: the DOM
// keeps a single registration of it per element and event type, however
// often the page message that hooks the button arrives.
class Listener : public CefDOMEventListener {
public:
    void HandleEvent(CefRefPtr<CefDOMEvent> event) override;

private:
    // The press on the monotonic clock, in milliseconds; none after a
    // release.
    bool pressed_ = false;
    std::uint64_t press_ms_ = 0;
    IMPLEMENT_REFCOUNTING(Listener);
};

class DOMRenderDelegate : public ClientApp::RenderDelegate {
public:
    DOMRenderDelegate();
    bool OnProcessMessageReceived(CefRefPtr<ClientApp> app, CefRefPtr<CefBrowser> browser,
                                  CefProcessId source_process,
                                  CefRefPtr<CefProcessMessage> message) override;

private:
    struct DomMessage {
        CefRefPtr<CefBrowser> browser;
        CefRefPtr<CefListValue> arguments;
        // The web process's bridge origin (its application object's).
        const BridgeOrigin& origin;
    };

    void Apply(const DomMessage& message, int kind);

    CefRefPtr<Listener> listener_;
    // "Message.XT", "Message.SNMR", "Message.CTBJ", each with the folder.
    MessageTable<DomMessage> messages_;
    IMPLEMENT_REFCOUNTING(DOMRenderDelegate);
};

}  // namespace dom_render
