// Script values of a web process over JSCValue, and the values a program
// makes in the current context.

#include <cmath>
#include <limits>
#include <vector>

#include "platform/cef/render/v8_impl.h"

namespace cef_render {

// The wrapper takes its own reference on the value. If the context is already invalid, it drops
// the value at once and is never tracked, so IsValid reports false from the start.
V8ValueImpl::V8ValueImpl(V8ContextImpl* context, JSCValue* value)
    : context_(context), value_(JsValue::Ref(value)) {
    if (value_ && context_->IsValid()) {
        context_->Track(this);
    } else if (value_) {
        Drop();
    }
}

// Only a wrapper still holding its value untracks itself. One whose value was dropped, here or
// through Drop, does not.
V8ValueImpl::~V8ValueImpl() {
    if (value_) {
        context_->Untrack(this);
    }
}

// A null context or value gives a null result, which GetValue and ExecuteFunction pass straight
// back to their callers.
CefRefPtr<V8ValueImpl> V8ValueImpl::Wrap(V8ContextImpl* context, JSCValue* value) {
    if (!context || !value) {
        return nullptr;
    }
    return new V8ValueImpl(context, value);
}

void V8ValueImpl::Drop() {
    value_.reset();
}

// Called after each engine call that may throw, so an exception does not stay pending into
// unrelated later calls.
void V8ValueImpl::ClearPending() {
    if (value_) {
        jsc_context_clear_exception(context_->jsc());
    }
}

bool V8ValueImpl::IsValid() {
    return value_ && context_->IsValid();
}
bool V8ValueImpl::IsUndefined() {
    return value_ && jsc_value_is_undefined(jsc());
}
bool V8ValueImpl::IsNull() {
    return value_ && jsc_value_is_null(jsc());
}
bool V8ValueImpl::IsBool() {
    return value_ && jsc_value_is_boolean(jsc());
}

bool V8ValueImpl::Number(double* out) {
    if (!value_ || !jsc_value_is_number(jsc())) {
        return false;
    }
    *out = jsc_value_to_double(jsc());
    return true;
}

// An integer in the engine's sense: a number whose value is a whole 32-bit
// integer, so 2 and 2.0 are both integers and -0 is not.
bool V8ValueImpl::IsInt() {
    // For example, 3.0 qualifies, while 1.5, 2147483648, NaN and -0 do not.
    double d;
    return Number(&d) && std::isfinite(d) && d == std::trunc(d) &&
           d >= std::numeric_limits<int32_t>::min() && d <= std::numeric_limits<int32_t>::max() &&
           !(d == 0 && std::signbit(d));
}

// For example, 4294967295 qualifies, while -1, -0, 2.5 and 4294967296 do not.
bool V8ValueImpl::IsUInt() {
    double d;
    return Number(&d) && std::isfinite(d) && d == std::trunc(d) && d >= 0 &&
           d <= std::numeric_limits<uint32_t>::max() && !(d == 0 && std::signbit(d));
}

bool V8ValueImpl::IsDouble() {
    double d;
    return Number(&d);
}

// Date detection is left to the context's "isDate" helper, and only for objects.
bool V8ValueImpl::IsDate() {
    if (!IsValid() || !jsc_value_is_object(jsc())) {
        return false;
    }
    return context_->HelperSays("isDate", {jsc()});
}

bool V8ValueImpl::IsString() {
    return value_ && jsc_value_is_string(jsc());
}
bool V8ValueImpl::IsObject() {
    return value_ && jsc_value_is_object(jsc());
}
bool V8ValueImpl::IsArray() {
    return value_ && jsc_value_is_array(jsc());
}
bool V8ValueImpl::IsFunction() {
    return value_ && jsc_value_is_function(jsc());
}

// Wrappers holding the same value handle answer at once. Otherwise the context's "same" helper
// compares the two values.
bool V8ValueImpl::IsSame(CefRefPtr<CefV8Value> that) {
    auto* other = static_cast<V8ValueImpl*>(that.get());
    if (!other || !IsValid() || !other->IsValid()) {
        return false;
    }
    if (other->value_ == value_) {
        return true;
    }
    return context_->HelperSays("same", {jsc(), other->jsc()});
}

// There is no truthiness conversion: a number such as 1 gives false.
bool V8ValueImpl::GetBoolValue() {
    return IsBool() && jsc_value_to_boolean(jsc());
}

int32_t V8ValueImpl::GetIntValue() {
    double d;
    // Non-numbers give 0. Numbers go through the engine's own int32 conversion rather than a cast.
    return Number(&d) ? jsc_value_to_int32(jsc()) : 0;
}

uint32_t V8ValueImpl::GetUIntValue() {
    double d;
    // Negative numbers, NaN and infinities give 0. Larger values are clamped, so 5e9 gives
    // 4294967295, and fractions are truncated by the cast, so 3.9 gives 3.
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

CefString V8ValueImpl::GetStringValue() {
    if (!IsString()) {
        return CefString();
    }
    // The text is read as bytes and passed through MakeValidUtf8 before building the result. A
    // null data pointer with size 0 becomes an empty string.
    glib::GBytesPtr bytes(jsc_value_to_string_as_bytes(jsc()));
    if (!bytes) {
        return CefString();
    }
    gsize size = 0;
    const char* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
    return CefString(cef_text::MakeValidUtf8(std::string(data ? data : "", size)));
}

// Forgets the exception recorded by the last ExecuteFunction call. It always reports success.
bool V8ValueImpl::ClearException() {
    exception_ = nullptr;
    return true;
}

// Shared by HasValue and DeleteValue. Any exception the engine call raised is cleared, and the
// call's answer is returned as it is.
bool V8ValueImpl::KeyCall(gboolean (*call)(JSCValue*, const char*), const CefString& key) {
    if (!IsValid() || !IsObject()) {
        return false;
    }
    bool answer = call(jsc(), key.c_str());
    ClearPending();
    return answer;
}

bool V8ValueImpl::HasValue(const CefString& key) {
    return KeyCall(jsc_value_object_has_property, key);
}

bool V8ValueImpl::HasValue(int index) {
    // A negative index is false. Other indexes become decimal keys, so 3 checks "3".
    return index >= 0 && HasValue(CefString(std::to_string(index)));
}

bool V8ValueImpl::DeleteValue(const CefString& key) {
    return KeyCall(jsc_value_object_delete_property, key);
}

bool V8ValueImpl::DeleteValue(int index) {
    return index >= 0 && DeleteValue(CefString(std::to_string(index)));
}

CefRefPtr<CefV8Value> V8ValueImpl::GetValue(const CefString& key) {
    if (!IsValid() || !IsObject()) {
        return nullptr;
    }
    JsValue result = JsValue::Adopt(jsc_value_object_get_property(jsc(), key.c_str()));
    ClearPending();
    return V8ValueImpl::Wrap(context_.get(), result.get()).get();
}

CefRefPtr<CefV8Value> V8ValueImpl::GetValue(int index) {
    if (!IsValid() || !IsObject() || index < 0) {
        return nullptr;
    }
    JsValue result =
        JsValue::Adopt(jsc_value_object_get_property_at_index(jsc(), static_cast<guint>(index)));
    ClearPending();
    return V8ValueImpl::Wrap(context_.get(), result.get()).get();
}

// Without attributes, a plain assignment is used. With any attribute, a data property is defined
// whose flags are the inverse of the attributes. For example, READONLY|DONTENUM leaves only
// CONFIGURABLE.
bool V8ValueImpl::SetValue(const CefString& key, CefRefPtr<CefV8Value> value,
                           cef_v8_propertyattribute_t attribute) {
    auto* other = static_cast<V8ValueImpl*>(value.get());
    if (!IsValid() || !IsObject() || !other || !other->IsValid()) {
        return false;
    }
    if (attribute == V8_PROPERTY_ATTRIBUTE_NONE) {
        jsc_value_object_set_property(jsc(), key.c_str(), other->jsc());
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
            jsc(), key.c_str(), static_cast<JSCValuePropertyFlags>(flags), other->jsc());
    }
    // Failure is read from the pending exception, so this check must come before ClearPending
    // erases it.
    bool failed = jsc_context_get_exception(context_->jsc()) != nullptr;
    ClearPending();
    return !failed;
}

// Index assignment is always a plain assignment and takes no attributes.
bool V8ValueImpl::SetValue(int index, CefRefPtr<CefV8Value> value) {
    auto* other = static_cast<V8ValueImpl*>(value.get());
    if (!IsValid() || !IsObject() || !other || !other->IsValid() || index < 0) {
        return false;
    }
    jsc_value_object_set_property_at_index(jsc(), static_cast<guint>(index), other->jsc());
    bool failed = jsc_context_get_exception(context_->jsc()) != nullptr;
    ClearPending();
    return !failed;
}

// Names are appended to `keys` without clearing what the caller already put there.
bool V8ValueImpl::GetKeys(std::vector<CefString>& keys) {
    if (!IsValid() || !IsObject()) {
        return false;
    }
    glib::GStrvPtr names(jsc_value_object_enumerate_properties(jsc()));
    ClearPending();
    for (gchar** n = names.get(); n && *n; ++n) {
        keys.push_back(CefString(*n));
    }
    return true;
}

int V8ValueImpl::GetArrayLength() {
    if (!IsValid() || !IsArray()) {
        return 0;
    }
    JsValue length = JsValue::Adopt(jsc_value_object_get_property(jsc(), "length"));
    ClearPending();
    double d = length ? jsc_value_to_double(length.get()) : 0;
    // Written as !(d > 0) so that NaN, like zero and negatives, gives 0. Values at or above
    // INT_MAX are clamped to it, and fractions are truncated.
    if (!(d > 0)) {
        return 0;
    }
    return d >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                : static_cast<int>(d);
}

CefString V8ValueImpl::GetFunctionName() {
    if (!IsValid() || !IsFunction()) {
        return CefString();
    }
    // Read through GetValue. A missing or non-string `name` gives an empty string.
    CefRefPtr<CefV8Value> name = GetValue(CefString("name"));
    return name ? name->GetStringValue() : CefString();
}

CefRefPtr<CefV8Value> V8ValueImpl::ExecuteFunction(CefRefPtr<CefV8Value> object,
                                                   const CefV8ValueList& arguments) {
    return ExecuteFunctionWithContext(context_.get(), object, arguments);
}

CefRefPtr<CefV8Value> V8ValueImpl::ExecuteFunctionWithContext(CefRefPtr<CefV8Context> context,
                                                              CefRefPtr<CefV8Value> object,
                                                              const CefV8ValueList& arguments) {
    auto* target = static_cast<V8ContextImpl*>(context.get());
    if (!IsValid() || !IsFunction() || !target || !target->IsValid()) {
        return nullptr;
    }
    auto* self = static_cast<V8ValueImpl*>(object.get());
    // The receiver is the given object when it is valid, and otherwise the target context's global
    // object.
    JsValue receiver = self && self->IsValid()
                           ? self->value_
                           : JsValue::Adopt(jsc_context_get_global_object(target->jsc()));
    // A missing argument becomes undefined.
    JsValue undefined = JsValue::Adopt(jsc_value_new_undefined(target->jsc()));
    glib::GOwned<GPtrArray, g_ptr_array_unref> args(g_ptr_array_new());
    for (const auto& argument : arguments) {
        auto* value = static_cast<V8ValueImpl*>(argument.get());
        g_ptr_array_add(args.get(), value && value->IsValid() ? value->jsc() : undefined.get());
    }
    // Reset before the call, so the recorded exception reflects only this call. Apply fills it in
    // if the call throws.
    exception_ = nullptr;
    // Keeps the target context alive through the call and the wrapping of its result.
    CefRefPtr<V8ContextImpl> keep(target);
    JsValue result;
    {
        // The scope ends the enter before the result is wrapped.
        ScopedEnter enter(target);
        result = target->Apply(jsc(), receiver.get(), args.get(), &exception_);
    }
    // The result belongs to the target context, which may differ from this value's context. If
    // Apply gives no value, Wrap returns null.
    return V8ValueImpl::Wrap(target, result.get()).get();
}

}  // namespace cef_render

using cef_render::JsValue;
using cef_render::V8ContextImpl;
using cef_render::V8ValueImpl;

namespace {

// Every Create method builds its value in the current context. It returns null when there is no
// current context or it is invalid.
template <class Make>
CefRefPtr<CefV8Value> CreateIn(Make make) {
    V8ContextImpl* context = V8ContextImpl::Current();
    if (!context || !context->IsValid()) {
        return nullptr;
    }
    cef_render::JsValue value = make(context->jsc());
    return V8ValueImpl::Wrap(context, value.get()).get();
}

}  // namespace

CefRefPtr<CefV8Value> CefV8Value::CreateUndefined() {
    return CreateIn([](JSCContext* c) { return JsValue::Adopt(jsc_value_new_undefined(c)); });
}

CefRefPtr<CefV8Value> CefV8Value::CreateNull() {
    return CreateIn([](JSCContext* c) { return JsValue::Adopt(jsc_value_new_null(c)); });
}

CefRefPtr<CefV8Value> CefV8Value::CreateBool(bool value) {
    return CreateIn(
        [value](JSCContext* c) { return JsValue::Adopt(jsc_value_new_boolean(c, value)); });
}

CefRefPtr<CefV8Value> CefV8Value::CreateInt(int32_t value) {
    return CreateIn(
        [value](JSCContext* c) { return JsValue::Adopt(jsc_value_new_number(c, value)); });
}

CefRefPtr<CefV8Value> CefV8Value::CreateUInt(uint32_t value) {
    return CreateIn(
        [value](JSCContext* c) { return JsValue::Adopt(jsc_value_new_number(c, value)); });
}

CefRefPtr<CefV8Value> CefV8Value::CreateDouble(double value) {
    return CreateIn(
        [value](JSCContext* c) { return JsValue::Adopt(jsc_value_new_number(c, value)); });
}

CefRefPtr<CefV8Value> CefV8Value::CreateString(const CefString& value) {
    // Capturing `value` by reference is fine because `make` runs before CreateIn returns. The
    // string goes to the engine as UTF-8 bytes.
    return CreateIn([&value](JSCContext* c) {
        glib::GBytesPtr bytes(g_bytes_new(value.utf8().data(), value.utf8().size()));
        return JsValue::Adopt(jsc_value_new_string_from_bytes(c, bytes.get()));
    });
}

CefRefPtr<CefV8Value> CefV8Value::CreateArray(int length) {
    return CreateIn([length](JSCContext* c) {
        JsValue array = JsValue::Adopt(jsc_value_new_array(c, G_TYPE_NONE));
        // A length of zero or less leaves the array empty. Otherwise `length` is set as a
        // property, and any exception that causes is cleared.
        if (length > 0) {
            JsValue size = JsValue::Adopt(jsc_value_new_number(c, length));
            jsc_value_object_set_property(array.get(), "length", size.get());
            jsc_context_clear_exception(c);
        }
        return array;
    });
}

CefRefPtr<CefV8Value> CefV8Value::CreateFunction(const CefString& name,
                                                 CefRefPtr<CefV8Handler> handler) {
    // A function without a handler is refused before any context lookup.
    if (!handler) {
        return nullptr;
    }
    CefRefPtr<CefV8Value> fn = CreateIn([&name, handler](JSCContext* c) {
        return cef_render::NewNativeFunction(c, name.ToString(), handler);
    });
    // Besides the binding inside the function, the wrapper itself records the handler.
    if (fn) {
        static_cast<V8ValueImpl*>(fn.get())->SetHandler(handler);
    }
    return fn;
}
