#pragma once

// Drawing contexts: an HDC is a cairo context that is valid while the window
// handles WM_PAINT. Windows paint only through WM_PAINT; the off-screen
// renderer below sends the same WM_PAINT into a picture, so what a window
// shows on the screen and what it renders to a PNG come from one code path.

#include <cairo.h>

#include <memory>
#include <string>

#include "platform/win/ui/types.h"

namespace win {

struct HDC__ {
    cairo_t* cr = nullptr;
};

// During WM_PAINT: the context and the part to paint (client coordinates).
// Outside WM_PAINT the context draws into nothing.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
inline cairo_t* GetCairo(HDC hdc) {
    return hdc ? hdc->cr : nullptr;
}

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// Paints the window with its child windows into a new ARGB picture of its
// client size; works with and without a display. Null for a window that does
// not exist here or has no area. Native GTK widgets (an entry while it edits,
// a browser view) are not part of the picture.
SurfacePtr RenderWindowToSurface(HWND hwnd);
// The same, written as a PNG file; false with a reason on failure.
bool RenderWindowToPng(HWND hwnd, const std::string& path, std::string* error);

}  // namespace win
