/*
 * Presents a frame's script document, nodes and events through the CEF DOM interfaces. Each
 * wrapper holds its V8ContextImpl and a V8ValueImpl and reads plain properties through the V8
 * value interface, while lookups by id, attribute access, editability, user-event checks and
 * listener registration call named helper functions of the context. MakeNode turns a script value
 * into a node only when it is an object with an integer nodeType. DOM listeners are bridged by a
 * native function whose ListenerHandler wraps the script event as a DomEventImpl and passes it to
 * the CEF listener.
 */
#include "platform/cef/render/dom_impl.h"

#include "platform/cef/render/v8_impl.h"

namespace cef_render {

namespace {

// A null object, a missing property and a non-string value all give an empty CefString, so callers
// cannot tell them apart from an empty string.
CefString StringProperty(CefRefPtr<CefV8Value> object, const char* name) {
    CefRefPtr<CefV8Value> value = object ? object->GetValue(CefString(name)) : nullptr;
    return value && value->IsString() ? value->GetStringValue() : CefString();
}

// Any object with an integer nodeType counts as a node, so a plain object such as {nodeType: 1}
// also passes.
bool IsNode(CefRefPtr<CefV8Value> value) {
    if (!value || !value->IsObject()) {
        return false;
    }
    CefRefPtr<CefV8Value> type = value->GetValue(CefString("nodeType"));
    return type && type->IsInt();
}

// A script string in the context.
JsValue String(V8ContextImpl* context, const CefString& text) {
    // The returned JsValue owns the new string.
    return JsValue::Adopt(jsc_value_new_string(context->jsc(), text.c_str()));
}

// The node an object's property holds; null for anything else.
CefRefPtr<CefDOMNode> NodeProperty(V8ContextImpl* context, V8ValueImpl* object, const char* name) {
    // A missing property leaves impl null; otherwise MakeNode decides whether the value is a node.
    CefRefPtr<CefV8Value> value = object->GetValue(CefString(name));
    auto* impl = static_cast<V8ValueImpl*>(value.get());
    return impl ? MakeNode(context, impl->jsc()) : nullptr;
}

class DomNodeImpl;

// document_ is the script document object; property reads become nodes only when MakeNode accepts
// them.
class DomDocumentImpl : public CefDOMDocument {
public:
    DomDocumentImpl(V8ContextImpl* context, CefRefPtr<V8ValueImpl> document)
        : context_(context), document_(document) {}

    CefRefPtr<CefDOMNode> GetDocument() override;
    CefRefPtr<CefDOMNode> GetBody() override { return Property("body"); }
    CefString GetTitle() override { return StringProperty(document_.get(), "title"); }
    CefRefPtr<CefDOMNode> GetElementById(const CefString& id) override {
        JsValue name = String(context_.get(), id);
        // The "byId" helper receives the document and the id as a script string; a non-node result
        // becomes no node.
        JsValue found = context_->Helper("byId", {document_->jsc(), name.get()});
        return MakeNode(context_.get(), found.get());
    }
    CefRefPtr<CefDOMNode> GetFocusedNode() override { return Property("activeElement"); }
    CefString GetBaseURL() override { return StringProperty(document_.get(), "baseURI"); }

private:
    CefRefPtr<CefDOMNode> Property(const char* name) {
        return NodeProperty(context_.get(), document_.get(), name);
    }

    CefRefPtr<V8ContextImpl> context_;
    CefRefPtr<V8ValueImpl> document_;
    IMPLEMENT_REFCOUNTING(DomDocumentImpl);
};

// Reads type, target and currentTarget from the script event object handed to a listener.
class DomEventImpl : public CefDOMEvent {
public:
    DomEventImpl(V8ContextImpl* context, CefRefPtr<V8ValueImpl> event)
        : context_(context), event_(event) {}

    CefString GetType() override { return StringProperty(event_.get(), "type"); }
    CefRefPtr<CefDOMDocument> GetDocument() override;
    CefRefPtr<CefDOMNode> GetTarget() override { return Property("target"); }
    CefRefPtr<CefDOMNode> GetCurrentTarget() override { return Property("currentTarget"); }

private:
    CefRefPtr<CefDOMNode> Property(const char* name) {
        return NodeProperty(context_.get(), event_.get(), name);
    }

    CefRefPtr<V8ContextImpl> context_;
    CefRefPtr<V8ValueImpl> event_;
    IMPLEMENT_REFCOUNTING(DomEventImpl);
};

// Runs a listener for the events of one type on one node.
class ListenerHandler : public CefV8Handler {
public:
    explicit ListenerHandler(CefRefPtr<CefDOMEventListener> listener) : listener_(listener) {}

    // Returns true in every case without setting a return value or exception; with no current
    // context or no event argument the listener is not called.
    bool Execute(const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments,
                 CefRefPtr<CefV8Value>&, CefString&) override {
        V8ContextImpl* context = V8ContextImpl::Current();
        if (!context || arguments.empty()) {
            return true;
        }
        // The first argument is the script event, taken as a V8ValueImpl.
        CefRefPtr<CefDOMEvent> event =
            new DomEventImpl(context, static_cast<V8ValueImpl*>(arguments[0].get()));
        listener_->HandleEvent(event);
        return true;
    }

private:
    CefRefPtr<CefDOMEventListener> listener_;
    IMPLEMENT_REFCOUNTING(ListenerHandler);
};

class DomNodeImpl : public CefDOMNode {
public:
    DomNodeImpl(V8ContextImpl* context, CefRefPtr<V8ValueImpl> node)
        : context_(context), node_(node) {}

    // Uses the DOM node type numbers (3 text, 1 element); NodeType gives 0 when nodeType is
    // missing, so such a value is neither.
    bool IsText() override { return NodeType() == 3; }
    bool IsElement() override { return NodeType() == 1; }
    bool IsEditable() override { return context_->HelperSays("isEditable", {node_->jsc()}); }
    bool IsFormControlElement() override {
        // tagName is compared in upper case, as HTML elements report it; a lower-case tagName does
        // not match.
        std::string tag = GetElementTagName().ToString();
        return tag == "INPUT" || tag == "SELECT" || tag == "TEXTAREA" || tag == "BUTTON";
    }
    CefString GetFormControlElementType() override {
        return IsFormControlElement() ? StringProperty(node_.get(), "type") : CefString();
    }
    bool IsSame(CefRefPtr<CefDOMNode> that) override {
        // The other node is taken as a DomNodeImpl; a null node gives false.
        auto* other = static_cast<DomNodeImpl*>(that.get());
        return other && node_->IsSame(other->node_.get());
    }
    CefString GetName() override { return StringProperty(node_.get(), "nodeName"); }
    CefString GetValue() override {
        // Form controls expose their current content as value; other nodes use nodeValue, which
        // for an element is not a string and so reads as empty.
        return StringProperty(node_.get(), IsFormControlElement() ? "value" : "nodeValue");
    }
    bool SetValue(const CefString& value) override {
        // Writes the same property GetValue reads; false when the string cannot be made or the
        // write fails.
        CefRefPtr<CefV8Value> text = CefV8Value::CreateString(value);
        return text && node_->SetValue(CefString(IsFormControlElement() ? "value" : "nodeValue"),
                                       text, V8_PROPERTY_ATTRIBUTE_NONE);
    }
    CefRefPtr<CefDOMDocument> GetDocument() override {
        // A document node's ownerDocument is null, so asking a document for its document gives
        // none.
        CefRefPtr<CefV8Value> owner = node_->GetValue(CefString("ownerDocument"));
        if (!owner || !owner->IsObject()) {
            return nullptr;
        }
        return new DomDocumentImpl(context_.get(), static_cast<V8ValueImpl*>(owner.get()));
    }
    CefString GetElementTagName() override { return StringProperty(node_.get(), "tagName"); }
    bool HasElementAttribute(const CefString& attrName) override {
        // Only elements have attributes, so other nodes answer without calling a helper.
        if (!IsElement()) {
            return false;
        }
        JsValue name = String(context_.get(), attrName);
        return context_->HelperSays("hasAttr", {node_->jsc(), name.get()});
    }
    CefString GetElementAttribute(const CefString& attrName) override {
        if (!IsElement()) {
            return CefString();
        }
        JsValue name = String(context_.get(), attrName);
        JsValue value = context_->Helper("getAttr", {node_->jsc(), name.get()});
        // Any non-string helper result is returned as an empty string.
        if (!value || !jsc_value_is_string(value.get())) {
            return CefString();
        }
        glib::GCharPtr text(jsc_value_to_string(value.get()));
        return CefString(text ? text.get() : "");
    }
    bool SetElementAttribute(const CefString& attrName, const CefString& value) override {
        if (!IsElement()) {
            return false;
        }
        JsValue name = String(context_.get(), attrName);
        JsValue text = String(context_.get(), value);
        // Null when the page's document refused it (the helper threw).
        return context_->Helper("setAttr", {node_->jsc(), name.get(), text.get()}) != nullptr;
    }
    CefString GetElementInnerText() override { return StringProperty(node_.get(), "innerText"); }
    void AddEventListener(const CefString& eventType, CefRefPtr<CefDOMEventListener> listener,
                          bool useCapture) override {
        // An invalid node or no listener registers nothing.
        if (!listener || !node_->IsValid()) {
            return;
        }
        JSCContext* jsc = context_->jsc();
        // The same function for the same listener: the document keeps one
        // registration however often the listener is added.
        JsValue& fn = context_->ListenerFunction(listener.get());
        // fn refers into the context's own storage, so assigning here caches the function for
        // later calls.
        if (!fn) {
            fn = NewNativeFunction(jsc, "listener", new ListenerHandler(listener));
        }
        JsValue type = String(context_.get(), eventType);
        JsValue capture = JsValue::Adopt(jsc_value_new_boolean(jsc, useCapture));
        // The "listen" helper receives node, type, function and capture flag.
        context_->Helper("listen", {node_->jsc(), type.get(), fn.get(), capture.get()});
    }

private:
    // 0 stands for a missing or non-integer nodeType.
    int NodeType() {
        CefRefPtr<CefV8Value> type = node_->GetValue(CefString("nodeType"));
        return type && type->IsInt() ? type->GetIntValue() : 0;
    }

    CefRefPtr<V8ContextImpl> context_;
    CefRefPtr<V8ValueImpl> node_;
    IMPLEMENT_REFCOUNTING(DomNodeImpl);
};

// document_ already holds the document object, so no IsNode check is made.
CefRefPtr<CefDOMNode> DomDocumentImpl::GetDocument() {
    return new DomNodeImpl(context_.get(), document_);
}

// The target's owner document comes first; when the target is the document itself (its
// ownerDocument is null) or there is no target, the window's document from the global object is
// used.
CefRefPtr<CefDOMDocument> DomEventImpl::GetDocument() {
    CefRefPtr<CefDOMNode> target = GetTarget();
    CefRefPtr<CefDOMDocument> owner = target ? target->GetDocument() : nullptr;
    if (owner) {
        return owner;
    }
    CefRefPtr<CefV8Value> global = context_->GetGlobal();
    CefRefPtr<CefV8Value> document = global ? global->GetValue(CefString("document")) : nullptr;
    if (!document || !document->IsObject()) {
        return nullptr;
    }
    return new DomDocumentImpl(context_.get(), static_cast<V8ValueImpl*>(document.get()));
}

}  // namespace

void VisitDocument(V8ContextImpl* context, CefRefPtr<CefDOMVisitor> visitor) {
    // Keeps the context entered until the visitor returns.
    ScopedEnter enter(context);
    CefRefPtr<CefV8Value> global = context->GetGlobal();
    CefRefPtr<CefV8Value> document = global ? global->GetValue(CefString("document")) : nullptr;
    // Without a document object the visitor is never called.
    if (!document || !document->IsObject()) {
        return;
    }
    visitor->Visit(new DomDocumentImpl(context, static_cast<V8ValueImpl*>(document.get())));
}

CefRefPtr<CefDOMNode> MakeNode(V8ContextImpl* context, JSCValue* value) {
    // Wrapped first so IsNode can read nodeType through the V8 interface.
    CefRefPtr<V8ValueImpl> wrapped = V8ValueImpl::Wrap(context, value);
    if (!IsNode(wrapped.get())) {
        return nullptr;
    }
    return new DomNodeImpl(context, wrapped);
}

}  // namespace cef_render
