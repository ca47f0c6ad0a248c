#pragma once

#include "platform/duilib/ui_manager.h"

// The system commands of the small windows (the overlay, the about window,
// the feedback boxes). A system close (Alt+F4, the desktop's close button)
// asks the window itself to close with a posted WM_CLOSE, which its own close
// rule then handles; it never ends the program. Every other command takes
// the default handling, after which "maxbtn" and "restorebtn" follow the
// maximised state. Returns the message's result; the message is handled.
DuiLib::LRESULT HandleSmallWindowSysCommand(DuiLib::HWND hwnd, DuiLib::CPaintManagerUI& pm,
                                            DuiLib::WPARAM wParam, DuiLib::LPARAM lParam);
