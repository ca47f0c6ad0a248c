// Windows of ours that another X client destroyed.
//
// Any X client may destroy any window (a tool, a window manager's "kill").
// Requests that this process had already sent for such a window, and those
// it sends until it hears of the destruction, then fail with BadWindow or
// BadDrawable, the window's drawing resources with BadPixmap, and drawing
// into its render pictures (which went with it) with the Render extension's
// BadPicture. Nothing is lost when they
// fail, but GDK ends the process for every error that no trap of its
// covers. Xlib lets a program see each error of a code before any error
// handler does (the handler that GDK swaps in and out around its traps):
// these codes, for resources this process made, stop there; every other
// error goes on to GDK as before.
//
// The destruction itself is taken before GDK sees it: GDK would leave GTK a
// window without its frame clock, which GTK cannot take apart cleanly. The
// widget lets go of its X window the ordinary way instead, and the window
// record is destroyed from the loop, so that its owner hears WM_DESTROY.

#include "platform/win/debug.h"
#include "platform/win/ui/gtk_backend.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/window.h"

#include <gdk/gdkx.h>
// Last: its min and max macros would break the C++ headers. It gives the
// connection's range of resource ids and the hook for errors of one code.
#include <X11/Xlibint.h>

namespace win::detail {

namespace {

using WireError = Bool (*)(Display*, XErrorEvent*, xError*);

// The codes dropped for our own resources, and the hook each one had.
struct GoneCode {
    int code = -1;
    WireError previous = nullptr;
};
GoneCode g_codes[4];

// Made by this process's own connection: the server gives each client a
// range of resource ids of its own.
bool OwnResource(Display* display, XID resource) {
    return (resource & ~display->resource_mask) == display->resource_base;
}

// False drops the error before any error handler sees it.
Bool OnGoneError(Display* display, XErrorEvent* error, xError* wire) {
    if (OwnResource(display, error->resourceid)) {
        OutputDebugString(L"an X request named a window of ours that another client destroyed");
        return False;
    }
    for (const GoneCode& gone : g_codes) {
        if (gone.code == error->error_code) {
            return gone.previous ? gone.previous(display, error, wire) : True;
        }
    }
    return True;
}

GdkFilterReturn OnXEvent(GdkXEvent* native, GdkEvent*, gpointer) {
    const auto* event = static_cast<XEvent*>(native);
    if (event->type != DestroyNotify) {
        return GDK_FILTER_CONTINUE;
    }
    GdkWindow* window =
        gdk_x11_window_lookup_for_display(gdk_display_get_default(), event->xdestroywindow.window);
    // Our own destructions reach here too, after GDK marked the window.
    if (!window || gdk_window_is_destroyed(window) ||
        gdk_window_get_window_type(window) != GDK_WINDOW_TOPLEVEL) {
        return GDK_FILTER_CONTINUE;
    }
    gpointer owner = nullptr;
    gdk_window_get_user_data(window, &owner);
    HWND hwnd = owner && GTK_IS_WIDGET(owner) ? HwndOf(GTK_WIDGET(owner)) : nullptr;
    if (!hwnd) {
        return GDK_FILTER_CONTINUE;
    }
    OutputDebugString(L"another X client destroyed a window of ours");
    // Hidden as well: GTK asserts that a window it is asked to bring forward
    // has its X window, and the owner may ask before the record goes.
    gtk_widget_hide(GTK_WIDGET(owner));
    gtk_widget_unrealize(GTK_WIDGET(owner));
    PostTask([hwnd] { DestroyWindow(hwnd); });
    return GDK_FILTER_CONTINUE;
}

}  // namespace

void WatchForeignDestruction() {
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display)) {
        return;
    }
    Display* x = gdk_x11_display_get_xdisplay(display);
    int codes[4] = {BadWindow, BadDrawable, BadPixmap, -1};
    int render_opcode = 0;
    int render_event = 0;
    int render_error = 0;
    if (XQueryExtension(x, "RENDER", &render_opcode, &render_event, &render_error)) {
        constexpr int kRenderBadPicture = 1;  // after BadPictFormat
        codes[3] = render_error + kRenderBadPicture;
    }
    for (int i = 0; i < 4; ++i) {
        if (codes[i] >= 0) {
            g_codes[i] = GoneCode{codes[i], XESetWireToError(x, codes[i], OnGoneError)};
        }
    }
    gdk_window_add_filter(nullptr, OnXEvent, nullptr);
}

}  // namespace win::detail
