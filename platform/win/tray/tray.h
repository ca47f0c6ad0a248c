#pragma once

// The notification-area icon of a window, as Shell_NotifyIconW gives it.
//
// An icon is named by its window and its number (hWnd, uID). It shows in
// the desktop's notification area (the XEmbed system tray of X11 desktops,
// through GtkStatusIcon) with its picture and its tooltip, and reports the
// pointer's buttons over it to its window: uCallbackMessage is posted with
// wParam the icon's number and lParam the mouse message (WM_LBUTTONDOWN,
// WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONUP,
// WM_MBUTTONDOWN, WM_MBUTTONUP). GetCursorPos gives the pointer's place.
//
// An icon added while no notification area exists waits for one and shows
// as soon as one appears; a notification area that restarts takes the icon
// again by itself. Without a display (headless windows) the icons are kept
// as records only, so the callers' logic runs the same.

#include <string>

#include "platform/win/ui/types.h"

namespace win {

constexpr DWORD NIM_ADD = 0;
constexpr DWORD NIM_MODIFY = 1;
constexpr DWORD NIM_DELETE = 2;

constexpr UINT NIF_MESSAGE = 0x1;
constexpr UINT NIF_ICON = 0x2;
constexpr UINT NIF_TIP = 0x4;

struct NOTIFYICONDATAW {
    DWORD cbSize = sizeof(NOTIFYICONDATAW);
    HWND hWnd = nullptr;
    UINT uID = 0;
    UINT uFlags = 0;
    UINT uCallbackMessage = 0;
    // The icon's picture: a picture file (PNG) in place of an icon handle.
    std::wstring icon;
    wchar_t szTip[128] = {};
};

// NIM_ADD: a new icon (FALSE with ERROR_ALREADY_EXISTS when the window has
// one of that number). NIM_MODIFY: changes what uFlags names (FALSE with
// ERROR_NOT_FOUND when there is no such icon). NIM_DELETE: removes it
// (FALSE with ERROR_NOT_FOUND). A picture that cannot be read fails the
// call with ERROR_FILE_NOT_FOUND and changes nothing; a window that does
// not exist fails it with ERROR_INVALID_WINDOW_HANDLE.
BOOL Shell_NotifyIconW(DWORD message, const NOTIFYICONDATAW* data);

// Where the icon is on the screen (screen coordinates): FALSE while it does
// not show in a notification area (none runs, or the icon does not exist).
BOOL Shell_NotifyIconGetRect(HWND hwnd, UINT id, RECT* rect);

// The icon's tooltip as it shows; empty when there is no such icon.
std::wstring GetNotifyIconTip(HWND hwnd, UINT id);

}  // namespace win
