// The screen, the pointer and its cursors, and native GTK widgets inside
// the window layer's windows (browser views, entries, tooltips).

#include <map>
#include <string>

#include "platform/win/ui/cursor.h"
#include "platform/win/ui/gtk_backend.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/native.h"
#include "platform/win/ui/window.h"
#include "platform/win/utf8.h"

namespace win::detail {

namespace {

// Set by SetPointerWindow from the motion handler and read through PointerWindow by SetCursor.
HWND g_pointer_window = nullptr;

// The primary monitor, else the first one; null when there is no display or no monitor.
GdkMonitor* PrimaryMonitor() {
    GdkDisplay* display = gdk_display_get_default();
    if (!display) {
        return nullptr;
    }
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (!monitor && gdk_display_get_n_monitors(display) > 0) {
        monitor = gdk_display_get_monitor(display, 0);
    }
    return monitor;
}

// GDK gives an origin and a size, RECT gives edges: {x 10, y 20, w 100, h 50} becomes {10, 20,
// 110, 70}.
RECT ToRect(const GdkRectangle& r) {
    return RECT{r.x, r.y, r.x + r.width, r.y + r.height};
}

}  // namespace

HWND PointerWindow() {
    return g_pointer_window;
}

// When headless or without a monitor, a fixed 1280 by 1024 rectangle at the origin is used.
RECT ScreenRect() {
    if (!IsHeadless()) {
        if (GdkMonitor* monitor = PrimaryMonitor()) {
            GdkRectangle r;
            gdk_monitor_get_geometry(monitor, &r);
            return ToRect(r);
        }
    }
    return RECT{0, 0, 1280, 1024};
}

// The monitor's area without the desktop's panels; it falls back to ScreenRect, which is the fixed
// rectangle when headless.
RECT WorkArea() {
    if (!IsHeadless()) {
        if (GdkMonitor* monitor = PrimaryMonitor()) {
            GdkRectangle r;
            gdk_monitor_get_workarea(monitor, &r);
            return ToRect(r);
        }
    }
    return ScreenRect();
}

// Reads only the state of the event GTK is handling now. False when there is no such event or vk
// is not Shift, Control or Menu, and *held is then left untouched.
bool GtkModifierHeld(UINT vk, bool* held) {
    GdkModifierType state;
    if (!gtk_get_current_event_state(&state)) {
        return false;
    }
    const GdkModifierType mask = vk == VK_SHIFT     ? GDK_SHIFT_MASK
                                 : vk == VK_CONTROL ? GDK_CONTROL_MASK
                                 : vk == VK_MENU    ? GDK_MOD1_MASK
                                                    : static_cast<GdkModifierType>(0);
    if (mask == 0) {
        return false;
    }
    *held = (state & mask) != 0;
    return true;
}

// Screen position of the default seat's pointer. False, with *point untouched, when there is no
// display, seat or pointer.
bool GtkPointerPosition(POINT* point) {
    GdkDisplay* display = gdk_display_get_default();
    if (!display) {
        return false;
    }
    GdkSeat* seat = gdk_display_get_default_seat(display);
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) {
        return false;
    }
    int x = 0;
    int y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    *point = POINT{x, y};
    return true;
}

void SetPointerWindow(HWND hwnd) {
    g_pointer_window = hwnd;
}

}  // namespace win::detail

namespace win {

// Holds a CSS cursor name, which SetCursor passes to gdk_cursor_new_from_name.
struct HCURSOR__ {
    const char* name;
};

// The IDC_ names are matched by pointer identity, not by contents; any other name, null included,
// gives the arrow. The handles are statics, so each call returns the same object for the same
// name.
HCURSOR LoadCursorW(HINSTANCE, const wchar_t* name) {
    static HCURSOR__ arrow{"default"}, ibeam{"text"}, wait{"wait"}, nwse{"nwse-resize"},
        nesw{"nesw-resize"}, we{"ew-resize"}, ns{"ns-resize"}, hand{"pointer"};
    if (name == IDC_IBEAM)
        return &ibeam;
    if (name == IDC_WAIT)
        return &wait;
    if (name == IDC_SIZENWSE)
        return &nwse;
    if (name == IDC_SIZENESW)
        return &nesw;
    if (name == IDC_SIZEWE)
        return &we;
    if (name == IDC_SIZENS)
        return &ns;
    if (name == IDC_HAND)
        return &hand;
    return &arrow;
}

// The new handle is remembered and the previous one returned even when nothing is applied: when
// headless, with a null cursor, or without a pointer window.
HCURSOR SetCursor(HCURSOR cursor) {
    static HCURSOR current = nullptr;
    HCURSOR old = current;
    current = cursor;
    HWND pointer_window = detail::PointerWindow();
    if (IsHeadless() || !cursor || !pointer_window) {
        return old;
    }
    detail::Window* w = detail::Find(pointer_window);
    GtkWidget* container = w && w->backend ? w->backend->NativeContainer() : nullptr;
    GtkWidget* overlay = container ? gtk_widget_get_parent(container) : nullptr;
    if (!overlay) {
        return old;
    }
    // Keeps one GdkCursor per name for the life of the process. A null result from GDK stays in
    // the map and is tried again on the next call.
    static std::map<std::string, GdkCursor*> cache;
    GdkDisplay* display = gtk_widget_get_display(overlay);
    GdkCursor*& gc = cache[cursor->name];
    if (!gc) {
        gc = gdk_cursor_new_from_name(display, cursor->name);
    }
    // The drawing area is the overlay's main child.
    GtkWidget* area = gtk_bin_get_child(GTK_BIN(overlay));
    // An unrealized drawing area has no GdkWindow yet, so the cursor cannot be set on it.
    if (area && gtk_widget_get_window(area)) {
        gdk_window_set_cursor(gtk_widget_get_window(area), gc);
    }
    return old;
}

namespace {

// A widget of the window's backend, asked on the UI thread.
GtkWidget* BackendWidget(HWND hwnd, GtkWidget* (detail::Backend::*widget)()) {
    // Null when the window has no record or no backend.
    GtkWidget* result = nullptr;
    RunOnUiThread([&] {
        detail::Window* w = detail::Find(hwnd);
        result = w && w->backend ? (w->backend.get()->*widget)() : nullptr;
    });
    return result;
}

// Places a native widget at the rectangle of its container (at least 1x1).
void PlaceNative(GtkWidget* container, GtkWidget* child, const RECT& rect, bool add) {
    // add puts the child into the container for the first time; otherwise the child is moved. The
    // size is at least 1 by 1, so an empty rectangle {5,5,5,5} gives a 1 by 1 widget at (5,5).
    if (add) {
        gtk_fixed_put(GTK_FIXED(container), child, rect.left, rect.top);
    } else {
        gtk_fixed_move(GTK_FIXED(container), child, rect.left, rect.top);
    }
    gtk_widget_set_size_request(child, std::max(1, static_cast<int>(rect.right - rect.left)),
                                std::max(1, static_cast<int>(rect.bottom - rect.top)));
}

}  // namespace

GtkWidget* GetNativeContainer(HWND hwnd) {
    return BackendWidget(hwnd, &detail::Backend::NativeContainer);
}

GtkWidget* GetNativeWidget(HWND hwnd) {
    return BackendWidget(hwnd, &detail::Backend::NativeWidget);
}

// Stops at the nearest ancestor that belongs to a window and returns that window only while its
// record exists; it does not search further up.
HWND GetWindowFromNative(GtkWidget* widget) {
    for (GtkWidget* current = widget; current; current = gtk_widget_get_parent(current)) {
        if (HWND hwnd = detail::HwndOf(current)) {
            return detail::Find(hwnd) ? hwnd : nullptr;
        }
    }
    return nullptr;
}

// False without a container for the window or without a child; otherwise the child is placed and
// shown.
bool AddNativeChild(HWND hwnd, GtkWidget* child, const RECT& rect) {
    GtkWidget* container = GetNativeContainer(hwnd);
    if (!container || !child) {
        return false;
    }
    PlaceNative(container, child, rect, true);
    gtk_widget_show(child);
    return true;
}

void SetDesktopTitle(HWND hwnd, const wchar_t* title) {
    // Only a top-level window's native widget is a GtkWindow, so child windows are left alone. A
    // null title sets an empty one.
    GtkWidget* window = IsHeadless() ? nullptr : GetNativeWidget(hwnd);
    if (window && GTK_IS_WINDOW(window)) {
        gtk_window_set_title(GTK_WINDOW(window), utf8::Encode(title ? title : L"").c_str());
    }
}

void SetWindowToolTip(HWND hwnd, const wchar_t* text) {
    if (IsHeadless()) {
        return;
    }
    GtkWidget* container = GetNativeContainer(hwnd);
    GtkWidget* overlay = container ? gtk_widget_get_parent(container) : nullptr;
    GtkWidget* area = overlay ? gtk_bin_get_child(GTK_BIN(overlay)) : nullptr;
    if (!area) {
        return;
    }
    std::string tip = utf8::Encode(text ? text : L"");
    // Empty text removes the tooltip instead of showing an empty one.
    gtk_widget_set_tooltip_text(area, tip.empty() ? nullptr : tip.c_str());
}

bool MoveNativeChild(HWND hwnd, GtkWidget* child, const RECT& rect) {
    GtkWidget* container = GetNativeContainer(hwnd);
    // Only moves a child that sits directly in this window's container.
    if (!container || !child || gtk_widget_get_parent(child) != container) {
        return false;
    }
    PlaceNative(container, child, rect, false);
    return true;
}

}  // namespace win
