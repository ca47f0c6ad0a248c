#pragma once

// Inside the window layer: the window record, the registry and the backend
// that shows a window (GTK) or keeps it in memory (headless). Not for users of
// the layer.

#include <cairo.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/types.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GdkPixbuf GdkPixbuf;
typedef struct _GMainLoop GMainLoop;

namespace win::detail {

class Backend;

struct Window {
    HWND hwnd = nullptr;
    std::wstring class_name;
    std::wstring title;
    WNDPROC proc = nullptr;
    UINT class_style = 0;
    LONG_PTR user_data = 0;
    DWORD style = 0;
    DWORD ex_style = 0;
    HWND parent = nullptr;  // WS_CHILD windows
    HWND owner = nullptr;   // owned top-level windows
    RECT rect;              // screen (top-level) or parent client (child)
    RECT restore_rect;      // place before minimising or maximising
    bool visible = false;
    bool enabled = true;
    bool minimized = false;
    bool maximized = false;
    bool destroying = false;
    bool created = false;
    bool topmost = false;
    BYTE alpha = 255;
    HICON icon_big = nullptr;  // WM_SETICON; icons live as long as the process
    HICON icon_small = nullptr;
    DWORD layered_flags = 0;
    COLORREF color_key = 0;
    WPARAM close_code = 0;             // wParam of the last WM_CLOSE, the modal result
    cairo_region_t* region = nullptr;  // owned; null = whole window
    bool has_invalid = false;
    RECT invalid;
    unsigned paint_source = 0;
    HDC paint_dc = nullptr;  // during WM_PAINT
    RECT paint_rect;
    std::unique_ptr<Backend> backend;
    ~Window();
};

// What shows a window. Called on the UI thread only.
class Backend {
public:
    virtual ~Backend() = default;
    virtual void Show(bool show, bool activate) = 0;
    virtual void Place(const RECT& rect) = 0;  // new rect (same meaning as Window::rect)
    virtual void Invalidate(const RECT& rect) = 0;
    virtual void PaintNow() = 0;
    virtual void SetTitle(const std::wstring& title) = 0;
    // The window's icons (either may be null); the desktop picks the size.
    virtual void SetIcons(HICON big, HICON small) = 0;
    virtual void SetMinimized(bool minimized) = 0;
    virtual void Activate() = 0;
    virtual void SetOpacity(double opacity) = 0;
    virtual void SetShape(const cairo_region_t* region) = 0;
    virtual void SetModal(bool modal) = 0;
    virtual void SetKeepAbove(bool above) = 0;
    virtual void FocusClient() = 0;
    virtual GtkWidget* NativeContainer() = 0;
    virtual GtkWidget* NativeWidget() = 0;
};

std::unique_ptr<Backend> MakeHeadlessBackend(HWND hwnd);
std::unique_ptr<Backend> MakeGtkBackend(HWND hwnd);
// Windows of ours that another X client destroys are destroyed here too,
// and the X server's errors about them end nothing (gtk_x11.cpp).
void WatchForeignDestruction();

// Runs f on the UI thread and returns its value (at once on that thread).
template <typename F>
auto OnUi(F f) -> decltype(f()) {
    if (!IsUiInitialised() || IsUiThread()) {
        return f();
    }
    decltype(f()) result{};
    RunOnUiThread([&] { result = f(); });
    return result;
}

// The picture of an icon of LoadIconFromFile (icons.cpp); null for none.
GdkPixbuf* IconPicture(HICON icon);

// Registry (registry.cpp), UI thread unless noted.
// A handle no window of this process has had.
HWND NewHandle();
// Adds the window under its handle; the registry owns it from then on.
void Register(std::unique_ptr<Window> window);
// Takes the window out of the registry (null when it is not there).
std::unique_ptr<Window> Unregister(HWND hwnd);
// Changes the title that other threads may be reading.
void SetTitle(Window* w, const wchar_t* text);
// A text field of a window, for any thread (empty when there is none).
std::wstring ReadLocked(HWND hwnd, std::wstring Window::*field);
Window* Find(HWND hwnd);
HWND GetAncestorTop(HWND hwnd);           // the top-level window holding hwnd
std::vector<HWND> ChildrenOf(HWND hwnd);  // child windows (WS_CHILD) in creation order
std::vector<HWND> OwnedBy(HWND hwnd);
// Thread-safe lookups for other threads and the socket server.
HWND FindLocalLocked(const std::wstring* class_name, const std::wstring* title);
bool ExistsLocked(HWND hwnd);

std::uint32_t ProcessOf(HWND hwnd);
bool IsLocal(HWND hwnd);

// Activation, focus and capture (input.cpp).
HWND ActiveWindow();
HWND FocusWindow();
// Makes hwnd the active top-level window; from_desktop: the desktop did it
// already, so the backend is not asked to.
void SetActiveInternal(HWND hwnd, bool from_desktop);
void SetFocusInternal(HWND hwnd);
// The window goes: it is no longer active, focused or capturing.
void ForgetInput(HWND hwnd);

// Showing and placing (placement.cpp).
void SendSize(HWND hwnd);
// Applies a new rect and tells the window about what changed.
void PlaceInternal(HWND hwnd, const RECT& rect, bool tell_backend);
void ShowInternal(HWND hwnd, bool show, bool activate);

// Messages generated by the backends and the layer.
LRESULT Dispatch(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
// Paints the window's client area into cr (client coordinates at cr's
// origin) through WM_PAINT, then its visible child windows.
void PaintInto(HWND hwnd, cairo_t* cr, const RECT& clip, bool with_children);
// The backend learnt a new rect from the desktop (user moved or resized).
void OnPlacedByDesktop(HWND hwnd, const RECT& rect);
void OnActivated(HWND hwnd, bool active);
void OnMinimizedByDesktop(HWND hwnd, bool minimized);
// Screen and work area.
RECT ScreenRect();
RECT WorkArea();

// Timers (timers.cpp).
void KillAllTimers(HWND hwnd);
// Pointer position in screen coordinates.
POINT CurrentPointer();
bool GtkPointerPosition(POINT* point);
// Whether a modifier key (VK_SHIFT, VK_CONTROL, VK_MENU) is held, as the
// desktop's key event now being handled says; false when no such event is
// being handled or the key is no modifier.
bool GtkModifierHeld(UINT vk, bool* held);

// Cursor under the pointer, set during WM_SETCURSOR / mouse moves.
void SetPointerWindow(HWND hwnd);

// The socket server of this process (remote.cpp).
void EnsureRemoteServer();
// Ends the nested loops waiting for this window (message_loop.cpp).
void WakeDestroyWaiters(HWND hwnd);
// Runs `loop` as one of the layer's nested loops, so that a quit of the
// program's loop ends it too. False when a quit ended it (or was pending, in
// which case it does not run); the quit stays pending for the outer loops.
bool RunNestedLoop(GMainLoop* loop);
// Key state kept from key messages, for GetKeyState.
void NoteKey(UINT vk, bool down);
// Pointer position kept from mouse messages (screen), for GetCursorPos.
void NotePointer(HWND hwnd, LPARAM client_point);

}  // namespace win::detail
