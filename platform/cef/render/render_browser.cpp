/*
 * Models a web page's browser and frames inside a web process. RenderBrowser keeps RenderFrames by
 * id; each RenderFrame stores itself on its WebKitFrame as object data and holds a weak reference,
 * so the WebKit frame's finalization leads to Gone. Gone releases the script context (the handler
 * sees OnContextReleased first), detaches from the WebKit frame, reports lost sub-frames to the
 * view and removes the frame from its browser. Navigation and editing run as script in the frame's
 * context, and process messages go only to the browser process, encoded by cef_wire and sent as
 * user messages to the view with the sender's frame id.
 */
#include "platform/cef/render/render_browser.h"

#include "platform/cef/common/layer_log.h"
#include "platform/cef/common/wire.h"
#include "platform/cef/render/dom_impl.h"
#include "platform/cef/render/v8_impl.h"

namespace cef_render {

namespace {

// Object-data key under which a WebKitFrame carries a raw pointer to its RenderFrame.
constexpr char kFrameKey[] = "cef-render-frame";

// Calls a method of an object of the frame's document with string arguments.
void Invoke(JSCContext* jsc, const char* object, const char* method,
            std::initializer_list<const char*> args) {
    // The named global must be an object; otherwise nothing is called.
    JsValue target = JsValue::Adopt(jsc_context_get_value(jsc, object));
    if (!target || !jsc_value_is_object(target.get())) {
        return;
    }
    // owned keeps every argument string referenced while params holds bare pointers to them.
    std::vector<JsValue> owned;
    std::vector<JSCValue*> params;
    for (const char* arg : args) {
        owned.push_back(JsValue::Adopt(jsc_value_new_string(jsc, arg)));
        params.push_back(owned.back().get());
    }
    JsValue result = JsValue::Adopt(jsc_value_object_invoke_methodv(
        target.get(), method, static_cast<guint>(params.size()), params.data()));
    // The result is dropped and any exception cleared, so a failed call leaves nothing pending in
    // the context.
    jsc_context_clear_exception(jsc);
}

}  // namespace

// --- frames ------------------------------------------------------------------------

RenderFrame::RenderFrame(RenderBrowser* browser, WebKitFrame* frame, int64_t id)
    : browser_(browser), frame_(frame), id_(id), is_main_(webkit_frame_is_main_frame(frame)) {
    // The object data holds no reference; the weak reference calls OnFinalized when the WebKit
    // frame is finalized.
    g_object_set_data(G_OBJECT(frame_), kFrameKey, this);
    g_object_weak_ref(G_OBJECT(frame_), &RenderFrame::OnFinalized, this);
}

RenderFrame::~RenderFrame() {
    // Undoes both hooks while still attached so WebKit never reaches a destroyed RenderFrame.
    if (frame_) {
        g_object_weak_unref(G_OBJECT(frame_), &RenderFrame::OnFinalized, this);
        g_object_set_data(G_OBJECT(frame_), kFrameKey, nullptr);
    }
}

// Null for a frame never wrapped or already detached.
RenderFrame* RenderFrame::From(WebKitFrame* frame) {
    return static_cast<RenderFrame*>(g_object_get_data(G_OBJECT(frame), kFrameKey));
}

void RenderFrame::OnFinalized(gpointer self, GObject*) {
    auto* frame = static_cast<RenderFrame*>(self);
    // Cleared before Gone so Gone does not unref or touch a finalized object.
    frame->frame_ = nullptr;
    frame->Gone();
}

// old keeps the context alive across the handler call; the handler is only called while the frame
// still belongs to a browser.
void RenderFrame::ReleaseContext() {
    if (!context_) {
        return;
    }
    CefRefPtr<V8ContextImpl> old = context_;
    // The handler still sees the frame as it was, name included.
    if (CefRefPtr<CefRenderProcessHandler> handler = Handler(); handler && browser_) {
        ScopedEnter enter(old.get());
        handler->OnContextReleased(browser_.get(), this, old.get());
    }
    context_ = nullptr;
    // Invalidated only after context_ is cleared, so the IsValid checks in this file refuse it
    // from then on.
    old->Invalidate();
}

void RenderFrame::SetContext(CefRefPtr<V8ContextImpl> context) {
    // The previous context is released before the new one is stored, so a handler sees the release
    // before anything of the new document.
    ReleaseContext();
    context_ = context;
    // The frame's name is its window's name when the document starts, as
    // its parent named it; a detached window forgets it.
    name_ = ReadName();
}

// A second call returns at once because browser_ is cleared below; ReleaseContext runs first
// because it needs browser_.
void RenderFrame::Gone() {
    if (!browser_) {
        return;
    }
    // Keeps this frame alive until Gone returns, whatever Forget does with the browser's
    // reference.
    CefRefPtr<RenderFrame> keep(this);
    ReleaseContext();
    if (frame_) {
        g_object_weak_unref(G_OBJECT(frame_), &RenderFrame::OnFinalized, this);
        g_object_set_data(G_OBJECT(frame_), kFrameKey, nullptr);
        frame_ = nullptr;
    }
    // The local copy keeps the browser alive while browser_ is already null.
    CefRefPtr<RenderBrowser> browser = browser_;
    browser_ = nullptr;
    // Only sub-frames are reported to the view as gone.
    if (!is_main_) {
        browser->SendToView(cef_wire::kFrameGone,
                            glib::AdoptVariant(g_variant_new("(x)", static_cast<gint64>(id_))));
    }
    browser->Forget(id_);
}

void RenderFrame::EditingCommand(const char* command) {
    if (context_ && context_->IsValid()) {
        // The command is passed as the single string argument of document.execCommand.
        Invoke(context_->jsc(), "document", "execCommand", {command});
    }
}

void RenderFrame::LoadRequest(CefRefPtr<CefRequest> request) {
    // Only an address can be loaded from inside the page.
    if (request) {
        LoadURL(request->GetURL());
    }
}

void RenderFrame::LoadURL(const CefString& url) {
    // An empty address is ignored.
    if (!context_ || !context_->IsValid() || url.empty()) {
        return;
    }
    JSCContext* jsc = context_->jsc();
    JsValue location = JsValue::Adopt(jsc_context_get_value(jsc, "location"));
    JsValue href = JsValue::Adopt(jsc_value_new_string(jsc, url.c_str()));
    if (location && jsc_value_is_object(location.get())) {
        // Setting location.href starts the navigation from inside the page; a thrown exception is
        // cleared below.
        jsc_value_object_set_property(location.get(), "href", href.get());
    }
    jsc_context_clear_exception(jsc);
}

void RenderFrame::LoadString(const CefString& string_val, const CefString&) {
    if (!context_ || !context_->IsValid()) {
        return;
    }
    JSCContext* jsc = context_->jsc();
    // open, write and close replace the whole document with the string; the URL parameter is
    // ignored.
    Invoke(jsc, "document", "open", {});
    Invoke(jsc, "document", "write", {string_val.c_str()});
    Invoke(jsc, "document", "close", {});
}

void RenderFrame::ExecuteJavaScript(const CefString& code, const CefString& script_url,
                                    int start_line) {
    if (!context_ || !context_->IsValid()) {
        return;
    }
    JSCContext* jsc = context_->jsc();
    ScopedEnter enter(context_.get());
    // A negative start line is clamped, e.g. -3 becomes 0; an empty script URL passes no source
    // URI.
    JsValue result = JsValue::Adopt(
        jsc_context_evaluate_with_source_uri(jsc, code.c_str(), static_cast<gssize>(code.size()),
                                             script_url.empty() ? nullptr : script_url.c_str(),
                                             static_cast<guint>(std::max(start_line, 0))));
    jsc_context_clear_exception(jsc);
}

bool RenderFrame::IsFocused() {
    // Only the main frame reports focus; sub-frames never do.
    return is_main_;
}

CefString RenderFrame::GetName() {
    // The cached name from SetContext, not a fresh read.
    return name_;
}

std::string RenderFrame::ReadName() const {
    if (!context_ || !context_->IsValid()) {
        return {};
    }
    JSCContext* jsc = context_->jsc();
    // Reads the global name property, the window's name.
    JsValue name = JsValue::Adopt(jsc_context_get_value(jsc, "name"));
    jsc_context_clear_exception(jsc);
    if (!name || !jsc_value_is_string(name.get())) {
        return {};
    }
    glib::GCharPtr value(jsc_value_to_string(name.get()));
    return value ? value.get() : "";
}

CefRefPtr<CefFrame> RenderFrame::GetParent() {
    // Every sub-frame, however deeply nested, reports the main frame as its parent; the main frame
    // and a gone frame report none.
    if (is_main_ || !browser_) {
        return nullptr;
    }
    return browser_->GetMainFrame();
}

CefString RenderFrame::GetURL() {
    // Empty once the WebKit frame is gone.
    const char* uri = frame_ ? webkit_frame_get_uri(frame_) : nullptr;
    return uri ? CefString(uri) : CefString();
}

CefRefPtr<CefBrowser> RenderFrame::GetBrowser() {
    return browser_.get();
}

CefRefPtr<CefV8Context> RenderFrame::GetV8Context() {
    return context_.get();
}

void RenderFrame::VisitDOM(CefRefPtr<CefDOMVisitor> visitor) {
    if (visitor && context_ && context_->IsValid()) {
        VisitDocument(context_.get(), visitor);
    }
}

bool RenderFrame::SendProcessMessage(CefProcessId target_process,
                                     CefRefPtr<CefProcessMessage> message) {
    // Only the browser process can be reached, and only while the frame is attached.
    if (target_process != PID_BROWSER || !frame_ || !browser_) {
        return false;
    }
    // Sent while the document handles the user's own press or key: the
    // program may take it as the user's request (with the user's input on
    // its view to show for it).
    const bool in_user_event =
        context_ && context_->IsValid() && context_->HelperSays("inUserEvent", {});
    // The frame's id travels as the sender in the message.
    return browser_->SendMessageFrom(message, id_, in_user_event);
}

// --- browsers ----------------------------------------------------------------------

RenderBrowser::RenderBrowser(WebKitWebPage* page)
    : page_(page), id_(static_cast<int>(webkit_web_page_get_id(page))) {}

RenderBrowser::~RenderBrowser() = default;

CefRefPtr<RenderFrame> RenderBrowser::FrameFor(WebKitFrame* frame) {
    // An existing wrapper is reused, so each WebKit frame gets one id.
    if (RenderFrame* known = RenderFrame::From(frame)) {
        return known;
    }
    CefRefPtr<RenderFrame> made = new RenderFrame(this, frame, NextFrameId());
    frames_[made->GetIdentifier()] = made;
    return made;
}

void RenderBrowser::SubFramesGone() {
    // Frames are collected first because Gone calls Forget, which can change frames_ while it is
    // walked.
    std::vector<CefRefPtr<RenderFrame>> subs;
    for (auto& [id, frame] : frames_) {
        if (!frame->IsMain()) {
            subs.push_back(frame);
        }
    }
    for (auto& frame : subs) {
        frame->Gone();
    }
}

void RenderBrowser::Closed() {
    // keep holds the browser alive while its frames release it through Gone.
    CefRefPtr<RenderBrowser> keep(this);
    std::vector<CefRefPtr<RenderFrame>> all;
    for (auto& [id, frame] : frames_) {
        all.push_back(frame);
    }
    for (auto& frame : all) {
        frame->Gone();
    }
    frames_.clear();
    // Without a page, SendToView and SendMessageFrom drop whatever comes later.
    page_ = nullptr;
}

// Returns the first frame found marked as main; none before the main frame is known.
CefRefPtr<CefFrame> RenderBrowser::GetMainFrame() {
    for (auto& [id, frame] : frames_) {
        if (frame->IsMain()) {
            return frame.get();
        }
    }
    return nullptr;
}

CefRefPtr<CefFrame> RenderBrowser::GetFrame(int64_t identifier) {
    auto it = frames_.find(identifier);
    return it == frames_.end() ? nullptr : it->second.get();
}

CefRefPtr<CefFrame> RenderBrowser::GetFrame(const CefString& name) {
    // Sub-frames are searched first, so an empty name matches an unnamed sub-frame before it falls
    // back to the main frame.
    for (auto& [id, frame] : frames_) {
        if (!frame->IsMain() && frame->GetName() == name) {
            return frame.get();
        }
    }
    CefRefPtr<CefFrame> main = GetMainFrame();
    if (main && (name.empty() || main->GetName() == name)) {
        return main;
    }
    return nullptr;
}

void RenderBrowser::GetFrameIdentifiers(std::vector<int64_t>& identifiers) {
    // Appends to the caller's vector without clearing it.
    for (auto& entry : frames_) {
        identifiers.push_back(entry.first);
    }
}

void RenderBrowser::GetFrameNames(std::vector<CefString>& names) {
    for (auto& entry : frames_) {
        names.push_back(entry.second->GetName());
    }
}

void RenderBrowser::SendToView(const char* name, glib::GVariantPtr parameters) {
    // With no page the message is dropped silently.
    if (!page_) {
        return;
    }
    // RefSink takes ownership of the new user message.
    auto message = glib::GObjectPtr<WebKitUserMessage>::RefSink(
        webkit_user_message_new(name, parameters.get()));
    webkit_web_page_send_message_to_view(page_, message.get(), nullptr, nullptr, nullptr);
}

bool RenderBrowser::SendProcessMessage(CefProcessId target_process,
                                       CefRefPtr<CefProcessMessage> message) {
    // Browser-level messages go out with sender 0 and no user-event flag.
    return target_process == PID_BROWSER && SendMessageFrom(message, 0, false);
}

bool RenderBrowser::SendMessageFrom(CefRefPtr<CefProcessMessage> message, int64_t sender_frame_id,
                                    bool in_user_event) {
    // false for a missing message or page and for arguments that cannot be encoded (logged by
    // EncodeOutgoing).
    if (!message || !page_) {
        return false;
    }
    glib::GVariantPtr encoded = cef_wire::EncodeOutgoing(*message, sender_frame_id, in_user_event);
    if (!encoded) {
        return false;
    }
    SendToView(cef_wire::kProcessMessage, std::move(encoded));
    return true;
}

void RenderBrowser::RunInMainFrame(const std::string& code) {
    // Does nothing without a main frame or when its context is gone, as ExecuteJavaScript checks
    // it.
    if (CefRefPtr<CefFrame> main = GetMainFrame()) {
        main->ExecuteJavaScript(code, CefString(), 0);
    }
}

// Back, forward, reload and stop run as script in the main frame, so they only act while it has a
// valid context.
void RenderBrowser::GoBack() {
    RunInMainFrame("history.back()");
}
void RenderBrowser::GoForward() {
    RunInMainFrame("history.forward()");
}
void RenderBrowser::Reload() {
    RunInMainFrame("location.reload()");
}
void RenderBrowser::StopLoad() {
    RunInMainFrame("window.stop()");
}

}  // namespace cef_render
