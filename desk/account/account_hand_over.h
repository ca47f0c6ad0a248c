#pragma once

// How an account window (sign-in, sign-up, password recovery) hands over to
// the next one as it closes.

#include "platform/win/ui/types.h"

// Asks the main window for the account window `which` (1 sign-in, 2
// sign-up, 3 password recovery; `page` kLoginMemberPage opens the sign-in
// window on its member page) on behalf of the window `closing`, which is
// about to close. The closing window stops being the account window on
// show first: the main window's account side then takes the request as
// the closing window's own and serves it once that window has closed, even
// when it asks for the very window the closing one was opened as. Without
// a main window nothing is posted.
void HandOverAccountWindow(win::HWND closing, int which, int page);
