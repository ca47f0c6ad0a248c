#pragma once

// Windows and window messages.
//
// A window handle names one window of one of our processes: the upper 32 bits
// hold the owning process id, the lower 32 bits a number that process never
// reuses. A handle received from another process (in a message, from
// FindWindowW) therefore works with every function here: calls on a window of
// another process travel over that process's local socket (see remote.h).
//
// Every window lives on the user-interface thread (see message_loop.h). The
// functions may be called from any thread: a call from another thread runs on
// the UI thread and the caller waits for its result (SendMessageW waits for
// the window procedure, as the programs expect), except PostMessageW, which
// only queues.

#include <string>

#include "platform/win/ui/types.h"

namespace win {

// Window classes. A class must be registered before a window of it is made.
ATOM RegisterClassW(const WNDCLASSW* wc);
bool GetClassInfoW(HINSTANCE instance, const wchar_t* class_name, WNDCLASSW* wc);

// Creates a window. Top-level windows (no WS_CHILD) are GTK top-level windows
// without decoration: the skin draws caption and border. A WS_CHILD window
// sits inside its parent's client area. The window procedure receives
// WM_NCCREATE and WM_CREATE (lParam: CREATESTRUCTW*) before this returns.
// WS_VISIBLE shows the window at once. x or cx of CW_USEDEFAULT give a
// default place and size.
HWND CreateWindowExW(DWORD ex_style, const wchar_t* class_name, const wchar_t* window_name,
                     DWORD style, int x, int y, int width, int height, HWND parent, HMENU menu,
                     HINSTANCE instance, void* param);
// Destroys the window and its child and owned windows (WM_DESTROY, then
// WM_NCDESTROY, children first as Windows does for WM_NCDESTROY).
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);

// The default handling of every message a window procedure does not handle:
// WM_CLOSE destroys the window; WM_SYSCOMMAND minimises, maximises, restores
// and turns SC_CLOSE into WM_CLOSE; Alt+F4 becomes SC_CLOSE; a double click
// on the caption toggles maximised; WM_NCHITTEST answers HTCLIENT.
LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

// Messages. SendMessageW returns the window procedure's result (0 for a
// window that does not exist). WM_COPYDATA reaches windows of other processes
// with its data copied; other messages carry only their two numbers across.
LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
inline LRESULT SendMessage(HWND h, UINT m, WPARAM w, LPARAM l) {
    return SendMessageW(h, m, w, l);
}
inline BOOL PostMessage(HWND h, UINT m, WPARAM w, LPARAM l) {
    return PostMessageW(h, m, w, l);
}

// Finds a window by class and title (either may be null: any). Windows of
// this process come first, then those of our other processes of this user.
HWND FindWindowW(const wchar_t* class_name, const wchar_t* window_name);
// The same, looking only at this process's windows.
HWND FindLocalWindow(const wchar_t* class_name, const wchar_t* window_name);
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* process_id);

// Timers: WM_TIMER (or the procedure) on the UI thread every elapse ms.
// Setting an existing id again re-arms it. Without a window the returned id
// is new and the procedure is called.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse_ms, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// Showing, placing and state.
BOOL ShowWindow(HWND hwnd, int cmd);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags);
// Window rectangle in screen coordinates (for a child window too).
BOOL GetWindowRect(HWND hwnd, RECT* rect);
// Client rectangle: always (0, 0, width, height); windows have no frame.
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL ClientToScreen(HWND hwnd, POINT* point);
BOOL ScreenToClient(HWND hwnd, POINT* point);
BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement);
BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement);
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
void SwitchToThisWindow(HWND hwnd, BOOL alt_tab);
BOOL BringWindowToTop(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();
HWND GetParent(HWND hwnd);  // the parent of a child window, else the owner
HWND GetWindowOwner(HWND hwnd);
BOOL IsChild(HWND parent, HWND hwnd);

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index);
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value);
inline LONG GetWindowLongW(HWND h, int i) {
    return static_cast<LONG>(GetWindowLongPtrW(h, i));
}
inline LONG SetWindowLongW(HWND h, int i, LONG v) {
    return static_cast<LONG>(SetWindowLongPtrW(h, i, v));
}
// Alpha applies to the whole window (LWA_ALPHA). A colour key is recorded
// but never cuts holes: every pixel of a window keeps its input.
BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags);

// Icons. A picture file (PNG, or another kind gdk-pixbuf reads) as an
// icon, loaded once per path and kept for the process's life, as Windows
// keeps a program's shared icons: a handle stays valid in every window that
// shows it. Null when the file does not load. A window takes its icons with
// WM_SETICON (wParam ICON_BIG or ICON_SMALL, lParam the icon; the result is
// the icon it replaces) and gives them with WM_GETICON.
HICON LoadIconFromFile(const std::wstring& path);

BOOL SetWindowTextW(HWND hwnd, const wchar_t* text);
std::wstring GetWindowTextString(HWND hwnd);
int GetWindowTextW(HWND hwnd, wchar_t* buffer, int max_count);
std::wstring GetClassNameString(HWND hwnd);
int GetClassNameW(HWND hwnd, wchar_t* buffer, int max_count);

// Painting: marks the rectangle (null: all) for repainting; the window gets
// WM_PAINT from the loop. UpdateWindow paints pending parts at once.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL UpdateWindow(HWND hwnd);

// Input state.
BOOL GetCursorPos(POINT* point);
short GetKeyState(int virtual_key);

// Screen.
int GetSystemMetrics(int index);
BOOL SystemParametersInfoW(UINT action, UINT param, void* pv, UINT win_ini);
// The layer knows the primary monitor only: every window is on it, and
// MONITOR_DEFAULTTONULL gives null only for a window that does not exist.
HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags);
// The monitor's rectangle and work area (from GDK; the screen without a
// display); FALSE for a monitor that is not one.
BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info);

// Rectangles.
BOOL SetRect(RECT* rect, int left, int top, int right, int bottom);
BOOL IsRectEmpty(const RECT* rect);
BOOL PtInRect(const RECT* rect, POINT point);
BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b);
BOOL UnionRect(RECT* out, const RECT* a, const RECT* b);
BOOL OffsetRect(RECT* rect, int dx, int dy);
BOOL InflateRect(RECT* rect, int dx, int dy);
BOOL EqualRect(const RECT* a, const RECT* b);

}  // namespace win
