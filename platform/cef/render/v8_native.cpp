// Native functions that script calls into the program's handlers, and the
// extensions registered for every new context.

#include <string>
#include <vector>

#include "platform/cef/common/layer_log.h"
#include "platform/cef/render/v8_impl.h"

namespace cef_render {

namespace {

// Each native function owns one of these on the heap: NewNativeFunction allocates it and the
// function's destroy notify deletes it. The name is passed back to the handler so one handler can
// serve many functions.
struct NativeBinding {
    CefRefPtr<CefV8Handler> handler;
    std::string name;
};

// Entry point for every function made by NewNativeFunction. It looks up the wrapper for the
// engine's current context and returns undefined without calling the handler when there is none or
// it is no longer valid. The handler always receives the context's global object as its receiver,
// not the script's `this`.
JSCValue* CallNative(GPtrArray* args, gpointer data) {
    auto* binding = static_cast<NativeBinding*>(data);
    JSCContext* jsc = jsc_context_get_current();
    V8ContextImpl* found = V8ContextImpl::Find(jsc);
    if (!found || !found->IsValid()) {
        return jsc_value_new_undefined(jsc);
    }
    // Holding a reference keeps the context alive for the whole call, even if the handler drops
    // its own references.
    CefRefPtr<V8ContextImpl> context(found);
    ScopedEnter enter(context.get());
    CefV8ValueList arguments;
    // `args` may be null for a call with no arguments. A value Wrap cannot wrap is pushed as a
    // null entry, so argument positions stay the same.
    for (guint i = 0; args && i < args->len; ++i) {
        arguments.push_back(V8ValueImpl::Wrap(context.get(), JSC_VALUE(args->pdata[i])).get());
    }
    CefRefPtr<CefV8Value> retval;
    CefString exception;
    bool handled = binding->handler->Execute(binding->name, context->GetGlobal(), arguments, retval,
                                             exception);
    // What the handler's own calls left behind is not the caller's error.
    jsc_context_clear_exception(jsc);
    // A non-empty exception text is thrown into script and wins over any value the handler also
    // set.
    if (!exception.empty()) {
        jsc_context_throw(jsc, exception.c_str());
        return nullptr;
    }
    // The extra reference is for the value handed back to the engine, since `retval` keeps and
    // later releases its own. An unhandled call, or a handled one without a valid value, yields
    // undefined.
    if (handled && retval && retval->IsValid()) {
        return JSC_VALUE(g_object_ref(static_cast<V8ValueImpl*>(retval.get())->jsc()));
    }
    return jsc_value_new_undefined(jsc);
}

// One entry per successful CefRegisterExtension call. `natives` lists the names taken out of the
// code, and each becomes a function bound to `handler`.
struct Extension {
    std::string name;
    std::string code;  // with the native declarations taken out
    std::vector<std::string> natives;
    CefRefPtr<CefV8Handler> handler;
};

// Function-local static registry. Extensions are installed in every context in the order they were
// registered.
std::vector<Extension>& Extensions() {
    static std::vector<Extension> extensions;
    return extensions;
}

// ASCII identifier characters, used both for the word-boundary test before the keyword and for
// reading the function name.
bool IsIdentifierChar(char c) {
    return g_ascii_isalnum(c) || c == '_' || c == '$';
}

// Takes every `native function NAME();` out of the code and lists the names.
std::string TakeNatives(const std::string& code, std::vector<std::string>& names) {
    // For example, "native function foo();\nfoo();" yields "\nfoo();" with names ["foo"].
    // Whitespace is required after `native` and after `function`, and is optional around the name,
    // the parentheses and the semicolon.
    static const std::string keyword = "native";
    std::string out;
    size_t pos = 0;
    while (true) {
        size_t found = code.find(keyword, pos);
        if (found == std::string::npos) {
            out.append(code, pos, std::string::npos);
            return out;
        }
        // Rejects matches inside a longer word such as "my_native".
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
        // Each step runs even after a failure, but the `ok &&` chain keeps any later check from
        // accepting. Only `i` moves, and a failed match does not use it.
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
        // On a failed match, for example "native function f(a);", the text up to the end of the
        // keyword is copied unchanged. Searching resumes just after the keyword, so the same spot
        // is not found again.
        if (!ok) {
            out.append(code, pos, found + keyword.size() - pos);
            pos = found + keyword.size();
            continue;
        }
        // On a match, the declaration from the keyword through the semicolon is dropped, and the
        // search continues after the semicolon.
        out.append(code, pos, found - pos);
        names.push_back(name);
        pos = i;
    }
}

}  // namespace

JsValue NewNativeFunction(JSCContext* context, const std::string& name,
                          CefRefPtr<CefV8Handler> handler) {
    // The destroy notify makes the binding's lifetime follow the engine's function value, not the
    // caller's.
    auto* binding = new NativeBinding{handler, name};
    return JsValue::Adopt(jsc_value_new_function_variadic(
        context, name.c_str(), G_CALLBACK(CallNative), binding,
        [](gpointer data) { delete static_cast<NativeBinding*>(data); }, JSC_TYPE_VALUE));
}

// Each name gets its own binding and function but shares the same handler, which tells the calls
// apart by name.
void SetNativeFunctions(JSCContext* context, JSCValue* object,
                        const std::vector<std::string>& names, CefRefPtr<CefV8Handler> handler) {
    for (const std::string& name : names) {
        JsValue fn = NewNativeFunction(context, name, handler);
        jsc_value_object_set_property(object, name.c_str(), fn.get());
    }
}

void InstallExtensions(V8ContextImpl* context) {
    JSCContext* jsc = context->jsc();
    for (const Extension& extension : Extensions()) {
        // A prototype-less object means that `with` resolves only the natives, not inherited names
        // like `toString`.
        JsValue natives = JsValue::Adopt(jsc_context_evaluate(jsc, "Object.create(null)", -1));
        SetNativeFunctions(jsc, natives.get(), extension.natives, extension.handler);
        // The natives are reachable only from the extension's own functions:
        // the code runs inside `with` over them, and the global name that
        // carries them there is removed right after.
        glib::GCharPtr carrier(
            g_strdup_printf("__cef_natives_%08x%08x", g_random_int(), g_random_int()));
        JsValue global = JsValue::Adopt(jsc_context_get_global_object(jsc));
        // Only the configurable flag is set, so the delete below can remove the property. It is
        // also not enumerable.
        jsc_value_object_define_property_data(global.get(), carrier.get(),
                                              JSC_VALUE_PROPERTY_CONFIGURABLE, natives.get());
        std::string code = std::string("with (") + carrier.get() + ") {\n" + extension.code + "\n}";
        std::string uri = "extension:" + extension.name;
        // The source URI names the extension in engine error reports.
        JsValue result = JsValue::Adopt(jsc_context_evaluate_with_source_uri(
            jsc, code.c_str(), static_cast<gssize>(code.size()), uri.c_str(), 0));
        // A failing extension is only logged. The loop goes on to install the remaining
        // extensions.
        if (CefRefPtr<CefV8Exception> exception = context->TakeException()) {
            cef_log::Warning("extension %s failed: %s", extension.name.c_str(),
                             exception->GetMessage().c_str());
        }
        jsc_value_object_delete_property(global.get(), carrier.get());
        // Clears any pending exception so the next extension and later engine calls start clean.
        jsc_context_clear_exception(jsc);
    }
}

}  // namespace cef_render

// Registration only stores the extension, and it reaches contexts when InstallExtensions later
// runs for them. A duplicate name is stored as another entry.
bool CefRegisterExtension(const CefString& extension_name, const CefString& javascript_code,
                          CefRefPtr<CefV8Handler> handler) {
    cef_render::Extension extension;
    extension.name = extension_name.ToString();
    extension.code = cef_render::TakeNatives(javascript_code.ToString(), extension.natives);
    extension.handler = handler;
    // Checked after TakeNatives because it needs the list of natives. Code without natives may be
    // registered with no handler.
    if (!extension.natives.empty() && !handler) {
        return false;
    }
    cef_render::Extensions().push_back(std::move(extension));
    return true;
}
