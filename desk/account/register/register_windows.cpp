#include "desk/account/register/register_windows.h"

#include "desk/account/register/recover_wnd.h"
#include "desk/account/register/register_wnd.h"

int RunRegisterWindow(win::HWND owner) {
    CRegisterWnd window;
    if (!window.Create(owner)) {
        return 0;
    }
    return static_cast<int>(window.ShowModal());
}

int RunRecoverPasswordWindow(win::HWND owner) {
    CRecoverPwdWnd window;
    if (!window.Create(owner)) {
        return 0;
    }
    return static_cast<int>(window.ShowModal());
}
