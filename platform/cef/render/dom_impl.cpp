#include "platform/cef/render/dom_impl.h"

#include "platform/cef/render/v8_impl.h"

namespace cef_render {

namespace {

CefString StringProperty(CefRefPtr<CefV8Value> object, const char* name) {
    CefRefPtr<CefV8Value> value = object ? object->GetValue(CefString(name)) : nullptr;
    return value && value->IsString() ? value->GetStringValue() : CefString();
}

bool IsNode(CefRefPtr<CefV8Value> value) {
    if (!value || !value->IsObject()) {
        return false;
    }
    CefRefPtr<CefV8Value> type = value->GetValue(CefString("nodeType"));
    return type && type->IsInt();
}

bool HelperBool(V8ContextImpl* context, const char* name, std::initializer_list<JSCValue*> args) {
    JSCValue* result = context->Helper(name, args);
    bool yes = result && jsc_value_to_boolean(result);
    if (result) {
        g_object_unref(result);
    }
    return yes;
}

class DomNodeImpl;

class DomDocumentImpl : public CefDOMDocument {
public:
    DomDocumentImpl(V8ContextImpl* context, CefRefPtr<V8ValueImpl> document)
        : context_(context), document_(document) {}

    CefRefPtr<CefDOMNode> GetDocument() override;
    CefRefPtr<CefDOMNode> GetBody() override { return Property("body"); }
    CefString GetTitle() override { return StringProperty(document_.get(), "title"); }
    CefRefPtr<CefDOMNode> GetElementById(const CefString& id) override {
        JSCValue* name = jsc_value_new_string(context_->jsc(), id.c_str());
        JSCValue* found = context_->Helper("byId", {document_->jsc(), name});
        g_object_unref(name);
        CefRefPtr<CefDOMNode> node = MakeNode(context_.get(), found);
        if (found) {
            g_object_unref(found);
        }
        return node;
    }
    CefRefPtr<CefDOMNode> GetFocusedNode() override { return Property("activeElement"); }
    CefString GetBaseURL() override { return StringProperty(document_.get(), "baseURI"); }

private:
    CefRefPtr<CefDOMNode> Property(const char* name) {
        CefRefPtr<CefV8Value> value = document_->GetValue(CefString(name));
        auto* impl = static_cast<V8ValueImpl*>(value.get());
        return impl ? MakeNode(context_.get(), impl->jsc()) : nullptr;
    }

    CefRefPtr<V8ContextImpl> context_;
    CefRefPtr<V8ValueImpl> document_;
    IMPLEMENT_REFCOUNTING(DomDocumentImpl);
};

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
        CefRefPtr<CefV8Value> value = event_->GetValue(CefString(name));
        auto* impl = static_cast<V8ValueImpl*>(value.get());
        return impl ? MakeNode(context_.get(), impl->jsc()) : nullptr;
    }

    CefRefPtr<V8ContextImpl> context_;
    CefRefPtr<V8ValueImpl> event_;
    IMPLEMENT_REFCOUNTING(DomEventImpl);
};

// Runs a listener for the events of one type on one node.
class ListenerHandler : public CefV8Handler {
public:
    explicit ListenerHandler(CefRefPtr<CefDOMEventListener> listener) : listener_(listener) {}

    bool Execute(const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments,
                 CefRefPtr<CefV8Value>&, CefString&) override {
        V8ContextImpl* context = V8ContextImpl::Current();
        if (!context || arguments.empty()) {
            return true;
        }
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

    bool IsText() override { return NodeType() == 3; }
    bool IsElement() override { return NodeType() == 1; }
    bool IsEditable() override { return HelperBool(context_.get(), "isEditable", {node_->jsc()}); }
    bool IsFormControlElement() override {
        std::string tag = GetElementTagName().ToString();
        return tag == "INPUT" || tag == "SELECT" || tag == "TEXTAREA" || tag == "BUTTON";
    }
    CefString GetFormControlElementType() override {
        return IsFormControlElement() ? StringProperty(node_.get(), "type") : CefString();
    }
    bool IsSame(CefRefPtr<CefDOMNode> that) override {
        auto* other = static_cast<DomNodeImpl*>(that.get());
        return other && node_->IsSame(other->node_.get());
    }
    CefString GetName() override { return StringProperty(node_.get(), "nodeName"); }
    CefString GetValue() override {
        return StringProperty(node_.get(), IsFormControlElement() ? "value" : "nodeValue");
    }
    bool SetValue(const CefString& value) override {
        CefRefPtr<CefV8Value> text = CefV8Value::CreateString(value);
        return text && node_->SetValue(CefString(IsFormControlElement() ? "value" : "nodeValue"),
                                       text, V8_PROPERTY_ATTRIBUTE_NONE);
    }
    CefRefPtr<CefDOMDocument> GetDocument() override {
        CefRefPtr<CefV8Value> owner = node_->GetValue(CefString("ownerDocument"));
        if (!owner || !owner->IsObject()) {
            return nullptr;
        }
        return new DomDocumentImpl(context_.get(), static_cast<V8ValueImpl*>(owner.get()));
    }
    CefString GetElementTagName() override { return StringProperty(node_.get(), "tagName"); }
    bool HasElementAttribute(const CefString& attrName) override {
        if (!IsElement()) {
            return false;
        }
        JSCValue* name = jsc_value_new_string(context_->jsc(), attrName.c_str());
        bool has = HelperBool(context_.get(), "hasAttr", {node_->jsc(), name});
        g_object_unref(name);
        return has;
    }
    CefString GetElementAttribute(const CefString& attrName) override {
        if (!IsElement()) {
            return CefString();
        }
        JSCValue* name = jsc_value_new_string(context_->jsc(), attrName.c_str());
        JSCValue* value = context_->Helper("getAttr", {node_->jsc(), name});
        g_object_unref(name);
        CefString text;
        if (value && jsc_value_is_string(value)) {
            gchar* s = jsc_value_to_string(value);
            text = CefString(s ? s : "");
            g_free(s);
        }
        if (value) {
            g_object_unref(value);
        }
        return text;
    }
    bool SetElementAttribute(const CefString& attrName, const CefString& value) override {
        if (!IsElement()) {
            return false;
        }
        JSCValue* name = jsc_value_new_string(context_->jsc(), attrName.c_str());
        JSCValue* text = jsc_value_new_string(context_->jsc(), value.c_str());
        JSCValue* result = context_->Helper("setAttr", {node_->jsc(), name, text});
        g_object_unref(name);
        g_object_unref(text);
        if (!result) {
            return false;
        }
        g_object_unref(result);
        return true;
    }
    CefString GetElementInnerText() override { return StringProperty(node_.get(), "innerText"); }
    void AddEventListener(const CefString& eventType, CefRefPtr<CefDOMEventListener> listener,
                          bool useCapture) override {
        if (!listener || !node_->IsValid()) {
            return;
        }
        JSCContext* jsc = context_->jsc();
        JSCValue* fn = NewNativeFunction(jsc, "listener", new ListenerHandler(listener));
        JSCValue* type = jsc_value_new_string(jsc, eventType.c_str());
        JSCValue* capture = jsc_value_new_boolean(jsc, useCapture);
        JSCValue* result = context_->Helper("listen", {node_->jsc(), type, fn, capture});
        if (result) {
            g_object_unref(result);
        }
        g_object_unref(capture);
        g_object_unref(type);
        g_object_unref(fn);
    }

private:
    int NodeType() {
        CefRefPtr<CefV8Value> type = node_->GetValue(CefString("nodeType"));
        return type && type->IsInt() ? type->GetIntValue() : 0;
    }

    CefRefPtr<V8ContextImpl> context_;
    CefRefPtr<V8ValueImpl> node_;
    IMPLEMENT_REFCOUNTING(DomNodeImpl);
};

CefRefPtr<CefDOMNode> DomDocumentImpl::GetDocument() {
    return new DomNodeImpl(context_.get(), document_);
}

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
    ScopedEnter enter(context);
    CefRefPtr<CefV8Value> global = context->GetGlobal();
    CefRefPtr<CefV8Value> document = global ? global->GetValue(CefString("document")) : nullptr;
    if (!document || !document->IsObject()) {
        return;
    }
    visitor->Visit(new DomDocumentImpl(context, static_cast<V8ValueImpl*>(document.get())));
}

CefRefPtr<CefDOMNode> MakeNode(V8ContextImpl* context, JSCValue* value) {
    CefRefPtr<V8ValueImpl> wrapped = V8ValueImpl::Wrap(context, value);
    if (!IsNode(wrapped.get())) {
        return nullptr;
    }
    return new DomNodeImpl(context, wrapped);
}

}  // namespace cef_render
