// Activation, keyboard focus and mouse capture, and the input state the
// programs read back (keys held down, the pointer's place). All of it is
// state of the UI thread.

#include "platform/win/ui/internal.h"
#include "platform/win/ui/remote.h"
#include "platform/win/ui/window.h"

namespace win {

namespace detail {

namespace {

// Active top-level window, focused window and capturing window, as handles that may outlive their
// windows; every user checks them with Find before sending messages.
HWND g_active = nullptr;
HWND g_focus = nullptr;
HWND g_capture = nullptr;
// Indexed by virtual-key code; NoteKey ignores codes from 256 upward.
bool g_key_down[256] = {};
POINT g_pointer;

}  // namespace

HWND ActiveWindow() {
    return g_active;
}

HWND FocusWindow() {
    return g_focus;
}

void ForgetInput(HWND hwnd) {
    if (g_focus == hwnd) {
        g_focus = nullptr;
    }
    if (g_active == hwnd) {
        g_active = nullptr;
    }
    if (g_capture == hwnd) {
        g_capture = nullptr;
    }
}

void NoteKey(UINT vk, bool down) {
    if (vk < 256) {
        g_key_down[vk] = down;
    }
}

// On a display GTK's own pointer position comes first; the position kept from mouse messages
// serves headless runs and the cases where GTK gives none.
POINT CurrentPointer() {
    POINT pt;
    if (!IsHeadless() && GtkPointerPosition(&pt)) {
        return pt;
    }
    return g_pointer;
}

void NotePointer(HWND hwnd, LPARAM client_point) {
    POINT pt{GET_X_LPARAM(client_point), GET_Y_LPARAM(client_point)};
    if (ClientToScreen(hwnd, &pt)) {
        g_pointer = pt;
    }
}

// g_active changes before any message goes out, so handlers that call GetForegroundWindow already
// see the new window; the old one hears WM_NCACTIVATE FALSE, then WM_ACTIVATE with the new handle.
void SetActiveInternal(HWND hwnd, bool from_desktop) {
    if (g_active == hwnd) {
        return;
    }
    HWND old = g_active;
    g_active = hwnd;
    if (old && Find(old)) {
        Dispatch(old, WM_NCACTIVATE, FALSE, 0);
        Dispatch(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(hwnd));
    }
    if (!hwnd) {
        // With no window active, focus is dropped when the focused window is gone or lies inside
        // the window that lost activation.
        if (g_focus && (!Find(g_focus) || GetAncestorTop(g_focus) == old)) {
            SetFocusInternal(nullptr);
        }
        return;
    }
    Window* w = Find(hwnd);
    if (!w) {
        return;
    }
    // A change the desktop made is not passed back to the backend, which would ask the desktop to
    // do it again.
    if (!from_desktop && w->backend) {
        w->backend->Activate();
    }
    Dispatch(hwnd, WM_NCACTIVATE, TRUE, 0);
    Dispatch(hwnd, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
    // Focus already inside this top-level window, on a child for example, stays where it is.
    if (!g_focus || GetAncestorTop(g_focus) != hwnd) {
        SetFocusInternal(hwnd);
    }
}

void SetFocusInternal(HWND hwnd) {
    if (g_focus == hwnd) {
        return;
    }
    HWND old = g_focus;
    g_focus = hwnd;
    if (old && Find(old)) {
        Dispatch(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    }
    // Checks g_focus again because the WM_KILLFOCUS handler may have moved focus; if it did, hwnd
    // gets no WM_SETFOCUS.
    if (hwnd && Find(hwnd) && g_focus == hwnd) {
        if (Window* w = Find(hwnd); w && w->backend) {
            w->backend->FocusClient();
        }
        Dispatch(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    }
}

void OnActivated(HWND hwnd, bool active) {
    if (active) {
        SetActiveInternal(hwnd, true);
    } else if (g_active == hwnd) {
        SetActiveInternal(nullptr, true);
    }
}

}  // namespace detail

using detail::Dispatch;
using detail::Find;
using detail::OnUi;
using detail::Window;

BOOL SetForegroundWindow(HWND hwnd) {
    // A window of another process is handled by that process through the remote calls.
    if (!detail::IsLocal(hwnd)) {
        return remote::SetForegroundWindow(hwnd) ? TRUE : FALSE;
    }
    return OnUi([hwnd]() -> BOOL {
        Window* w = Find(hwnd);
        if (!w) {
            return FALSE;
        }
        HWND top = detail::GetAncestorTop(hwnd);
        detail::SetActiveInternal(top, false);
        return TRUE;
    });
}

HWND GetForegroundWindow() {
    return OnUi([] { return detail::g_active; });
}

void SwitchToThisWindow(HWND hwnd, BOOL) {
    if (!detail::IsLocal(hwnd)) {
        remote::SetForegroundWindow(hwnd);
        return;
    }
    OnUi([hwnd] {
        // A minimised window is restored first, then made the foreground window.
        if (IsIconic(hwnd)) {
            ShowWindow(hwnd, SW_RESTORE);
        }
        return SetForegroundWindow(hwnd);
    });
}

BOOL BringWindowToTop(HWND hwnd) {
    return SetForegroundWindow(hwnd);
}

HWND SetFocus(HWND hwnd) {
    return OnUi([hwnd]() -> HWND {
        HWND old = detail::g_focus;
        // An unknown window leaves focus unchanged and returns null rather than the old focus.
        if (hwnd && !Find(hwnd)) {
            return nullptr;
        }
        if (hwnd) {
            // Activates the top-level window first; that may put focus on the top-level itself,
            // and SetFocusInternal then moves it on to hwnd.
            HWND top = detail::GetAncestorTop(hwnd);
            if (detail::g_active != top) {
                detail::SetActiveInternal(top, false);
            }
        }
        detail::SetFocusInternal(hwnd);
        return old;
    });
}

HWND GetFocus() {
    return OnUi([] { return detail::g_focus; });
}

HWND SetCapture(HWND hwnd) {
    return OnUi([hwnd] {
        HWND old = detail::g_capture;
        // An unknown handle clears the capture; unlike ReleaseCapture, the old window is sent no
        // WM_CAPTURECHANGED.
        detail::g_capture = Find(hwnd) ? hwnd : nullptr;
        return old;
    });
}

BOOL ReleaseCapture() {
    return OnUi([]() -> BOOL {
        HWND old = detail::g_capture;
        detail::g_capture = nullptr;
        if (old && Find(old)) {
            Dispatch(old, WM_CAPTURECHANGED, 0, 0);
        }
        return TRUE;
    });
}

HWND GetCapture() {
    return OnUi([] { return detail::g_capture; });
}

BOOL GetCursorPos(POINT* point) {
    if (!point) {
        return FALSE;
    }
    *point = OnUi([] { return detail::CurrentPointer(); });
    return TRUE;
}

short GetKeyState(int virtual_key) {
    if (virtual_key < 0 || virtual_key >= 256) {
        return 0;
    }
    // A key press in a desktop editor reaches the program without the
    // modifier's own key message: the event itself says what is held.
    bool held = false;
    // Only the high bit, 0x8000, is ever set; the toggle bit stays zero, and codes outside 0 to
    // 255 read as not held.
    if (!IsHeadless() && detail::GtkModifierHeld(static_cast<UINT>(virtual_key), &held)) {
        return held ? static_cast<short>(0x8000) : 0;
    }
    return detail::g_key_down[virtual_key] ? static_cast<short>(0x8000) : 0;
}

}  // namespace win
