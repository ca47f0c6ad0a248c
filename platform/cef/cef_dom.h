#pragma once

// The document of a frame, reached on the render side through
// CefFrame::VisitDOM: elements by identifier, attributes and event listeners.
// Nodes are valid only while the visit (or the event) lasts.

#include "platform/cef/cef_types.h"

class CefDOMDocument;
class CefDOMEvent;
class CefDOMEventListener;
class CefDOMNode;

class CefDOMVisitor : public CefBase {
public:
    virtual void Visit(CefRefPtr<CefDOMDocument> document) = 0;
};

class CefDOMDocument : public CefBase {
public:
    virtual CefRefPtr<CefDOMNode> GetDocument() = 0;
    virtual CefRefPtr<CefDOMNode> GetBody() = 0;
    virtual CefString GetTitle() = 0;
    virtual CefRefPtr<CefDOMNode> GetElementById(const CefString& id) = 0;
    virtual CefRefPtr<CefDOMNode> GetFocusedNode() = 0;
    virtual CefString GetBaseURL() = 0;
};

class CefDOMNode : public CefBase {
public:
    virtual bool IsText() = 0;
    virtual bool IsElement() = 0;
    // A text field, text area, or content the user may edit.
    virtual bool IsEditable() = 0;
    virtual bool IsFormControlElement() = 0;
    virtual CefString GetFormControlElementType() = 0;
    virtual bool IsSame(CefRefPtr<CefDOMNode> that) = 0;
    virtual CefString GetName() = 0;
    virtual CefString GetValue() = 0;
    virtual bool SetValue(const CefString& value) = 0;
    virtual CefRefPtr<CefDOMDocument> GetDocument() = 0;
    virtual CefString GetElementTagName() = 0;
    virtual bool HasElementAttribute(const CefString& attrName) = 0;
    virtual CefString GetElementAttribute(const CefString& attrName) = 0;
    virtual bool SetElementAttribute(const CefString& attrName, const CefString& value) = 0;
    virtual CefString GetElementInnerText() = 0;
    // The listener stays attached until the document goes away. Adding the
    // same listener again for the same event type and capture adds nothing.
    virtual void AddEventListener(const CefString& eventType,
                                  CefRefPtr<CefDOMEventListener> listener, bool useCapture) = 0;
};

class CefDOMEvent : public CefBase {
public:
    virtual CefString GetType() = 0;
    virtual CefRefPtr<CefDOMDocument> GetDocument() = 0;
    virtual CefRefPtr<CefDOMNode> GetTarget() = 0;
    virtual CefRefPtr<CefDOMNode> GetCurrentTarget() = 0;
};

class CefDOMEventListener : public CefBase {
public:
    virtual void HandleEvent(CefRefPtr<CefDOMEvent> event) = 0;
};
