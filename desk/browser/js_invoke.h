#pragma once

// Calling page functions from the program. A page hands a function to the
// program with the window function "register"; the program calls it by name
// with the process message "JsInvoke" (SendJsInvoke), or evaluates a call in
// a chosen frame with "JsInvoke2" (SendJsInvoke2). "JsContextClear" chooses
// the registry slot that "register", "regpre" and "JsInvoke" use.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "desk/browser/client_app.h"

namespace OslTools {
namespace JsInvoke {

extern const char kRegisterFunctionName[];  // "register"
extern const char kRegpreFunctionName[];    // "regpre"

// The page functions of one render process, in eight slots; its render
// delegate (RenderDelegateJs) owns it, on the render thread.
struct JsCallbackRegistry {
    static constexpr int kSlotCount = 8;

    struct Entry {
        CefRefPtr<CefV8Value> function;
        CefRefPtr<CefV8Context> context;
    };

    // -1: no slot; only 0 to 7 select one.
    int current_slot = 0;
    std::vector<Entry> slots[kSlotCount];

    bool HasSlot() const { return current_slot >= 0 && current_slot < kSlotCount; }
    std::vector<Entry>& Slot() { return slots[current_slot]; }
};

// Native side of "register" and "regpre".
class V8Handler : public CefV8Handler {
public:
    // Both borrowed from the web process's application object and its
    // render delegate, which outlive every page of the process.
    V8Handler(JsCallbackRegistry& registry, const BridgeOrigin& origin);
    ~V8Handler() override;
    bool Execute(const CefString& name, CefRefPtr<CefV8Value> object,
                 const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& retval,
                 CefString& exception) override;

private:
    JsCallbackRegistry& registry_;
    const BridgeOrigin& origin_;
    IMPLEMENT_REFCOUNTING(V8Handler);
};

class RenderDelegateJs : public ClientApp::RenderDelegate {
public:
    void OnContextCreated(CefRefPtr<ClientApp> app, CefRefPtr<CefBrowser> browser,
                          CefRefPtr<CefFrame> frame, CefRefPtr<CefV8Context> context) override;
    void OnContextReleased(CefRefPtr<ClientApp> app, CefRefPtr<CefBrowser> browser,
                           CefRefPtr<CefFrame> frame, CefRefPtr<CefV8Context> context) override;
    bool OnProcessMessageReceived(CefRefPtr<ClientApp> app, CefRefPtr<CefBrowser> browser,
                                  CefProcessId source_process,
                                  CefRefPtr<CefProcessMessage> message) override;

private:
    // The page functions of this web process.
    JsCallbackRegistry registry_;
    IMPLEMENT_REFCOUNTING(RenderDelegateJs);
};

// The call text "f('a','b')" for JsInvoke2: each value becomes a script
// string literal, so no value can end the literal or add script. Empty when
// the function name is not a script name (a dotted path of identifiers).
std::string BuildInvokeScript(const std::string& function_name,
                              const std::vector<std::string>& values);

// The frame identifier of a "JsInvoke2" text: a decimal number of 64 bits
// and nothing else; nothing for any other text.
std::optional<int64_t> ParseFrameId(const std::string& text);

}  // namespace JsInvoke
}  // namespace OslTools

// Sends "JsInvoke" to the browser's page: calls the registered page function
// `function_name` with `count` texts (UTF-8; a null text counts as empty).
bool SendJsInvoke(CefRefPtr<CefBrowser> browser, const char* function_name, int count, ...);
// The same with "JsInvoke2"; the first text names the frame (its identifier
// in decimal, empty for the main frame).
bool SendJsInvoke2(CefRefPtr<CefBrowser> browser, const char* function_name, int count, ...);
