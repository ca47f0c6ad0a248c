#pragma once

// Puts a browser's view into the window the program asked for. This and
// cef_window_info.h are where the program's window layer is adapted to the
// browser layer.

#include <gtk/gtk.h>

#include "platform/cef/cef_window_info.h"

namespace cef_browser {

// Places `view` per `info`: into info.parent_window (exactly at the
// rectangle for a GtkFixed, added for any other container) or, with no
// parent, into a new top-level window that is returned (and owned by the
// caller, who destroys it with the browser). The view is shown unless the
// style leaves WS_VISIBLE out.
GtkWidget* AttachView(GtkWidget* view, const CefWindowInfo& info);

}  // namespace cef_browser
