/*
 * Handles system commands for small windows. A close request is posted to the window as WM_CLOSE.
 * Any other command goes to the default procedure, and if the maximised state changed, the max and
 * restore buttons swap visibility.
 */
#include "desk/ui/small_window_syscommand.h"

#include "platform/duilib/ui_control.h"
#include "platform/win/ui/window.h"

DuiLib::LRESULT HandleSmallWindowSysCommand(DuiLib::HWND hwnd, DuiLib::CPaintManagerUI& pm,
                                            DuiLib::WPARAM wParam, DuiLib::LPARAM lParam) {
    // The low four bits of wParam are the system's own, so they are masked off before the compare.
    if ((wParam & 0xFFF0) == win::SC_CLOSE) {
        win::PostMessageW(hwnd, win::WM_CLOSE, 0, 0);
        return 0;
    }
    win::BOOL zoomed = win::IsZoomed(hwnd);
    DuiLib::LRESULT result = win::DefWindowProcW(hwnd, win::WM_SYSCOMMAND, wParam, lParam);
    // The default handling may have destroyed the window, so the window is checked before it is
    // queried again.
    if (win::IsWindow(hwnd) && win::IsZoomed(hwnd) != zoomed) {
        bool now = win::IsZoomed(hwnd) != FALSE;
        if (DuiLib::CControlUI* max = pm.FindControl(L"maxbtn"))
            max->SetVisible(!now);
        if (DuiLib::CControlUI* restore = pm.FindControl(L"restorebtn"))
            restore->SetVisible(now);
    }
    return result;
}
