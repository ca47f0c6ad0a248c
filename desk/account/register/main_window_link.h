#pragma once

// What the account windows ask of the main window: messages posted to it,
// and whether it lets them close (a member signed in, or the program on
// its way out). Without a main window, nothing is posted and only the
// windows' own closing closes them.

#include "platform/win/ui/types.h"

// The account window now on show (the main window's g_hAccountDialog).
void NoteAccountWindow(win::HWND hwnd);
// The window has gone: no account window is on show any more (unless
// another one has taken its place meanwhile).
void ForgetAccountWindow(win::HWND hwnd);
void PostToMainWindow(win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
bool MainWindowLetsAccountWindowsClose();
