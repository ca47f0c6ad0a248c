#include "desk/browser/dom_render_delegate.h"

#include <chrono>
#include <string>

#include "desk/browser/dom_page_message.h"
#include "desk/browser/message_table.h"
#include "desk/browser/page_origin.h"
#include "platform/cef/cef_v8.h"

namespace dom_render {

namespace {

// The frame each kind needs, looked up by name.
constexpr const char* kTargetFrames[kDomPageMessageCount] = {"down", "down", "right"};

std::uint64_t MonotonicMilliseconds() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

// Hooks the record button of the wrong-question notebook's frame.
class Visitor : public CefDOMVisitor {
public:
    Visitor(int kind, CefRefPtr<Listener> listener) : kind_(kind), listener_(listener) {}

    void Visit(CefRefPtr<CefDOMDocument> document) override {
        if (kind_ != kDomPageMessageCtbj) {
            return;
        }
        if (CefRefPtr<CefDOMNode> button = document->GetElementById("beginBtn")) {
            button->AddEventListener("mousedown", listener_, false);
            button->AddEventListener("mouseup", listener_, false);
        }
    }

private:
    int kind_;
    CefRefPtr<Listener> listener_;
    IMPLEMENT_REFCOUNTING(Visitor);
};

// Writes the download folder into the main frame's "downPath" field.
class VisitorMy : public CefDOMVisitor {
public:
    explicit VisitorMy(CefString text) : text_(text) {}

    void Visit(CefRefPtr<CefDOMDocument> document) override {
        if (CefRefPtr<CefDOMNode> field = document->GetElementById("downPath")) {
            field->SetElementAttribute("value", text_);
        }
    }

private:
    CefString text_;
    IMPLEMENT_REFCOUNTING(VisitorMy);
};

// A frame of the service's; a frame of any other origin is neither written
// to nor hooked (PageMayUseBridge logs the refusal).
bool IsServiceFrame(const BridgeOrigin& origin, CefRefPtr<CefFrame> frame) {
    return frame && origin.PageMayUseBridge(frame->GetV8Context());
}

}  // namespace

void Listener::HandleEvent(CefRefPtr<CefDOMEvent> event) {
    const std::string type = event->GetType().ToString();
    if (type == "mousedown") {
        // Posted, not waited for: the program starts the recording.
        CefRefPtr<CefV8Context> context = CefV8Context::GetCurrentContext();
        if (CefRefPtr<CefBrowser> browser = context ? context->GetBrowser() : nullptr) {
            browser->SendProcessMessage(PID_BROWSER,
                                        CefProcessMessage::Create(kRecordStartMessage));
        }
        pressed_ = true;
        press_ms_ = MonotonicMilliseconds();
        return;
    }
    if (type != "mouseup") {
        return;
    }
    // A release without a press held the button for no time at all.
    const std::uint64_t held_ms = pressed_ ? MonotonicMilliseconds() - press_ms_ : 0;
    pressed_ = false;
    press_ms_ = 0;
    CefRefPtr<CefDOMDocument> document = event->GetDocument();
    CefRefPtr<CefDOMNode> field = document ? document->GetElementById("voxTime") : nullptr;
    if (field) {
        field->SetElementAttribute("value", std::to_string(held_ms / 1000));
    }
}

DOMRenderDelegate::DOMRenderDelegate() : listener_(new Listener) {
    for (int kind = 0; kind < kDomPageMessageCount; ++kind) {
        messages_.Add(kDomPageMessages[kind], "s", [this, kind](const DomMessage& m) {
            Apply(m, kind);
            return true;
        });
    }
}

bool DOMRenderDelegate::OnProcessMessageReceived(CefRefPtr<ClientApp> app,
                                                 CefRefPtr<CefBrowser> browser,
                                                 CefProcessId /*source_process*/,
                                                 CefRefPtr<CefProcessMessage> message) {
    CefRefPtr<CefListValue> arguments = message->GetArgumentList();
    return messages_
        .Dispatch(message->GetName().ToString(), arguments, {browser, arguments, app->Origin()})
        .value_or(false);
}

// A page without the kind's frame gets nothing, not even the folder.
void DOMRenderDelegate::Apply(const DomMessage& message, int kind) {
    CefRefPtr<CefFrame> frame = message.browser->GetFrame(CefString(kTargetFrames[kind]));
    if (!frame) {
        return;
    }
    if (IsServiceFrame(message.origin, frame)) {
        frame->VisitDOM(new Visitor(kind, listener_));
    }
    CefRefPtr<CefFrame> main = message.browser->GetMainFrame();
    if (IsServiceFrame(message.origin, main)) {
        main->VisitDOM(new VisitorMy(message.arguments->GetString(0)));
    }
}

}  // namespace dom_render

void ClientApp::CreateDomRenderDelegate(RenderDelegateSet& delegates) {
    delegates.insert(new dom_render::DOMRenderDelegate);
}
