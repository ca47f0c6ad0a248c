// Script contexts of a web process: the layer's helpers taken before page
// script runs, entering and leaving, evaluating, and the exceptions script
// leaves behind.

#include <map>
#include <vector>

#include "platform/cef/common/layer_log.h"
#include "platform/cef/render/render_browser.h"
#include "platform/cef/render/v8_impl.h"

namespace cef_render {

namespace {

// Maps each engine context to the V8ContextImpl made for it. A newer object made for the same
// engine context replaces the entry.
std::map<JSCContext*, V8ContextImpl*>& Contexts() {
    static std::map<JSCContext*, V8ContextImpl*> contexts;
    return contexts;
}

// Contexts entered from native code, innermost last. Current falls back to the back, and
// GetEnteredContext returns the front.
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
  var describe = Object.getOwnPropertyDescriptor;
  var currentEvent = (describe(window, 'event') || describe(Window.prototype, 'event') || {}).get;
  var eventType = describe(Event.prototype, 'type').get;
  // The events only the user's own pointer or keyboard makes trusted.
  var userTypes = Object.create(null);
  ['click', 'dblclick', 'auxclick', 'mousedown', 'mouseup', 'pointerdown', 'pointerup',
   'touchend', 'keydown', 'keyup', 'keypress'].forEach(function (t) { userTypes[t] = true; });
  return {
    apply: function (f, self, args) { return apply(f, self, args); },
    same: function (a, b) { return is(a, b); },
    isDate: function (v) { return toString.call(v) === '[object Date]'; },
    listen: function (target, type, fn, capture) { listen.call(target, type, fn, !!capture); },
    byId: function (doc, id) { return byId.call(doc, id); },
    getAttr: function (el, name) { return getAttr.call(el, name); },
    setAttr: function (el, name, value) { setAttr.call(el, name, value); },
    hasAttr: function (el, name) { return hasAttr.call(el, name); },
    inUserEvent: function () {
      var e = currentEvent ? apply(currentEvent, window, []) : undefined;
      return !!e && e.isTrusted === true && userTypes[apply(eventType, e, [])] === true;
    },
    isEditable: function (node) {
      if (!node || node.nodeType !== 1) return false;
      if (node.isContentEditable) return true;
      if (node.tagName === 'TEXTAREA') return true;
      if (node.tagName === 'INPUT') return !!textTypes[String(node.type || 'text').toLowerCase()];
      return false;
    }
  };
})())JS";

}  // namespace

// A missing message or source URI becomes an empty string.
V8ExceptionImpl::V8ExceptionImpl(JSCException* exception) {
    const char* message = jsc_exception_get_message(exception);
    const char* uri = jsc_exception_get_source_uri(exception);
    message_ = message ? message : "";
    resource_ = uri ? uri : "";
    line_ = static_cast<int>(jsc_exception_get_line_number(exception));
    column_ = static_cast<int>(jsc_exception_get_column_number(exception));
}

// Registers itself so Find and Current can map the engine's current context back to this object.
V8ContextImpl::V8ContextImpl(JSCContext* context, RenderFrame* frame, RenderBrowser* browser)
    : jsc_(glib::GObjectPtr<JSCContext>::Ref(context)), frame_(frame), browser_(browser) {
    Contexts()[context] = this;
}

V8ContextImpl::~V8ContextImpl() {
    Invalidate();
}

V8ContextImpl* V8ContextImpl::Find(JSCContext* context) {
    if (!context) {
        return nullptr;
    }
    auto it = Contexts().find(context);
    return it == Contexts().end() ? nullptr : it->second;
}

// Script running now wins, so a native callback made from page script sees that page's context
// even while another is entered. With no script running, the innermost entered context is used;
// with none entered, null.
V8ContextImpl* V8ContextImpl::Current() {
    if (V8ContextImpl* running = Find(jsc_context_get_current())) {
        return running;
    }
    return Entered().empty() ? nullptr : Entered().back();
}

// Evaluated once per context before page script. A failure is logged and cleared, and then Helper
// and Apply find no helpers and return null.
void V8ContextImpl::Prepare() {
    helpers_ = JsValue::Adopt(jsc_context_evaluate(jsc(), kHelpersScript, -1));
    if (CefRefPtr<CefV8Exception> exception = TakeException()) {
        cef_log::Warning("the layer's helpers failed: %s", exception->GetMessage().c_str());
    }
}

// Idempotent. The registry entry is erased only while it still names this object, so a replaced
// context cannot remove its successor's entry. Tracked values are dropped through a swapped-out
// set, which leaves values_ empty while each Drop runs; the frame and browser references are
// released last.
void V8ContextImpl::Invalidate() {
    if (!valid_) {
        return;
    }
    valid_ = false;
    auto it = Contexts().find(jsc());
    if (it != Contexts().end() && it->second == this) {
        Contexts().erase(it);
    }
    std::set<V8ValueImpl*> values;
    values.swap(values_);
    for (V8ValueImpl* value : values) {
        value->Drop();
    }
    helpers_.reset();
    listener_functions_.clear();
    frame_ = nullptr;
    browser_ = nullptr;
}

CefRefPtr<CefBrowser> V8ContextImpl::GetBrowser() {
    return browser_.get();
}

CefRefPtr<CefFrame> V8ContextImpl::GetFrame() {
    return frame_.get();
}

CefRefPtr<CefV8Value> V8ContextImpl::GetGlobal() {
    if (!valid_) {
        return nullptr;
    }
    JsValue global = JsValue::Adopt(jsc_context_get_global_object(jsc()));
    return V8ValueImpl::Wrap(this, global.get()).get();
}

// Each successful Enter takes a reference that the matching Exit gives back. An invalidated
// context cannot be entered.
bool V8ContextImpl::Enter() {
    if (!valid_) {
        return false;
    }
    AddRef();
    Entered().push_back(this);
    return true;
}

// Removes the innermost entry for this context, even if others were entered after it. Returns
// false when it is not entered at all.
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
    JSCException* pending = jsc_context_get_exception(jsc());
    if (!pending) {
        return nullptr;
    }
    CefRefPtr<CefV8Exception> exception = new V8ExceptionImpl(pending);
    jsc_context_clear_exception(jsc());
    return exception;
}

// Returns false with the exception set when the code throws, and false with the exception
// untouched when the context is invalid.
bool V8ContextImpl::Eval(const CefString& code, CefRefPtr<CefV8Value>& retval,
                         CefRefPtr<CefV8Exception>& exception) {
    if (!valid_) {
        return false;
    }
    ScopedEnter enter(this);
    JsValue result =
        JsValue::Adopt(jsc_context_evaluate(jsc(), code.c_str(), static_cast<gssize>(code.size())));
    exception = TakeException();
    if (exception) {
        return false;
    }
    retval = V8ValueImpl::Wrap(this, result.get()).get();
    return true;
}

// Null when the context is invalid, helpers are missing, or the helper throws; a thrown exception
// is cleared, not reported.
JsValue V8ContextImpl::Helper(const char* name, std::initializer_list<JSCValue*> args) {
    if (!valid_ || !helpers_) {
        return nullptr;
    }
    JsValue fn = JsValue::Adopt(jsc_value_object_get_property(helpers(), name));
    std::vector<JSCValue*> params(args);
    JsValue result = JsValue::Adopt(
        jsc_value_function_callv(fn.get(), static_cast<guint>(params.size()), params.data()));
    if (jsc_context_get_exception(jsc())) {
        jsc_context_clear_exception(jsc());
        return nullptr;
    }
    return result;
}

// True only when the helper ran without throwing and its result is truthy.
bool V8ContextImpl::HelperSays(const char* name, std::initializer_list<JSCValue*> args) {
    JsValue result = Helper(name, args);
    return result && jsc_value_to_boolean(result.get());
}

// The call goes through the saved Reflect.apply, so page changes to Function.prototype.call or
// apply do not reach it. The exception goes to *exception only when that pointer is given.
JsValue V8ContextImpl::Apply(JSCValue* fn, JSCValue* self, GPtrArray* args,
                             CefRefPtr<CefV8Exception>* exception) {
    if (!valid_ || !helpers_) {
        return nullptr;
    }
    // Anything pending belongs to no one now.
    jsc_context_clear_exception(jsc());
    JsValue array = JsValue::Adopt(jsc_value_new_array_from_garray(jsc(), args));
    JsValue apply = JsValue::Adopt(jsc_value_object_get_property(helpers(), "apply"));
    JSCValue* params[3] = {fn, self, array.get()};
    JsValue result = JsValue::Adopt(jsc_value_function_callv(apply.get(), 3, params));
    CefRefPtr<CefV8Exception> thrown = TakeException();
    if (thrown) {
        if (exception) {
            *exception = thrown;
        }
        return nullptr;
    }
    return result;
}

// ScopedEnter objects must end in reverse order of creation, because the destructor pops whatever
// sits on top of the stack.
ScopedEnter::ScopedEnter(V8ContextImpl* context) {
    context->AddRef();
    Entered().push_back(context);
}

ScopedEnter::~ScopedEnter() {
    V8ContextImpl* context = Entered().back();
    Entered().pop_back();
    context->Release();
}

}  // namespace cef_render

using cef_render::V8ContextImpl;

CefRefPtr<CefV8Context> CefV8Context::GetCurrentContext() {
    return V8ContextImpl::Current();
}

// Returns the outermost entered context, while GetCurrentContext gives the innermost or the one
// running script.
CefRefPtr<CefV8Context> CefV8Context::GetEnteredContext() {
    auto& entered = cef_render::Entered();
    if (!entered.empty()) {
        return entered.front();
    }
    return V8ContextImpl::Current();
}

bool CefV8Context::InContext() {
    return V8ContextImpl::Current() != nullptr;
}
