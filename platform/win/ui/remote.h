#pragma once

// Windows of our other processes. Every process of this user that owns
// windows listens on a local socket in a per-user runtime folder
// ($XDG_RUNTIME_DIR/mirel-ui, or /tmp/mirel-ui-<uid> made with mode 0700).
// A request names a window by its handle (whose upper half is the owning
// process id) or asks for a window by class and title. A server acts only
// for a peer of the same user (SO_PEERCRED); a client talks only to a server
// of the same user.
//
// The functions in window.h call these for handles of other processes; they
// are public for tests and for code that wants to know what happened.

#include <cstdint>
#include <string>

#include "platform/win/ui/types.h"

namespace win::remote {

// The runtime folder, or empty when none can be used safely.
std::string RuntimeFolder();

HWND FindWindow(const wchar_t* class_name, const wchar_t* window_name);
// The same look-up among the windows of one process only.
HWND FindWindowOf(std::uint32_t pid, const wchar_t* class_name, const wchar_t* window_name);
bool IsWindow(HWND hwnd);
// Waits for the peer's window procedure. WM_COPYDATA carries the data of its
// COPYDATASTRUCT (lParam); every other message carries its two numbers only.
// A peer that is gone, or silent for 30 s, gives 0.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
bool PostMessage(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
bool ShowWindow(HWND hwnd, int cmd);
bool SetForegroundWindow(HWND hwnd);
bool GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement);
bool SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT& placement);
bool GetWindowRect(HWND hwnd, RECT* rect);
std::wstring GetWindowText(HWND hwnd);
std::wstring GetClassName(HWND hwnd);

struct State {
    bool exists = false;
    bool visible = false;
    bool iconic = false;
    bool zoomed = false;
};
State GetState(HWND hwnd);

// Stops this process's server and removes its socket (also done at exit).
void StopServer();

}  // namespace win::remote
