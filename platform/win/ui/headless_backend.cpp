// Windows without a display: they keep their state and paint into memory
// when something asks for it, so the window procedures run exactly as on the
// screen (layout on WM_SIZE, WM_PAINT, timers started while painting).

#include <glib.h>

#include "platform/win/ui/internal.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/window.h"

namespace win::detail {

namespace {

// Paints nothing visible: an invalidation or a show queues one idle source, and that paint renders
// into a throwaway image of the window's size, so WM_PAINT and whatever its handler starts still
// run.
class HeadlessBackend : public Backend {
public:
    explicit HeadlessBackend(HWND hwnd) : hwnd_(hwnd) {}
    // A pending idle source holds this as its data; removing it keeps OnIdle from running on a
    // destroyed backend.
    ~HeadlessBackend() override {
        if (paint_source_) {
            g_source_remove(paint_source_);
        }
    }

    // Hiding needs no work here; Paint itself skips a window that is not visible.
    void Show(bool show, bool) override {
        if (show) {
            Schedule();
        }
    }
    void Place(const RECT&) override {}
    void Invalidate(const RECT&) override { Schedule(); }
    void PaintNow() override {
        // Drops the queued idle paint, so the window is not painted again right after this
        // immediate paint.
        if (paint_source_) {
            g_source_remove(paint_source_);
            paint_source_ = 0;
        }
        Paint();
    }
    void SetTitle(const std::wstring&) override {}
    void SetIcons(HICON, HICON) override {}
    void SetMinimized(bool) override {}
    void Activate() override {}
    void SetOpacity(double) override {}
    void SetShape(const cairo_region_t*) override {}
    void SetModal(bool) override {}
    void SetKeepAbove(bool) override {}
    void FocusClient() override {}
    GtkWidget* NativeContainer() override { return nullptr; }
    GtkWidget* NativeWidget() override { return nullptr; }

private:
    void Schedule() {
        // At most one idle source is pending; calls made before it runs share it.
        if (!paint_source_) {
            paint_source_ = g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, OnIdle, this, nullptr);
        }
    }

    static gboolean OnIdle(gpointer self) {
        auto* backend = static_cast<HeadlessBackend*>(self);
        // Cleared before painting, so an invalidation made during WM_PAINT queues a fresh paint;
        // the source removes itself by returning G_SOURCE_REMOVE, so it is not removed twice.
        backend->paint_source_ = 0;
        backend->Paint();
        return G_SOURCE_REMOVE;
    }

    void Paint() {
        Window* w = Find(hwnd_);
        // has_invalid stays set while the window is hidden or minimised, so the paint queued by a
        // later Show finds work to do.
        if (!w || !w->has_invalid || !IsWindowVisible(hwnd_) || w->minimized) {
            return;
        }
        RECT clip = w->invalid;
        int width = w->rect.right - w->rect.left;
        int height = w->rect.bottom - w->rect.top;
        // A zero or negative size cannot make an image, so the pending area is dropped instead of
        // staying invalid.
        if (width <= 0 || height <= 0) {
            w->has_invalid = false;
            return;
        }
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cairo_t* cr = cairo_create(surface);
        // Children are left out, and the picture is destroyed right after; only the effects of the
        // window's own WM_PAINT matter here.
        PaintInto(hwnd_, cr, clip, false);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }

    HWND hwnd_;
    guint paint_source_ = 0;
};

}  // namespace

std::unique_ptr<Backend> MakeHeadlessBackend(HWND hwnd) {
    return std::make_unique<HeadlessBackend>(hwnd);
}

}  // namespace win::detail
