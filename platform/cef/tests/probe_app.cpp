/*
 * Puts a test probe into each web process: native functions that page script calls through the
 * `probe` object, a DOM visitor, and a single shared DOM event listener. Every result goes back to
 * the browser process as a process message, built by Send, and the tests read those messages.
 * ProbeApp registers the extension once WebKit is ready. It also reports each script context
 * created and released, and answers the "visit", "eval", "select-all" and "frames" messages from
 * the browser side. The native functions run only through the wrappers in kProbeCode, so script
 * never reaches them as globals.
 */
#include "platform/cef/tests/probe_app.h"

#include <string>

#include "platform/cef/cef_render_entry.h"

namespace {

// Sends through the browser rather than a frame, so the browser side sees no sending frame. The
// values become string arguments 0, 1, 2 and so on, in list order.
void Send(CefRefPtr<CefBrowser> browser, const std::string& name,
          std::initializer_list<std::string> values) {
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(name);
    int i = 0;
    for (const std::string& value : values) {
        message->GetArgumentList()->SetString(i++, value);
    }
    browser->SendProcessMessage(PID_BROWSER, message);
}

// The order of the checks decides the answer. Int comes before UInt, so 1 gives "int+uint", -7
// gives "int" and 2147483648 gives "uint". Array, function and date come before the general object
// check, so the specific kind wins. Anything that matches no check gives "?".
std::string Kind(CefRefPtr<CefV8Value> v) {
    if (v->IsUndefined())
        return "undefined";
    if (v->IsNull())
        return "null";
    if (v->IsBool())
        return "bool";
    if (v->IsInt())
        return v->IsUInt() ? "int+uint" : "int";
    if (v->IsUInt())
        return "uint";
    if (v->IsDouble())
        return "double";
    if (v->IsString())
        return "string";
    if (v->IsArray())
        return "array";
    if (v->IsFunction())
        return "function";
    if (v->IsDate())
        return "date";
    if (v->IsObject())
        return "object";
    return "?";
}

class ProbeHandler : public CefV8Handler {
public:
    // Returns false for an unknown name or for the wrong number of arguments, which leaves the
    // call unhandled. Every branch that is taken returns true.
    bool Execute(const CefString& name, CefRefPtr<CefV8Value>, const CefV8ValueList& args,
                 CefRefPtr<CefV8Value>& retval, CefString& exception) override {
        std::string fn = name.ToString();
        // The wrapper in kProbeCode has already turned the second argument into a string with
        // String(v).
        if (fn == "send" && args.size() == 2) {
            CefRefPtr<CefV8Context> context = CefV8Context::GetCurrentContext();
            Send(context->GetBrowser(), args[0]->GetStringValue(), {args[1]->GetStringValue()});
        } else if (fn == "sendAsPage" && args.size() == 2) {
            CefRefPtr<CefProcessMessage> message =
                CefProcessMessage::Create(args[0]->GetStringValue());
            message->GetArgumentList()->SetString(0, args[1]->GetStringValue());
            CefRefPtr<CefFrame> frame = CefV8Context::GetCurrentContext()->GetFrame();
            // Sending through the current frame, unlike Send, lets the browser side see which
            // frame's document sent the message. The returned bool tells script whether the send
            // went out.
            retval = CefV8Value::CreateBool(frame->SendProcessMessage(PID_BROWSER, message));
        } else if (fn == "kinds") {
            std::string kinds;
            for (const auto& arg : args) {
                // Joins the kinds with spaces, one per argument, in argument order.
                kinds += (kinds.empty() ? "" : " ") + Kind(arg);
            }
            retval = CefV8Value::CreateString(kinds);
        } else if (fn == "fail" && !args.empty()) {
            // Setting the exception makes the script call throw with this text as its message, for
            // example "caught: bad input" in Ask.
            exception = args[0]->GetStringValue();
        } else if (fn == "make") {
            retval = CefV8Value::CreateArray(6);
            retval->SetValue(0, CefV8Value::CreateInt(-1));
            retval->SetValue(1, CefV8Value::CreateDouble(2.5));
            retval->SetValue(2, CefV8Value::CreateString("s\xE4\xB8\xAD"));
            retval->SetValue(3, CefV8Value::CreateBool(true));
            retval->SetValue(4, CefV8Value::CreateNull());
            retval->SetValue(5, CefV8Value::CreateUInt(4000000000u));
        } else if (fn == "call" && args.size() == 2 && args[0]->IsFunction()) {
            // The function runs with no receiver and gets the second argument as a string. A null
            // result means the function threw, and the message of its exception is returned as
            // "threw: …".
            CefRefPtr<CefV8Value> result = args[0]->ExecuteFunction(
                nullptr, {CefV8Value::CreateString(args[1]->GetStringValue())});
            if (!result) {
                retval = CefV8Value::CreateString("threw: " +
                                                  args[0]->GetException()->GetMessage().ToString());
            } else {
                retval = result;
            }
        } else if (fn == "keys" && args.size() == 1) {
            std::vector<CefString> keys;
            args[0]->GetKeys(keys);
            std::string joined;
            for (const auto& key : keys) {
                // Joins the keys with commas in the order GetKeys gives them; for {b: 1, a: 2} the
                // test expects "b,a".
                joined += (joined.empty() ? "" : ",") + key.ToString();
            }
            retval = CefV8Value::CreateString(joined);
        } else if (fn == "same" && args.size() == 2) {
            // Compares identity, not value: document with document gives true, and document with
            // {} gives false.
            retval = CefV8Value::CreateBool(args[0]->IsSame(args[1]));
        } else {
            return false;
        }
        return true;
    }

private:
    IMPLEMENT_REFCOUNTING(ProbeHandler);
};

// One listener for the whole process, added on every visit that asks for
// one: it reports through the browser of the event's context.
class Listener : public CefDOMEventListener {
public:
    // Reports the event type, the target's id ("?" without a target) and the document title
    // ("none" without a document), using the browser of the current script context.
    void HandleEvent(CefRefPtr<CefDOMEvent> event) override {
        CefRefPtr<CefV8Context> context = CefV8Context::GetCurrentContext();
        CefRefPtr<CefDOMNode> target = event->GetTarget();
        Send(context->GetBrowser(), "event",
             {event->GetType().ToString(),
              target ? target->GetElementAttribute("id").ToString() : std::string("?"),
              event->GetDocument() ? event->GetDocument()->GetTitle().ToString() : "none"});
    }

private:
    IMPLEMENT_REFCOUNTING(Listener);
};

CefRefPtr<Listener> TheListener() {
    // One instance for the whole process. Adding this same listener again for the same event type
    // therefore leaves a single registration, which the render test relies on.
    static CefRefPtr<Listener> listener = new Listener;
    return listener;
}

class Visitor : public CefDOMVisitor {
public:
    Visitor(CefRefPtr<CefBrowser> browser, std::string id, std::string attribute, std::string value,
            std::string listen)
        : browser_(browser), id_(id), attribute_(attribute), value_(value), listen_(listen) {}

    // Reports "missing" with the document title when no element has the id. Otherwise it reports
    // the attribute before and after the change, whether the attribute existed, and the element's
    // tag, editability, form type, value and body tag. For example, box with data-x changed to "2"
    // gives DIV, 1, had, 2, not editable, "", "", BODY.
    void Visit(CefRefPtr<CefDOMDocument> document) override {
        CefRefPtr<CefDOMNode> node = document->GetElementById(id_);
        if (!node) {
            Send(browser_, "visited", {"missing", document->GetTitle().ToString()});
            return;
        }
        // Reads the old value and its presence before the write, so the report can show both
        // states.
        std::string before = node->GetElementAttribute(attribute_).ToString();
        bool had = node->HasElementAttribute(attribute_);
        node->SetElementAttribute(attribute_, value_);
        if (!listen_.empty()) {
            node->AddEventListener(listen_, TheListener(), false);
        }
        Send(browser_, "visited",
             {node->GetElementTagName().ToString(), before, had ? "had" : "had not",
              node->GetElementAttribute(attribute_).ToString(),
              node->IsEditable() ? "editable" : "not editable",
              node->GetFormControlElementType().ToString(), node->GetValue().ToString(),
              document->GetBody() ? document->GetBody()->GetElementTagName().ToString() : ""});
    }

private:
    CefRefPtr<CefBrowser> browser_;
    std::string id_;
    std::string attribute_;
    std::string value_;
    std::string listen_;
    IMPLEMENT_REFCOUNTING(Visitor);
};

// Each wrapper declares its native inside its own function body, so send, kinds and the others
// stay out of the page's globals (the test checks that typeof send is "undefined"). kinds uses
// apply so that every argument reaches the handler.
const char kProbeCode[] =
    "var probe = {};\n"
    "(function () {\n"
    "  probe.send = function (n, v) { native function send(); return send(n, String(v)); };\n"
    "  probe.sendAsPage = function (n, v) { native function sendAsPage(); "
    "return sendAsPage(n, String(v)); };\n"
    "  probe.kinds = function () { native function kinds(); return kinds.apply(null, arguments); "
    "};\n"
    "  probe.fail = function (t) { native function fail(); return fail(t); };\n"
    "  probe.make = function () { native function make(); return make(); };\n"
    "  probe.call = function (f, a) { native function call(); return call(f, a); };\n"
    "  probe.keys = function (o) { native function keys(); return keys(o); };\n"
    "  probe.same = function (a, b) { native function same(); return same(a, b); };\n"
    "})();";

}  // namespace

void ProbeApp::OnWebKitInitialized() {
    // Runs once per web process. The handler serves every wrapper in kProbeCode, selected by
    // function name.
    CefRegisterExtension("probe", kProbeCode, new ProbeHandler());
}

void ProbeApp::OnContextCreated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                CefRefPtr<CefV8Context> context) {
    // The last field is "own" when the context's frame has the same identifier as the frame
    // reported, which lets the tests compare the two views.
    Send(browser, "context",
         {"created", frame->GetName().ToString(), frame->IsMain() ? "main" : "sub",
          std::to_string(frame->GetIdentifier()), frame->GetURL().ToString(),
          context->GetFrame()->GetIdentifier() == frame->GetIdentifier() ? "own" : "other"});
}

void ProbeApp::OnContextReleased(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                 CefRefPtr<CefV8Context>) {
    // Sends only four fields; release carries no URL and no own/other check.
    Send(browser, "context",
         {"released", frame->GetName().ToString(), frame->IsMain() ? "main" : "sub",
          std::to_string(frame->GetIdentifier())});
}

bool ProbeApp::OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefProcessId,
                                        CefRefPtr<CefProcessMessage> message) {
    std::string name = message->GetName().ToString();
    CefRefPtr<CefListValue> args = message->GetArgumentList();
    if (name == "visit") {
        // Arguments are the frame name, element id, attribute, new value and an event type to
        // listen for. An empty event type adds no listener.
        CefRefPtr<CefFrame> frame = browser->GetFrame(args->GetString(0));
        if (!frame) {
            Send(browser, "visited", {"no frame"});
            return true;
        }
        frame->VisitDOM(new Visitor(browser, args->GetString(1), args->GetString(2),
                                    args->GetString(3), args->GetString(4)));
        return true;
    }
    if (name == "eval") {
        // Evaluates in the main frame's context. A success reports "ok" with the string itself, or
        // the value's kind when it is not a string. A failure reports "threw" with the message and
        // line, so the third line throwing gives "3".
        CefRefPtr<CefV8Context> context = browser->GetMainFrame()->GetV8Context();
        CefRefPtr<CefV8Value> result;
        CefRefPtr<CefV8Exception> exception;
        if (context->Eval(args->GetString(0), result, exception)) {
            Send(browser, "evaluated",
                 {"ok", result->IsString() ? result->GetStringValue().ToString() : Kind(result)});
        } else {
            Send(browser, "evaluated",
                 {"threw", exception->GetMessage().ToString(),
                  std::to_string(exception->GetLineNumber())});
        }
        return true;
    }
    if (name == "select-all") {
        browser->GetMainFrame()->SelectAll();
        Send(browser, "selected", {});
        return true;
    }
    if (name == "frames") {
        std::vector<int64_t> ids;
        browser->GetFrameIdentifiers(ids);
        std::string main =
            browser->GetMainFrame() ? std::to_string(browser->GetMainFrame()->GetIdentifier()) : "";
        // Reports the number of frame identifiers and the main frame's id, or an empty string when
        // there is no main frame.
        Send(browser, "frames", {std::to_string(ids.size()), main});
        return true;
    }
    // Names not listed here are left to other handlers.
    return false;
}

#ifdef PROBE_RENDER_MODULE
CEF_RENDER_PROCESS_ENTRY() {
    // Compiled only when PROBE_RENDER_MODULE is defined, and runs the web process with a new
    // ProbeApp.
    return CefExecuteProcess(args, new ProbeApp(), nullptr);
}
#endif
