#pragma once

// Script contexts and values of a web process over JavaScriptCore's GLib API
// (v8_context.cpp, v8_value.cpp, v8_native.cpp).

#include <jsc/jsc.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/cef/cef_dom.h"
#include "platform/cef/cef_v8.h"
#include "platform/glib/gobject_ptr.h"

namespace cef_render {

// An owned script value.
using JsValue = glib::GObjectPtr<JSCValue>;

class RenderBrowser;
class RenderFrame;
class V8ValueImpl;

class V8ContextImpl : public CefV8Context {
public:
    V8ContextImpl(JSCContext* context, RenderFrame* frame, RenderBrowser* browser);
    ~V8ContextImpl() override;

    bool IsValid() override { return valid_; }
    CefRefPtr<CefBrowser> GetBrowser() override;
    CefRefPtr<CefFrame> GetFrame() override;
    CefRefPtr<CefV8Value> GetGlobal() override;
    bool Enter() override;
    bool Exit() override;
    bool IsSame(CefRefPtr<CefV8Context> that) override { return that.get() == this; }
    bool Eval(const CefString& code, CefRefPtr<CefV8Value>& retval,
              CefRefPtr<CefV8Exception>& exception) override;

    // For the layer.
    JSCContext* jsc() const { return jsc_.get(); }
    // The layer's helpers, taken before any page script ran (see Prepare).
    JSCValue* helpers() const { return helpers_.get(); }
    // Runs the layer's start-up script: the helpers it keeps and the hooks
    // it puts into the page.
    void Prepare();
    // The context is gone: values made in it stop working.
    void Invalidate();
    void Track(V8ValueImpl* value) { values_.insert(value); }
    void Untrack(V8ValueImpl* value) { values_.erase(value); }
    // Calls fn with `self` as this and args; the exception, if any, is taken
    // out of the context and returned through `exception`.
    JsValue Apply(JSCValue* fn, JSCValue* self, GPtrArray* args,
                  CefRefPtr<CefV8Exception>* exception);
    // Calls one of the layer's helpers (see Prepare) with the given values;
    // null when it threw.
    JsValue Helper(const char* name, std::initializer_list<JSCValue*> args);
    // The helper's answer as a truth value (false when it threw).
    bool HelperSays(const char* name, std::initializer_list<JSCValue*> args);
    // The exception pending in the context, taken out of it (none: null).
    CefRefPtr<CefV8Exception> TakeException();
    // The script function that stands for a DOM listener in this context,
    // empty until the layer made one (dom_impl.cpp). One function per
    // listener lets the document drop a second registration of the same
    // listener for the same node and event type. Emptied with the context.
    JsValue& ListenerFunction(const CefDOMEventListener* listener) {
        return listener_functions_[listener];
    }

    static V8ContextImpl* Find(JSCContext* context);
    // The context of running script, else the last entered one.
    static V8ContextImpl* Current();

private:
    glib::GObjectPtr<JSCContext> jsc_;
    CefRefPtr<RenderFrame> frame_;
    CefRefPtr<RenderBrowser> browser_;
    JsValue helpers_;
    bool valid_ = true;
    std::set<V8ValueImpl*> values_;
    std::map<const CefDOMEventListener*, JsValue> listener_functions_;
    IMPLEMENT_REFCOUNTING(V8ContextImpl);
};

// Makes a context the current one for a scope (native calls, events).
class ScopedEnter {
public:
    explicit ScopedEnter(V8ContextImpl* context);
    ~ScopedEnter();
    ScopedEnter(const ScopedEnter&) = delete;
    ScopedEnter& operator=(const ScopedEnter&) = delete;
};

class V8ValueImpl : public CefV8Value {
public:
    // Takes a reference to `value`.
    V8ValueImpl(V8ContextImpl* context, JSCValue* value);
    ~V8ValueImpl() override;

    static CefRefPtr<V8ValueImpl> Wrap(V8ContextImpl* context, JSCValue* value);

    bool IsValid() override;
    bool IsUndefined() override;
    bool IsNull() override;
    bool IsBool() override;
    bool IsInt() override;
    bool IsUInt() override;
    bool IsDouble() override;
    bool IsDate() override;
    bool IsString() override;
    bool IsObject() override;
    bool IsArray() override;
    bool IsFunction() override;
    bool IsSame(CefRefPtr<CefV8Value> that) override;
    bool GetBoolValue() override;
    int32_t GetIntValue() override;
    uint32_t GetUIntValue() override;
    double GetDoubleValue() override;
    CefString GetStringValue() override;
    bool HasException() override { return exception_ != nullptr; }
    CefRefPtr<CefV8Exception> GetException() override { return exception_; }
    bool ClearException() override;
    bool HasValue(const CefString& key) override;
    bool HasValue(int index) override;
    bool DeleteValue(const CefString& key) override;
    bool DeleteValue(int index) override;
    CefRefPtr<CefV8Value> GetValue(const CefString& key) override;
    CefRefPtr<CefV8Value> GetValue(int index) override;
    bool SetValue(const CefString& key, CefRefPtr<CefV8Value> value,
                  cef_v8_propertyattribute_t attribute) override;
    bool SetValue(int index, CefRefPtr<CefV8Value> value) override;
    bool GetKeys(std::vector<CefString>& keys) override;
    int GetArrayLength() override;
    CefString GetFunctionName() override;
    CefRefPtr<CefV8Handler> GetFunctionHandler() override { return handler_; }
    CefRefPtr<CefV8Value> ExecuteFunction(CefRefPtr<CefV8Value> object,
                                          const CefV8ValueList& arguments) override;
    CefRefPtr<CefV8Value> ExecuteFunctionWithContext(CefRefPtr<CefV8Context> context,
                                                     CefRefPtr<CefV8Value> object,
                                                     const CefV8ValueList& arguments) override;

    // For the layer.
    JSCValue* jsc() const { return value_.get(); }
    V8ContextImpl* context() const { return context_.get(); }
    void SetHandler(CefRefPtr<CefV8Handler> handler) { handler_ = handler; }
    // Drops the script value (its context went away).
    void Drop();

private:
    bool Number(double* out);
    // Clears what a property access may have left pending in the context.
    void ClearPending();
    // An object's property call by key (has, delete); false for no object.
    bool KeyCall(gboolean (*call)(JSCValue*, const char*), const CefString& key);

    CefRefPtr<V8ContextImpl> context_;
    JsValue value_;
    CefRefPtr<CefV8Exception> exception_;
    CefRefPtr<CefV8Handler> handler_;
    IMPLEMENT_REFCOUNTING(V8ValueImpl);
};

// An exception as script threw it, or as the page's error event reported it.
class V8ExceptionImpl : public CefV8Exception {
public:
    explicit V8ExceptionImpl(JSCException* exception);
    V8ExceptionImpl(std::string message, std::string resource, int line, int column)
        : message_(std::move(message)),
          resource_(std::move(resource)),
          line_(line),
          column_(column) {}

    CefString GetMessage() override { return message_; }
    CefString GetSourceLine() override { return CefString(); }
    CefString GetScriptResourceName() override { return resource_; }
    int GetLineNumber() override { return line_; }
    int GetStartPosition() override { return 0; }
    int GetEndPosition() override { return 0; }
    int GetStartColumn() override { return column_; }
    int GetEndColumn() override { return column_; }

private:
    std::string message_;
    std::string resource_;
    int line_ = 0;
    int column_ = 0;
    IMPLEMENT_REFCOUNTING(V8ExceptionImpl);
};

// A native function of the layer: script calls reach the handler with the
// calling context current.
JsValue NewNativeFunction(JSCContext* context, const std::string& name,
                          CefRefPtr<CefV8Handler> handler);

// Puts native functions of those names, all calling handler, on object.
void SetNativeFunctions(JSCContext* context, JSCValue* object,
                        const std::vector<std::string>& names, CefRefPtr<CefV8Handler> handler);

// Runs the registered extensions in a new context.
void InstallExtensions(V8ContextImpl* context);

}  // namespace cef_render
