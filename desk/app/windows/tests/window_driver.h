#pragma once

// Drives skinned windows in tests as a person would: a plain window to own
// them, a paint that lays a window out, and a click on a control made of
// the mouse's messages at the control's centre.

#include "platform/duilib/ui_lib.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/paint.h"
#include "platform/win/ui/window.h"

namespace window_test {

class OwnerWindow : public DuiLib::WindowImplBase {
protected:
    DuiLib::CDuiString GetSkinFolder() override { return L""; }
    DuiLib::CDuiString GetSkinFile() override {
        return L"<Window size=\"980,640\"><VerticalLayout bkcolor=\"#FFF0F0F0\"/></Window>";
    }
    DuiLib::LPCTSTR GetWindowClassName() const override { return L"TestOwnerWnd"; }
};

inline void Settle(DuiLib::HWND hwnd) {
    win::PumpMessages(0);
    win::RenderWindowToSurface(hwnd);
    win::PumpMessages(0);
}

inline void ClickControl(DuiLib::HWND hwnd, DuiLib::CControlUI* control) {
    if (!control) {
        return;
    }
    Settle(hwnd);
    // Settling runs the window's messages, which may have closed it and
    // freed the control with it.
    if (!win::IsWindow(hwnd)) {
        return;
    }
    const DuiLib::RECT& r = control->GetPos();
    DuiLib::LPARAM at = win::MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    win::SendMessageW(hwnd, win::WM_MOUSEMOVE, 0, at);
    win::SendMessageW(hwnd, win::WM_LBUTTONDOWN, win::MK_LBUTTON, at);
    win::SendMessageW(hwnd, win::WM_LBUTTONUP, 0, at);
}

}  // namespace window_test
