#include "desk/account/register/register_windows.h"

// The windows come in the next change; until then nothing opens and the
// caller sees a window that could not be made.
int RunRegisterWindow(win::HWND) {
    return 0;
}

int RunRecoverPasswordWindow(win::HWND) {
    return 0;
}
