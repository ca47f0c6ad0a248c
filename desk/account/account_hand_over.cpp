/*
 * Lets a closing account window pass its request on: the window stops being the current account
 * window, then which and page are posted as WPARAM and LPARAM.
 */
#include "desk/account/account_hand_over.h"

#include "desk/core/posted/mrdk_messages.h"
#include "desk/mainwnd/main_frame.h"
#include "platform/win/ui/window.h"

void HandOverAccountWindow(win::HWND closing, int which, int page) {
    if (g_hAccountDialog == closing) {
        g_hAccountDialog = nullptr;
    }
    if (g_MainFrame && g_MainFrame->MainHwnd()) {
        win::PostMessageW(g_MainFrame->MainHwnd(), WM_MRDK_SHOW_ACCOUNT_DIALOG,
                          static_cast<win::WPARAM>(which), static_cast<win::LPARAM>(page));
    }
}
