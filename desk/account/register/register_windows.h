#pragma once

// The sign-up window and the password-recovery window, as the main window
// `frame` opens them: each runs modally over its owner and returns when it
// closed.

#include "platform/win/ui/types.h"

class AccountArea;

// The sign-up window ("CRegisterWnd"): a student's or a teacher's account,
// checked field by field, created by the service and signed in at once.
// Returns the window's close code (1 once it closed itself, 0 when it could
// not be made).
int RunRegisterWindow(AccountArea& frame, win::HWND owner);

// The password-recovery window ("CRecoverPwdWnd"): proof by a code sent to
// the bound phone or e-mail, then a new password. Returns the window's close
// code (1 once it closed itself, 0 when it could not be made).
int RunRecoverPasswordWindow(AccountArea& frame, win::HWND owner);
