// The render side's process: set up when the engine loads the program's
// module into a web process, it follows the pages and the documents of their
// frames and hands their events to the application's render-process handler.

#include <map>

#include "platform/cef/common/closure_task.h"
#include "platform/cef/common/layer_log.h"
#include "platform/cef/common/task_queue.h"
#include "platform/cef/common/wire.h"
#include "platform/cef/render/dom_impl.h"
#include "platform/cef/render/render_browser.h"
#include "platform/cef/render/v8_impl.h"

namespace cef_render {

namespace {

// Process-wide render-side state, made on first use by P() and filled in by CefExecuteProcess.
// Browsers are keyed by their page's id cast to int, and index with frame_counter makes the frame
// identifiers handed out by NextFrameId.
struct Process {
    CefRefPtr<CefApp> app;
    CefRefPtr<CefRenderProcessHandler> handler;
    WebKitWebExtension* extension = nullptr;
    // This process's block number for frame identifiers; CefExecuteProcess keeps it within 1..2047
    // and otherwise leaves it at 1.
    int index = 1;
    // Only whether it is above zero is read here: it decides whether InstallHooks adds the error
    // hook to each document.
    int uncaught_exception_stack_size = 0;
    int64_t frame_counter = 0;
    std::map<int, CefRefPtr<RenderBrowser>> browsers;
    cef_tasks::MainContextQueue queue;
};

Process& P() {
    static Process process;
    return process;
}

// The layer's own listeners in each document: a sub-frame's load, focus
// moves and (when asked for) errors no script caught.
constexpr char kHooksScript[] = R"JS((function (n, h) {
  if (n.loaded) h.listen(window, 'load', function () { n.loaded(); }, false);
  h.listen(window, 'focusin', function (e) { n.focus(e.target); }, true);
  h.listen(window, 'focusout', function (e) { if (!e.relatedTarget) n.focus(null); }, true);
  if (n.error) h.listen(window, 'error', function (e) {
    n.error(String(e.message), e.lineno | 0, String(e.filename || ''), e.colno | 0);
  }, false);
}))JS";

// Takes the hook script's calls for one frame's document and turns them into a frame-loaded
// message to the view, or into the render-process handler's focus-change and uncaught-exception
// callbacks.
class HookHandler : public CefV8Handler {
public:
    HookHandler(CefRefPtr<RenderFrame> frame, CefRefPtr<RenderBrowser> browser)
        : frame_(frame), browser_(browser) {}

    bool Execute(const CefString& name, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments,
                 CefRefPtr<CefV8Value>&, CefString&) override {
        V8ContextImpl* context = V8ContextImpl::Current();
        // A call from a document the frame has since replaced, whose context is no longer the
        // frame's, is ignored, so an old page cannot report loads, focus or errors for the new
        // one.
        if (!context || context != frame_->context()) {
            return true;
        }
        CefRefPtr<CefRenderProcessHandler> handler = Handler();
        if (name == "loaded") {
            browser_->SendToView(cef_wire::kFrameLoaded,
                                 glib::AdoptVariant(g_variant_new(
                                     "(x@ay)", static_cast<gint64>(frame_->GetIdentifier()),
                                     cef_wire::Bytes(frame_->GetURL().ToString()))));
        } else if (name == "focus" && handler) {
            // The hook passes the event target, or null when focus leaves the document without a
            // new target; no target gives a null node.
            auto* target =
                arguments.empty() ? nullptr : static_cast<V8ValueImpl*>(arguments[0].get());
            CefRefPtr<CefDOMNode> node = target ? MakeNode(context, target->jsc()) : nullptr;
            handler->OnFocusedNodeChanged(browser_.get(), frame_.get(), node);
        } else if (name == "error" && handler && arguments.size() == 4) {
            CefRefPtr<CefV8Exception> exception = MakeException(arguments);
            handler->OnUncaughtException(browser_.get(), frame_.get(), context, exception,
                                         new EmptyStackTrace);
        }
        // Every call counts as handled, with no return value and no exception.
        return true;
    }

private:
    // The error event carries no stack, so the handler gets a valid trace with zero frames.
    class EmptyStackTrace : public CefV8StackTrace {
    public:
        bool IsValid() override { return true; }
        int GetFrameCount() override { return 0; }

    private:
        IMPLEMENT_REFCOUNTING(EmptyStackTrace);
    };

    static CefRefPtr<CefV8Exception> MakeException(const CefV8ValueList& a) {
        return new V8ExceptionImpl(a[0]->GetStringValue(), a[2]->GetStringValue(),
                                   a[1]->GetIntValue(), a[3]->GetIntValue());
    }

    CefRefPtr<RenderFrame> frame_;
    CefRefPtr<RenderBrowser> browser_;
    IMPLEMENT_REFCOUNTING(HookHandler);
};

// Each document gets "focus"; "loaded" is added only in sub-frames, and "error" only when
// uncaught-exception reporting was asked for. The hook script listens only for natives that are
// present. It needs the context's helpers, so it runs after Prepare; without helpers nothing is
// installed.
void InstallHooks(V8ContextImpl* context, CefRefPtr<RenderFrame> frame,
                  CefRefPtr<RenderBrowser> browser) {
    JSCContext* jsc = context->jsc();
    CefRefPtr<CefV8Handler> handler = new HookHandler(frame, browser);
    JsValue natives = JsValue::Adopt(jsc_value_new_object(jsc, nullptr, nullptr));
    std::vector<std::string> names = {"focus"};
    if (!frame->IsMain()) {
        names.push_back("loaded");
    }
    if (P().uncaught_exception_stack_size > 0) {
        names.push_back("error");
    }
    SetNativeFunctions(jsc, natives.get(), names, handler);
    JsValue install = JsValue::Adopt(jsc_context_evaluate(jsc, kHooksScript, -1));
    if (install && jsc_value_is_function(install.get()) && context->helpers()) {
        JSCValue* params[2] = {natives.get(), context->helpers()};
        JsValue installed = JsValue::Adopt(jsc_value_function_callv(install.get(), 2, params));
    }
    // An exception from evaluating or running the hook script is logged and cleared, so it is not
    // left pending for page script or the handler.
    if (CefRefPtr<CefV8Exception> exception = context->TakeException()) {
        cef_log::Warning("the layer's page hooks failed: %s", exception->GetMessage().c_str());
    }
}

// Null when the page has no browser yet, or its browser was already removed by OnPageFinalized.
CefRefPtr<RenderBrowser> BrowserOf(WebKitWebPage* page) {
    auto it = P().browsers.find(static_cast<int>(webkit_web_page_get_id(page)));
    return it == P().browsers.end() ? nullptr : it->second;
}

// Weak-ref callback set by AddBrowser, carrying the browser id. The entry is erased before Closed
// and OnBrowserDestroyed, so lookups made during them no longer find this browser; a page with no
// entry is ignored.
void OnPageFinalized(gpointer data, GObject*) {
    int id = GPOINTER_TO_INT(data);
    auto it = P().browsers.find(id);
    if (it == P().browsers.end()) {
        return;
    }
    CefRefPtr<RenderBrowser> browser = it->second;
    P().browsers.erase(it);
    browser->Closed();
    if (P().handler) {
        P().handler->OnBrowserDestroyed(browser.get());
    }
}

// TRUE tells the engine the message was handled here; unknown names and parameters of the wrong
// type give FALSE. A known message is still handled when its frame id matches no frame or its
// decoding fails.
gboolean OnPageMessage(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
    CefRefPtr<RenderBrowser> browser = BrowserOf(page);
    if (!browser) {
        return FALSE;
    }
    const char* name = webkit_user_message_get_name(message);
    GVariant* parameters = webkit_user_message_get_parameters(message);
    if (g_strcmp0(name, cef_wire::kProcessMessage) == 0) {
        CefRefPtr<CefProcessMessage> decoded = cef_wire::DecodeMessage(parameters);
        if (!decoded) {
            cef_log::Warning("malformed process message for browser %d refused",
                             browser->GetIdentifier());
        } else if (P().handler) {
            P().handler->OnProcessMessageReceived(browser.get(), PID_BROWSER, decoded);
        }
        return TRUE;
    }
    // Parameters: frame id, script text, script URL and start line. The type check guards the
    // child reads below.
    if (g_strcmp0(name, cef_wire::kExecuteScript) == 0 && parameters &&
        g_variant_is_of_type(parameters, G_VARIANT_TYPE("(xayayi)"))) {
        gint64 id = 0;
        gint32 line = 0;
        g_variant_get_child(parameters, 0, "x", &id);
        g_variant_get_child(parameters, 3, "i", &line);
        if (CefRefPtr<CefFrame> frame = browser->GetFrame(static_cast<int64_t>(id))) {
            frame->ExecuteJavaScript(cef_wire::TextAt(parameters, 1),
                                     cef_wire::TextAt(parameters, 2), line);
        }
        return TRUE;
    }
    // Parameters: frame id and URL.
    if (g_strcmp0(name, cef_wire::kLoadUrl) == 0 && parameters &&
        g_variant_is_of_type(parameters, G_VARIANT_TYPE("(xay)"))) {
        gint64 id = 0;
        g_variant_get_child(parameters, 0, "x", &id);
        if (CefRefPtr<CefFrame> frame = browser->GetFrame(static_cast<int64_t>(id))) {
            frame->LoadURL(cef_wire::TextAt(parameters, 1));
        }
        return TRUE;
    }
    return FALSE;
}

// The signal and the weak ref are attached before OnBrowserCreated, so messages and finalization
// of the page during that callback already reach this browser.
CefRefPtr<RenderBrowser> AddBrowser(WebKitWebPage* page) {
    CefRefPtr<RenderBrowser> browser = new RenderBrowser(page);
    P().browsers[browser->GetIdentifier()] = browser;
    g_signal_connect(page, "user-message-received", G_CALLBACK(OnPageMessage), nullptr);
    g_object_weak_ref(G_OBJECT(page), OnPageFinalized, GINT_TO_POINTER(browser->GetIdentifier()));
    if (P().handler) {
        P().handler->OnBrowserCreated(browser.get());
    }
    return browser;
}

// OnWindowObjectCleared can make the browser first, and this lookup keeps one browser per page id.
void OnPageCreated(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
    if (!BrowserOf(page)) {
        AddBrowser(page);
    }
}

void OnWindowObjectCleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                           gpointer) {
    // Only contexts of the default script world are followed; other worlds get no context object,
    // hooks or extensions.
    if (world != webkit_script_world_get_default()) {
        return;
    }
    CefRefPtr<RenderBrowser> browser = BrowserOf(page);
    if (!browser) {
        browser = AddBrowser(page);
    }
    bool is_main = webkit_frame_is_main_frame(frame);
    if (is_main) {
        // The sub-frames belong to the document the main frame leaves.
        browser->SubFramesGone();
    }
    // Runs after SubFramesGone, so the old document's sub-frames are already dropped when this
    // frame's object is found or made.
    CefRefPtr<RenderFrame> render_frame = browser->FrameFor(frame);
    auto jsc = glib::GObjectPtr<JSCContext>::Adopt(
        webkit_frame_get_js_context_for_script_world(frame, world));
    CefRefPtr<V8ContextImpl> context =
        new V8ContextImpl(jsc.get(), render_frame.get(), browser.get());
    // The old document's context is released first. Prepare must run before InstallHooks, which
    // hands the helpers to the hook script, and all of it runs before page script, so the helpers
    // see the untouched built-ins.
    render_frame->SetContext(context);
    context->Prepare();
    InstallHooks(context.get(), render_frame, browser);
    InstallExtensions(context.get());

    // A sub-frame reports the main frame as its parent at any nesting depth; a main frame reports
    // 0. No frame has identifier 0, because NextFrameId puts an index of at least 1 above bit 20.
    int64_t parent = 0;
    if (!is_main) {
        if (CefRefPtr<CefFrame> main = browser->GetMainFrame()) {
            parent = main->GetIdentifier();
        }
    }
    browser->SendToView(cef_wire::kFrameCommitted,
                        glib::AdoptVariant(g_variant_new(
                            "(xxb@ay@ay)", static_cast<gint64>(render_frame->GetIdentifier()),
                            static_cast<gint64>(parent), is_main,
                            cef_wire::Bytes(render_frame->GetName().ToString()),
                            cef_wire::Bytes(render_frame->GetURL().ToString()))));
    if (P().handler) {
        // As in script, the new context is the current one for the handler.
        ScopedEnter enter(context.get());
        P().handler->OnContextCreated(browser.get(), render_frame.get(), context.get());
    }
}

}  // namespace

CefRefPtr<CefRenderProcessHandler> Handler() {
    return P().handler;
}

// Worked: index 3 gives a base of 3 << 20 = 3145728, so frames get 3145729, 3145730 and so on.
// After 1048575 (0xFFFFF) the counter wraps to 1, never 0. With index at most 2047 the largest
// identifier is 2^31 - 1.
int64_t NextFrameId() {
    // Identifiers of different web processes never meet: each process has
    // its own block of 2^20 below 2^31.
    P().frame_counter = P().frame_counter % 0xFFFFF + 1;
    return (static_cast<int64_t>(P().index) << 20) | P().frame_counter;
}

}  // namespace cef_render

using cef_render::P;

// Returns -1 when not loaded as a web extension. User data of type (index, stack size, extra info)
// sets the process state; any other shape keeps the defaults and an empty extra-info list. The
// handler, task queue and signals are in place before OnRenderThreadCreated and
// OnWebKitInitialized run, so those callbacks can post tasks and later pages are followed.
int CefExecuteProcess(const CefMainArgs& args, CefRefPtr<CefApp> application, void*) {
    if (!args.web_extension) {
        return -1;
    }
    auto* extension = static_cast<WebKitWebExtension*>(args.web_extension);
    auto* data = static_cast<GVariant*>(const_cast<void*>(args.extension_user_data));
    CefRefPtr<CefListValue> extra_info;
    if (data && g_variant_is_of_type(data, G_VARIANT_TYPE("(iiav)"))) {
        gint32 index = 1;
        gint32 stack_size = 0;
        g_variant_get_child(data, 0, "i", &index);
        g_variant_get_child(data, 1, "i", &stack_size);
        glib::GVariantPtr extra(g_variant_get_child_value(data, 2));
        // An index outside 1..2047 falls back to 1, which keeps NextFrameId's identifiers below
        // 2^31.
        P().index = index > 0 && index < 2048 ? index : 1;
        P().uncaught_exception_stack_size = stack_size;
        extra_info = cef_wire::DecodeList(extra.get());
    }
    if (!extra_info) {
        extra_info = CefListValue::Create();
    }
    // The handler gets the extra info read-only.
    extra_info->MarkReadOnly();
    P().app = application;
    P().handler = application ? application->GetRenderProcessHandler() : nullptr;
    P().extension = extension;
    P().queue.Start();
    g_signal_connect(extension, "page-created", G_CALLBACK(cef_render::OnPageCreated), nullptr);
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                     G_CALLBACK(cef_render::OnWindowObjectCleared), nullptr);
    if (P().handler) {
        P().handler->OnRenderThreadCreated(extra_info);
        P().handler->OnWebKitInitialized();
    }
    return 0;
}

// Only the renderer thread exists in this process. Any other thread id answers false here and
// refuses posted tasks below.
bool CefCurrentlyOn(CefThreadId thread_id) {
    return thread_id == TID_RENDERER && P().queue.RunsOnCurrentThread();
}

bool CefPostDelayedTask(CefThreadId thread_id, CefRefPtr<CefTask> task, int64_t delay_ms) {
    return thread_id == TID_RENDERER && P().queue.Post(task, delay_ms);
}

bool CefPostTask(CefThreadId thread_id, CefRefPtr<CefTask> task) {
    return CefPostDelayedTask(thread_id, task, 0);
}
