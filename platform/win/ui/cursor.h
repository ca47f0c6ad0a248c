#pragma once

// Pointer shapes, set by a window while it handles WM_SETCURSOR or a mouse
// move: the shape applies to the window under the pointer.

#include "platform/win/ui/types.h"

namespace win {

struct HCURSOR__;
using HCURSOR = HCURSOR__*;

inline const wchar_t* const IDC_ARROW = reinterpret_cast<const wchar_t*>(32512);
inline const wchar_t* const IDC_IBEAM = reinterpret_cast<const wchar_t*>(32513);
inline const wchar_t* const IDC_WAIT = reinterpret_cast<const wchar_t*>(32514);
inline const wchar_t* const IDC_SIZENWSE = reinterpret_cast<const wchar_t*>(32642);
inline const wchar_t* const IDC_SIZENESW = reinterpret_cast<const wchar_t*>(32643);
inline const wchar_t* const IDC_SIZEWE = reinterpret_cast<const wchar_t*>(32644);
inline const wchar_t* const IDC_SIZENS = reinterpret_cast<const wchar_t*>(32645);
inline const wchar_t* const IDC_HAND = reinterpret_cast<const wchar_t*>(32649);

// Only the shapes above; instance is ignored.
HCURSOR LoadCursorW(HINSTANCE instance, const wchar_t* name);
HCURSOR SetCursor(HCURSOR cursor);

}  // namespace win
