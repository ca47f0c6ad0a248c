// The backend of one window on the screen: its widgets, showing and placing
// them, painting, and what the desktop does to the window (focus, moves,
// closing, minimising). Input events are in gtk_input.cpp.

#include "platform/win/ui/gtk_backend.h"

#include "platform/win/ui/window.h"
#include "platform/win/utf8.h"

namespace win::detail {

namespace {

// Every widget a backend builds carries its window's HWND under this key: the overlay, drawing
// area and layer of each window, and the GTK window of a top-level. That lets HwndOf map any of
// them back to the window.
const char* kHwndKey = "mirel-hwnd";

}  // namespace

// A widget that was never tagged gives null, since g_object_get_data finds no data under the key.
HWND HwndOf(GtkWidget* widget) {
    return static_cast<HWND>(g_object_get_data(G_OBJECT(widget), kHwndKey));
}

// The window must already be registered, because Find's result is used without a check. The
// drawing area is built first because both paths below use overlay_.
GtkBackend::GtkBackend(HWND hwnd) : hwnd_(hwnd) {
    Window* w = Find(hwnd);
    is_child_ = w->parent != nullptr;
    BuildDrawingArea();
    if (is_child_) {
        PlaceInParent(*w);
        return;
    }
    BuildTopLevel(*w);
}

// The drawing area with the child widgets' layer over it, and its input.
void GtkBackend::BuildDrawingArea() {
    // The overlay stacks the layer for native child widgets (fixed_) over the drawing area.
    // Pass-through on fixed_ keeps the layer from taking the input that belongs to the drawing
    // area under it.
    overlay_ = gtk_overlay_new();
    area_ = gtk_drawing_area_new();
    fixed_ = gtk_fixed_new();
    // The drawing area can take keyboard focus (FocusClient grabs it). It also gets the event
    // masks that its signals below need, because a drawing area receives none of these by default.
    gtk_widget_set_can_focus(area_, TRUE);
    gtk_widget_add_events(area_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                     GDK_POINTER_MOTION_MASK | GDK_SCROLL_MASK |
                                     GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK |
                                     GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK);
    gtk_container_add(GTK_CONTAINER(overlay_), area_);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), fixed_);
    gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(overlay_), fixed_, TRUE);
    // The overlay and all three of its parts are tagged, whichever of them an event or a focus
    // search reaches.
    g_object_set_data(G_OBJECT(area_), kHwndKey, hwnd_);
    g_object_set_data(G_OBJECT(fixed_), kHwndKey, hwnd_);
    g_object_set_data(G_OBJECT(overlay_), kHwndKey, hwnd_);
    g_signal_connect(area_, "draw", G_CALLBACK(OnDraw), this);
    g_signal_connect(area_, "button-press-event", G_CALLBACK(OnButtonPress), this);
    g_signal_connect(area_, "button-release-event", G_CALLBACK(OnButtonRelease), this);
    g_signal_connect(area_, "motion-notify-event", G_CALLBACK(OnMotion), this);
    g_signal_connect(area_, "scroll-event", G_CALLBACK(OnScroll), this);
    g_signal_connect(area_, "leave-notify-event", G_CALLBACK(OnLeave), this);
    gtk_widget_show(area_);
    gtk_widget_show(fixed_);
    gtk_widget_show(overlay_);
}

// A child window lies in its parent's layer, hidden until shown.
void GtkBackend::PlaceInParent(const Window& w) {
    const RECT& r = w.rect;
    // For a child, top_ is the overlay itself. The destructor, SetShape and the focus code
    // therefore act on it.
    top_ = overlay_;
    Window* parent = Find(w.parent);
    // Without a parent backend the overlay is put nowhere. It stays unparented until something
    // else places it.
    GtkWidget* container = parent && parent->backend ? parent->backend->NativeContainer() : nullptr;
    if (container) {
        gtk_fixed_put(GTK_FIXED(container), overlay_, r.left, r.top);
    }
    gtk_widget_set_size_request(overlay_, r.right - r.left, r.bottom - r.top);
    // Keeps a show-all on the parent from revealing the child. Show clears this before it shows or
    // hides.
    gtk_widget_set_no_show_all(overlay_, TRUE);
    gtk_widget_hide(overlay_);
}

// A top-level window: undecorated (the skin draws its frame), see-through
// where the desktop composites, and what the desktop does to it.
void GtkBackend::BuildTopLevel(const Window& w) {
    const RECT& r = w.rect;
    top_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    g_object_set_data(G_OBJECT(top_), kHwndKey, hwnd_);
    gtk_window_set_decorated(GTK_WINDOW(top_), FALSE);
    gtk_widget_set_app_paintable(top_, TRUE);
    GdkScreen* screen = gtk_widget_get_screen(top_);
    // An RGBA visual only where the desktop composites. Only then can OnDrawTop's transparent
    // clear make the skin's unpainted corners see-through.
    if (gdk_screen_is_composited(screen)) {
        if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen)) {
            gtk_widget_set_visual(top_, visual);
        }
    }
    gtk_window_set_title(GTK_WINDOW(top_), utf8::Encode(w.title).c_str());
    // A tool window gets the utility hint and no task bar entry.
    if (w.ex_style & WS_EX_TOOLWINDOW) {
        gtk_window_set_type_hint(GTK_WINDOW(top_), GDK_WINDOW_TYPE_HINT_UTILITY);
        gtk_window_set_skip_taskbar_hint(GTK_WINDOW(top_), TRUE);
    }
    if (w.topmost) {
        gtk_window_set_keep_above(GTK_WINDOW(top_), TRUE);
    }
    // The window stays above its owner only when the owner already has a native widget.
    if (w.owner) {
        Window* owner = Find(w.owner);
        if (owner && owner->backend && owner->backend->NativeWidget()) {
            gtk_window_set_transient_for(GTK_WINDOW(top_),
                                         GTK_WINDOW(owner->backend->NativeWidget()));
        }
    }
    // Both sizes are kept at least 1. An empty rect such as {0,0,0,0} is asked for as 1×1.
    gtk_window_set_default_size(GTK_WINDOW(top_), std::max(1, static_cast<int>(r.right - r.left)),
                                std::max(1, static_cast<int>(r.bottom - r.top)));
    gtk_window_move(GTK_WINDOW(top_), r.left, r.top);
    gtk_container_add(GTK_CONTAINER(top_), overlay_);
    ConnectTopLevelSignals();
}

void GtkBackend::ConnectTopLevelSignals() {
    gtk_widget_add_events(top_, GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK | GDK_FOCUS_CHANGE_MASK |
                                    GDK_STRUCTURE_MASK);
    g_signal_connect(top_, "key-press-event", G_CALLBACK(OnKey), this);
    g_signal_connect(top_, "key-release-event", G_CALLBACK(OnKey), this);
    g_signal_connect(top_, "focus-in-event", G_CALLBACK(OnFocusIn), this);
    g_signal_connect(top_, "focus-out-event", G_CALLBACK(OnFocusOut), this);
    g_signal_connect(top_, "configure-event", G_CALLBACK(OnConfigure), this);
    g_signal_connect(top_, "delete-event", G_CALLBACK(OnDelete), this);
    g_signal_connect(top_, "window-state-event", G_CALLBACK(OnWindowState), this);
    g_signal_connect(top_, "draw", G_CALLBACK(OnDrawTop), this);
}

// The pending show is removed so OnShowIdle never runs on a destroyed backend. The pointer window
// is cleared so later pointer events do not name this hwnd.
GtkBackend::~GtkBackend() {
    if (show_source_) {
        g_source_remove(show_source_);
    }
    if (PointerWindow() == hwnd_) {
        SetPointerWindow(nullptr);
    }
    gtk_widget_destroy(top_);
}

void GtkBackend::Show(bool show, bool activate) {
    if (is_child_) {
        // Clears the flag that PlaceInParent set; otherwise a later show-all would still skip the
        // child.
        gtk_widget_set_no_show_all(overlay_, FALSE);
        if (show) {
            gtk_widget_show(overlay_);
        } else {
            gtk_widget_hide(overlay_);
        }
        return;
    }
    if (!show) {
        // Cancels a show still waiting in the loop, so a show followed by a hide in one turn
        // leaves the window hidden.
        if (show_source_) {
            g_source_remove(show_source_);
            show_source_ = 0;
        }
        gtk_widget_hide(top_);
        return;
    }
    activate_on_show_ = activate;
    // Mapped from the loop, so that a window created visible and then
    // centred appears once, at its final place; but ahead of the work
    // already posted (a window's first browsers), as a window created
    // visible shows at once, before the messages waiting in the queue.
    if (!show_source_ && !gtk_widget_get_visible(top_)) {
        show_source_ = g_idle_add_full(G_PRIORITY_HIGH, OnShowIdle, this, nullptr);
    } else if (activate) {
        gtk_window_present(GTK_WINDOW(top_));
    }
}

void GtkBackend::Place(const RECT& r) {
    // Sizes are clamped as at creation: a rect 0 wide becomes 1.
    int width = std::max(1, static_cast<int>(r.right - r.left));
    int height = std::max(1, static_cast<int>(r.bottom - r.top));
    if (is_child_) {
        GtkWidget* parent = gtk_widget_get_parent(overlay_);
        // A child is moved only when its overlay sits in a parent's GtkFixed. Otherwise only its
        // size request changes.
        if (parent && GTK_IS_FIXED(parent)) {
            gtk_fixed_move(GTK_FIXED(parent), overlay_, r.left, r.top);
        }
        gtk_widget_set_size_request(overlay_, width, height);
        return;
    }
    // The desktop may adjust the move or size. What it grants comes back through OnConfigure.
    gtk_window_move(GTK_WINDOW(top_), r.left, r.top);
    gtk_window_resize(GTK_WINDOW(top_), width, height);
}

void GtkBackend::Invalidate(const RECT& r) {
    // The rect is in the drawing area's coordinates. GTK merges the queued areas into the next
    // draw.
    gtk_widget_queue_draw_area(area_, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void GtkBackend::PaintNow() {
    // Before the drawing area is realized it has no GdkWindow, and there is nothing to paint.
    // Otherwise the pending draws, children included, run now instead of on the next loop turn.
    GdkWindow* window = gtk_widget_get_window(area_);
    if (window) {
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        gdk_window_process_updates(window, TRUE);
        G_GNUC_END_IGNORE_DEPRECATIONS
    }
}

void GtkBackend::SetTitle(const std::wstring& title) {
    if (!is_child_) {
        gtk_window_set_title(GTK_WINDOW(top_), utf8::Encode(title).c_str());
    }
}

void GtkBackend::SetIcons(HICON big, HICON small) {
    if (is_child_) {
        return;
    }
    // Icons with no picture are skipped. If neither has one, the empty list clears the window's
    // icons.
    GList* pictures = nullptr;
    for (HICON icon : {big, small}) {
        if (GdkPixbuf* picture = detail::IconPicture(icon)) {
            pictures = g_list_append(pictures, picture);
        }
    }
    gtk_window_set_icon_list(GTK_WINDOW(top_), pictures);
    g_list_free(pictures);
}

void GtkBackend::SetMinimized(bool minimized) {
    if (is_child_) {
        return;
    }
    if (minimized) {
        gtk_window_iconify(GTK_WINDOW(top_));
    } else {
        gtk_window_deiconify(GTK_WINDOW(top_));
    }
}

void GtkBackend::Activate() {
    // A hidden window is not activated, because presenting it would show it.
    if (!is_child_ && gtk_widget_get_visible(top_)) {
        gtk_window_present(GTK_WINDOW(top_));
    }
}

void GtkBackend::SetShape(const cairo_region_t* region) {
    // The same region shapes both drawing and input, so clicks outside the shape reach what lies
    // below.
    gtk_widget_shape_combine_region(top_, const_cast<cairo_region_t*>(region));
    gtk_widget_input_shape_combine_region(top_, const_cast<cairo_region_t*>(region));
}

void GtkBackend::SetKeepAbove(bool above) {
    if (!is_child_) {
        gtk_window_set_keep_above(GTK_WINDOW(top_), above);
    }
}

void GtkBackend::FocusClient() {
    GtkWidget* toplevel = gtk_widget_get_toplevel(area_);
    GtkWidget* focus =
        GTK_IS_WINDOW(toplevel) ? gtk_window_get_focus(GTK_WINDOW(toplevel)) : nullptr;
    // A native widget of this window that edits keeps the keyboard.
    if (focus && focus != area_ && gtk_widget_is_ancestor(focus, fixed_)) {
        return;
    }
    gtk_widget_grab_focus(area_);
}

// As the desktop asks a window before it sizes it (WM_GETMINMAXINFO):
// without the hint, a desktop shrinks a window below what its skin can lay
// out, and the caption's buttons go out of sight.
bool GtkBackend::ApplyMinimumSize() {
    // The hwnd is copied because the window's handler may destroy the window and this backend with
    // it. The Find afterwards tells the caller not to touch the backend again.
    const HWND hwnd = hwnd_;
    MINMAXINFO info{};
    Dispatch(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    if (!Find(hwnd)) {
        return false;
    }
    // A hint is set only when both minimums are positive. {300, 0} sets none.
    if (info.ptMinTrackSize.x > 0 && info.ptMinTrackSize.y > 0) {
        GdkGeometry geometry{};
        geometry.min_width = info.ptMinTrackSize.x;
        geometry.min_height = info.ptMinTrackSize.y;
        gtk_window_set_geometry_hints(GTK_WINDOW(top_), nullptr, &geometry, GDK_HINT_MIN_SIZE);
    }
    return true;
}

gboolean GtkBackend::OnShowIdle(gpointer self) {
    auto* b = static_cast<GtkBackend*>(self);
    // Cleared first, because returning G_SOURCE_REMOVE ends the source. Show can then add a new
    // one, and the destructor does not remove a finished source.
    b->show_source_ = 0;
    if (!b->ApplyMinimumSize()) {
        return G_SOURCE_REMOVE;
    }
    // A window shown without activation does not take the focus when it is mapped.
    gtk_window_set_focus_on_map(GTK_WINDOW(b->top_), b->activate_on_show_);
    gtk_widget_show(b->top_);
    if (b->activate_on_show_) {
        gtk_window_present(GTK_WINDOW(b->top_));
    }
    return G_SOURCE_REMOVE;
}

gboolean GtkBackend::OnDrawTop(GtkWidget*, cairo_t* cr, gpointer) {
    // Clear to transparent where the skin leaves pixels unpainted (round
    // corners on a compositing desktop).
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    return FALSE;
}

gboolean GtkBackend::OnDraw(GtkWidget*, cairo_t* cr, gpointer self) {
    auto* b = static_cast<GtkBackend*>(self);
    GdkRectangle clip;
    // An empty clip leaves nothing to paint. Otherwise the clip {x 10, y 20, w 30, h 40} becomes
    // the RECT {10, 20, 40, 60}.
    if (!gdk_cairo_get_clip_rectangle(cr, &clip)) {
        return FALSE;
    }
    RECT rect{clip.x, clip.y, clip.x + clip.width, clip.y + clip.height};
    PaintInto(b->hwnd_, cr, rect, false);
    return FALSE;
}

gboolean GtkBackend::OnFocusIn(GtkWidget*, GdkEventFocus*, gpointer self) {
    OnActivated(static_cast<GtkBackend*>(self)->hwnd_, true);
    return FALSE;
}

gboolean GtkBackend::OnFocusOut(GtkWidget*, GdkEventFocus*, gpointer self) {
    OnActivated(static_cast<GtkBackend*>(self)->hwnd_, false);
    return FALSE;
}

gboolean GtkBackend::OnConfigure(GtkWidget* widget, GdkEventConfigure* ev, gpointer self) {
    auto* b = static_cast<GtkBackend*>(self);
    int x = 0;
    int y = 0;
    // The position is read from the window and the size from the event.
    gtk_window_get_position(GTK_WINDOW(widget), &x, &y);
    Window* w = Find(b->hwnd_);
    // A minimised window reports no placement, so it keeps the rect it had before.
    if (!w || w->minimized) {
        return FALSE;
    }
    RECT rect{x, y, x + ev->width, y + ev->height};
    OnPlacedByDesktop(b->hwnd_, rect);
    return FALSE;
}

gboolean GtkBackend::OnDelete(GtkWidget*, GdkEvent*, gpointer self) {
    // The desktop's close (its Alt+F4, a task bar menu) is the system
    // close command; the window decides what it means.
    Dispatch(static_cast<GtkBackend*>(self)->hwnd_, WM_SYSCOMMAND, SC_CLOSE, 0);
    // TRUE keeps GTK from destroying the window itself. It closes only if the window's handler
    // does so.
    return TRUE;
}

gboolean GtkBackend::OnWindowState(GtkWidget*, GdkEventWindowState* ev, gpointer self) {
    auto* b = static_cast<GtkBackend*>(self);
    // Only a change of the minimised state is reported; other state changes are ignored.
    if (ev->changed_mask & GDK_WINDOW_STATE_ICONIFIED) {
        OnMinimizedByDesktop(b->hwnd_, (ev->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0);
    }
    return FALSE;
}

std::unique_ptr<Backend> MakeGtkBackend(HWND hwnd) {
    return std::make_unique<GtkBackend>(hwnd);
}

}  // namespace win::detail
