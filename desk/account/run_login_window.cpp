/*
 * Builds the sign-in window on the stack, returns 0 when it cannot be created, otherwise opens the
 * member page if asked and blocks until the modal loop returns.
 */
#include "desk/account/run_login_window.h"

#include "desk/account/login_wnd.h"

int RunLoginWindow(AccountArea& frame, win::HWND owner, int page, ProviderSignIn* providers) {
    CLoginWnd window(&frame, providers);
    if (!window.Create(owner)) {
        return 0;
    }
    if (page == kLoginMemberPage) {
        window.ShowMemberLoginPage();
    }
    return static_cast<int>(window.ShowModal());
}
