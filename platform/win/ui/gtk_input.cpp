// Input on a window on the screen: GDK's pointer, wheel and key events
// become the window messages the programs handle, with the caption's moves
// and the border's resizing left to the desktop.

#include <gdk/gdkkeysyms.h>

#include <cstdlib>

#include "platform/win/ui/cursor.h"
#include "platform/win/ui/gtk_backend.h"
#include "platform/win/ui/native.h"
#include "platform/win/ui/window.h"

namespace win::detail {

// Letters of either case give the upper-case letter's code, so GDK_KEY_a and GDK_KEY_A both give
// 'A'; digits keep their character codes; F1 to F12 count up from VK_F1, so GDK_KEY_F5 gives VK_F1
// + 4. The switch covers the remaining keys, and any other key gives 0.
UINT VirtualKey(guint keyval) {
    if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z)
        return 'A' + (keyval - GDK_KEY_a);
    if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z)
        return 'A' + (keyval - GDK_KEY_A);
    if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9)
        return '0' + (keyval - GDK_KEY_0);
    if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F12)
        return VK_F1 + (keyval - GDK_KEY_F1);
    // The main and keypad Enter keys share VK_RETURN, and ISO_Left_Tab (Tab with Shift) still
    // counts as VK_TAB. Left and right modifier keys fold into one code each.
    switch (keyval) {
        case GDK_KEY_Return:
        case GDK_KEY_KP_Enter:
            return VK_RETURN;
        case GDK_KEY_Tab:
        case GDK_KEY_ISO_Left_Tab:
            return VK_TAB;
        case GDK_KEY_Escape:
            return VK_ESCAPE;
        case GDK_KEY_BackSpace:
            return VK_BACK;
        case GDK_KEY_Delete:
            return VK_DELETE;
        case GDK_KEY_Insert:
            return VK_INSERT;
        case GDK_KEY_Home:
            return VK_HOME;
        case GDK_KEY_End:
            return VK_END;
        case GDK_KEY_Left:
            return VK_LEFT;
        case GDK_KEY_Right:
            return VK_RIGHT;
        case GDK_KEY_Up:
            return VK_UP;
        case GDK_KEY_Down:
            return VK_DOWN;
        case GDK_KEY_Page_Up:
            return VK_PRIOR;
        case GDK_KEY_Page_Down:
            return VK_NEXT;
        case GDK_KEY_space:
            return VK_SPACE;
        case GDK_KEY_Shift_L:
        case GDK_KEY_Shift_R:
            return VK_SHIFT;
        case GDK_KEY_Control_L:
        case GDK_KEY_Control_R:
            return VK_CONTROL;
        case GDK_KEY_Alt_L:
        case GDK_KEY_Alt_R:
            return VK_MENU;
        default:
            return 0;
    }
}

namespace {

// Builds the MK_ flags from a GDK state mask: GDK button 3 is the right button and button 2 the
// middle. Alt has no MK_ flag, so it is dropped.
WPARAM MouseKeys(guint state) {
    WPARAM mk = 0;
    if (state & GDK_BUTTON1_MASK)
        mk |= MK_LBUTTON;
    if (state & GDK_BUTTON3_MASK)
        mk |= MK_RBUTTON;
    if (state & GDK_BUTTON2_MASK)
        mk |= MK_MBUTTON;
    if (state & GDK_SHIFT_MASK)
        mk |= MK_SHIFT;
    if (state & GDK_CONTROL_MASK)
        mk |= MK_CONTROL;
    return mk;
}

// Truncates toward zero and packs x into the low word and y into the high word: (10.7, 20.2) gives
// (10, 20). The callers also pass root (screen) coordinates through it.
LPARAM ClientPoint(double x, double y) {
    return MAKELPARAM(static_cast<int>(x), static_cast<int>(y));
}

// Walks from the window up through its parents. A missing record or a disabled window anywhere on
// the chain refuses input, so a disabled parent also blocks its children.
bool AcceptsInput(HWND hwnd) {
    for (HWND current = hwnd; current;) {
        Window* w = Find(current);
        if (!w || !w->enabled) {
            return false;
        }
        current = w->parent;
    }
    return true;
}

// Treats the hit-test codes from HTLEFT through HTBOTTOMRIGHT as the border's resize codes.
bool IsSizingCode(LRESULT ht) {
    return ht >= HTLEFT && ht <= HTBOTTOMRIGHT;
}

// Only called after IsSizingCode has passed, so the default stands for HTBOTTOMRIGHT.
GdkWindowEdge EdgeOf(LRESULT ht) {
    switch (ht) {
        case HTLEFT:
            return GDK_WINDOW_EDGE_WEST;
        case HTRIGHT:
            return GDK_WINDOW_EDGE_EAST;
        case HTTOP:
            return GDK_WINDOW_EDGE_NORTH;
        case HTTOPLEFT:
            return GDK_WINDOW_EDGE_NORTH_WEST;
        case HTTOPRIGHT:
            return GDK_WINDOW_EDGE_NORTH_EAST;
        case HTBOTTOM:
            return GDK_WINDOW_EDGE_SOUTH;
        case HTBOTTOMLEFT:
            return GDK_WINDOW_EDGE_SOUTH_WEST;
        default:
            return GDK_WINDOW_EDGE_SOUTH_EAST;
    }
}

// Opposite edges and opposite corners share a cursor; with a sizing code, the default covers
// HTTOPRIGHT and HTBOTTOMLEFT.
const wchar_t* SizingCursor(LRESULT ht) {
    switch (ht) {
        case HTLEFT:
        case HTRIGHT:
            return IDC_SIZEWE;
        case HTTOP:
        case HTBOTTOM:
            return IDC_SIZENS;
        case HTTOPLEFT:
        case HTBOTTOMRIGHT:
            return IDC_SIZENWSE;
        default:
            return IDC_SIZENESW;
    }
}

}  // namespace

// Brings the top-level ancestor forward only when it is not already the foreground window, then
// gives the client its keyboard focus.
void GtkBackend::ActivateOnClick() {
    HWND top = GetAncestorTop(hwnd_);
    if (GetForegroundWindow() != top) {
        SetForegroundWindow(top);
    }
    FocusClient();
}

gboolean GtkBackend::OnButtonPress(GtkWidget*, GdkEventButton* ev, gpointer self) {
    auto* b = static_cast<GtkBackend*>(self);
    HWND hwnd = b->hwnd_;
    // Triple clicks are swallowed. Every path returns TRUE, so GTK does nothing more with the
    // press.
    if (!AcceptsInput(hwnd) || ev->type == GDK_3BUTTON_PRESS) {
        return TRUE;
    }
    LPARAM client = ClientPoint(ev->x, ev->y);
    WPARAM mk = MouseKeys(ev->state);
    LRESULT ht = HTCLIENT;
    // Only a left press on a top-level window is hit-tested, with screen coordinates. Child
    // windows and the other buttons always count as client-area presses.
    if (!b->is_child_ && ev->button == 1) {
        ht = Dispatch(hwnd, WM_NCHITTEST, 0, ClientPoint(ev->x_root, ev->y_root));
        // The hit-test handler may have destroyed the window; once its record is gone, nothing
        // more is sent.
        if (!Find(hwnd)) {
            return TRUE;
        }
    }
    // GDK sends a plain press before each double press, so activating on the plain press alone
    // activates once per click pair.
    if (ev->type == GDK_BUTTON_PRESS) {
        b->ActivateOnClick();
    }
    if (ht == HTCAPTION) {
        if (ev->type == GDK_2BUTTON_PRESS) {
            b->drag_pending_ = false;
            Dispatch(hwnd, WM_NCLBUTTONDBLCLK, HTCAPTION, ClientPoint(ev->x_root, ev->y_root));
        } else {
            // The move starts once the pointer moves, so a double click
            // on the caption still arrives.
            b->drag_pending_ = true;
            b->drag_x_ = ev->x_root;
            b->drag_y_ = ev->y_root;
            Dispatch(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, ClientPoint(ev->x_root, ev->y_root));
        }
        return TRUE;
    }
    // The desktop does the resizing. A double press on the border does nothing.
    if (IsSizingCode(ht)) {
        if (ev->type == GDK_BUTTON_PRESS) {
            gtk_window_begin_resize_drag(GTK_WINDOW(b->top_), EdgeOf(ht), 1,
                                         static_cast<gint>(ev->x_root),
                                         static_cast<gint>(ev->y_root), ev->time);
        }
        return TRUE;
    }
    // ev->state describes the state before this press, so the pressed button's MK_ flag is added
    // by hand. The middle button has no double-click message here, and buttons beyond 3 are
    // dropped.
    UINT msg = 0;
    switch (ev->button) {
        case 1:
            msg = ev->type == GDK_2BUTTON_PRESS ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
            mk |= MK_LBUTTON;
            break;
        case 3:
            msg = ev->type == GDK_2BUTTON_PRESS ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN;
            mk |= MK_RBUTTON;
            break;
        case 2:
            msg = WM_MBUTTONDOWN;
            break;
        default:
            return TRUE;
    }
    Dispatch(hwnd, msg, mk, client);
    return TRUE;
}

gboolean GtkBackend::OnButtonRelease(GtkWidget*, GdkEventButton* ev, gpointer self) {
    auto* b = static_cast<GtkBackend*>(self);
    HWND hwnd = b->hwnd_;
    // A press on the caption that never turned into a move ends here without WM_LBUTTONUP. The
    // flag is cleared before the input check so that a window disabled meanwhile cannot leave it
    // set.
    if (b->drag_pending_ && ev->button == 1) {
        b->drag_pending_ = false;
        return TRUE;
    }
    if (!AcceptsInput(hwnd)) {
        return TRUE;
    }
    UINT msg = ev->button == 1   ? WM_LBUTTONUP
               : ev->button == 3 ? WM_RBUTTONUP
               : ev->button == 2 ? WM_MBUTTONUP
                                 : 0;
    if (msg) {
        Dispatch(hwnd, msg, MouseKeys(ev->state), ClientPoint(ev->x, ev->y));
        // The context menu follows the button-up, with screen coordinates, and only if the
        // button-up handler left the window alive.
        if (msg == WM_RBUTTONUP && Find(hwnd)) {
            Dispatch(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd),
                     ClientPoint(ev->x_root, ev->y_root));
        }
    }
    return TRUE;
}

gboolean GtkBackend::OnMotion(GtkWidget*, GdkEventMotion* ev, gpointer self) {
    auto* b = static_cast<GtkBackend*>(self);
    HWND hwnd = b->hwnd_;
    // A pending caption press starts the desktop's move once button 1 is held and the pointer has
    // gone more than 3 pixels from the press on either axis: from (100,100), (104,101) starts it
    // and (102,102) does not. The move starts at the press point, and motion is not forwarded
    // while the press is pending.
    if (b->drag_pending_) {
        if ((ev->state & GDK_BUTTON1_MASK) &&
            (std::abs(ev->x_root - b->drag_x_) > 3 || std::abs(ev->y_root - b->drag_y_) > 3)) {
            b->drag_pending_ = false;
            gtk_window_begin_move_drag(GTK_WINDOW(b->top_), 1, static_cast<gint>(b->drag_x_),
                                       static_cast<gint>(b->drag_y_), ev->time);
        }
        return TRUE;
    }
    if (!AcceptsInput(hwnd)) {
        return TRUE;
    }
    // Records the window under the pointer so that SetCursor knows which window's cursor to
    // change.
    SetPointerWindow(hwnd);
    LRESULT ht = HTCLIENT;
    // The hit test is skipped while button 1 is held, so a drag in the client area keeps the
    // client cursor.
    if (!b->is_child_ && !(ev->state & GDK_BUTTON1_MASK)) {
        ht = Dispatch(hwnd, WM_NCHITTEST, 0, ClientPoint(ev->x_root, ev->y_root));
    }
    // Border zones get a resize cursor directly. Otherwise a zero result from WM_SETCURSOR means
    // the window set no cursor, and the arrow is used.
    if (IsSizingCode(ht)) {
        SetCursor(LoadCursorW(nullptr, SizingCursor(ht)));
    } else if (!Dispatch(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd),
                         MAKELPARAM(static_cast<int>(ht), WM_MOUSEMOVE))) {
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    }
    Dispatch(hwnd, WM_MOUSEMOVE, MouseKeys(ev->state), ClientPoint(ev->x, ev->y));
    return TRUE;
}

gboolean GtkBackend::OnLeave(GtkWidget*, GdkEventCrossing* ev, gpointer self) {
    auto* b = static_cast<GtkBackend*>(self);
    // Leaving into a native child (an entry) is not leaving the window.
    if (ev->detail == GDK_NOTIFY_INFERIOR) {
        return FALSE;
    }
    Dispatch(b->hwnd_, WM_MOUSELEAVE, 0, 0);
    return FALSE;
}

gboolean GtkBackend::OnScroll(GtkWidget*, GdkEventScroll* ev, gpointer self) {
    auto* b = static_cast<GtkBackend*>(self);
    if (!AcceptsInput(b->hwnd_)) {
        return TRUE;
    }
    // One notch is one WHEEL_DELTA: up and right are positive, down and left negative. Any other
    // direction, such as smooth scrolling, is dropped. The keys go in the low word and the delta
    // in the high word, and the position is in screen coordinates.
    int delta = 0;
    UINT msg = WM_MOUSEWHEEL;
    switch (ev->direction) {
        case GDK_SCROLL_UP:
            delta = WHEEL_DELTA;
            break;
        case GDK_SCROLL_DOWN:
            delta = -WHEEL_DELTA;
            break;
        case GDK_SCROLL_LEFT:
            delta = -WHEEL_DELTA;
            msg = WM_MOUSEHWHEEL;
            break;
        case GDK_SCROLL_RIGHT:
            delta = WHEEL_DELTA;
            msg = WM_MOUSEHWHEEL;
            break;
        default:
            return TRUE;
    }
    Dispatch(b->hwnd_, msg, MAKEWPARAM(static_cast<int>(MouseKeys(ev->state)), delta),
             ClientPoint(ev->x_root, ev->y_root));
    return TRUE;
}

gboolean GtkBackend::OnKey(GtkWidget* widget, GdkEventKey* ev, gpointer self) {
    auto* b = static_cast<GtkBackend*>(self);
    // The widget is the top-level GtkWindow. When its focus is on a widget that belongs to no
    // window, returning FALSE lets GTK deliver the key to that widget.
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(widget));
    if (focus && !HwndOf(focus)) {
        return FALSE;  // a native widget (entry, web view) takes its keys
    }
    // The key goes to the focused window when it lies inside this top-level window, and to the
    // top-level itself otherwise.
    HWND target = GetFocus();
    if (!target || GetAncestorTop(target) != b->hwnd_) {
        target = b->hwnd_;
    }
    if (!AcceptsInput(target)) {
        return TRUE;
    }
    bool down = ev->type == GDK_KEY_PRESS;
    bool alt = (ev->state & GDK_MOD1_MASK) != 0;
    bool ctrl = (ev->state & GDK_CONTROL_MASK) != 0;
    UINT vk = VirtualKey(ev->keyval);
    // Repeat count 1 in the low bits, bit 29 when Alt is held, and bits 30 and 31 on release: an
    // Alt+F release gives 1 | 1 << 29 | 3 << 30.
    LPARAM lp = 1 | (alt ? (1 << 29) : 0) | (down ? 0 : (3u << 30));
    // Keys without a code send no key message but may still produce a character below. With Alt
    // held, the SYS messages are used.
    if (vk) {
        UINT msg = alt ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
        Dispatch(target, msg, vk, lp);
    }
    // A character is sent only for a press without Alt or Ctrl, and only if the key-down handler
    // left the target alive. Return, Backspace, Tab and Escape are given their control characters
    // explicitly, and a key without a character (ch 0) sends no WM_CHAR.
    if (down && !alt && !ctrl && Find(target)) {
        gunichar ch = gdk_keyval_to_unicode(ev->keyval);
        switch (vk) {
            case VK_RETURN:
                ch = '\r';
                break;
            case VK_BACK:
                ch = 8;
                break;
            case VK_TAB:
                ch = '\t';
                break;
            case VK_ESCAPE:
                ch = 27;
                break;
            default:
                break;
        }
        if (ch) {
            Dispatch(target, WM_CHAR, ch, lp);
        }
    }
    return TRUE;
}

}  // namespace win::detail

namespace win {

// Gives code outside the detail namespace the same key mapping.
UINT VirtualKeyFromGdk(unsigned keyval) {
    return detail::VirtualKey(keyval);
}

}  // namespace win
