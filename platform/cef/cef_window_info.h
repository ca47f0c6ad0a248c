#pragma once

// Where a browser's view goes. This is the one place where the browser layer
// meets the program's windows: a parent is a GTK container widget, the view
// is placed in it at the given rectangle (a GtkFixed places it exactly, any
// other container simply adds it), and the browser's window handle is the
// view's widget. A window layer with handles of its own maps them onto
// CefWindowHandle here and in browser/window_host.cpp.

#include "platform/cef/cef_types.h"

// Window style bits as the program passes them (Windows values); the layer
// looks only at WS_VISIBLE.
constexpr unsigned kCefWindowStyleChild = 0x40000000u;
constexpr unsigned kCefWindowStyleVisible = 0x10000000u;
constexpr unsigned kCefWindowStyleClipSiblings = 0x04000000u;
constexpr unsigned kCefWindowStyleClipChildren = 0x02000000u;
constexpr unsigned kCefWindowStyleTabStop = 0x00010000u;

struct CefWindowInfo {
    unsigned ex_style = 0;
    CefString window_name;
    unsigned style = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // The container the view is placed in; none: a top-level window of its own.
    CefWindowHandle parent_window = nullptr;
    bool transparent_painting = false;
    // Set by the layer: the browser's own window (its view widget).
    CefWindowHandle window = nullptr;

    void SetAsChild(CefWindowHandle parent, const CefRect& rect) {
        style = kCefWindowStyleChild | kCefWindowStyleClipChildren | kCefWindowStyleClipSiblings |
                kCefWindowStyleTabStop | kCefWindowStyleVisible;
        parent_window = parent;
        x = rect.x;
        y = rect.y;
        width = rect.width;
        height = rect.height;
    }
    void SetAsPopup(CefWindowHandle parent, const CefString& name) {
        style = kCefWindowStyleVisible;
        parent_window = parent;
        window_name = name;
        x = y = width = height = 0;
    }
    void SetTransparentPainting(bool transparent) { transparent_painting = transparent; }
};
