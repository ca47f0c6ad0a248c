/*
 * Opens the sign-up or the password-recovery window modally over its owner. Each returns the
 * window's close code, or 0 when Create fails and nothing is shown.
 */
#include "desk/account/register/register_windows.h"

#include "desk/account/register/recover_wnd.h"
#include "desk/account/register/register_wnd.h"

int RunRegisterWindow(AccountArea& frame, win::HWND owner) {
    CRegisterWnd window(&frame);
    if (!window.Create(owner)) {
        return 0;
    }
    return static_cast<int>(window.ShowModal());
}

int RunRecoverPasswordWindow(AccountArea& frame, win::HWND owner) {
    CRecoverPwdWnd window(&frame);
    if (!window.Create(owner)) {
        return 0;
    }
    return static_cast<int>(window.ShowModal());
}
