/*
 * Links the account windows to the main frame's globals: the handle of the account window on show,
 * messages posted to the main window, and its permission to close.
 */
#include "desk/account/register/main_window_link.h"

#include "desk/mainwnd/main_frame.h"
#include "platform/win/ui/window.h"

void NoteAccountWindow(win::HWND hwnd) {
    g_hAccountDialog = hwnd;
}

void ForgetAccountWindow(win::HWND hwnd) {
    // Only the noted window is cleared, so a later window that took its place stays recorded.
    if (g_hAccountDialog == hwnd) {
        g_hAccountDialog = nullptr;
    }
}

void PostToMainWindow(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    if (g_MainFrame && g_MainFrame->MainHwnd()) {
        win::PostMessageW(g_MainFrame->MainHwnd(), message, wParam, lParam);
    }
}

bool MainWindowLetsAccountWindowsClose() {
    return g_MainFrame && g_MainFrame->SignedInOrExiting();
}
