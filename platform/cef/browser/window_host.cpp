/*
 * Creates the window that holds a browser's web view and keeps the view filling that window's
 * client area. CreateHostWindow registers the window class once and derives style and geometry
 * from CefWindowInfo. It then creates the window, adds the view as a native child and stores the
 * view pointer in the window's user data. HostProc reads that pointer on each WM_SIZE to resize
 * the view, and clears it on WM_DESTROY.
 */
#include "platform/cef/browser/window_host.h"

#include <algorithm>

#include "platform/cef/common/layer_log.h"
#include "platform/win/ui/native.h"
#include "platform/win/ui/window.h"

namespace cef_browser {

namespace {

constexpr wchar_t kHostClass[] = L"MirelBrowserWindow";

// The view fills its window and follows the window's size.
win::LRESULT HostProc(win::HWND hwnd, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam) {
    if (msg == win::WM_SIZE) {
        auto* view = reinterpret_cast<GtkWidget*>(win::GetWindowLongPtrW(hwnd, win::GWLP_USERDATA));
        if (view) {
            win::RECT rect;
            // WM_SIZE packs the new client width in the low word of lparam and the height in the
            // high word.
            rect.right = win::LOWORD(static_cast<std::uintptr_t>(lparam));
            rect.bottom = win::HIWORD(static_cast<std::uintptr_t>(lparam));
            win::MoveNativeChild(hwnd, view, rect);
        }
        return 0;
    }
    if (msg == win::WM_DESTROY) {
        // Clearing the pointer keeps later messages to the dying window from touching the view.
        win::SetWindowLongPtrW(hwnd, win::GWLP_USERDATA, 0);
    }
    return win::DefWindowProcW(hwnd, msg, wparam, lparam);
}

bool RegisterHostClass() {
    // A static local runs the registration once; a failure is kept, so later calls fail without
    // retrying.
    static const bool registered = [] {
        win::WNDCLASSW wc;
        wc.lpfnWndProc = HostProc;
        wc.lpszClassName = kHostClass;
        return win::RegisterClassW(&wc) != 0;
    }();
    return registered;
}

}  // namespace

CefWindowHandle CreateHostWindow(GtkWidget* view, const CefWindowInfo& info) {
    if (!RegisterHostClass()) {
        cef_log::Warning("the browser window class cannot be registered");
        return nullptr;
    }
    // A window made with no style at all is shown, as a plain child would be.
    win::DWORD style = info.style == 0 ? win::DWORD{kCefWindowStyleVisible} : info.style;
    int x = info.x;
    int y = info.y;
    // A child needs a nonzero size, so width 0 becomes 1.
    int width = std::max(info.width, 1);
    int height = std::max(info.height, 1);
    if (info.parent_window) {
        style |= win::WS_CHILD;
    } else {
        // A top-level window drops WS_CHILD even when info.style carries it.
        style &= ~win::DWORD{win::WS_CHILD};
        // A top-level window with, say, width 0 gets a default position and 800×600.
        if (info.width <= 0 || info.height <= 0) {
            x = y = win::CW_USEDEFAULT;
            width = 800;
            height = 600;
        }
    }
    std::wstring title = info.window_name.ToWString();
    win::HWND host =
        win::CreateWindowExW(info.ex_style, kHostClass, title.c_str(), style, x, y, width, height,
                             info.parent_window, nullptr, nullptr, nullptr);
    if (!host) {
        cef_log::Warning("no window for a browser (parent %p)",
                         static_cast<void*>(info.parent_window));
        return nullptr;
    }
    win::RECT client;
    win::GetClientRect(host, &client);
    if (!win::AddNativeChild(host, view, client)) {
        cef_log::Warning("the window layer cannot host a web view (no display?)");
        // Without a view the window is useless, so it is destroyed before null is returned.
        win::DestroyWindow(host);
        return nullptr;
    }
    // The pointer is stored only once the view sits in the window.
    win::SetWindowLongPtrW(host, win::GWLP_USERDATA, reinterpret_cast<win::LONG_PTR>(view));
    return host;
}

}  // namespace cef_browser
