#pragma once

#include "platform/win/ui/types.h"

// Where a window goes to have its client area in the middle of the primary
// screen: half the screen less half the client size, in whole pixels.
win::POINT ScreenCentredOrigin(win::HWND hwnd);

// Moves the second window to the middle of the primary screen, its client
// size becoming its window size (the first window is not used; callers pass
// the main window).
void CenterWindowOnScreen(win::HWND first, win::HWND second);
