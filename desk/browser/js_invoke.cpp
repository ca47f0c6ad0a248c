/*
 * Connects the program to page scripts in a web process. Each new script context gets the global
 * functions "register" and "regpre", which add page callbacks to the shared JsCallbackRegistry, in
 * the slot the program last chose with "JsContextClear". SendJsInvoke packs a function name and
 * texts into "JsInvoke", which calls the registered callback of that name. SendJsInvoke2 packs
 * them into "JsInvoke2", which evaluates a call built by BuildInvokeScript in a frame named by its
 * identifier. Registration and clearing act only for contexts whose origin PageMayUseBridge
 * allows.
 */
#include "desk/browser/js_invoke.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "desk/browser/bridge_log.h"
#include "desk/browser/message_table.h"
#include "desk/browser/page_origin.h"

namespace OslTools {
namespace JsInvoke {

// These are the global function names each context receives in OnContextCreated; Execute tells the
// two calls apart by them.
const char kRegisterFunctionName[] = "register";
const char kRegpreFunctionName[] = "regpre";

namespace {

// The texts the program sends, each the first value of a list of its own
// (their row's check has seen their shape).
std::vector<std::string> ListTexts(CefRefPtr<CefListValue> arguments) {
    std::vector<std::string> texts;
    for (size_t i = 0; i < arguments->GetSize(); ++i) {
        // This relies on the row check: every argument is a list whose first value is a string.
        texts.push_back(arguments->GetList(static_cast<int>(i))->GetString(0).ToString());
    }
    return texts;
}

bool IsIdentifierStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
}

bool IsIdentifierPart(char c) {
    return IsIdentifierStart(c) || (c >= '0' && c <= '9');
}

// Accepts dot-separated identifiers of ASCII letters, digits, '_' and '$', never starting with a
// digit. "app.run" passes; "", ".a", "a." and "a..b" fail, the last because a dot right after a
// dot is no identifier start.
bool IsScriptName(const std::string& name) {
    bool at_start = true;
    for (char c : name) {
        if (at_start) {
            if (!IsIdentifierStart(c)) {
                return false;
            }
            at_start = false;
        } else if (c == '.') {
            at_start = true;
        } else if (!IsIdentifierPart(c)) {
            return false;
        }
    }
    // at_start still true here means the name was empty or ended in a dot.
    return !name.empty() && !at_start;
}

// Writes the value as a single-quoted literal that cannot close itself, break a line or hold an
// angle bracket: it's <b> becomes 'it\'s \x3cb\x3e'.
void AppendStringLiteral(std::string& out, const std::string& value) {
    out += '\'';
    for (size_t i = 0; i < value.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(value[i]);
        char escaped[8];
        if (c == '\\' || c == '\'' || c == '"') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F || c == '<' || c == '>') {
            // Control bytes, DEL and the brackets become two-digit hex escapes; a tab becomes
            // \x09.
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        } else if (c == 0xE2 && i + 2 < value.size() &&
                   static_cast<unsigned char>(value[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(value[i + 2]) == 0xA8 ||
                    static_cast<unsigned char>(value[i + 2]) == 0xA9)) {
            // U+2028 and U+2029 end a line inside older script engines' strings.
            out += static_cast<unsigned char>(value[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
            // Skips the two further bytes of the three-byte sequence just replaced.
            i += 2;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '\'';
}

// The frame named by its identifier text (empty: the main frame).
CefRefPtr<CefFrame> FrameOf(CefRefPtr<CefBrowser> browser, const std::string& text) {
    // An empty identifier names the main frame, so SendJsInvoke2 with "" reaches the top document.
    if (text.empty()) {
        return browser->GetMainFrame();
    }
    const std::optional<int64_t> id = ParseFrameId(text);
    if (!id) {
        BridgeRefusal("JsInvoke2 refused: frame \"%s\" is no frame number", text.c_str());
        return nullptr;
    }
    // If no frame has this number, the caller finds no context and drops the call.
    return browser->GetFrame(*id);
}

// "JsInvoke": the registered page function of the name, with the texts.
void InvokeRegistered(JsCallbackRegistry& registry, CefRefPtr<CefListValue> arguments) {
    // Without a current slot there are no callbacks to search.
    if (!registry.HasSlot()) {
        return;
    }
    const std::vector<std::string> texts = ListTexts(arguments);
    const std::string& function_name = texts[0];
    const std::vector<std::string> values(texts.begin() + 1, texts.end());
    // Only the first valid entry whose function name matches is called; later entries of the same
    // name are not.
    for (const JsCallbackRegistry::Entry& entry : registry.Slot()) {
        if (!entry.function->IsValid() ||
            entry.function->GetFunctionName().ToString() != function_name) {
            continue;
        }
        // Held here: the function may change the registry.
        CefRefPtr<CefV8Value> function = entry.function;
        CefRefPtr<CefV8Context> context = entry.context;
        // If the context cannot be entered, the call is dropped without trying another entry.
        if (!context->Enter()) {
            return;
        }
        CefV8ValueList call_arguments;
        for (const std::string& value : values) {
            call_arguments.push_back(CefV8Value::CreateString(value));
        }
        // The context's global object is the call's this, each text a script string; the result
        // and any exception are discarded.
        function->ExecuteFunctionWithContext(context, context->GetGlobal(), call_arguments);
        context->Exit();
        return;
    }
}

// "JsInvoke2": the call of the named function, evaluated in the frame.
void EvaluateCall(const JsCallbackRegistry& registry, CefRefPtr<CefBrowser> browser,
                  CefRefPtr<CefListValue> arguments) {
    // A current_slot of -1 means no slot is chosen, and the call is dropped.
    if (registry.current_slot == -1) {
        return;
    }
    const std::vector<std::string> texts = ListTexts(arguments);
    const std::string& function_name = texts[0];
    const std::string& frame_text = texts[1];
    const std::vector<std::string> values(texts.begin() + 2, texts.end());
    std::string code = BuildInvokeScript(function_name, values);
    // Only an invalid name makes the script empty; any valid name gives at least "name()".
    if (code.empty()) {
        BridgeRefusal("JsInvoke2 refused: \"%s\" is no function name", function_name.c_str());
        return;
    }
    CefRefPtr<CefFrame> frame = FrameOf(browser, frame_text);
    CefRefPtr<CefV8Context> context = frame ? frame->GetV8Context() : nullptr;
    if (!context) {
        return;
    }
    CefRefPtr<CefV8Value> result;
    CefRefPtr<CefV8Exception> exception;
    // Errors in the evaluated code land in exception, which is never read.
    context->Eval(code, result, exception);
}

// The program's messages to the pages of this web process.
struct ProgramMessage {
    CefRefPtr<CefBrowser> browser;
    CefRefPtr<CefListValue> arguments;
    JsCallbackRegistry& registry;
};

// "JsInvoke" and "JsInvoke2" leave the message to the page callbacks of
// the same name as well; "JsContextClear" is the registry's alone.
const MessageTable<ProgramMessage>& ProgramMessages() {
    // The table is built once, on first use, and shared by every delegate of this process.
    static const MessageTable<ProgramMessage> table = [] {
        MessageTable<ProgramMessage> rows;
        rows.Add("JsInvoke", "S|S*", [](const ProgramMessage& m) {
            InvokeRegistered(m.registry, m.arguments);
            // Returning false makes Dispatch report the message as unhandled, so
            // OnProcessMessageReceived returns false for it too.
            return false;
        });
        rows.Add("JsInvoke2", "SS|S*", [](const ProgramMessage& m) {
            EvaluateCall(m.registry, m.browser, m.arguments);
            return false;
        });
        rows.Add("JsContextClear", "I", [](const ProgramMessage& m) {
            // The first list's integer becomes the slot that later registrations and calls use; -1
            // stops registration and JsInvoke2 calls.
            m.registry.current_slot = m.arguments->GetList(0)->GetInt(0);
            return true;
        });
        return rows;
    }();
    return table;
}

// Packs the name and the count texts each into a one-element list, the shape the rows "S|S*" and
// "SS|S*" check: name "f" with "a" and "b" gives [["f"],["a"],["b"]]. The caller must pass exactly
// count const char* values; a null name or value goes as empty text.
bool Send(const char* message_name, CefRefPtr<CefBrowser> browser, const char* function_name,
          int count, va_list values) {
    if (!browser) {
        return false;
    }
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(message_name);
    CefRefPtr<CefListValue> arguments = message->GetArgumentList();
    CefRefPtr<CefListValue> name = CefListValue::Create();
    name->SetString(0, function_name ? function_name : "");
    arguments->SetList(0, name);
    for (int i = 1; i <= count; ++i) {
        const char* value = va_arg(values, const char*);
        CefRefPtr<CefListValue> item = CefListValue::Create();
        item->SetString(0, value ? value : "");
        arguments->SetList(i, item);
    }
    // Returns what SendProcessMessage reports; false already when there is no browser.
    return browser->SendProcessMessage(PID_RENDERER, message);
}

}  // namespace

// Accepts only text that strtoll reads to its end within range: "42" gives 42, while "", "42x" and
// a number beyond long long give nothing.
std::optional<int64_t> ParseFrameId(const std::string& text) {
    // errno is cleared first, so an ERANGE seen afterwards comes from this strtoll alone.
    errno = 0;
    char* end = nullptr;
    const long long id = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || errno != 0 || end != text.c_str() + text.size()) {
        return std::nullopt;
    }
    return static_cast<int64_t>(id);
}

// Returns "name('v1','v2')", or empty when the name is no dotted identifier. Each value is made
// valid UTF-8 before escaping, so "f" with {"x","y"} gives f('x','y').
std::string BuildInvokeScript(const std::string& function_name,
                              const std::vector<std::string>& values) {
    if (!IsScriptName(function_name)) {
        return {};
    }
    std::string code = function_name + "(";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) {
            code += ",";
        }
        AppendStringLiteral(code, cef_text::MakeValidUtf8(values[i]));
    }
    code += ")";
    return code;
}

// Keeps references to the delegate's registry and the application's origin, so both must outlive
// every handler.
V8Handler::V8Handler(JsCallbackRegistry& registry, const BridgeOrigin& origin)
    : registry_(registry), origin_(origin) {
    BridgeTrace("V8Handler Constructor");
}

V8Handler::~V8Handler() {
    BridgeTrace("V8Handlerdesstructor");
}

bool V8Handler::Execute(const CefString& name, CefRefPtr<CefV8Value> /*object*/,
                        const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& /*retval*/,
                        CefString& /*exception*/) {
    JsCallbackRegistry& registry = registry_;
    // For a page its origin allows, regpre empties the current slot so the page can register
    // afresh; it returns false in every case.
    if (name == kRegpreFunctionName) {
        BridgeTrace("regpre");
        if (registry.HasSlot() && origin_.PageMayUseBridge(CefV8Context::GetCurrentContext())) {
            registry.Slot().clear();
        }
        return false;
    }
    // A call under any other name, or with no chosen slot, is not handled.
    if (name != kRegisterFunctionName || registry.current_slot == -1) {
        return false;
    }
    // Only a single function argument registers: register(f) does, while register() and
    // register(f, g) do not.
    if (arguments.size() != 1 || !arguments[0]->IsFunction()) {
        return false;
    }
    CefRefPtr<CefV8Value> function = arguments[0];
    BridgeTrace("....注册JS函数（%s）", function->GetFunctionName().c_str());
    CefRefPtr<CefV8Context> context = CefV8Context::GetCurrentContext();
    // The origin is checked on every call, against the calling context, because the functions are
    // installed in every context whatever its origin.
    if (!registry.HasSlot() || !origin_.PageMayUseBridge(context)) {
        return false;
    }
    std::vector<JsCallbackRegistry::Entry>& slot = registry.Slot();
    // Entries of pages that have gone can never be called again.
    for (auto it = slot.begin(); it != slot.end();) {
        // erase returns the next element, so the iterator stays valid while entries are removed.
        it = it->function->IsValid() ? it + 1 : slot.erase(it);
    }
    for (const JsCallbackRegistry::Entry& entry : slot) {
        // Registering the same function again keeps one entry and still reports success.
        if (entry.function->IsSame(function)) {
            return true;
        }
    }
    // The entry keeps the registering context, which InvokeRegistered enters to make the call.
    slot.push_back({function, context});
    return true;
}

void RenderDelegateJs::OnContextCreated(CefRefPtr<ClientApp> app, CefRefPtr<CefBrowser> /*browser*/,
                                        CefRefPtr<CefFrame> /*frame*/,
                                        CefRefPtr<CefV8Context> context) {
    BridgeTrace("Context Create");
    CefRefPtr<CefV8Value> global = context->GetGlobal();
    // Each context gets its own handler, but all of them share this delegate's registry.
    CefRefPtr<CefV8Handler> handler = new V8Handler(registry_, app->Origin());
    // V8_PROPERTY_ATTRIBUTE_NONE leaves both functions writable and deletable by the page.
    global->SetValue(kRegisterFunctionName,
                     CefV8Value::CreateFunction(kRegisterFunctionName, handler),
                     V8_PROPERTY_ATTRIBUTE_NONE);
    global->SetValue(kRegpreFunctionName, CefV8Value::CreateFunction(kRegpreFunctionName, handler),
                     V8_PROPERTY_ATTRIBUTE_NONE);
}

void RenderDelegateJs::OnContextReleased(CefRefPtr<ClientApp> /*app*/,
                                         CefRefPtr<CefBrowser> /*browser*/,
                                         CefRefPtr<CefFrame> /*frame*/,
                                         CefRefPtr<CefV8Context> /*context*/) {
    BridgeTrace("Context Released");
}

bool RenderDelegateJs::OnProcessMessageReceived(CefRefPtr<ClientApp> /*app*/,
                                                CefRefPtr<CefBrowser> browser,
                                                CefProcessId /*source_process*/,
                                                CefRefPtr<CefProcessMessage> message) {
    CefRefPtr<CefListValue> arguments = message->GetArgumentList();
    // Dispatch yields no value for a name outside the table, which counts as unhandled.
    return ProgramMessages()
        .Dispatch(message->GetName().ToString(), arguments, {browser, arguments, registry_})
        .value_or(false);
}

}  // namespace JsInvoke
}  // namespace OslTools

void ClientApp::CreateRenderDelegateJs(RenderDelegateSet& delegates) {
    // A single delegate is inserted, so one registry serves every context it sees.
    delegates.insert(new OslTools::JsInvoke::RenderDelegateJs);
}

bool SendJsInvoke(CefRefPtr<CefBrowser> browser, const char* function_name, int count, ...) {
    va_list values;
    // va_start needs count, the last named parameter; va_end runs only after Send has read every
    // value.
    va_start(values, count);
    bool sent = OslTools::JsInvoke::Send("JsInvoke", browser, function_name, count, values);
    va_end(values);
    return sent;
}

bool SendJsInvoke2(CefRefPtr<CefBrowser> browser, const char* function_name, int count, ...) {
    va_list values;
    va_start(values, count);
    // For JsInvoke2 the first value is the frame identifier text and count includes it:
    // SendJsInvoke2(b, "f", 2, "", "x") calls f('x') in the main frame.
    bool sent = OslTools::JsInvoke::Send("JsInvoke2", browser, function_name, count, values);
    va_end(values);
    return sent;
}
