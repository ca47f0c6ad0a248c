/*
 * Works out the origin that puts a window's client area in the middle of the primary screen, as
 * half the screen less half the client size. For example, a 600 x 320 client on a 1920 x 1080
 * screen goes to (660, 380). CenterWindowOnScreen moves the second window there and sizes it to
 * its client size.
 */
#include "desk/ui/screen_centre.h"

#include "platform/win/ui/window.h"

win::POINT ScreenCentredOrigin(win::HWND hwnd) {
    win::RECT client{0, 0, 0, 0};
    win::GetClientRect(hwnd, &client);
    return win::POINT{win::GetSystemMetrics(win::SM_CXSCREEN) / 2 - client.right / 2,
                      win::GetSystemMetrics(win::SM_CYSCREEN) / 2 - client.bottom / 2};
}

void CenterWindowOnScreen(win::HWND, win::HWND second) {
    win::RECT client{0, 0, 0, 0};
    win::GetClientRect(second, &client);
    const win::POINT at = ScreenCentredOrigin(second);
    win::MoveWindow(second, at.x, at.y, client.right, client.bottom, TRUE);
}
