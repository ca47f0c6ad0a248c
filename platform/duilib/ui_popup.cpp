/*
 * Closes the pop-up once another window takes its activation or keyboard, then passes the message
 * on to its paint manager and then the base window.
 */
#include "platform/duilib/ui_popup.h"

namespace DuiLib {

LRESULT CPopupWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    bool deactivated = uMsg == win::WM_ACTIVATE && win::LOWORD(wParam) == win::WA_INACTIVE;
    if (uMsg == win::WM_KILLFOCUS || deactivated) {
        // WA_INACTIVE gives the newly active window in lParam; WM_KILLFOCUS gives the window
        // taking the keyboard in wParam.
        HWND to = reinterpret_cast<HWND>(deactivated ? lParam : wParam);
        if (to != m_hWnd)
            Close();
    }
    LRESULT result = 0;
    if (m_pm.MessageHandler(uMsg, wParam, lParam, result))
        return result;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

}  // namespace DuiLib
