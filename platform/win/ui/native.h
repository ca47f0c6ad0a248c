#pragma once

// GTK access for code that puts native GTK widgets into a window: the browser
// layer (a web view at a rectangle of a window) and the skin kit's editors.
//
// Hosting a native child view in a window:
//
//     GtkWidget* view = ...;                       // e.g. a WebKitWebView
//     win::AddNativeChild(hwnd, view, rect);       // client coordinates
//     win::MoveNativeChild(hwnd, view, new_rect);  // on WM_SIZE and the like
//     gtk_widget_destroy(view);                    // or let the window end it
//
// The container is a GtkFixed that covers the window's client area above the
// painted content; a child widget gets the input over its own rectangle and
// the window keeps the rest. Destroying the window destroys its children.
// Headless windows have no container: the calls return null / false.

#include "platform/win/ui/types.h"

typedef struct _GtkWidget GtkWidget;

namespace win {

// The GtkFixed of the window's client area (client coordinates), or null.
GtkWidget* GetNativeContainer(HWND hwnd);
// The GtkWindow of a top-level window, the widget of a child window, or null.
GtkWidget* GetNativeWidget(HWND hwnd);
// The window whose native widget or container holds this widget, or null.
HWND GetWindowFromNative(GtkWidget* widget);

// Puts the widget into the container at the rectangle and shows it.
bool AddNativeChild(HWND hwnd, GtkWidget* child, const RECT& rect);
// Moves and sizes a widget added with AddNativeChild.
bool MoveNativeChild(HWND hwnd, GtkWidget* child, const RECT& rect);

// The virtual-key code (VK_*) of a GDK key value, 0 when there is none.
UINT VirtualKeyFromGdk(unsigned keyval);

// The title the desktop shows for a top-level window (its task bar, window
// list and switcher), where the window's own text is a name for the program
// alone: the window's text (GetWindowText, FindWindow) stays as it is, until
// the next SetWindowText. No effect without a display.
void SetDesktopTitle(HWND hwnd, const wchar_t* title);

// The tip the desktop shows when the pointer rests over the window's
// painted area (empty: none). No effect without a display.
void SetWindowToolTip(HWND hwnd, const wchar_t* text);

}  // namespace win
