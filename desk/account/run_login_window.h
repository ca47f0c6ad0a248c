#pragma once

// Opening the sign-in window: what the main window's account side calls.

#include "platform/win/ui/types.h"

class AccountArea;
class ProviderSignIn;

// The sign-in window's page to open on: the member page; any other value
// opens the first page.
inline constexpr int kLoginMemberPage = 3;

// Creates the sign-in window of the main window `frame` over `owner` (the
// main window's overlay), with the provider side `providers` (borrowed,
// may be null), runs it modally and returns its result once it has closed
// (0 when it could not be created). `page` kLoginMemberPage opens the
// member page.
int RunLoginWindow(AccountArea& frame, win::HWND owner, int page, ProviderSignIn* providers);
