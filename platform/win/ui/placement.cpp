// Showing, hiding, placing and sizing windows, minimised and maximised
// states, and the screen they are placed on.

#include <algorithm>

#include "platform/win/ui/internal.h"
#include "platform/win/ui/remote.h"
#include "platform/win/ui/window.h"

namespace win {

namespace detail {

// The kind is chosen with minimized checked first, so a window flagged both minimized and
// maximized reports SIZE_MINIMIZED. The size is the stored rect's extent: for example, rect
// {10,20,110,70} sends cx 100 and cy 50.
void SendSize(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) {
        return;
    }
    WPARAM kind = w->minimized ? SIZE_MINIMIZED : (w->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED);
    int cx = w->rect.right - w->rect.left;
    int cy = w->rect.bottom - w->rect.top;
    Dispatch(hwnd, WM_SIZE, kind, MAKELPARAM(cx, cy));
}

// tell_backend is false when the desktop itself reported the change, so the new rect is not sent
// back to it. An unchanged rect sends nothing. WM_MOVE goes out only when the origin changes, and
// WM_SIZE plus a repaint only when the extent changes. For example, old {0,0,100,100} and new
// {10,0,110,100} is moved but not sized.
void PlaceInternal(HWND hwnd, const RECT& rect, bool tell_backend) {
    Window* w = Find(hwnd);
    if (!w) {
        return;
    }
    RECT old = w->rect;
    if (EqualRect(&old, &rect)) {
        return;
    }
    // The rect is stored before the backend and the messages, so handlers that read it back see
    // the new position.
    w->rect = rect;
    if (tell_backend && w->backend) {
        w->backend->Place(rect);
    }
    bool moved = old.left != rect.left || old.top != rect.top;
    bool sized = (old.right - old.left) != (rect.right - rect.left) ||
                 (old.bottom - old.top) != (rect.bottom - rect.top);
    if (moved) {
        Dispatch(hwnd, WM_MOVE, 0, MAKELPARAM(rect.left, rect.top));
    }
    if (sized) {
        SendSize(hwnd);
        InvalidateRect(hwnd, nullptr, FALSE);
    }
}

void ShowInternal(HWND hwnd, bool show, bool activate) {
    Window* w = Find(hwnd);
    if (!w) {
        return;
    }
    if (w->visible != show) {
        // WM_SHOWWINDOW goes out before any state changes, and its handler may destroy the window,
        // so the record is looked up again before it is touched.
        Dispatch(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        if (!(w = Find(hwnd))) {
            return;
        }
        w->visible = show;
        if (show) {
            w->style |= WS_VISIBLE;
        } else {
            w->style &= ~WS_VISIBLE;
        }
        if (w->backend) {
            // Only top-level windows ask the backend to activate; child windows only change
            // visibility.
            w->backend->Show(show, activate && !w->parent);
        }
        if (show) {
            InvalidateRect(hwnd, nullptr, FALSE);
        }
    }
    // This also runs when the window was already hidden. Activation passes to the owner if it is
    // visible, otherwise to no window. Focus is cleared if it sits on the hidden window or any of
    // its descendants.
    if (!show) {
        if (ActiveWindow() == hwnd) {
            HWND owner = w->owner;
            SetActiveInternal(owner && IsWindowVisible(owner) ? owner : nullptr, false);
        }
        if (HWND focus = FocusWindow(); focus && (focus == hwnd || IsChild(hwnd, focus))) {
            SetFocusInternal(nullptr);
        }
        return;
    }
    // A top-level window is activated even when it was already visible.
    if (activate && !w->parent) {
        SetActiveInternal(hwnd, false);
    }
}

void OnPlacedByDesktop(HWND hwnd, const RECT& rect) {
    PlaceInternal(hwnd, rect, false);
}

// The desktop has already changed the state, so only the record and WM_SIZE are updated, and the
// backend is not called back.
void OnMinimizedByDesktop(HWND hwnd, bool minimized) {
    Window* w = Find(hwnd);
    if (!w || w->minimized == minimized) {
        return;
    }
    w->minimized = minimized;
    SendSize(hwnd);
}

}  // namespace detail

using detail::Find;
using detail::OnUi;
using detail::Window;

// Returns whether the window was visible before the call, not whether the command succeeded.
// Handles of other processes are forwarded, and the peer's answer is returned.
BOOL ShowWindow(HWND hwnd, int cmd) {
    if (!detail::IsLocal(hwnd)) {
        return remote::ShowWindow(hwnd, cmd) ? TRUE : FALSE;
    }
    return OnUi([hwnd, cmd]() -> BOOL {
        Window* w = Find(hwnd);
        if (!w) {
            return FALSE;
        }
        BOOL was_visible = w->visible ? TRUE : FALSE;
        switch (cmd) {
            case SW_HIDE:
                detail::ShowInternal(hwnd, false, false);
                break;
            case SW_SHOWMINIMIZED:
            case SW_MINIMIZE:
            case SW_SHOWMINNOACTIVE:
                // Minimizing marks the record and tells the backend first. The window is then
                // shown without activation, so it stays visible as an icon. Activation is dropped
                // if this window held it.
                if (!w->minimized) {
                    w->minimized = true;
                    if (w->backend) {
                        w->backend->SetMinimized(true);
                    }
                    detail::ShowInternal(hwnd, true, false);
                    detail::SendSize(hwnd);
                    if (detail::ActiveWindow() == hwnd) {
                        detail::SetActiveInternal(nullptr, false);
                    }
                } else {
                    detail::ShowInternal(hwnd, true, false);
                }
                break;
            case SW_MAXIMIZE: {
                if (w->minimized) {
                    w->minimized = false;
                    if (w->backend) {
                        w->backend->SetMinimized(false);
                    }
                }
                // Child windows are never maximized. restore_rect is saved before the window is
                // moved to the work area, so a later restore can return to it. maximized is set
                // before PlaceInternal, so its WM_SIZE carries SIZE_MAXIMIZED.
                if (!w->maximized && !w->parent) {
                    w->restore_rect = w->rect;
                    w->maximized = true;
                    detail::PlaceInternal(hwnd, detail::WorkArea(), true);
                    detail::SendSize(hwnd);
                }
                detail::ShowInternal(hwnd, true, true);
                break;
            }
            case SW_SHOWNORMAL:
            case SW_RESTORE: {
                if (w->minimized) {
                    w->minimized = false;
                    if (w->backend) {
                        w->backend->SetMinimized(false);
                    }
                    // From minimized, SW_SHOWNORMAL also undoes a maximize and returns to
                    // restore_rect. SW_RESTORE leaves maximized set, so the window comes back
                    // maximized.
                    if (cmd == SW_SHOWNORMAL && w->maximized) {
                        w->maximized = false;
                        detail::PlaceInternal(hwnd, w->restore_rect, true);
                    }
                    detail::SendSize(hwnd);
                } else if (w->maximized) {
                    w->maximized = false;
                    detail::PlaceInternal(hwnd, w->restore_rect, true);
                    detail::SendSize(hwnd);
                }
                detail::ShowInternal(hwnd, true, true);
                break;
            }
            case SW_SHOWNA:
            case SW_SHOWNOACTIVATE:
                detail::ShowInternal(hwnd, true, false);
                break;
            case SW_SHOW:
            // Commands not listed here show and activate, the same as SW_SHOW.
            default:
                detail::ShowInternal(hwnd, true, true);
                break;
        }
        return was_visible;
    });
}

// Walks up the parent chain: a hidden or unknown window anywhere up to the top-level window makes
// the result FALSE.
BOOL IsWindowVisible(HWND hwnd) {
    if (!detail::IsLocal(hwnd)) {
        return remote::GetState(hwnd).visible ? TRUE : FALSE;
    }
    return OnUi([hwnd]() -> BOOL {
        for (HWND current = hwnd; current;) {
            Window* w = Find(current);
            if (!w || !w->visible) {
                return FALSE;
            }
            current = w->parent;
        }
        return TRUE;
    });
}

BOOL IsIconic(HWND hwnd) {
    if (!detail::IsLocal(hwnd)) {
        return remote::GetState(hwnd).iconic ? TRUE : FALSE;
    }
    return OnUi([hwnd]() -> BOOL {
        Window* w = Find(hwnd);
        return w && w->minimized ? TRUE : FALSE;
    });
}

BOOL IsZoomed(HWND hwnd) {
    if (!detail::IsLocal(hwnd)) {
        return remote::GetState(hwnd).zoomed ? TRUE : FALSE;
    }
    return OnUi([hwnd]() -> BOOL {
        Window* w = Find(hwnd);
        return w && w->maximized ? TRUE : FALSE;
    });
}

// Keeps z-order and activation. repaint only adds SWP_NOREDRAW, and SetWindowPos does not test
// that flag.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW);
    return SetWindowPos(hwnd, nullptr, x, y, width, height, flags);
}

// There is no remote branch: Find returns null for another process's handle, so such calls give
// FALSE. The move is applied before the size, and negative sizes clamp to 0. For example, rect
// {10,10,110,60} with x 50, y 20, cx -5, cy 30 becomes {50,20,50,50}.
BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags) {
    return OnUi([=]() -> BOOL {
        Window* w = Find(hwnd);
        if (!w) {
            return FALSE;
        }
        RECT rect = w->rect;
        if (!(flags & SWP_NOMOVE)) {
            OffsetRect(&rect, x - rect.left, y - rect.top);
        }
        if (!(flags & SWP_NOSIZE)) {
            rect.right = rect.left + std::max(cx, 0);
            rect.bottom = rect.top + std::max(cy, 0);
        }
        if (!EqualRect(&rect, &w->rect)) {
            // An explicit resize ends the maximized state, while a pure move keeps it.
            if (w->maximized && !(flags & SWP_NOSIZE)) {
                w->maximized = false;
            }
            detail::PlaceInternal(hwnd, rect, true);
        }
        // PlaceInternal dispatches messages that may destroy the window, so the record is looked
        // up again.
        if (!(w = Find(hwnd))) {
            return FALSE;
        }
        if (!(flags & SWP_NOZORDER)) {
            // Only HWND_TOPMOST and HWND_NOTOPMOST change anything. Other insert_after values
            // leave the order as it is, and only top-level windows tell the backend.
            if (insert_after == HWND_TOPMOST || insert_after == HWND_NOTOPMOST) {
                w->topmost = insert_after == HWND_TOPMOST;
                if (w->backend && !w->parent) {
                    w->backend->SetKeepAbove(w->topmost);
                }
            }
        }
        // If both flags are given, SWP_SHOWWINDOW wins.
        if (flags & SWP_SHOWWINDOW) {
            detail::ShowInternal(hwnd, true, !(flags & SWP_NOACTIVATE));
        } else if (flags & SWP_HIDEWINDOW) {
            detail::ShowInternal(hwnd, false, false);
        }
        return TRUE;
    });
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
    if (!rect) {
        return FALSE;
    }
    if (!detail::IsLocal(hwnd)) {
        return remote::GetWindowRect(hwnd, rect) ? TRUE : FALSE;
    }
    return OnUi([&]() -> BOOL {
        Window* w = Find(hwnd);
        if (!w) {
            return FALSE;
        }
        *rect = w->rect;
        // A child's rect is stored relative to its parent's client origin. ClientToScreen calls
        // GetWindowRect on the parent, so the offset adds up through every ancestor.
        if (w->parent) {
            POINT origin{0, 0};
            ClientToScreen(w->parent, &origin);
            OffsetRect(rect, origin.x, origin.y);
        }
        return TRUE;
    });
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
    if (!rect) {
        return FALSE;
    }
    RECT window;
    if (!GetWindowRect(hwnd, &window)) {
        return FALSE;
    }
    *rect = RECT{0, 0, window.right - window.left, window.bottom - window.top};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point) {
    RECT window;
    if (!point || !GetWindowRect(hwnd, &window)) {
        return FALSE;
    }
    // The client origin is the window's top-left corner in screen coordinates, so this only adds
    // that corner.
    point->x += window.left;
    point->y += window.top;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
    RECT window;
    if (!point || !GetWindowRect(hwnd, &window)) {
        return FALSE;
    }
    point->x -= window.left;
    point->y -= window.top;
    return TRUE;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement) {
    if (!placement) {
        return FALSE;
    }
    if (!detail::IsLocal(hwnd)) {
        return remote::GetWindowPlacement(hwnd, placement) ? TRUE : FALSE;
    }
    return OnUi([&]() -> BOOL {
        Window* w = Find(hwnd);
        if (!w) {
            return FALSE;
        }
        placement->length = sizeof(WINDOWPLACEMENT);
        placement->flags = 0;
        placement->showCmd =
            w->minimized ? SW_SHOWMINIMIZED : (w->maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
        // While minimized or maximized, the normal position is the saved restore_rect. The min and
        // max positions are always reported as -1,-1.
        placement->rcNormalPosition = (w->minimized || w->maximized) ? w->restore_rect : w->rect;
        placement->ptMinPosition = POINT{-1, -1};
        placement->ptMaxPosition = POINT{-1, -1};
        return TRUE;
    });
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement) {
    if (!placement) {
        return FALSE;
    }
    if (!detail::IsLocal(hwnd)) {
        return remote::SetWindowPlacement(hwnd, *placement) ? TRUE : FALSE;
    }
    WINDOWPLACEMENT copy = *placement;
    return OnUi([hwnd, copy]() -> BOOL {
        Window* w = Find(hwnd);
        if (!w) {
            return FALSE;
        }
        const RECT& normal = copy.rcNormalPosition;
        // An empty normal rect leaves the position alone. While minimized or maximized, the rect
        // only becomes the restore target; otherwise it is applied at once.
        if (!IsRectEmpty(&normal)) {
            if (w->minimized || w->maximized) {
                w->restore_rect = normal;
            } else {
                detail::PlaceInternal(hwnd, normal, true);
            }
        }
        // The result of ShowWindow is the earlier visibility, so it is ignored and TRUE is
        // returned.
        ShowWindow(hwnd, static_cast<int>(copy.showCmd));
        return TRUE;
    });
}

int GetSystemMetrics(int index) {
    RECT screen = OnUi([] { return detail::ScreenRect(); });
    // Only the screen width and height are answered; every other index gives 0.
    switch (index) {
        case SM_CXSCREEN:
            return screen.right - screen.left;
        case SM_CYSCREEN:
            return screen.bottom - screen.top;
        default:
            return 0;
    }
}

namespace {
// There is a single monitor, and the address of this variable is its handle.
char g_primary_monitor;
}  // namespace

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
    // Only MONITOR_DEFAULTTONULL with a handle that is not a window gives null. Every other
    // combination maps to the one monitor.
    if (flags == MONITOR_DEFAULTTONULL && !IsWindow(hwnd)) {
        return nullptr;
    }
    return reinterpret_cast<HMONITOR>(&g_primary_monitor);
}

BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info) {
    // Any handle except the one MonitorFromWindow hands out is rejected.
    if (monitor != reinterpret_cast<HMONITOR>(&g_primary_monitor) || !info) {
        return FALSE;
    }
    info->rcMonitor = OnUi([] { return detail::ScreenRect(); });
    info->rcWork = OnUi([] { return detail::WorkArea(); });
    info->dwFlags = MONITORINFOF_PRIMARY;
    return TRUE;
}

BOOL SystemParametersInfoW(UINT action, UINT, void* pv, UINT) {
    // Only SPI_GETWORKAREA is answered, and the other arguments are ignored.
    if (action != SPI_GETWORKAREA || !pv) {
        return FALSE;
    }
    *static_cast<RECT*>(pv) = OnUi([] { return detail::WorkArea(); });
    return TRUE;
}

}  // namespace win
