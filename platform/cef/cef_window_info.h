#pragma once

// Where a browser goes. As on the system the program was written for, a
// browser gets a window of its own from the program's window layer: a child
// window of `parent_window` at the rectangle (or, with no parent, a top-level
// window), with the web view filling it. The program moves, shows and hides
// that window (CefBrowserHost::GetWindowHandle) like any other; destroying it
// closes the browser. browser/window_host.cpp holds the details.

#include "platform/cef/cef_types.h"

// Window style bits as the program passes them (the window layer's values).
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
    // The window the browser's window goes into; none: a top-level window.
    CefWindowHandle parent_window = nullptr;
    bool transparent_painting = false;
    // Set by the layer: the browser's own window.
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
