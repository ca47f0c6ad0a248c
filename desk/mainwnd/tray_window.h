#pragma once

// The main window and the tray: hidden to the tray on close (by the close
// choice of the settings window), back from the icon, the icon's menu. The
// window's own members do it (main_frame_tray.cpp, tray_menu.cpp):
//
// - OnTrayNotify, WM_MRDK_TRAY_NOTIFY (lParam the mouse message over the
//   icon): a left button press brings the window back, a right button
//   release opens the tray menu at the pointer; anything else does nothing.
// - RestoreFromTray, the window back from the tray (or the taskbar) as the
//   icon and the menu's "showmain" bring it: restored, or shown in front
//   with the code-search subject chooser when it was hidden; the account
//   window shown again and the overlay laid over the window while nobody is
//   signed in.
// - HideToTray, the desktop's close (SC_CLOSE, also Alt+F4) while the close
//   choice is to hide: the subject chooser, the window, the settings window,
//   the updater's windows, the account window and the overlay are hidden;
//   the window stays.
// - HideToTrayOnClose, WM_CLOSE that hides to the tray: the subject chooser
//   and the window, and while the updater runs its windows and the feedback
//   and settings windows, and the latest-version notice.
// - OpenTrayMenu, the tray menu at the pointer, owned by the window.
// - ExitFromTray, the tray menu's "exit": the exiting mark, the list workers
//   stopped, the account window and the feedback question box asked to
//   close, the subject chooser and the video pop-up closed, then the
//   window's real close (`MainWindowClose::kExit`).
// - RunWindowMenuCommand, WM_COMMAND of the window's own menu of old (the
//   command in wParam's low word): 40007 shows the window and the account
//   window, 40008 is the real close, 40009 nothing; false for any other
//   command, which goes on to the window's own handling.
// - HoverFollowsPointer, WM_MOUSEMOVE: the hover feedback follows the
//   pointer (hover_effects.h) and the change-user pop-up hides away from its
//   buttons; false when the move ends there.

#include "platform/win/ui/types.h"

// The tray menu's alignment (the skin kit's menu flags: left 2, top 4,
// right 8, bottom 16) from the work area, the screen's size and the
// pointer: it opens away from the task bar and stays on the screen.
unsigned TrayMenuAlignment(const win::RECT& work_area, int screen_width, int screen_height,
                           win::POINT cursor);
