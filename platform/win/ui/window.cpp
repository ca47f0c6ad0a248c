// Window records from creation to destruction, message dispatch and the
// default window procedure, window words and styles, painting requests.

#include <algorithm>

#include "platform/win/ui/internal.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/paint.h"
#include "platform/win/ui/remote.h"
#include "platform/win/ui/window.h"

namespace win {

namespace detail {

// Sent, posted, timer and paint messages all end here. Input messages first update the key and
// pointer state, then the window's current procedure runs, or DefWindowProcW when it has none. An
// unknown handle gives 0 without calling anything.
LRESULT Dispatch(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    Window* w = Find(hwnd);
    if (!w) {
        return 0;
    }
    switch (msg) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            NoteKey(static_cast<UINT>(wparam), true);
            break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            NoteKey(static_cast<UINT>(wparam), false);
            break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
            // The button as the windows saw it last: GetKeyState tells
            // whether a click is still under way.
            NoteKey(VK_LBUTTON, msg == WM_LBUTTONDOWN);
            NotePointer(hwnd, lparam);
            break;
        case WM_MOUSEMOVE:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
            NotePointer(hwnd, lparam);
            break;
        case WM_CLOSE:
            // The close code is noted before the procedure runs, so it is on the record while
            // WM_CLOSE is handled.
            w->close_code = wparam;
            break;
        default:
            break;
    }
    // The procedure is read at dispatch time, so one swapped in through GWLP_WNDPROC takes effect
    // on the next message.
    WNDPROC proc = w->proc;
    return proc ? proc(hwnd, msg, wparam, lparam) : DefWindowProcW(hwnd, msg, wparam, lparam);
}

// Paints one window, and optionally its visible children, into a cairo context already translated
// to that window's origin. The clip is given in the window's own coordinates.
void PaintInto(HWND hwnd, cairo_t* cr, const RECT& clip, bool with_children) {
    Window* w = Find(hwnd);
    if (!w || IsRectEmpty(&clip)) {
        return;
    }
    // The drawing context lives on this stack frame, and paint_dc points to it only until the
    // WM_PAINT below returns.
    HDC__ dc{cr};
    w->paint_dc = &dc;
    w->paint_rect = clip;
    // Cleared before dispatch, so an InvalidateRect made while painting starts a fresh invalid
    // area instead of being wiped afterwards.
    w->has_invalid = false;
    cairo_save(cr);
    cairo_rectangle(cr, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
    cairo_clip(cr);
    // Adding all region rectangles before one cairo_clip clips to their union, intersected with
    // the clip rectangle already set.
    if (w->region) {
        int n = cairo_region_num_rectangles(w->region);
        for (int i = 0; i < n; ++i) {
            cairo_rectangle_int_t r;
            cairo_region_get_rectangle(w->region, i, &r);
            cairo_rectangle(cr, r.x, r.y, r.width, r.height);
        }
        cairo_clip(cr);
    }
    Dispatch(hwnd, WM_PAINT, 0, 0);
    cairo_restore(cr);
    // The procedure may have destroyed the window, so the record is looked up again before the
    // pointer to the dying context is cleared.
    if ((w = Find(hwnd)) != nullptr) {
        w->paint_dc = nullptr;
    }
    if (!with_children) {
        return;
    }
    for (HWND child : ChildrenOf(hwnd)) {
        Window* c = Find(child);
        if (!c || !c->visible) {
            continue;
        }
        // For example, clip {0, 0, 100, 50} and a child at {30, 10, 70, 30} give in_child {-30,
        // -10, 70, 40}. This is cut to the child's bounds {0, 0, 40, 20}, and the context is then
        // shifted by (30, 10).
        RECT in_child = clip;
        OffsetRect(&in_child, -c->rect.left, -c->rect.top);
        RECT bounds{0, 0, c->rect.right - c->rect.left, c->rect.bottom - c->rect.top};
        RECT part;
        if (!IntersectRect(&part, &in_child, &bounds)) {
            continue;
        }
        cairo_save(cr);
        cairo_translate(cr, c->rect.left, c->rect.top);
        PaintInto(child, cr, part, true);
        cairo_restore(cr);
    }
}

}  // namespace detail

using detail::Dispatch;
using detail::Find;
using detail::OnUi;
using detail::Window;

namespace {

// What CreateWindowExW was asked for, its default place and size filled in.
struct CreateRequest {
    DWORD ex_style;
    const wchar_t* class_name;
    const wchar_t* window_name;
    DWORD style;
    int x, y, width, height;
    HWND parent;
    HMENU menu;
    HINSTANCE instance;
    void* param;

    bool child() const { return (style & WS_CHILD) != 0; }
};

// Only x and width are tested against CW_USEDEFAULT, and each also replaces its partner, y or
// height. Negative sizes become 0.
void FillDefaultPlace(CreateRequest& request) {
    if (request.x == CW_USEDEFAULT) {
        request.x = 100;
        request.y = 100;
    }
    if (request.width == CW_USEDEFAULT) {
        request.width = 640;
        request.height = 480;
    }
    request.width = std::max(request.width, 0);
    request.height = std::max(request.height, 0);
}

// The window's record, registered under a new handle with its backend.
HWND RegisterNewWindow(const CreateRequest& r, const WNDCLASSW& wc) {
    auto window = std::make_unique<Window>();
    HWND hwnd = detail::NewHandle();
    window->hwnd = hwnd;
    window->class_name = r.class_name;
    window->title = r.window_name ? r.window_name : L"";
    window->proc = wc.lpfnWndProc;
    window->class_style = wc.style;
    // WS_VISIBLE is held back so the window starts hidden. FinishCreation shows it once the
    // creation messages have been handled.
    window->style = r.style & ~WS_VISIBLE;
    window->ex_style = r.ex_style;
    window->topmost = (r.ex_style & WS_EX_TOPMOST) != 0;
    if (r.child()) {
        window->parent = r.parent;
    } else if (r.parent) {
        window->owner = detail::GetAncestorTop(r.parent);
    }
    window->rect = RECT{r.x, r.y, r.x + r.width, r.y + r.height};
    // The first rect is also the one a later restore returns to.
    window->restore_rect = window->rect;
    Window* w = window.get();
    // Ownership moves to the registry, and w stays valid until Unregister.
    detail::Register(std::move(window));
    w->backend = IsHeadless() ? detail::MakeHeadlessBackend(hwnd) : detail::MakeGtkBackend(hwnd);
    return hwnd;
}

// WM_NCCREATE and WM_CREATE; false (the window destroyed) when the window
// refuses either or goes while handling it.
bool SendCreateMessages(HWND hwnd, const CreateRequest& r) {
    // cs lives on this frame, so procedures get its address only for the duration of each call.
    CREATESTRUCTW cs;
    cs.lpCreateParams = r.param;
    cs.hInstance = r.instance;
    cs.hMenu = r.menu;
    cs.hwndParent = r.parent;
    cs.cx = r.width;
    cs.cy = r.height;
    cs.x = r.x;
    cs.y = r.y;
    cs.style = static_cast<LONG>(r.style);
    cs.lpszName = r.window_name;
    cs.lpszClass = r.class_name;
    cs.dwExStyle = r.ex_style;
    auto cs_param = reinterpret_cast<LPARAM>(&cs);
    // Zero from WM_NCCREATE or -1 from WM_CREATE refuses creation. Either procedure may also
    // destroy the window itself, which Find catches.
    if (!Dispatch(hwnd, WM_NCCREATE, 0, cs_param) || !Find(hwnd)) {
        DestroyWindow(hwnd);
        return false;
    }
    if (Dispatch(hwnd, WM_CREATE, 0, cs_param) == -1 || !Find(hwnd)) {
        DestroyWindow(hwnd);
        return false;
    }
    return true;
}

// The created window hears its size and place, and shows when asked to;
// null when it went on the way.
HWND FinishCreation(HWND hwnd, const CreateRequest& r) {
    Window* w = Find(hwnd);
    if (!w) {
        return nullptr;
    }
    // created is set before the first WM_SIZE goes out.
    w->created = true;
    detail::SendSize(hwnd);
    // Any message sent from here may destroy the window, so each step looks it up again.
    if (!(w = Find(hwnd))) {
        return nullptr;
    }
    Dispatch(hwnd, WM_MOVE, 0, MAKELPARAM(w->rect.left, w->rect.top));
    if (r.style & WS_VISIBLE) {
        // Children show with SW_SHOWNA, which does not activate them; top-level windows show with
        // SW_SHOW.
        ShowWindow(hwnd, r.child() ? SW_SHOWNA : SW_SHOW);
    }
    if (!r.child()) {
        // Only top-level windows start the remote server.
        detail::EnsureRemoteServer();
    }
    return Find(hwnd) ? hwnd : nullptr;
}

}  // namespace

HWND CreateWindowExW(DWORD ex_style, const wchar_t* class_name, const wchar_t* window_name,
                     DWORD style, int x, int y, int width, int height, HWND parent, HMENU menu,
                     HINSTANCE instance, void* param) {
    // The UI starts on first use.
    if (!IsUiInitialised()) {
        InitUi();
    }
    // Off the UI thread, the whole call reruns there through OnUi, and its result comes back to
    // the caller.
    if (!IsUiThread()) {
        return OnUi([&] {
            return CreateWindowExW(ex_style, class_name, window_name, style, x, y, width, height,
                                   parent, menu, instance, param);
        });
    }
    WNDCLASSW wc;
    if (!class_name || !GetClassInfoW(instance, class_name, &wc)) {
        return nullptr;
    }
    CreateRequest request{ex_style, class_name, window_name, style, x,        y,
                          width,    height,     parent,      menu,  instance, param};
    // A child needs an existing parent, or no window is made.
    if (request.child() && !Find(parent)) {
        return nullptr;
    }
    FillDefaultPlace(request);
    HWND hwnd = RegisterNewWindow(request, wc);
    if (!SendCreateMessages(hwnd, request)) {
        return nullptr;
    }
    return FinishCreation(hwnd, request);
}

// Teardown goes in this order: owned windows, hiding, timers, WM_DESTROY, children, input state,
// WM_NCDESTROY, then the record is freed and waiters on this handle are woken. So a child gets
// WM_DESTROY after its parent's.
BOOL DestroyWindow(HWND hwnd) {
    if (!detail::IsLocal(hwnd)) {
        return FALSE;
    }
    return OnUi([hwnd]() -> BOOL {
        Window* w = Find(hwnd);
        if (!w) {
            return FALSE;
        }
        // A re-entrant destroy from a procedure during teardown returns TRUE at once instead of
        // running the steps twice.
        if (w->destroying) {
            return TRUE;
        }
        w->destroying = true;
        for (HWND owned : detail::OwnedBy(hwnd)) {
            DestroyWindow(owned);
        }
        // Destroying owned windows runs their procedures, so the record is looked up again.
        if ((w = Find(hwnd)) && w->visible) {
            detail::ShowInternal(hwnd, false, false);
        }
        detail::KillAllTimers(hwnd);
        Dispatch(hwnd, WM_DESTROY, 0, 0);
        for (HWND child : detail::ChildrenOf(hwnd)) {
            DestroyWindow(child);
        }
        detail::ForgetInput(hwnd);
        Dispatch(hwnd, WM_NCDESTROY, 0, 0);
        // Unregister hands back the record, and reset deletes it here.
        detail::Unregister(hwnd).reset();
        detail::WakeDestroyWaiters(hwnd);
        return TRUE;
    });
}

namespace {

// WM_SETICON: the icon of that size, shown at once; the one it replaces.
HICON SetWindowIcon(HWND hwnd, WPARAM which, HICON icon) {
    Window* w = Find(hwnd);
    if (!w) {
        return nullptr;
    }
    // ICON_BIG selects the big slot; ICON_SMALL, ICON_SMALL2 and any other value select the small
    // one.
    HICON& slot = which == ICON_BIG ? w->icon_big : w->icon_small;
    HICON old = slot;
    slot = icon;
    if (w->backend) {
        // The backend is given both icons together after each change.
        w->backend->SetIcons(w->icon_big, w->icon_small);
    }
    return old;
}

}  // namespace

LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    switch (msg) {
        // TRUE lets creation go on.
        case WM_NCCREATE:
            return TRUE;
        case WM_CLOSE:
            // By default, closing means destroying; a procedure that handles WM_CLOSE itself keeps
            // the window.
            DestroyWindow(hwnd);
            return 0;
        case WM_SYSCOMMAND:
            // The low four bits are masked off, so 0xF062 compares as SC_CLOSE (0xF060). Unknown
            // commands do nothing and return 0.
            switch (wparam & 0xFFF0) {
                case SC_CLOSE:
                    SendMessageW(hwnd, WM_CLOSE, 0, 0);
                    return 0;
                case SC_MINIMIZE:
                    ShowWindow(hwnd, SW_MINIMIZE);
                    return 0;
                case SC_MAXIMIZE:
                    ShowWindow(hwnd, SW_MAXIMIZE);
                    return 0;
                case SC_RESTORE:
                    ShowWindow(hwnd, SW_RESTORE);
                    return 0;
                default:
                    return 0;
            }
        case WM_SYSKEYDOWN:
            if (wparam == VK_F4) {
                // Alt+F4 in a child closes the whole top-level window it belongs to.
                HWND top = detail::GetAncestorTop(hwnd);
                SendMessageW(top, WM_SYSCOMMAND, SC_CLOSE, 0);
            }
            return 0;
        case WM_NCLBUTTONDBLCLK:
            if (wparam == static_cast<WPARAM>(HTCAPTION)) {
                Window* w = Find(hwnd);
                if (w && (w->style & WS_MAXIMIZEBOX)) {
                    // Toggles: a maximised window is restored, and any other is maximised.
                    SendMessageW(hwnd, WM_SYSCOMMAND, w->maximized ? SC_RESTORE : SC_MAXIMIZE, 0);
                }
            }
            return 0;
        case WM_NCHITTEST:
            return HTCLIENT;
        case WM_NCACTIVATE:
            return TRUE;
        case WM_MOUSEACTIVATE:
            return 1;
        case WM_SETTEXT:
            SetWindowTextW(hwnd, reinterpret_cast<const wchar_t*>(lparam));
            return TRUE;
        case WM_SETICON:
            return reinterpret_cast<LRESULT>(
                SetWindowIcon(hwnd, wparam, reinterpret_cast<HICON>(lparam)));
        case WM_GETICON: {
            Window* w = Find(hwnd);
            if (!w) {
                return 0;
            }
            if (wparam == ICON_BIG) {
                return reinterpret_cast<LRESULT>(w->icon_big);
            }
            // ICON_SMALL2 falls back to the big icon when no small one is set; plain ICON_SMALL
            // does not, and may give null.
            const bool stand_in = wparam == ICON_SMALL2 && !w->icon_small;
            return reinterpret_cast<LRESULT>(stand_in ? w->icon_big : w->icon_small);
        }
        case WM_GETTEXT:
            return GetWindowTextW(hwnd, reinterpret_cast<wchar_t*>(lparam),
                                  static_cast<int>(wparam));
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // Begins and ends a paint without drawing.
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND:
            // 1 reports the background as erased.
            return 1;
        default:
            return 0;
    }
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    return proc ? proc(hwnd, msg, wparam, lparam) : DefWindowProcW(hwnd, msg, wparam, lparam);
}

LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    // A null handle is ignored. Handles of other processes go to the remote layer; local ones run
    // on the UI thread while the caller waits for the result.
    if (!hwnd) {
        return 0;
    }
    if (!detail::IsLocal(hwnd)) {
        return remote::SendMessage(hwnd, msg, wparam, lparam);
    }
    return OnUi([&] { return Dispatch(hwnd, msg, wparam, lparam); });
}

BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (!hwnd) {
        // A thread message: nothing here reads a thread's own queue.
        return TRUE;
    }
    if (!detail::IsLocal(hwnd)) {
        return remote::PostMessage(hwnd, msg, wparam, lparam) ? TRUE : FALSE;
    }
    // Existence is checked only at posting time. If the window goes before the task runs, Dispatch
    // finds no record and drops the message.
    if (!detail::ExistsLocked(hwnd)) {
        return FALSE;
    }
    PostTask([hwnd, msg, wparam, lparam] { Dispatch(hwnd, msg, wparam, lparam); });
    return TRUE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    return OnUi([hwnd, enable]() -> BOOL {
        Window* w = Find(hwnd);
        if (!w) {
            return FALSE;
        }
        // The result is the previous state: TRUE if the window was disabled. WM_ENABLE and the
        // WS_DISABLED bit change only when the state does.
        BOOL was_disabled = w->enabled ? FALSE : TRUE;
        bool now = enable != FALSE;
        if (w->enabled != now) {
            w->enabled = now;
            if (now) {
                w->style &= ~WS_DISABLED;
            } else {
                w->style |= WS_DISABLED;
            }
            Dispatch(hwnd, WM_ENABLE, now ? TRUE : FALSE, 0);
        }
        return was_disabled;
    });
}

BOOL IsWindowEnabled(HWND hwnd) {
    return OnUi([hwnd]() -> BOOL {
        Window* w = Find(hwnd);
        return w && w->enabled ? TRUE : FALSE;
    });
}

HWND GetParent(HWND hwnd) {
    return OnUi([hwnd]() -> HWND {
        Window* w = Find(hwnd);
        if (!w) {
            return nullptr;
        }
        // A child gives its parent; any other window gives its owner, which may be null.
        return w->parent ? w->parent : w->owner;
    });
}

HWND GetWindowOwner(HWND hwnd) {
    return OnUi([hwnd]() -> HWND {
        Window* w = Find(hwnd);
        return w ? w->owner : nullptr;
    });
}

BOOL IsChild(HWND parent, HWND hwnd) {
    return OnUi([parent, hwnd]() -> BOOL {
        Window* w = Find(hwnd);
        // Follows parents only, not owners, for at most 64 levels. Reaching a window without a
        // parent ends the walk with FALSE.
        for (int guard = 0; w && guard < 64; ++guard) {
            if (!w->parent) {
                return FALSE;
            }
            if (w->parent == parent) {
                return TRUE;
            }
            w = Find(w->parent);
        }
        return FALSE;
    });
}

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
    return OnUi([hwnd, index]() -> LONG_PTR {
        Window* w = Find(hwnd);
        if (!w) {
            return 0;
        }
        switch (index) {
            case GWL_STYLE:
                // Cast through LONG so the value sign-extends: a WS_POPUP style reads as a
                // negative number.
                return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
            case GWL_EXSTYLE:
                return static_cast<LONG_PTR>(static_cast<LONG>(w->ex_style));
            case GWLP_USERDATA:
                return w->user_data;
            case GWLP_WNDPROC:
                return reinterpret_cast<LONG_PTR>(w->proc);
            default:
                return 0;
        }
    });
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
    return OnUi([hwnd, index, value]() -> LONG_PTR {
        Window* w = Find(hwnd);
        if (!w) {
            return 0;
        }
        LONG_PTR old = 0;
        switch (index) {
            case GWL_STYLE: {
                old = static_cast<LONG>(w->style);
                DWORD style = static_cast<DWORD>(value);
                // Visibility is changed with ShowWindow, never by the style word.
                w->style = (style & ~WS_VISIBLE) | (w->visible ? WS_VISIBLE : 0);
                break;
            }
            case GWL_EXSTYLE:
                old = static_cast<LONG>(w->ex_style);
                w->ex_style = static_cast<DWORD>(value);
                if (bool top = (w->ex_style & WS_EX_TOPMOST) != 0; top != w->topmost) {
                    w->topmost = top;
                    // The flag is recorded for every window, but only top-level windows pass
                    // keep-above on to the backend.
                    if (w->backend && !w->parent) {
                        w->backend->SetKeepAbove(top);
                    }
                }
                break;
            case GWLP_USERDATA:
                old = w->user_data;
                w->user_data = value;
                break;
            case GWLP_WNDPROC:
                old = reinterpret_cast<LONG_PTR>(w->proc);
                // The old procedure is returned so a replacement can chain to it through
                // CallWindowProcW.
                w->proc = reinterpret_cast<WNDPROC>(value);
                break;
            default:
                break;
        }
        return old;
    });
}

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags) {
    return OnUi([=]() -> BOOL {
        Window* w = Find(hwnd);
        if (!w || !(w->ex_style & WS_EX_LAYERED)) {
            return FALSE;
        }
        w->layered_flags = flags;
        w->color_key = key;
        // For example, alpha 150 with LWA_ALPHA gives opacity 150 / 255, about 0.59, while
        // LWA_COLORKEY alone leaves 255, fully opaque. The colour key is stored either way.
        w->alpha = (flags & LWA_ALPHA) ? alpha : 255;
        if (w->backend) {
            w->backend->SetOpacity(w->alpha / 255.0);
        }
        return TRUE;
    });
}

BOOL SetWindowTextW(HWND hwnd, const wchar_t* text) {
    return OnUi([hwnd, text]() -> BOOL {
        Window* w = Find(hwnd);
        if (!w) {
            return FALSE;
        }
        detail::SetTitle(w, text);
        if (w->backend) {
            w->backend->SetTitle(w->title);
        }
        return TRUE;
    });
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL) {
    // The rectangle is copied so the lambda holds no pointer into the caller's memory. Null means
    // the whole client area, and the erase flag is not used.
    RECT copy = rect ? *rect : RECT{};
    bool whole = rect == nullptr;
    return OnUi([hwnd, copy, whole]() -> BOOL {
        Window* w = Find(hwnd);
        if (!w) {
            return FALSE;
        }
        RECT client{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
        RECT part = client;
        // The request is cut to the client area: a 200 by 100 client and rect {150, 50, 300, 200}
        // give {150, 50, 200, 100}. A rect wholly outside changes nothing yet still returns TRUE.
        if (!whole && !IntersectRect(&part, &copy, &client)) {
            return TRUE;
        }
        // Repeated calls grow one bounding rectangle rather than keeping a list of areas.
        if (w->has_invalid) {
            UnionRect(&w->invalid, &w->invalid, &part);
        } else {
            w->invalid = part;
            w->has_invalid = true;
        }
        if (w->backend) {
            w->backend->Invalidate(part);
        }
        return TRUE;
    });
}

BOOL UpdateWindow(HWND hwnd) {
    return OnUi([hwnd]() -> BOOL {
        Window* w = Find(hwnd);
        if (!w) {
            return FALSE;
        }
        // Paints at once only a visible window that has a pending invalid area and a backend;
        // anything else is a successful no-op.
        if (w->has_invalid && w->visible && w->backend) {
            w->backend->PaintNow();
        }
        return TRUE;
    });
}

}  // namespace win
