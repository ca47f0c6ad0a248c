// Windows on the screen: an undecorated GtkWindow per top-level window (the
// skin draws caption and border), a GtkOverlay per child window. Inside each
// a drawing area takes the painting and the input, and a GtkFixed above it
// holds native widgets (entries while they edit, browser views).

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <map>
#include <string>

#include "platform/win/ui/cursor.h"
#include "platform/win/ui/internal.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/native.h"
#include "platform/win/ui/window.h"
#include "platform/win/utf8.h"

namespace win::detail {

namespace {

const char* kHwndKey = "mirel-hwnd";

HWND HwndOf(GtkWidget* widget) {
    return static_cast<HWND>(g_object_get_data(G_OBJECT(widget), kHwndKey));
}

UINT VirtualKey(guint keyval) {
    if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z)
        return 'A' + (keyval - GDK_KEY_a);
    if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z)
        return 'A' + (keyval - GDK_KEY_A);
    if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9)
        return '0' + (keyval - GDK_KEY_0);
    if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F12)
        return VK_F1 + (keyval - GDK_KEY_F1);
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

LPARAM ClientPoint(double x, double y) {
    return MAKELPARAM(static_cast<int>(x), static_cast<int>(y));
}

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

bool IsSizingCode(LRESULT ht) {
    return ht >= HTLEFT && ht <= HTBOTTOMRIGHT;
}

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

HWND g_pointer_window = nullptr;

class GtkBackend : public Backend {
public:
    explicit GtkBackend(HWND hwnd) : hwnd_(hwnd) {
        Window* w = Find(hwnd);
        is_child_ = w->parent != nullptr;
        overlay_ = gtk_overlay_new();
        area_ = gtk_drawing_area_new();
        fixed_ = gtk_fixed_new();
        gtk_widget_set_can_focus(area_, TRUE);
        gtk_widget_add_events(area_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                         GDK_POINTER_MOTION_MASK | GDK_SCROLL_MASK |
                                         GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK |
                                         GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK);
        gtk_container_add(GTK_CONTAINER(overlay_), area_);
        gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), fixed_);
        gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(overlay_), fixed_, TRUE);
        g_object_set_data(G_OBJECT(area_), kHwndKey, hwnd);
        g_object_set_data(G_OBJECT(fixed_), kHwndKey, hwnd);
        g_object_set_data(G_OBJECT(overlay_), kHwndKey, hwnd);
        g_signal_connect(area_, "draw", G_CALLBACK(OnDraw), this);
        g_signal_connect(area_, "button-press-event", G_CALLBACK(OnButtonPress), this);
        g_signal_connect(area_, "button-release-event", G_CALLBACK(OnButtonRelease), this);
        g_signal_connect(area_, "motion-notify-event", G_CALLBACK(OnMotion), this);
        g_signal_connect(area_, "scroll-event", G_CALLBACK(OnScroll), this);
        g_signal_connect(area_, "leave-notify-event", G_CALLBACK(OnLeave), this);
        gtk_widget_show(area_);
        gtk_widget_show(fixed_);
        gtk_widget_show(overlay_);

        const RECT& r = w->rect;
        if (is_child_) {
            top_ = overlay_;
            Window* parent = Find(w->parent);
            GtkWidget* container =
                parent && parent->backend ? parent->backend->NativeContainer() : nullptr;
            if (container) {
                gtk_fixed_put(GTK_FIXED(container), overlay_, r.left, r.top);
            }
            gtk_widget_set_size_request(overlay_, r.right - r.left, r.bottom - r.top);
            gtk_widget_set_no_show_all(overlay_, TRUE);
            gtk_widget_hide(overlay_);
            return;
        }
        top_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        g_object_set_data(G_OBJECT(top_), kHwndKey, hwnd);
        gtk_window_set_decorated(GTK_WINDOW(top_), FALSE);
        gtk_widget_set_app_paintable(top_, TRUE);
        GdkScreen* screen = gtk_widget_get_screen(top_);
        if (gdk_screen_is_composited(screen)) {
            if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen)) {
                gtk_widget_set_visual(top_, visual);
            }
        }
        gtk_window_set_title(GTK_WINDOW(top_), utf8::Encode(w->title).c_str());
        if (w->ex_style & WS_EX_TOOLWINDOW) {
            gtk_window_set_type_hint(GTK_WINDOW(top_), GDK_WINDOW_TYPE_HINT_UTILITY);
            gtk_window_set_skip_taskbar_hint(GTK_WINDOW(top_), TRUE);
        }
        if (w->topmost) {
            gtk_window_set_keep_above(GTK_WINDOW(top_), TRUE);
        }
        if (w->owner) {
            Window* owner = Find(w->owner);
            if (owner && owner->backend && owner->backend->NativeWidget()) {
                gtk_window_set_transient_for(GTK_WINDOW(top_),
                                             GTK_WINDOW(owner->backend->NativeWidget()));
            }
        }
        gtk_window_set_default_size(GTK_WINDOW(top_),
                                    std::max(1, static_cast<int>(r.right - r.left)),
                                    std::max(1, static_cast<int>(r.bottom - r.top)));
        gtk_window_move(GTK_WINDOW(top_), r.left, r.top);
        gtk_container_add(GTK_CONTAINER(top_), overlay_);
        gtk_widget_add_events(top_, GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK |
                                        GDK_FOCUS_CHANGE_MASK | GDK_STRUCTURE_MASK);
        g_signal_connect(top_, "key-press-event", G_CALLBACK(OnKey), this);
        g_signal_connect(top_, "key-release-event", G_CALLBACK(OnKey), this);
        g_signal_connect(top_, "focus-in-event", G_CALLBACK(OnFocusIn), this);
        g_signal_connect(top_, "focus-out-event", G_CALLBACK(OnFocusOut), this);
        g_signal_connect(top_, "configure-event", G_CALLBACK(OnConfigure), this);
        g_signal_connect(top_, "delete-event", G_CALLBACK(OnDelete), this);
        g_signal_connect(top_, "window-state-event", G_CALLBACK(OnWindowState), this);
        g_signal_connect(top_, "draw", G_CALLBACK(OnDrawTop), this);
    }

    ~GtkBackend() override {
        if (show_source_) {
            g_source_remove(show_source_);
        }
        if (g_pointer_window == hwnd_) {
            g_pointer_window = nullptr;
        }
        gtk_widget_destroy(top_);
    }

    void Show(bool show, bool activate) override {
        if (is_child_) {
            gtk_widget_set_no_show_all(overlay_, FALSE);
            if (show) {
                gtk_widget_show(overlay_);
            } else {
                gtk_widget_hide(overlay_);
            }
            return;
        }
        if (!show) {
            if (show_source_) {
                g_source_remove(show_source_);
                show_source_ = 0;
            }
            gtk_widget_hide(top_);
            return;
        }
        activate_on_show_ = activate;
        // Mapped from the loop, so that a window created visible and then
        // centred appears once, at its final place.
        if (!show_source_ && !gtk_widget_get_visible(top_)) {
            show_source_ = g_idle_add_full(G_PRIORITY_HIGH_IDLE, OnShowIdle, this, nullptr);
        } else if (activate) {
            gtk_window_present(GTK_WINDOW(top_));
        }
    }

    void Place(const RECT& r) override {
        int width = std::max(1, static_cast<int>(r.right - r.left));
        int height = std::max(1, static_cast<int>(r.bottom - r.top));
        if (is_child_) {
            GtkWidget* parent = gtk_widget_get_parent(overlay_);
            if (parent && GTK_IS_FIXED(parent)) {
                gtk_fixed_move(GTK_FIXED(parent), overlay_, r.left, r.top);
            }
            gtk_widget_set_size_request(overlay_, width, height);
            return;
        }
        gtk_window_move(GTK_WINDOW(top_), r.left, r.top);
        gtk_window_resize(GTK_WINDOW(top_), width, height);
    }

    void Invalidate(const RECT& r) override {
        gtk_widget_queue_draw_area(area_, r.left, r.top, r.right - r.left, r.bottom - r.top);
    }

    void PaintNow() override {
        GdkWindow* window = gtk_widget_get_window(area_);
        if (window) {
            G_GNUC_BEGIN_IGNORE_DEPRECATIONS
            gdk_window_process_updates(window, TRUE);
            G_GNUC_END_IGNORE_DEPRECATIONS
        }
    }

    void SetTitle(const std::wstring& title) override {
        if (!is_child_) {
            gtk_window_set_title(GTK_WINDOW(top_), utf8::Encode(title).c_str());
        }
    }

    void SetMinimized(bool minimized) override {
        if (is_child_) {
            return;
        }
        if (minimized) {
            gtk_window_iconify(GTK_WINDOW(top_));
        } else {
            gtk_window_deiconify(GTK_WINDOW(top_));
        }
    }

    void Activate() override {
        if (!is_child_ && gtk_widget_get_visible(top_)) {
            gtk_window_present(GTK_WINDOW(top_));
        }
    }

    void SetOpacity(double opacity) override { gtk_widget_set_opacity(top_, opacity); }

    void SetShape(const cairo_region_t* region) override {
        gtk_widget_shape_combine_region(top_, const_cast<cairo_region_t*>(region));
        gtk_widget_input_shape_combine_region(top_, const_cast<cairo_region_t*>(region));
    }

    void SetModal(bool) override {}

    void SetKeepAbove(bool above) override {
        if (!is_child_) {
            gtk_window_set_keep_above(GTK_WINDOW(top_), above);
        }
    }

    void FocusClient() override {
        GtkWidget* toplevel = gtk_widget_get_toplevel(area_);
        GtkWidget* focus =
            GTK_IS_WINDOW(toplevel) ? gtk_window_get_focus(GTK_WINDOW(toplevel)) : nullptr;
        // A native widget of this window that edits keeps the keyboard.
        if (focus && focus != area_ && gtk_widget_is_ancestor(focus, fixed_)) {
            return;
        }
        gtk_widget_grab_focus(area_);
    }

    GtkWidget* NativeContainer() override { return fixed_; }
    GtkWidget* NativeWidget() override { return top_; }

private:
    static gboolean OnShowIdle(gpointer self) {
        auto* b = static_cast<GtkBackend*>(self);
        b->show_source_ = 0;
        gtk_window_set_focus_on_map(GTK_WINDOW(b->top_), b->activate_on_show_);
        gtk_widget_show(b->top_);
        if (b->activate_on_show_) {
            gtk_window_present(GTK_WINDOW(b->top_));
        }
        return G_SOURCE_REMOVE;
    }

    static gboolean OnDrawTop(GtkWidget*, cairo_t* cr, gpointer) {
        // Clear to transparent where the skin leaves pixels unpainted (round
        // corners on a compositing desktop).
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgba(cr, 0, 0, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        return FALSE;
    }

    static gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer self) {
        auto* b = static_cast<GtkBackend*>(self);
        GdkRectangle clip;
        if (!gdk_cairo_get_clip_rectangle(cr, &clip)) {
            return FALSE;
        }
        RECT rect{clip.x, clip.y, clip.x + clip.width, clip.y + clip.height};
        PaintInto(b->hwnd_, cr, rect, false);
        return FALSE;
    }

    void ActivateOnClick() {
        HWND top = GetAncestorTop(hwnd_);
        if (GetForegroundWindow() != top) {
            SetForegroundWindow(top);
        }
        FocusClient();
    }

    static gboolean OnButtonPress(GtkWidget*, GdkEventButton* ev, gpointer self) {
        auto* b = static_cast<GtkBackend*>(self);
        HWND hwnd = b->hwnd_;
        if (!AcceptsInput(hwnd) || ev->type == GDK_3BUTTON_PRESS) {
            return TRUE;
        }
        LPARAM client = ClientPoint(ev->x, ev->y);
        WPARAM mk = MouseKeys(ev->state);
        LRESULT ht = HTCLIENT;
        if (!b->is_child_ && ev->button == 1) {
            ht = Dispatch(hwnd, WM_NCHITTEST, 0, ClientPoint(ev->x_root, ev->y_root));
            if (!Find(hwnd)) {
                return TRUE;
            }
        }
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
        if (IsSizingCode(ht)) {
            if (ev->type == GDK_BUTTON_PRESS) {
                gtk_window_begin_resize_drag(GTK_WINDOW(b->top_), EdgeOf(ht), 1,
                                             static_cast<gint>(ev->x_root),
                                             static_cast<gint>(ev->y_root), ev->time);
            }
            return TRUE;
        }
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

    static gboolean OnButtonRelease(GtkWidget*, GdkEventButton* ev, gpointer self) {
        auto* b = static_cast<GtkBackend*>(self);
        HWND hwnd = b->hwnd_;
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
            if (msg == WM_RBUTTONUP && Find(hwnd)) {
                Dispatch(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd),
                         ClientPoint(ev->x_root, ev->y_root));
            }
        }
        return TRUE;
    }

    static gboolean OnMotion(GtkWidget*, GdkEventMotion* ev, gpointer self) {
        auto* b = static_cast<GtkBackend*>(self);
        HWND hwnd = b->hwnd_;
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
        g_pointer_window = hwnd;
        LRESULT ht = HTCLIENT;
        if (!b->is_child_ && !(ev->state & GDK_BUTTON1_MASK)) {
            ht = Dispatch(hwnd, WM_NCHITTEST, 0, ClientPoint(ev->x_root, ev->y_root));
        }
        if (IsSizingCode(ht)) {
            SetCursor(LoadCursorW(nullptr, SizingCursor(ht)));
        } else if (!Dispatch(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd),
                             MAKELPARAM(static_cast<int>(ht), WM_MOUSEMOVE))) {
            SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        }
        Dispatch(hwnd, WM_MOUSEMOVE, MouseKeys(ev->state), ClientPoint(ev->x, ev->y));
        return TRUE;
    }

    static gboolean OnLeave(GtkWidget*, GdkEventCrossing* ev, gpointer self) {
        auto* b = static_cast<GtkBackend*>(self);
        // Leaving into a native child (an entry) is not leaving the window.
        if (ev->detail == GDK_NOTIFY_INFERIOR) {
            return FALSE;
        }
        Dispatch(b->hwnd_, WM_MOUSELEAVE, 0, 0);
        return FALSE;
    }

    static gboolean OnScroll(GtkWidget*, GdkEventScroll* ev, gpointer self) {
        auto* b = static_cast<GtkBackend*>(self);
        if (!AcceptsInput(b->hwnd_)) {
            return TRUE;
        }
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

    static gboolean OnKey(GtkWidget* widget, GdkEventKey* ev, gpointer self) {
        auto* b = static_cast<GtkBackend*>(self);
        GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(widget));
        if (focus && !HwndOf(focus)) {
            return FALSE;  // a native widget (entry, web view) takes its keys
        }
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
        LPARAM lp = 1 | (alt ? (1 << 29) : 0) | (down ? 0 : (3u << 30));
        if (vk) {
            UINT msg = alt ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
            Dispatch(target, msg, vk, lp);
        }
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

    static gboolean OnFocusIn(GtkWidget*, GdkEventFocus*, gpointer self) {
        OnActivated(static_cast<GtkBackend*>(self)->hwnd_, true);
        return FALSE;
    }

    static gboolean OnFocusOut(GtkWidget*, GdkEventFocus*, gpointer self) {
        OnActivated(static_cast<GtkBackend*>(self)->hwnd_, false);
        return FALSE;
    }

    static gboolean OnConfigure(GtkWidget* widget, GdkEventConfigure* ev, gpointer self) {
        auto* b = static_cast<GtkBackend*>(self);
        int x = 0;
        int y = 0;
        gtk_window_get_position(GTK_WINDOW(widget), &x, &y);
        Window* w = Find(b->hwnd_);
        if (!w || w->minimized) {
            return FALSE;
        }
        RECT rect{x, y, x + ev->width, y + ev->height};
        OnPlacedByDesktop(b->hwnd_, rect);
        return FALSE;
    }

    static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer self) {
        // The desktop's close (its Alt+F4, a task bar menu) is the system
        // close command; the window decides what it means.
        Dispatch(static_cast<GtkBackend*>(self)->hwnd_, WM_SYSCOMMAND, SC_CLOSE, 0);
        return TRUE;
    }

    static gboolean OnWindowState(GtkWidget*, GdkEventWindowState* ev, gpointer self) {
        auto* b = static_cast<GtkBackend*>(self);
        if (ev->changed_mask & GDK_WINDOW_STATE_ICONIFIED) {
            OnMinimizedByDesktop(b->hwnd_,
                                 (ev->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0);
        }
        return FALSE;
    }

    HWND hwnd_;
    bool is_child_ = false;
    GtkWidget* top_ = nullptr;
    GtkWidget* overlay_ = nullptr;
    GtkWidget* area_ = nullptr;
    GtkWidget* fixed_ = nullptr;
    guint show_source_ = 0;
    bool activate_on_show_ = true;
    bool drag_pending_ = false;
    double drag_x_ = 0;
    double drag_y_ = 0;
};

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

RECT ToRect(const GdkRectangle& r) {
    return RECT{r.x, r.y, r.x + r.width, r.y + r.height};
}

}  // namespace

std::unique_ptr<Backend> MakeGtkBackend(HWND hwnd) {
    return std::make_unique<GtkBackend>(hwnd);
}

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

struct HCURSOR__ {
    const char* name;
};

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

HCURSOR SetCursor(HCURSOR cursor) {
    static HCURSOR current = nullptr;
    HCURSOR old = current;
    current = cursor;
    if (IsHeadless() || !cursor || !detail::g_pointer_window) {
        return old;
    }
    detail::Window* w = detail::Find(detail::g_pointer_window);
    GtkWidget* container = w && w->backend ? w->backend->NativeContainer() : nullptr;
    GtkWidget* overlay = container ? gtk_widget_get_parent(container) : nullptr;
    if (!overlay) {
        return old;
    }
    static std::map<std::string, GdkCursor*> cache;
    GdkDisplay* display = gtk_widget_get_display(overlay);
    GdkCursor*& gc = cache[cursor->name];
    if (!gc) {
        gc = gdk_cursor_new_from_name(display, cursor->name);
    }
    // The drawing area is the overlay's main child.
    GtkWidget* area = gtk_bin_get_child(GTK_BIN(overlay));
    if (area && gtk_widget_get_window(area)) {
        gdk_window_set_cursor(gtk_widget_get_window(area), gc);
    }
    return old;
}

GtkWidget* GetNativeContainer(HWND hwnd) {
    GtkWidget* result = nullptr;
    RunOnUiThread([&] {
        detail::Window* w = detail::Find(hwnd);
        result = w && w->backend ? w->backend->NativeContainer() : nullptr;
    });
    return result;
}

GtkWidget* GetNativeWidget(HWND hwnd) {
    GtkWidget* result = nullptr;
    RunOnUiThread([&] {
        detail::Window* w = detail::Find(hwnd);
        result = w && w->backend ? w->backend->NativeWidget() : nullptr;
    });
    return result;
}

HWND GetWindowFromNative(GtkWidget* widget) {
    for (GtkWidget* current = widget; current; current = gtk_widget_get_parent(current)) {
        if (HWND hwnd = detail::HwndOf(current)) {
            return detail::Find(hwnd) ? hwnd : nullptr;
        }
    }
    return nullptr;
}

bool AddNativeChild(HWND hwnd, GtkWidget* child, const RECT& rect) {
    GtkWidget* container = GetNativeContainer(hwnd);
    if (!container || !child) {
        return false;
    }
    gtk_fixed_put(GTK_FIXED(container), child, rect.left, rect.top);
    gtk_widget_set_size_request(child, std::max(1, static_cast<int>(rect.right - rect.left)),
                                std::max(1, static_cast<int>(rect.bottom - rect.top)));
    gtk_widget_show(child);
    return true;
}

UINT VirtualKeyFromGdk(unsigned keyval) {
    return detail::VirtualKey(keyval);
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
    gtk_widget_set_tooltip_text(area, tip.empty() ? nullptr : tip.c_str());
}

bool MoveNativeChild(HWND hwnd, GtkWidget* child, const RECT& rect) {
    GtkWidget* container = GetNativeContainer(hwnd);
    if (!container || !child || gtk_widget_get_parent(child) != container) {
        return false;
    }
    gtk_fixed_move(GTK_FIXED(container), child, rect.left, rect.top);
    gtk_widget_set_size_request(child, std::max(1, static_cast<int>(rect.right - rect.left)),
                                std::max(1, static_cast<int>(rect.bottom - rect.top)));
    return true;
}

}  // namespace win
