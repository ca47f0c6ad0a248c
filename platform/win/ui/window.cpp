#include "platform/win/ui/window.h"

#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cwctype>
#include <map>
#include <mutex>

#include "platform/win/ui/internal.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/paint.h"
#include "platform/win/ui/remote.h"

namespace win {

namespace detail {

Window::~Window() {
    backend.reset();
    if (region) {
        cairo_region_destroy(region);
    }
}

namespace {

struct ClassInfo {
    std::wstring name;
    WNDCLASSW wc;
};

std::mutex g_mutex;  // guards g_windows' structure and titles, g_classes
std::map<std::uint32_t, std::unique_ptr<Window>> g_windows;
std::map<std::wstring, ClassInfo> g_classes;
std::atomic<std::uint32_t> g_next_seq{1};

// UI thread state.
HWND g_active = nullptr;
HWND g_focus = nullptr;
HWND g_capture = nullptr;
bool g_key_down[256] = {};
POINT g_pointer;

std::uint32_t SeqOf(HWND hwnd) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(hwnd) & 0xFFFFFFFFu);
}

HWND MakeHandle(std::uint32_t seq) {
    std::uintptr_t value = (static_cast<std::uintptr_t>(getpid()) << 32) | seq;
    return reinterpret_cast<HWND>(value);
}

bool SameText(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::towlower(a[i]) != std::towlower(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::uint32_t ProcessOf(HWND hwnd) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(hwnd) >> 32);
}

bool IsLocal(HWND hwnd) {
    return hwnd && ProcessOf(hwnd) == static_cast<std::uint32_t>(getpid());
}

Window* Find(HWND hwnd) {
    if (!IsLocal(hwnd)) {
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_windows.find(SeqOf(hwnd));
    return it == g_windows.end() ? nullptr : it->second.get();
}

std::vector<HWND> ChildrenOf(HWND hwnd) {
    std::vector<HWND> out;
    std::lock_guard<std::mutex> lock(g_mutex);
    for (auto& entry : g_windows) {
        if (entry.second->parent == hwnd && !entry.second->destroying) {
            out.push_back(entry.second->hwnd);
        }
    }
    return out;
}

std::vector<HWND> OwnedBy(HWND hwnd) {
    std::vector<HWND> out;
    std::lock_guard<std::mutex> lock(g_mutex);
    for (auto& entry : g_windows) {
        if (entry.second->owner == hwnd && !entry.second->destroying) {
            out.push_back(entry.second->hwnd);
        }
    }
    return out;
}

HWND FindLocalLocked(const std::wstring* class_name, const std::wstring* title) {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (auto& entry : g_windows) {
        const Window& w = *entry.second;
        if (w.destroying || !w.created || w.parent) {
            continue;
        }
        if (class_name && !SameText(*class_name, w.class_name)) {
            continue;
        }
        if (title && !SameText(*title, w.title)) {
            continue;
        }
        return w.hwnd;
    }
    return nullptr;
}

bool ExistsLocked(HWND hwnd) {
    if (!IsLocal(hwnd)) {
        return false;
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_windows.find(SeqOf(hwnd));
    return it != g_windows.end() && !it->second->destroying;
}

void NoteKey(UINT vk, bool down) {
    if (vk < 256) {
        g_key_down[vk] = down;
    }
}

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
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
            NotePointer(hwnd, lparam);
            break;
        case WM_CLOSE:
            w->close_code = wparam;
            break;
        default:
            break;
    }
    WNDPROC proc = w->proc;
    return proc ? proc(hwnd, msg, wparam, lparam) : DefWindowProcW(hwnd, msg, wparam, lparam);
}

void PaintInto(HWND hwnd, cairo_t* cr, const RECT& clip, bool with_children) {
    Window* w = Find(hwnd);
    if (!w || IsRectEmpty(&clip)) {
        return;
    }
    HDC__ dc{cr};
    w->paint_dc = &dc;
    w->paint_rect = clip;
    w->has_invalid = false;
    cairo_save(cr);
    cairo_rectangle(cr, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
    cairo_clip(cr);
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

namespace {

void SetFocusInternal(HWND hwnd);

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
        if (g_focus && (!Find(g_focus) || GetAncestorTop(g_focus) == old)) {
            SetFocusInternal(nullptr);
        }
        return;
    }
    Window* w = Find(hwnd);
    if (!w) {
        return;
    }
    if (!from_desktop && w->backend) {
        w->backend->Activate();
    }
    Dispatch(hwnd, WM_NCACTIVATE, TRUE, 0);
    Dispatch(hwnd, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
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
    if (hwnd && Find(hwnd) && g_focus == hwnd) {
        if (Window* w = Find(hwnd); w && w->backend) {
            w->backend->FocusClient();
        }
        Dispatch(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    }
}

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

// Applies a new rect and tells the window about what changed.
void PlaceInternal(HWND hwnd, const RECT& rect, bool tell_backend) {
    Window* w = Find(hwnd);
    if (!w) {
        return;
    }
    RECT old = w->rect;
    if (EqualRect(&old, &rect)) {
        return;
    }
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
            w->backend->Show(show, activate && !w->parent);
        }
        if (show) {
            InvalidateRect(hwnd, nullptr, FALSE);
        }
    }
    if (!show) {
        if (g_active == hwnd) {
            HWND owner = w->owner;
            SetActiveInternal(owner && IsWindowVisible(owner) ? owner : nullptr, false);
        }
        if (g_focus && (g_focus == hwnd || IsChild(hwnd, g_focus))) {
            SetFocusInternal(nullptr);
        }
        return;
    }
    if (activate && !w->parent) {
        SetActiveInternal(hwnd, false);
    }
}

}  // namespace

HWND GetAncestorTop(HWND hwnd) {
    HWND current = hwnd;
    for (int guard = 0; guard < 64; ++guard) {
        Window* w = Find(current);
        if (!w || !w->parent) {
            return current;
        }
        current = w->parent;
    }
    return current;
}

void OnPlacedByDesktop(HWND hwnd, const RECT& rect) {
    PlaceInternal(hwnd, rect, false);
}

void OnActivated(HWND hwnd, bool active) {
    if (active) {
        SetActiveInternal(hwnd, true);
    } else if (g_active == hwnd) {
        SetActiveInternal(nullptr, true);
    }
}

void OnMinimizedByDesktop(HWND hwnd, bool minimized) {
    Window* w = Find(hwnd);
    if (!w || w->minimized == minimized) {
        return;
    }
    w->minimized = minimized;
    SendSize(hwnd);
}

}  // namespace detail

using detail::Dispatch;
using detail::Find;
using detail::Window;

namespace {

// Runs f on the UI thread, returning its value.
template <typename F>
auto OnUi(F f) -> decltype(f()) {
    if (!IsUiInitialised() || IsUiThread()) {
        return f();
    }
    decltype(f()) result{};
    RunOnUiThread([&] { result = f(); });
    return result;
}

}  // namespace

ATOM RegisterClassW(const WNDCLASSW* wc) {
    if (!wc || !wc->lpszClassName || !*wc->lpszClassName) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(detail::g_mutex);
    detail::ClassInfo info{wc->lpszClassName, *wc};
    info.wc.lpszClassName = nullptr;
    auto [it, inserted] = detail::g_classes.emplace(info.name, info);
    if (!inserted) {
        return 0;  // as Windows: a class name is registered once
    }
    return static_cast<ATOM>(detail::g_classes.size());
}

bool GetClassInfoW(HINSTANCE, const wchar_t* class_name, WNDCLASSW* wc) {
    if (!class_name) {
        return false;
    }
    std::lock_guard<std::mutex> lock(detail::g_mutex);
    auto it = detail::g_classes.find(class_name);
    if (it == detail::g_classes.end()) {
        return false;
    }
    if (wc) {
        *wc = it->second.wc;
        wc->lpszClassName = it->second.name.c_str();
    }
    return true;
}

HWND CreateWindowExW(DWORD ex_style, const wchar_t* class_name, const wchar_t* window_name,
                     DWORD style, int x, int y, int width, int height, HWND parent, HMENU menu,
                     HINSTANCE instance, void* param) {
    if (!IsUiInitialised()) {
        InitUi();
    }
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
    bool child = (style & WS_CHILD) != 0;
    if (child && !Find(parent)) {
        return nullptr;
    }
    if (x == CW_USEDEFAULT) {
        x = 100;
        y = 100;
    }
    if (width == CW_USEDEFAULT) {
        width = 640;
        height = 480;
    }
    width = std::max(width, 0);
    height = std::max(height, 0);

    auto window = std::make_unique<Window>();
    std::uint32_t seq = detail::g_next_seq++;
    HWND hwnd = detail::MakeHandle(seq);
    window->hwnd = hwnd;
    window->class_name = class_name;
    window->title = window_name ? window_name : L"";
    window->proc = wc.lpfnWndProc;
    window->class_style = wc.style;
    window->style = style & ~WS_VISIBLE;
    window->ex_style = ex_style;
    window->topmost = (ex_style & WS_EX_TOPMOST) != 0;
    if (child) {
        window->parent = parent;
    } else if (parent) {
        window->owner = detail::GetAncestorTop(parent);
    }
    window->rect = RECT{x, y, x + width, y + height};
    window->restore_rect = window->rect;
    Window* w = window.get();
    {
        std::lock_guard<std::mutex> lock(detail::g_mutex);
        detail::g_windows.emplace(seq, std::move(window));
    }
    w->backend = IsHeadless() ? detail::MakeHeadlessBackend(hwnd) : detail::MakeGtkBackend(hwnd);

    CREATESTRUCTW cs;
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.cx = width;
    cs.cy = height;
    cs.x = x;
    cs.y = y;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = window_name;
    cs.lpszClass = class_name;
    cs.dwExStyle = ex_style;
    auto cs_param = reinterpret_cast<LPARAM>(&cs);
    if (!Dispatch(hwnd, WM_NCCREATE, 0, cs_param) || !Find(hwnd)) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (Dispatch(hwnd, WM_CREATE, 0, cs_param) == -1 || !Find(hwnd)) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (!(w = Find(hwnd))) {
        return nullptr;
    }
    w->created = true;
    detail::SendSize(hwnd);
    if (!(w = Find(hwnd))) {
        return nullptr;
    }
    Dispatch(hwnd, WM_MOVE, 0, MAKELPARAM(w->rect.left, w->rect.top));
    if (style & WS_VISIBLE) {
        ShowWindow(hwnd, child ? SW_SHOWNA : SW_SHOW);
    }
    if (!child) {
        detail::EnsureRemoteServer();
    }
    return Find(hwnd) ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hwnd) {
    if (!detail::IsLocal(hwnd)) {
        return FALSE;
    }
    return OnUi([hwnd]() -> BOOL {
        Window* w = Find(hwnd);
        if (!w) {
            return FALSE;
        }
        if (w->destroying) {
            return TRUE;
        }
        w->destroying = true;
        for (HWND owned : detail::OwnedBy(hwnd)) {
            DestroyWindow(owned);
        }
        if ((w = Find(hwnd)) && w->visible) {
            detail::ShowInternal(hwnd, false, false);
        }
        detail::KillAllTimers(hwnd);
        Dispatch(hwnd, WM_DESTROY, 0, 0);
        for (HWND child : detail::ChildrenOf(hwnd)) {
            DestroyWindow(child);
        }
        if (detail::g_focus == hwnd) {
            detail::g_focus = nullptr;
        }
        if (detail::g_active == hwnd) {
            detail::g_active = nullptr;
        }
        if (detail::g_capture == hwnd) {
            detail::g_capture = nullptr;
        }
        Dispatch(hwnd, WM_NCDESTROY, 0, 0);
        std::unique_ptr<Window> gone;
        {
            std::lock_guard<std::mutex> lock(detail::g_mutex);
            auto it = detail::g_windows.find(detail::SeqOf(hwnd));
            if (it != detail::g_windows.end()) {
                gone = std::move(it->second);
                detail::g_windows.erase(it);
            }
        }
        gone.reset();
        detail::WakeDestroyWaiters(hwnd);
        return TRUE;
    });
}

BOOL IsWindow(HWND hwnd) {
    if (!hwnd) {
        return FALSE;
    }
    if (!detail::IsLocal(hwnd)) {
        return remote::IsWindow(hwnd) ? TRUE : FALSE;
    }
    return detail::ExistsLocked(hwnd) ? TRUE : FALSE;
}

LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    switch (msg) {
        case WM_NCCREATE:
            return TRUE;
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_SYSCOMMAND:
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
                HWND top = detail::GetAncestorTop(hwnd);
                SendMessageW(top, WM_SYSCOMMAND, SC_CLOSE, 0);
            }
            return 0;
        case WM_NCLBUTTONDBLCLK:
            if (wparam == static_cast<WPARAM>(HTCAPTION)) {
                Window* w = Find(hwnd);
                if (w && (w->style & WS_MAXIMIZEBOX)) {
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
        case WM_GETTEXT:
            return GetWindowTextW(hwnd, reinterpret_cast<wchar_t*>(lparam),
                                  static_cast<int>(wparam));
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;
        default:
            return 0;
    }
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    return proc ? proc(hwnd, msg, wparam, lparam) : DefWindowProcW(hwnd, msg, wparam, lparam);
}

LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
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
    if (!detail::ExistsLocked(hwnd)) {
        return FALSE;
    }
    PostTask([hwnd, msg, wparam, lparam] { Dispatch(hwnd, msg, wparam, lparam); });
    return TRUE;
}

HWND FindLocalWindow(const wchar_t* class_name, const wchar_t* window_name) {
    std::wstring cls = class_name ? class_name : L"";
    std::wstring title = window_name ? window_name : L"";
    return detail::FindLocalLocked(class_name ? &cls : nullptr, window_name ? &title : nullptr);
}

HWND FindWindowW(const wchar_t* class_name, const wchar_t* window_name) {
    if (HWND local = FindLocalWindow(class_name, window_name)) {
        return local;
    }
    return remote::FindWindow(class_name, window_name);
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* process_id) {
    if (!IsWindow(hwnd)) {
        return 0;
    }
    DWORD pid = detail::ProcessOf(hwnd);
    if (process_id) {
        *process_id = pid;
    }
    return pid;
}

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
                if (!w->minimized) {
                    w->minimized = true;
                    if (w->backend) {
                        w->backend->SetMinimized(true);
                    }
                    detail::ShowInternal(hwnd, true, false);
                    detail::SendSize(hwnd);
                    if (detail::g_active == hwnd) {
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
            default:
                detail::ShowInternal(hwnd, true, true);
                break;
        }
        return was_visible;
    });
}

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

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW);
    return SetWindowPos(hwnd, nullptr, x, y, width, height, flags);
}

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
            if (w->maximized && !(flags & SWP_NOSIZE)) {
                w->maximized = false;
            }
            detail::PlaceInternal(hwnd, rect, true);
        }
        if (!(w = Find(hwnd))) {
            return FALSE;
        }
        if (!(flags & SWP_NOZORDER)) {
            if (insert_after == HWND_TOPMOST || insert_after == HWND_NOTOPMOST) {
                w->topmost = insert_after == HWND_TOPMOST;
                if (w->backend && !w->parent) {
                    w->backend->SetKeepAbove(w->topmost);
                }
            }
        }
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
        if (!IsRectEmpty(&normal)) {
            if (w->minimized || w->maximized) {
                w->restore_rect = normal;
            } else {
                detail::PlaceInternal(hwnd, normal, true);
            }
        }
        ShowWindow(hwnd, static_cast<int>(copy.showCmd));
        return TRUE;
    });
}

BOOL SetForegroundWindow(HWND hwnd) {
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
        if (IsIconic(hwnd)) {
            ShowWindow(hwnd, SW_RESTORE);
        }
        return SetForegroundWindow(hwnd);
    });
}

BOOL BringWindowToTop(HWND hwnd) {
    return SetForegroundWindow(hwnd);
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    return OnUi([hwnd, enable]() -> BOOL {
        Window* w = Find(hwnd);
        if (!w) {
            return FALSE;
        }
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

HWND SetFocus(HWND hwnd) {
    return OnUi([hwnd]() -> HWND {
        HWND old = detail::g_focus;
        if (hwnd && !Find(hwnd)) {
            return nullptr;
        }
        if (hwnd) {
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

HWND GetParent(HWND hwnd) {
    return OnUi([hwnd]() -> HWND {
        Window* w = Find(hwnd);
        if (!w) {
            return nullptr;
        }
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
        {
            std::lock_guard<std::mutex> lock(detail::g_mutex);
            w->title = text ? text : L"";
        }
        if (w->backend) {
            w->backend->SetTitle(w->title);
        }
        return TRUE;
    });
}

std::wstring GetWindowTextString(HWND hwnd) {
    if (!detail::IsLocal(hwnd)) {
        return remote::GetWindowText(hwnd);
    }
    std::lock_guard<std::mutex> lock(detail::g_mutex);
    auto it = detail::g_windows.find(detail::SeqOf(hwnd));
    return it == detail::g_windows.end() ? std::wstring() : it->second->title;
}

namespace {

int CopyOut(const std::wstring& text, wchar_t* buffer, int max_count) {
    if (!buffer || max_count <= 0) {
        return 0;
    }
    int n = std::min(static_cast<int>(text.size()), max_count - 1);
    std::copy(text.begin(), text.begin() + n, buffer);
    buffer[n] = L'\0';
    return n;
}

}  // namespace

int GetWindowTextW(HWND hwnd, wchar_t* buffer, int max_count) {
    return CopyOut(GetWindowTextString(hwnd), buffer, max_count);
}

std::wstring GetClassNameString(HWND hwnd) {
    if (!detail::IsLocal(hwnd)) {
        return remote::GetClassName(hwnd);
    }
    std::lock_guard<std::mutex> lock(detail::g_mutex);
    auto it = detail::g_windows.find(detail::SeqOf(hwnd));
    return it == detail::g_windows.end() ? std::wstring() : it->second->class_name;
}

int GetClassNameW(HWND hwnd, wchar_t* buffer, int max_count) {
    return CopyOut(GetClassNameString(hwnd), buffer, max_count);
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL) {
    RECT copy = rect ? *rect : RECT{};
    bool whole = rect == nullptr;
    return OnUi([hwnd, copy, whole]() -> BOOL {
        Window* w = Find(hwnd);
        if (!w) {
            return FALSE;
        }
        RECT client{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
        RECT part = client;
        if (!whole && !IntersectRect(&part, &copy, &client)) {
            return TRUE;
        }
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
        if (w->has_invalid && w->visible && w->backend) {
            w->backend->PaintNow();
        }
        return TRUE;
    });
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
    return detail::g_key_down[virtual_key] ? static_cast<short>(0x8000) : 0;
}

int GetSystemMetrics(int index) {
    RECT screen = OnUi([] { return detail::ScreenRect(); });
    switch (index) {
        case SM_CXSCREEN:
            return screen.right - screen.left;
        case SM_CYSCREEN:
            return screen.bottom - screen.top;
        default:
            return 0;
    }
}

BOOL SystemParametersInfoW(UINT action, UINT, void* pv, UINT) {
    if (action != SPI_GETWORKAREA || !pv) {
        return FALSE;
    }
    *static_cast<RECT*>(pv) = OnUi([] { return detail::WorkArea(); });
    return TRUE;
}

BOOL SetRect(RECT* rect, int left, int top, int right, int bottom) {
    if (!rect) {
        return FALSE;
    }
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL IsRectEmpty(const RECT* rect) {
    return !rect || rect->right <= rect->left || rect->bottom <= rect->top ? TRUE : FALSE;
}

BOOL PtInRect(const RECT* rect, POINT point) {
    return rect && point.x >= rect->left && point.x < rect->right && point.y >= rect->top &&
                   point.y < rect->bottom
               ? TRUE
               : FALSE;
}

BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b) {
    if (!out || !a || !b) {
        return FALSE;
    }
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        *out = RECT{};
        return FALSE;
    }
    *out = r;
    return TRUE;
}

BOOL UnionRect(RECT* out, const RECT* a, const RECT* b) {
    if (!out || !a || !b) {
        return FALSE;
    }
    if (IsRectEmpty(a)) {
        *out = *b;
    } else if (IsRectEmpty(b)) {
        *out = *a;
    } else {
        *out = RECT{std::min(a->left, b->left), std::min(a->top, b->top),
                    std::max(a->right, b->right), std::max(a->bottom, b->bottom)};
    }
    return IsRectEmpty(out) ? FALSE : TRUE;
}

BOOL OffsetRect(RECT* rect, int dx, int dy) {
    if (!rect) {
        return FALSE;
    }
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL InflateRect(RECT* rect, int dx, int dy) {
    if (!rect) {
        return FALSE;
    }
    rect->left -= dx;
    rect->right += dx;
    rect->top -= dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL EqualRect(const RECT* a, const RECT* b) {
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right &&
                   a->bottom == b->bottom
               ? TRUE
               : FALSE;
}

}  // namespace win
