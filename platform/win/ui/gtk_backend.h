#pragma once

// Inside the window layer's GTK backend: the backend of one window on the
// screen and what its files share. Not for users of the layer.
//
// A top-level window is an undecorated GtkWindow (the skin draws caption
// and border), a child window a GtkOverlay inside its parent's GtkFixed.
// Inside each, a drawing area takes the painting and the input, and a
// GtkFixed above it holds native widgets (entries while they edit, browser
// views).

#include <gtk/gtk.h>

#include "platform/win/ui/internal.h"

namespace win::detail {

// The window a widget of a backend belongs to (null for other widgets).
HWND HwndOf(GtkWidget* widget);
// The window key code of a GDK key value; 0 for keys the programs never see.
UINT VirtualKey(guint keyval);
// The window under the pointer, whose cursor SetCursor changes.
HWND PointerWindow();

class GtkBackend : public Backend {
public:
    explicit GtkBackend(HWND hwnd);
    ~GtkBackend() override;

    void Show(bool show, bool activate) override;
    void Place(const RECT& r) override;
    void Invalidate(const RECT& r) override;
    void PaintNow() override;
    void SetTitle(const std::wstring& title) override;
    void SetIcons(HICON big, HICON small) override;
    void SetMinimized(bool minimized) override;
    void Activate() override;
    void SetOpacity(double opacity) override { gtk_widget_set_opacity(top_, opacity); }
    void SetShape(const cairo_region_t* region) override;
    void SetModal(bool) override {}
    void SetKeepAbove(bool above) override;
    void FocusClient() override;
    GtkWidget* NativeContainer() override { return fixed_; }
    GtkWidget* NativeWidget() override { return top_; }

private:
    // The widgets, built by the constructor.
    void BuildDrawingArea();
    void PlaceInParent(const Window& w);
    void BuildTopLevel(const Window& w);
    void ConnectTopLevelSignals();
    // The window's smallest size for the desktop's sizing; false when the
    // window went while it was asked.
    bool ApplyMinimumSize();
    // Showing, painting and the desktop's doings (gtk_backend.cpp).
    static gboolean OnShowIdle(gpointer self);
    static gboolean OnDrawTop(GtkWidget*, cairo_t* cr, gpointer);
    static gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer self);
    static gboolean OnFocusIn(GtkWidget*, GdkEventFocus*, gpointer self);
    static gboolean OnFocusOut(GtkWidget*, GdkEventFocus*, gpointer self);
    static gboolean OnConfigure(GtkWidget* widget, GdkEventConfigure* ev, gpointer self);
    static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean OnWindowState(GtkWidget*, GdkEventWindowState* ev, gpointer self);

    // Input (gtk_input.cpp).
    void ActivateOnClick();
    static gboolean OnButtonPress(GtkWidget*, GdkEventButton* ev, gpointer self);
    static gboolean OnButtonRelease(GtkWidget*, GdkEventButton* ev, gpointer self);
    static gboolean OnMotion(GtkWidget*, GdkEventMotion* ev, gpointer self);
    static gboolean OnLeave(GtkWidget*, GdkEventCrossing* ev, gpointer self);
    static gboolean OnScroll(GtkWidget*, GdkEventScroll* ev, gpointer self);
    static gboolean OnKey(GtkWidget* widget, GdkEventKey* ev, gpointer self);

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

}  // namespace win::detail
