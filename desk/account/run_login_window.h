#pragma once

// Opening the sign-in window: what the main window's account side calls.

#include "platform/win/ui/types.h"

// The sign-in window's page to open on: the member page; any other value
// opens the first page.
inline constexpr int kLoginMemberPage = 3;

// Creates the sign-in window over `owner` (the main window's overlay),
// runs it modally and returns its result once it has closed (0 when it
// could not be created). `page` kLoginMemberPage opens the member page.
int RunLoginWindow(win::HWND owner, int page);
