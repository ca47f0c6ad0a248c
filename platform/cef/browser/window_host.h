#pragma once

// The browser's own window: a window of the program's window layer that
// holds the web view and keeps it at its size.

#include <gtk/gtk.h>

#include "platform/cef/cef_window_info.h"

namespace cef_browser {

// Makes the browser's window per `info` (a child of info.parent_window at the
// rectangle, or a top-level window when there is no parent) and puts the view
// into it. Null when the window layer cannot host a view (no display, or the
// parent is no window).
CefWindowHandle CreateHostWindow(GtkWidget* view, const CefWindowInfo& info);

}  // namespace cef_browser
