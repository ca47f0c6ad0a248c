/*
 * Window shapes are kept as cairo regions behind HRGN handles. Each HRGN__ owns one cairo region:
 * the constructors create it, CombineRgn replaces it and DeleteObject releases it along with the
 * handle. CreateRoundRectRgn builds its shape one pixel row at a time. SetWindowRgn runs on the UI
 * thread and gives the shape to a window, which keeps its own reference and passes it to its
 * backend. The HRGN is deleted whether or not the window was found, so callers must not use or
 * delete it afterwards.
 */
#include "platform/win/ui/region.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/win/ui/internal.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/window.h"

namespace win {

struct HRGN__ {
    cairo_region_t* region = nullptr;
};

namespace {

HRGN Wrap(cairo_region_t* region) {
    return new HRGN__{region};
}

}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    // Inverted edges give a zero-sized rectangle, so the region is empty rather than wrapped.
    cairo_rectangle_int_t r{left, top, std::max(right - left, 0), std::max(bottom - top, 0)};
    return Wrap(cairo_region_create_rectangle(&r));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
    if (!rect) {
        return nullptr;
    }
    return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height) {
    cairo_region_t* region = cairo_region_create();
    int w = right - left;
    int h = bottom - top;
    if (w <= 0 || h <= 0) {
        return Wrap(region);
    }
    // The ellipse is clipped to the rectangle, and rx and ry are its half-axes.
    double rx = std::min(width, w) / 2.0;
    double ry = std::min(height, h) / 2.0;
    // One rectangle per scan line, narrowed at the corners by the ellipse.
    for (int y = 0; y < h; ++y) {
        int inset = 0;
        if (ry > 0 && rx > 0) {
            double dy = 0;
            // dy is the distance from the middle of the row to the ellipse's centre row. For
            // example, 10x10 with a 4x4 ellipse gives rx = ry = 2. Row 0 has dy 1.5, dx about 1.32
            // and inset 1, so its width is 8. Row 1 has dy 0.5 and inset 0. Rows 2 to 7 have dy 0,
            // and rows 8 and 9 mirror rows 1 and 0.
            if (y < ry) {
                dy = ry - (y + 0.5);
            } else if (y >= h - ry) {
                dy = (y + 0.5) - (h - ry);
            }
            if (dy > 0) {
                double dx = rx * std::sqrt(std::max(0.0, 1.0 - (dy * dy) / (ry * ry)));
                inset = static_cast<int>(std::lround(rx - dx));
            }
        }
        cairo_rectangle_int_t line{left + inset, top + y, w - 2 * inset, 1};
        if (line.width > 0) {
            cairo_region_union_rectangle(region, &line);
        }
    }
    return Wrap(region);
}

int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
    if (!dest || !a) {
        return ERROR_REGION;
    }
    // The work is done on a copy, so dest may be a or b. A null b leaves a plain copy of a for
    // every mode.
    cairo_region_t* result = cairo_region_copy(a->region);
    switch (mode) {
        case RGN_AND:
            if (b)
                cairo_region_intersect(result, b->region);
            break;
        case RGN_OR:
            if (b)
                cairo_region_union(result, b->region);
            break;
        case RGN_XOR:
            if (b)
                cairo_region_xor(result, b->region);
            break;
        case RGN_DIFF:
            if (b)
                cairo_region_subtract(result, b->region);
            break;
        case RGN_COPY:
            break;
        default:
            // An unknown mode leaves dest unchanged.
            cairo_region_destroy(result);
            return ERROR_REGION;
    }
    cairo_region_destroy(dest->region);
    dest->region = result;
    // More than one rectangle is reported as COMPLEXREGION; zero or one gives SIMPLEREGION.
    return cairo_region_num_rectangles(result) > 1 ? COMPLEXREGION : SIMPLEREGION;
}

BOOL DeleteObject(HRGN region) {
    if (!region) {
        return FALSE;
    }
    cairo_region_destroy(region->region);
    delete region;
    return TRUE;
}

BOOL PtInRegion(HRGN region, int x, int y) {
    return region && cairo_region_contains_point(region->region, x, y) ? TRUE : FALSE;
}

int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw) {
    int result = 0;
    RunOnUiThread([&] {
        detail::Window* w = detail::Find(hwnd);
        if (!w) {
            return;
        }
        if (w->region) {
            cairo_region_destroy(w->region);
            w->region = nullptr;
        }
        if (region) {
            // The window takes its own reference before DeleteObject destroys the HRGN's, so the
            // shape outlives the handle.
            w->region = cairo_region_reference(region->region);
            DeleteObject(region);
        }
        if (w->backend) {
            w->backend->SetShape(w->region);
        }
        if (redraw) {
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        result = 1;
    });
    // Even when the window is not found, the region is consumed, so the caller owns nothing
    // afterwards.
    if (!result && region) {
        DeleteObject(region);
    }
    return result;
}

}  // namespace win
