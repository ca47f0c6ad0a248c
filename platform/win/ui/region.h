#pragma once

// Window regions: the shape of a window (round corners). A region given to
// SetWindowRgn belongs to the window afterwards, as on Windows.

#include "platform/win/ui/types.h"

namespace win {

constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;
constexpr int ERROR_REGION = 0;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
// Rectangle with corners rounded by an ellipse of width x height.
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height);
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode);
BOOL DeleteObject(HRGN region);
BOOL PtInRegion(HRGN region, int x, int y);
// Sets the window's shape (null: the whole window) and takes the region.
int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw);

}  // namespace win
