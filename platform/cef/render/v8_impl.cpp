/*
 * Wraps the web process's script engine behind the CEF value and context interfaces: contexts,
 * values, native functions that call application handlers, and registered extensions. A
 * V8ContextImpl registers itself under its engine context so callbacks can find it, tracks the
 * values wrapped while it is valid, and on Invalidate drops their engine values so stale wrappers
 * answer as invalid. A stack of entered contexts, pushed by Enter or ScopedEnter, supplies the
 * current context when no script runs; the Create* factories build values there. Calls into page
 * objects go through helpers taken before page script, and each property operation clears the
 * exception it may leave so later calls start clean. Extensions are stored with their native
 * declarations stripped out and evaluated into every prepared context.
 */
#include "platform/cef/render/v8_impl.h"

#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include "platform/cef/common/layer_log.h"
#include "platform/cef/render/render_browser.h"

namespace cef_render {

namespace {

// Registry from engine context to its wrapper object, read by Find and kept in step by the
// constructor and Invalidate.
std::map<JSCContext*, V8ContextImpl*>& Contexts() {
    static std::map<JSCContext*, V8ContextImpl*> contexts;
    return contexts;
}

// Stack of contexts entered by native code, innermost at the back.
std::vector<V8ContextImpl*>& Entered() {
    static std::vector<V8ContextImpl*> entered;
    return entered;
}

// Taken before any page script runs, so a page cannot change what the layer
// calls.
constexpr char kHelpersScript[] = R"JS((function () {
  var apply = Reflect.apply, is = Object.is, toString = Object.prototype.toString;
  var listen = EventTarget.prototype.addEventListener;
  var byId = Document.prototype.getElementById;
  var getAttr = Element.prototype.getAttribute, setAttr = Element.prototype.setAttribute;
  var hasAttr = Element.prototype.hasAttribute;
  var textTypes = {text: 1, password: 1, search: 1, email: 1, url: 1, tel: 1, number: 1,
                   date: 1, 'datetime-local': 1, month: 1, time: 1, week: 1};
  return {
    apply: function (f, self, args) { return apply(f, self, args); },
    same: function (a, b) { return is(a, b); },
    isDate: function (v) { return toString.call(v) === '[object Date]'; },
    listen: function (target, type, fn, capture) { listen.call(target, type, fn, !!capture); },
    byId: function (doc, id) { return byId.call(doc, id); },
    getAttr: function (el, name) { return getAttr.call(el, name); },
    setAttr: function (el, name, value) { setAttr.call(el, name, value); },
    hasAttr: function (el, name) { return hasAttr.call(el, name); },
    isEditable: function (node) {
      if (!node || node.nodeType !== 1) return false;
      if (node.isContentEditable) return true;
      if (node.tagName === 'TEXTAREA') return true;
      if (node.tagName === 'INPUT') return !!textTypes[String(node.type || 'text').toLowerCase()];
      return false;
    }
  };
})())JS";

// Copies the message, resource, line and column at construction, so the exception outlives the
// engine's own object. Source line and positions read as empty or 0, and the start and end column
// are the same single column.
class V8ExceptionImpl : public CefV8Exception {
public:
    explicit V8ExceptionImpl(JSCException* exception) {
        const char* message = jsc_exception_get_message(exception);
        const char* uri = jsc_exception_get_source_uri(exception);
        message_ = message ? message : "";
        resource_ = uri ? uri : "";
        line_ = static_cast<int>(jsc_exception_get_line_number(exception));
        column_ = static_cast<int>(jsc_exception_get_column_number(exception));
    }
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

// Heap data behind one native function: the handler and the name it is called with. The destroy
// callback in NewNativeFunction frees it when the engine drops the function.
struct NativeBinding {
    CefRefPtr<CefV8Handler> handler;
    std::string name;
};

// Engine callback for every native function. It enters the calling context, wraps the arguments
// and hands them to the handler, then turns the handler's result or exception string back into
// script terms.
JSCValue* CallNative(GPtrArray* args, gpointer data) {
    auto* binding = static_cast<NativeBinding*>(data);
    JSCContext* jsc = jsc_context_get_current();
    V8ContextImpl* found = V8ContextImpl::Find(jsc);
    // A call from a context that was never wrapped, or has been invalidated, does nothing and
    // yields undefined.
    if (!found || !found->IsValid()) {
        return jsc_value_new_undefined(jsc);
    }
    CefRefPtr<V8ContextImpl> context(found);
    ScopedEnter enter(context.get());
    CefV8ValueList arguments;
    for (guint i = 0; args && i < args->len; ++i) {
        arguments.push_back(V8ValueImpl::Wrap(context.get(), JSC_VALUE(args->pdata[i])).get());
    }
    CefRefPtr<CefV8Value> retval;
    CefString exception;
    // The handler always receives the global object as its object, not the receiver the script
    // called with.
    bool handled = binding->handler->Execute(binding->name, context->GetGlobal(), arguments, retval,
                                             exception);
    // What the handler's own calls left behind is not the caller's error.
    jsc_context_clear_exception(jsc);
    // A non-empty exception string from the handler becomes the script's exception, thrown by
    // jsc_context_throw.
    if (!exception.empty()) {
        jsc_context_throw(jsc, exception.c_str());
        return nullptr;
    }
    // The handler's value goes back with a new reference for the engine. An unhandled call or a
    // missing or invalid value gives undefined.
    if (handled && retval && retval->IsValid()) {
        return JSC_VALUE(g_object_ref(static_cast<V8ValueImpl*>(retval.get())->jsc()));
    }
    return jsc_value_new_undefined(jsc);
}

struct Extension {
    std::string name;
    std::string code;  // with the native declarations taken out
    // Each name becomes a function bound to handler in every context the extension is installed
    // into.
    std::vector<std::string> natives;
    CefRefPtr<CefV8Handler> handler;
};

std::vector<Extension>& Extensions() {
    static std::vector<Extension> extensions;
    return extensions;
}

// ASCII characters that may continue a script identifier.
bool IsIdentifierChar(char c) {
    return g_ascii_isalnum(c) || c == '_' || c == '$';
}

// Takes every `native function NAME();` out of the code and lists the names.
std::string TakeNatives(const std::string& code, std::vector<std::string>& names) {
    static const std::string keyword = "native";
    std::string out;
    size_t pos = 0;
    while (true) {
        size_t found = code.find(keyword, pos);
        if (found == std::string::npos) {
            out.append(code, pos, std::string::npos);
            return out;
        }
        // A match inside a longer word, such as "my_native" or "nativeX", is not a declaration.
        bool starts_word = found == 0 || !IsIdentifierChar(code[found - 1]);
        size_t i = found + keyword.size();
        auto skip_space = [&] {
            while (i < code.size() && g_ascii_isspace(code[i])) {
                ++i;
            }
        };
        auto expect = [&](const std::string& word) {
            if (code.compare(i, word.size(), word) != 0) {
                return false;
            }
            i += word.size();
            return true;
        };
        // Each step counts only while ok holds. "native" and "function" must each be followed by
        // whitespace, then come a non-empty name, "(", ")" and ";", with optional whitespace
        // between them.
        bool ok = starts_word && i < code.size() && g_ascii_isspace(code[i]);
        skip_space();
        ok = ok && expect("function") && i < code.size() && g_ascii_isspace(code[i]);
        skip_space();
        size_t name_start = i;
        while (ok && i < code.size() && IsIdentifierChar(code[i])) {
            ++i;
        }
        std::string name = code.substr(name_start, i - name_start);
        ok = ok && !name.empty();
        skip_space();
        ok = ok && expect("(");
        skip_space();
        ok = ok && expect(")");
        skip_space();
        ok = ok && expect(";");
        // Not a declaration: the text through "native" is copied unchanged and the search resumes
        // after it, so "natives.x" and "native function f(a);" both stay in the code.
        if (!ok) {
            out.append(code, pos, found + keyword.size() - pos);
            pos = found + keyword.size();
            continue;
        }
        // Worked: "var a; native function f(); go();" gives "var a;  go();" and names ["f"]. Text
        // before the match is kept, and the declaration through its semicolon is dropped.
        out.append(code, pos, found - pos);
        names.push_back(name);
        pos = i;
    }
}

}  // namespace

// --- contexts ------------------------------------------------------------------

V8ContextImpl::V8ContextImpl(JSCContext* context, RenderFrame* frame, RenderBrowser* browser)
    : jsc_(JSC_CONTEXT(g_object_ref(context))), frame_(frame), browser_(browser) {
    Contexts()[jsc_] = this;
}

// Invalidate runs first, so tracked values and helpers are released while the engine context is
// still held.
V8ContextImpl::~V8ContextImpl() {
    Invalidate();
    g_object_unref(jsc_);
}

V8ContextImpl* V8ContextImpl::Find(JSCContext* context) {
    if (!context) {
        return nullptr;
    }
    auto it = Contexts().find(context);
    return it == Contexts().end() ? nullptr : it->second;
}

// Running script's context first, then the innermost entered one, else null.
V8ContextImpl* V8ContextImpl::Current() {
    if (V8ContextImpl* running = Find(jsc_context_get_current())) {
        return running;
    }
    return Entered().empty() ? nullptr : Entered().back();
}

void V8ContextImpl::Prepare() {
    // Evaluated in each new context before page script, so the helpers keep the built-ins the page
    // starts with.
    helpers_ = jsc_context_evaluate(jsc_, kHelpersScript, -1);
    if (CefRefPtr<CefV8Exception> exception = TakeException()) {
        cef_log::Warning("the layer's helpers failed: %s", exception->GetMessage().c_str());
    }
}

// Erasing the entry only while it still names this object keeps a later wrapper for the same
// engine context registered. The swapped-out set leaves values_ empty during and after the drops.
void V8ContextImpl::Invalidate() {
    if (!valid_) {
        return;
    }
    valid_ = false;
    auto it = Contexts().find(jsc_);
    if (it != Contexts().end() && it->second == this) {
        Contexts().erase(it);
    }
    std::set<V8ValueImpl*> values;
    values.swap(values_);
    for (V8ValueImpl* value : values) {
        value->Drop();
    }
    if (helpers_) {
        g_object_unref(helpers_);
        helpers_ = nullptr;
    }
    frame_ = nullptr;
    browser_ = nullptr;
}

CefRefPtr<CefBrowser> V8ContextImpl::GetBrowser() {
    return browser_.get();
}

CefRefPtr<CefFrame> V8ContextImpl::GetFrame() {
    return frame_.get();
}

// Wrap takes its own reference, so the one from get_global_object is released here.
CefRefPtr<CefV8Value> V8ContextImpl::GetGlobal() {
    if (!valid_) {
        return nullptr;
    }
    JSCValue* global = jsc_context_get_global_object(jsc_);
    CefRefPtr<V8ValueImpl> value = V8ValueImpl::Wrap(this, global);
    g_object_unref(global);
    return value.get();
}

// Each Enter adds a reference that Exit removes. An invalidated context refuses.
bool V8ContextImpl::Enter() {
    if (!valid_) {
        return false;
    }
    AddRef();
    Entered().push_back(this);
    return true;
}

// Removes the innermost entry for this context, even if others sit above it; false when not
// entered.
bool V8ContextImpl::Exit() {
    auto& entered = Entered();
    for (auto it = entered.rbegin(); it != entered.rend(); ++it) {
        if (*it == this) {
            entered.erase(std::next(it).base());
            Release();
            return true;
        }
    }
    return false;
}

// Null when nothing is pending. Otherwise the exception is cleared, so later checks see only new
// errors.
CefRefPtr<CefV8Exception> V8ContextImpl::TakeException() {
    JSCException* pending = jsc_context_get_exception(jsc_);
    if (!pending) {
        return nullptr;
    }
    CefRefPtr<CefV8Exception> exception = new V8ExceptionImpl(pending);
    jsc_context_clear_exception(jsc_);
    return exception;
}

// The code runs while this context is entered, so native callbacks and Create* calls made during
// it find this context. Throwing code returns false with the exception set and retval untouched.
bool V8ContextImpl::Eval(const CefString& code, CefRefPtr<CefV8Value>& retval,
                         CefRefPtr<CefV8Exception>& exception) {
    if (!valid_) {
        return false;
    }
    ScopedEnter enter(this);
    JSCValue* result = jsc_context_evaluate(jsc_, code.c_str(), static_cast<gssize>(code.size()));
    exception = TakeException();
    if (exception) {
        if (result) {
            g_object_unref(result);
        }
        return false;
    }
    // A null engine result leaves retval null while still returning true.
    retval = result ? V8ValueImpl::Wrap(this, result).get() : nullptr;
    if (result) {
        g_object_unref(result);
    }
    return true;
}

// Returns a reference the caller must release. It is null when the context is invalid, helpers are
// absent or the helper throws; a thrown exception is cleared.
JSCValue* V8ContextImpl::Helper(const char* name, std::initializer_list<JSCValue*> args) {
    if (!valid_ || !helpers_) {
        return nullptr;
    }
    JSCValue* fn = jsc_value_object_get_property(helpers_, name);
    std::vector<JSCValue*> params(args);
    JSCValue* result =
        jsc_value_function_callv(fn, static_cast<guint>(params.size()), params.data());
    g_object_unref(fn);
    if (jsc_context_get_exception(jsc_)) {
        jsc_context_clear_exception(jsc_);
        if (result) {
            g_object_unref(result);
        }
        return nullptr;
    }
    return result;
}

// The function runs through helpers.apply, the Reflect.apply saved before page script, so page
// changes to Function.prototype do not reach the call. An exception pending beforehand is
// discarded, so only this call's error is reported.
JSCValue* V8ContextImpl::Apply(JSCValue* fn, JSCValue* self, GPtrArray* args,
                               CefRefPtr<CefV8Exception>* exception) {
    if (!valid_ || !helpers_) {
        return nullptr;
    }
    // Anything pending belongs to no one now.
    jsc_context_clear_exception(jsc_);
    JSCValue* array = jsc_value_new_array_from_garray(jsc_, args);
    JSCValue* apply = jsc_value_object_get_property(helpers_, "apply");
    JSCValue* params[3] = {fn, self, array};
    JSCValue* result = jsc_value_function_callv(apply, 3, params);
    g_object_unref(apply);
    g_object_unref(array);
    CefRefPtr<CefV8Exception> thrown = TakeException();
    if (thrown) {
        if (exception) {
            *exception = thrown;
        }
        if (result) {
            g_object_unref(result);
        }
        return nullptr;
    }
    return result;
}

ScopedEnter::ScopedEnter(V8ContextImpl* context) {
    context->AddRef();
    Entered().push_back(context);
}

// Pops the top entry, which must be the one this object pushed.
ScopedEnter::~ScopedEnter() {
    V8ContextImpl* context = Entered().back();
    Entered().pop_back();
    context->Release();
}

// --- values ----------------------------------------------------------------------

V8ValueImpl::V8ValueImpl(V8ContextImpl* context, JSCValue* value)
    : context_(context), value_(value ? JSC_VALUE(g_object_ref(value)) : nullptr) {
    // A value made in an invalidated context gives up its engine value at once and reports invalid
    // from the start. Only values made in a valid context are tracked, so that Invalidate can drop
    // them.
    if (value_ && context_->IsValid()) {
        context_->Track(this);
    } else if (value_) {
        Drop();
    }
}

// Only a value still holding its engine value untracks itself, since Drop has already released the
// others.
V8ValueImpl::~V8ValueImpl() {
    if (value_) {
        context_->Untrack(this);
        g_object_unref(value_);
    }
}

// Null for a missing context or engine value; otherwise a new wrapper that holds its own
// reference.
CefRefPtr<V8ValueImpl> V8ValueImpl::Wrap(V8ContextImpl* context, JSCValue* value) {
    if (!context || !value) {
        return nullptr;
    }
    return new V8ValueImpl(context, value);
}

// After Drop every query on this value answers false, 0 or empty.
void V8ValueImpl::Drop() {
    if (value_) {
        g_object_unref(value_);
        value_ = nullptr;
    }
}

// Property operations can run getters, setters or proxies that throw. Clearing keeps such an error
// from showing up as the exception of a later Eval or Apply in this context.
void V8ValueImpl::ClearPending() {
    if (value_) {
        jsc_context_clear_exception(context_->jsc());
    }
}

bool V8ValueImpl::IsValid() {
    return value_ && context_->IsValid();
}
bool V8ValueImpl::IsUndefined() {
    return value_ && jsc_value_is_undefined(value_);
}
bool V8ValueImpl::IsNull() {
    return value_ && jsc_value_is_null(value_);
}
bool V8ValueImpl::IsBool() {
    return value_ && jsc_value_is_boolean(value_);
}

// Shared by the numeric getters: false unless the value is a number.
bool V8ValueImpl::Number(double* out) {
    if (!value_ || !jsc_value_is_number(value_)) {
        return false;
    }
    *out = jsc_value_to_double(value_);
    return true;
}

// An integer in the engine's sense: a number whose value is a whole 32-bit
// integer, so 2 and 2.0 are both integers and -0 is not.
bool V8ValueImpl::IsInt() {
    double d;
    return Number(&d) && std::isfinite(d) && d == std::trunc(d) &&
           d >= std::numeric_limits<int32_t>::min() && d <= std::numeric_limits<int32_t>::max() &&
           !(d == 0 && std::signbit(d));
}

// Same rules as IsInt over 0..4294967295: 3.0 is true, while -1, 3.5, -0 and 2^32 are false.
bool V8ValueImpl::IsUInt() {
    double d;
    return Number(&d) && std::isfinite(d) && d == std::trunc(d) && d >= 0 &&
           d <= std::numeric_limits<uint32_t>::max() && !(d == 0 && std::signbit(d));
}

// Any number counts, including NaN and the infinities.
bool V8ValueImpl::IsDouble() {
    double d;
    return Number(&d);
}

// Decided by the helper's Object.prototype.toString check, so a Date made in another frame also
// counts.
bool V8ValueImpl::IsDate() {
    if (!IsValid() || !jsc_value_is_object(value_)) {
        return false;
    }
    JSCValue* result = context_->Helper("isDate", {value_});
    bool date = result && jsc_value_to_boolean(result);
    if (result) {
        g_object_unref(result);
    }
    return date;
}

bool V8ValueImpl::IsString() {
    return value_ && jsc_value_is_string(value_);
}
bool V8ValueImpl::IsObject() {
    return value_ && jsc_value_is_object(value_);
}
bool V8ValueImpl::IsArray() {
    return value_ && jsc_value_is_array(value_);
}
bool V8ValueImpl::IsFunction() {
    return value_ && jsc_value_is_function(value_);
}

// Identical engine values are the same. Otherwise Object.is decides, so NaN is the same as NaN and
// 0 is not the same as -0; the helper of this value's context runs the check.
bool V8ValueImpl::IsSame(CefRefPtr<CefV8Value> that) {
    auto* other = static_cast<V8ValueImpl*>(that.get());
    if (!other || !IsValid() || !other->IsValid()) {
        return false;
    }
    if (other->value_ == value_) {
        return true;
    }
    JSCValue* result = context_->Helper("same", {value_, other->value_});
    bool same = result && jsc_value_to_boolean(result);
    if (result) {
        g_object_unref(result);
    }
    return same;
}

bool V8ValueImpl::GetBoolValue() {
    return IsBool() && jsc_value_to_boolean(value_);
}

// Zero for non-numbers; numbers are converted by jsc_value_to_int32.
int32_t V8ValueImpl::GetIntValue() {
    double d;
    return Number(&d) ? jsc_value_to_int32(value_) : 0;
}

// Worked: -1 and NaN give 0, 3.7 gives 3, and 5e9 gives 4294967295.
uint32_t V8ValueImpl::GetUIntValue() {
    double d;
    if (!Number(&d) || !std::isfinite(d) || d < 0) {
        return 0;
    }
    return d > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                    : static_cast<uint32_t>(d);
}

double V8ValueImpl::GetDoubleValue() {
    double d;
    return Number(&d) ? d : 0.0;
}

// Non-strings give an empty string. The engine's UTF-8 bytes pass through MakeValidUtf8 before
// becoming a CefString.
CefString V8ValueImpl::GetStringValue() {
    if (!IsString()) {
        return CefString();
    }
    GBytes* bytes = jsc_value_to_string_as_bytes(value_);
    if (!bytes) {
        return CefString();
    }
    gsize size = 0;
    const char* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    std::string text = cef_text::MakeValidUtf8(std::string(data ? data : "", size));
    g_bytes_unref(bytes);
    return CefString(std::move(text));
}

// Forgets the exception left by the last function call; it always succeeds.
bool V8ValueImpl::ClearException() {
    exception_ = nullptr;
    return true;
}

bool V8ValueImpl::HasValue(const CefString& key) {
    if (!IsValid() || !IsObject()) {
        return false;
    }
    bool has = jsc_value_object_has_property(value_, key.c_str());
    ClearPending();
    return has;
}

// The index becomes its decimal key, so 3 looks up "3"; negative indexes give false.
bool V8ValueImpl::HasValue(int index) {
    return index >= 0 && HasValue(CefString(std::to_string(index)));
}

bool V8ValueImpl::DeleteValue(const CefString& key) {
    if (!IsValid() || !IsObject()) {
        return false;
    }
    bool deleted = jsc_value_object_delete_property(value_, key.c_str());
    ClearPending();
    return deleted;
}

bool V8ValueImpl::DeleteValue(int index) {
    return index >= 0 && DeleteValue(CefString(std::to_string(index)));
}

CefRefPtr<CefV8Value> V8ValueImpl::GetValue(const CefString& key) {
    if (!IsValid() || !IsObject()) {
        return nullptr;
    }
    JSCValue* result = jsc_value_object_get_property(value_, key.c_str());
    ClearPending();
    CefRefPtr<V8ValueImpl> wrapped = V8ValueImpl::Wrap(context_.get(), result);
    if (result) {
        g_object_unref(result);
    }
    return wrapped.get();
}

CefRefPtr<CefV8Value> V8ValueImpl::GetValue(int index) {
    if (!IsValid() || !IsObject() || index < 0) {
        return nullptr;
    }
    JSCValue* result = jsc_value_object_get_property_at_index(value_, static_cast<guint>(index));
    ClearPending();
    CefRefPtr<V8ValueImpl> wrapped = V8ValueImpl::Wrap(context_.get(), result);
    if (result) {
        g_object_unref(result);
    }
    return wrapped.get();
}

bool V8ValueImpl::SetValue(const CefString& key, CefRefPtr<CefV8Value> value,
                           cef_v8_propertyattribute_t attribute) {
    auto* other = static_cast<V8ValueImpl*>(value.get());
    if (!IsValid() || !IsObject() || !other || !other->IsValid()) {
        return false;
    }
    // With no attributes the property is set by plain assignment; otherwise it is defined with
    // flags that invert the attributes. Example: DONTENUM alone gives a writable, configurable,
    // non-enumerable property.
    if (attribute == V8_PROPERTY_ATTRIBUTE_NONE) {
        jsc_value_object_set_property(value_, key.c_str(), other->value_);
    } else {
        int flags = 0;
        if (!(attribute & V8_PROPERTY_ATTRIBUTE_READONLY)) {
            flags |= JSC_VALUE_PROPERTY_WRITABLE;
        }
        if (!(attribute & V8_PROPERTY_ATTRIBUTE_DONTENUM)) {
            flags |= JSC_VALUE_PROPERTY_ENUMERABLE;
        }
        if (!(attribute & V8_PROPERTY_ATTRIBUTE_DONTDELETE)) {
            flags |= JSC_VALUE_PROPERTY_CONFIGURABLE;
        }
        jsc_value_object_define_property_data(
            value_, key.c_str(), static_cast<JSCValuePropertyFlags>(flags), other->value_);
    }
    // Success means the operation left no exception, for example from a throwing setter.
    bool failed = jsc_context_get_exception(context_->jsc()) != nullptr;
    ClearPending();
    return !failed;
}

bool V8ValueImpl::SetValue(int index, CefRefPtr<CefV8Value> value) {
    auto* other = static_cast<V8ValueImpl*>(value.get());
    if (!IsValid() || !IsObject() || !other || !other->IsValid() || index < 0) {
        return false;
    }
    jsc_value_object_set_property_at_index(value_, static_cast<guint>(index), other->value_);
    bool failed = jsc_context_get_exception(context_->jsc()) != nullptr;
    ClearPending();
    return !failed;
}

// Appends to keys without clearing it first. Only the names the engine enumerates are listed.
bool V8ValueImpl::GetKeys(std::vector<CefString>& keys) {
    if (!IsValid() || !IsObject()) {
        return false;
    }
    gchar** names = jsc_value_object_enumerate_properties(value_);
    ClearPending();
    for (gchar** n = names; n && *n; ++n) {
        keys.push_back(CefString(*n));
    }
    g_strfreev(names);
    return true;
}

// Worked: a non-numeric, zero or NaN length fails d > 0 and gives 0; lengths at or above INT_MAX
// give INT_MAX.
int V8ValueImpl::GetArrayLength() {
    if (!IsValid() || !IsArray()) {
        return 0;
    }
    JSCValue* length = jsc_value_object_get_property(value_, "length");
    ClearPending();
    double d = length ? jsc_value_to_double(length) : 0;
    if (length) {
        g_object_unref(length);
    }
    if (!(d > 0)) {
        return 0;
    }
    return d >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                : static_cast<int>(d);
}

// Reads the function's "name" property; a non-string name gives empty.
CefString V8ValueImpl::GetFunctionName() {
    if (!IsValid() || !IsFunction()) {
        return CefString();
    }
    CefRefPtr<CefV8Value> name = GetValue(CefString("name"));
    return name ? name->GetStringValue() : CefString();
}

CefRefPtr<CefV8Value> V8ValueImpl::ExecuteFunction(CefRefPtr<CefV8Value> object,
                                                   const CefV8ValueList& arguments) {
    return ExecuteFunctionWithContext(context_.get(), object, arguments);
}

// Runs the function in the given context. The receiver is the given object when it is valid, else
// that context's global, and invalid or missing arguments become undefined. A throw returns null
// and keeps the exception in exception_.
CefRefPtr<CefV8Value> V8ValueImpl::ExecuteFunctionWithContext(CefRefPtr<CefV8Context> context,
                                                              CefRefPtr<CefV8Value> object,
                                                              const CefV8ValueList& arguments) {
    auto* target = static_cast<V8ContextImpl*>(context.get());
    if (!IsValid() || !IsFunction() || !target || !target->IsValid()) {
        return nullptr;
    }
    auto* self = static_cast<V8ValueImpl*>(object.get());
    JSCValue* receiver = self && self->IsValid() ? JSC_VALUE(g_object_ref(self->value_))
                                                 : jsc_context_get_global_object(target->jsc());
    // The array holds borrowed pointers; the argument wrappers keep them alive for the whole call.
    GPtrArray* args = g_ptr_array_new();
    for (const auto& argument : arguments) {
        auto* value = static_cast<V8ValueImpl*>(argument.get());
        if (value && value->IsValid()) {
            g_ptr_array_add(args, value->value_);
        } else {
            g_ptr_array_add(args, nullptr);
        }
    }
    // A missing argument becomes undefined.
    JSCValue* undefined = jsc_value_new_undefined(target->jsc());
    for (guint i = 0; i < args->len; ++i) {
        if (!args->pdata[i]) {
            args->pdata[i] = undefined;
        }
    }
    // Cleared first, so a call that succeeds does not report an earlier call's exception.
    exception_ = nullptr;
    // Holds the context for the whole call, beyond ScopedEnter's own reference, even if other
    // references go away during the call.
    CefRefPtr<V8ContextImpl> keep(target);
    JSCValue* result;
    {
        ScopedEnter enter(target);
        result = target->Apply(value_, receiver, args, &exception_);
    }
    g_ptr_array_unref(args);
    g_object_unref(undefined);
    g_object_unref(receiver);
    if (!result) {
        return nullptr;
    }
    CefRefPtr<V8ValueImpl> wrapped = V8ValueImpl::Wrap(target, result);
    g_object_unref(result);
    return wrapped.get();
}

// --- native functions and extensions -------------------------------------------

JSCValue* NewNativeFunction(JSCContext* context, const std::string& name,
                            CefRefPtr<CefV8Handler> handler) {
    // The engine function owns the binding and deletes it when it is finalized.
    auto* binding = new NativeBinding{handler, name};
    return jsc_value_new_function_variadic(
        context, name.c_str(), G_CALLBACK(CallNative), binding,
        [](gpointer data) { delete static_cast<NativeBinding*>(data); }, JSC_TYPE_VALUE);
}

// Runs every registered extension in this context, in registration order. An extension that throws
// is logged, and the rest are still installed.
void InstallExtensions(V8ContextImpl* context) {
    JSCContext* jsc = context->jsc();
    for (const Extension& extension : Extensions()) {
        JSCValue* natives = jsc_context_evaluate(jsc, "Object.create(null)", -1);
        for (const std::string& name : extension.natives) {
            JSCValue* fn = NewNativeFunction(jsc, name, extension.handler);
            jsc_value_object_set_property(natives, name.c_str(), fn);
            g_object_unref(fn);
        }
        // The natives are reachable only from the extension's own functions:
        // the code runs inside `with` over them, and the global name that
        // carries them there is removed right after.
        gchar* carrier = g_strdup_printf("__cef_natives_%08x%08x", g_random_int(), g_random_int());
        JSCValue* global = jsc_context_get_global_object(jsc);
        // Configurable, so the carrier can be deleted once the code has run.
        jsc_value_object_define_property_data(global, carrier, JSC_VALUE_PROPERTY_CONFIGURABLE,
                                              natives);
        // Example: for code "function f(){ g(); }" with native g, the text evaluated is the
        // extension code inside "with (carrier) {...}", so f finds g through the with scope after
        // the carrier name is gone.
        std::string code = std::string("with (") + carrier + ") {\n" + extension.code + "\n}";
        std::string uri = "extension:" + extension.name;
        JSCValue* result = jsc_context_evaluate_with_source_uri(
            jsc, code.c_str(), static_cast<gssize>(code.size()), uri.c_str(), 0);
        if (CefRefPtr<CefV8Exception> exception = context->TakeException()) {
            cef_log::Warning("extension %s failed: %s", extension.name.c_str(),
                             exception->GetMessage().c_str());
        }
        // The carrier is deleted whether or not the code threw, and any exception from the delete
        // is cleared.
        jsc_value_object_delete_property(global, carrier);
        jsc_context_clear_exception(jsc);
        if (result) {
            g_object_unref(result);
        }
        g_object_unref(global);
        g_free(carrier);
        g_object_unref(natives);
    }
}

}  // namespace cef_render

using cef_render::V8ContextImpl;
using cef_render::V8ValueImpl;

CefRefPtr<CefV8Context> CefV8Context::GetCurrentContext() {
    return V8ContextImpl::Current();
}

CefRefPtr<CefV8Context> CefV8Context::GetEnteredContext() {
    auto& entered = cef_render::Entered();
    if (!entered.empty()) {
        return entered.front();
    }
    // Outermost entered context, else the current one.
    return V8ContextImpl::Current();
}

bool CefV8Context::InContext() {
    return V8ContextImpl::Current() != nullptr;
}

namespace {

// Every Create* makes its value in the current context: the running script's, else the innermost
// entered. Without one, or in an invalidated one, the result is null.
template <class Make>
CefRefPtr<CefV8Value> CreateIn(Make make) {
    V8ContextImpl* context = V8ContextImpl::Current();
    if (!context || !context->IsValid()) {
        return nullptr;
    }
    JSCValue* value = make(context->jsc());
    CefRefPtr<V8ValueImpl> wrapped = V8ValueImpl::Wrap(context, value);
    if (value) {
        g_object_unref(value);
    }
    return wrapped.get();
}

}  // namespace

CefRefPtr<CefV8Value> CefV8Value::CreateUndefined() {
    return CreateIn([](JSCContext* c) { return jsc_value_new_undefined(c); });
}

CefRefPtr<CefV8Value> CefV8Value::CreateNull() {
    return CreateIn([](JSCContext* c) { return jsc_value_new_null(c); });
}

CefRefPtr<CefV8Value> CefV8Value::CreateBool(bool value) {
    return CreateIn([value](JSCContext* c) { return jsc_value_new_boolean(c, value); });
}

// Int, UInt and Double all become plain numbers, so CreateDouble(2.0) later reads IsInt as true.
CefRefPtr<CefV8Value> CefV8Value::CreateInt(int32_t value) {
    return CreateIn([value](JSCContext* c) { return jsc_value_new_number(c, value); });
}

CefRefPtr<CefV8Value> CefV8Value::CreateUInt(uint32_t value) {
    return CreateIn([value](JSCContext* c) { return jsc_value_new_number(c, value); });
}

CefRefPtr<CefV8Value> CefV8Value::CreateDouble(double value) {
    return CreateIn([value](JSCContext* c) { return jsc_value_new_number(c, value); });
}

// The text reaches the engine as UTF-8 bytes.
CefRefPtr<CefV8Value> CefV8Value::CreateString(const CefString& value) {
    return CreateIn([&value](JSCContext* c) {
        GBytes* bytes = g_bytes_new(value.utf8().data(), value.utf8().size());
        JSCValue* string = jsc_value_new_string_from_bytes(c, bytes);
        g_bytes_unref(bytes);
        return string;
    });
}

// A length of zero or less gives an empty array. A positive length is set on the length property,
// giving an array with no elements of that length; an exception from that step is cleared.
CefRefPtr<CefV8Value> CefV8Value::CreateArray(int length) {
    return CreateIn([length](JSCContext* c) {
        JSCValue* array = jsc_value_new_array(c, G_TYPE_NONE);
        if (length > 0) {
            JSCValue* size = jsc_value_new_number(c, length);
            jsc_value_object_set_property(array, "length", size);
            g_object_unref(size);
            jsc_context_clear_exception(c);
        }
        return array;
    });
}

// Null without a handler. The handler is bound to the engine function and is also kept on the
// wrapper through SetHandler.
CefRefPtr<CefV8Value> CefV8Value::CreateFunction(const CefString& name,
                                                 CefRefPtr<CefV8Handler> handler) {
    if (!handler) {
        return nullptr;
    }
    CefRefPtr<CefV8Value> fn = CreateIn([&name, handler](JSCContext* c) {
        return cef_render::NewNativeFunction(c, name.ToString(), handler);
    });
    if (fn) {
        static_cast<V8ValueImpl*>(fn.get())->SetHandler(handler);
    }
    return fn;
}

// Only contexts prepared after registration get the extension, because InstallExtensions reads the
// list each time a context is prepared. It is refused when the code declares natives but no
// handler is given; duplicate names are all kept and installed.
bool CefRegisterExtension(const CefString& extension_name, const CefString& javascript_code,
                          CefRefPtr<CefV8Handler> handler) {
    cef_render::Extension extension;
    extension.name = extension_name.ToString();
    extension.code = cef_render::TakeNatives(javascript_code.ToString(), extension.natives);
    extension.handler = handler;
    if (!extension.natives.empty() && !handler) {
        return false;
    }
    cef_render::Extensions().push_back(std::move(extension));
    return true;
}
