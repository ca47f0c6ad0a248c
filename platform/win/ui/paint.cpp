/*
 * Gives WM_PAINT handlers their cairo context and renders windows into pictures. BeginPaint hands
 * out the window's paint_dc and paint_rect while PaintInto is painting the window, and a shared
 * scratch context at any other time; either way it marks the window as no longer invalid.
 * RenderWindowToSurface paints a window and its children into a new image on the UI thread, and
 * RenderWindowToPng writes that image to a file.
 */
#include "platform/win/ui/paint.h"

#include "platform/win/ui/internal.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/window.h"

namespace win {

namespace {

// What BeginPaint hands out outside WM_PAINT: drawing goes nowhere.
HDC ScratchDC() {
    // One 1 by 1 image shared by every window and every call; whatever is drawn into it is never
    // shown.
    static cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    static HDC__ dc{cairo_create(surface)};
    return &dc;
}

}  // namespace

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
    detail::Window* w = detail::Find(hwnd);
    HDC dc = w && w->paint_dc ? w->paint_dc : ScratchDC();
    if (ps) {
        ps->hdc = dc;
        ps->fErase = FALSE;
        // Outside WM_PAINT the rect to paint is empty, so a handler that honours rcPaint draws
        // nothing.
        ps->rcPaint = w && w->paint_dc ? w->paint_rect : RECT{};
    }
    if (w) {
        // Cleared even outside WM_PAINT, so calling BeginPaint drops the pending paint in both
        // cases.
        w->has_invalid = false;
    }
    return dc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT*) {
    return TRUE;
}

SurfacePtr RenderWindowToSurface(HWND hwnd) {
    SurfacePtr result;
    RunOnUiThread([&] {
        RECT client;
        if (!detail::Find(hwnd) || !GetClientRect(hwnd, &client) || IsRectEmpty(&client)) {
            return;
        }
        cairo_surface_t* surface =
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, client.right, client.bottom);
        cairo_t* cr = cairo_create(surface);
        detail::PaintInto(hwnd, cr, client, true);
        cairo_destroy(cr);
        // Flushed so that pixel data written by cairo is complete before the image goes to the
        // caller or to the PNG writer.
        cairo_surface_flush(surface);
        result.reset(surface);
    });
    return result;
}

bool RenderWindowToPng(HWND hwnd, const std::string& path, std::string* error) {
    SurfacePtr surface = RenderWindowToSurface(hwnd);
    if (!surface) {
        if (error)
            *error = "no such window, or it has no area";
        return false;
    }
    cairo_status_t status = cairo_surface_write_to_png(surface.get(), path.c_str());
    if (status != CAIRO_STATUS_SUCCESS) {
        if (error)
            *error = cairo_status_to_string(status);
        return false;
    }
    return true;
}

}  // namespace win
