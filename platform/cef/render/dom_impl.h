#pragma once

// Documents, nodes and events of a frame over its script context.

#include <jsc/jsc.h>

#include "platform/cef/cef_dom.h"

namespace cef_render {

class V8ContextImpl;

void VisitDocument(V8ContextImpl* context, CefRefPtr<CefDOMVisitor> visitor);
// The node for a script value (none for null or a value that is no node).
CefRefPtr<CefDOMNode> MakeNode(V8ContextImpl* context, JSCValue* value);

}  // namespace cef_render
