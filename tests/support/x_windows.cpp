/*
 * Finds another process's top-level windows by walking the window tree from the root and matching
 * each window's _NET_WM_PID, then reads their screen rectangle, map state and title. The other
 * calls read size hints, move or destroy a window, or ask for the input focus, given an xid. Every
 * public call opens its own connection to $DISPLAY and closes it through DisplayPtr on return, so
 * no X state lasts between calls. The reading calls hold an ErrorsFailTheRead guard for as long as
 * the connection is used.
 */
#include "tests/support/x_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace mirel::test {

namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// The tests read other clients' windows, which may go while they are read
// (tests run side by side on one display): an error fails that read instead
// of ending the test process, as Xlib's default handler would.
class ErrorsFailTheRead {
public:
    // XSetErrorHandler is process-wide, so the previous handler is saved here and restored when
    // the guard ends.
    explicit ErrorsFailTheRead(Display* display)
        : display_(display), previous_(XSetErrorHandler(&Ignore)) {}
    // XSync first makes the server answer every request sent under the guard, so errors they cause
    // still reach Ignore rather than the restored handler.
    ~ErrorsFailTheRead() {
        XSync(display_, False);
        XSetErrorHandler(previous_);
    }
    ErrorsFailTheRead(const ErrorsFailTheRead&) = delete;
    ErrorsFailTheRead& operator=(const ErrorsFailTheRead&) = delete;

private:
    static int Ignore(Display*, XErrorEvent*) { return 0; }

    Display* display_;
    XErrorHandler previous_;
};

// A property of up to `max_items` items; the caller frees it with XFree.
unsigned char* ReadProperty(Display* display, Window window, const char* name, Atom type,
                            unsigned long* items) {
    Atom actual = None;
    int format = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    *items = 0;
    // Reads up to 4096 32-bit units from offset 0; for 8-bit data such as titles, *items is a byte
    // count.
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 4096, False, type,
                           &actual, &format, items, &after, &data) != Success) {
        return nullptr;
    }
    // A property stored under another type is treated as absent, and any buffer returned with it
    // is freed here.
    if (actual != type && data) {
        XFree(data);
        return nullptr;
    }
    return data;
}

bool PidIs(Display* display, Window window, pid_t pid) {
    unsigned long items = 0;
    unsigned char* data = ReadProperty(display, window, "_NET_WM_PID", XA_CARDINAL, &items);
    if (!data) {
        return false;
    }
    // Xlib hands 32-bit properties back as an array of long, so the single CARDINAL item is read
    // as unsigned long.
    const bool same =
        items == 1 && *reinterpret_cast<unsigned long*>(data) == static_cast<unsigned long>(pid);
    XFree(data);
    return same;
}

std::string Title(Display* display, Window window) {
    unsigned long items = 0;
    // The UTF-8 _NET_WM_NAME wins; WM_NAME is read only when that is missing or of another type.
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    unsigned char* data = ReadProperty(display, window, "_NET_WM_NAME", utf8, &items);
    if (!data) {
        data = ReadProperty(display, window, "WM_NAME", XA_STRING, &items);
    }
    if (!data) {
        return {};
    }
    // Copied by the byte count in items, so no terminator is relied on.
    std::string title(reinterpret_cast<char*>(data), items);
    XFree(data);
    return title;
}

XTopLevel Describe(Display* display, Window window) {
    XTopLevel top;
    top.xid = window;
    XWindowAttributes attributes{};
    // For a window that has gone, the xid is still reported, rect stays empty and viewable stays
    // false.
    if (XGetWindowAttributes(display, window, &attributes)) {
        int x = 0;
        int y = 0;
        Window child = 0;
        // The window's origin translated to the root gives its screen position; e.g. a 640x480
        // window at (100, 50) gives {100, 50, 740, 530}.
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
        top.rect = win::RECT{x, y, x + attributes.width, y + attributes.height};
        top.viewable = attributes.map_state == IsViewable;
    }
    top.title = Title(display, window);
    return top;
}

// Depth first: a window manager puts each top-level window into a frame.
void Collect(Display* display, Window window, pid_t pid, int depth, std::vector<XTopLevel>* found) {
    // A match is taken without looking inside it, so its child windows are never reported too.
    if (PidIs(display, window, pid)) {
        found->push_back(Describe(display, window));
        return;
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // The root is depth 0, so windows down to three levels below it are checked, enough to pass
    // through a window manager's frame.
    if (depth > 2 || !XQueryTree(display, window, &root, &parent, &children, &count)) {
        return;
    }
    for (unsigned i = 0; i < count; ++i) {
        Collect(display, children[i], pid, depth + 1, found);
    }
    if (children) {
        XFree(children);
    }
}

}  // namespace

std::vector<XTopLevel> XTopLevelsOf(pid_t pid) {
    std::vector<XTopLevel> found;
    DisplayPtr display(XOpenDisplay(nullptr));
    if (display) {
        ErrorsFailTheRead guard(display.get());
        Collect(display.get(), DefaultRootWindow(display.get()), pid, 0, &found);
    }
    return found;
}

XTopLevel XTopLevelAt(pid_t pid, const win::RECT& rect) {
    for (const XTopLevel& top : XTopLevelsOf(pid)) {
        // All four edges must match exactly, so a window off by one pixel is not found.
        if (top.viewable && top.rect.left == rect.left && top.rect.top == rect.top &&
            top.rect.right == rect.right && top.rect.bottom == rect.bottom) {
            return top;
        }
    }
    return {};
}

bool XMinimumSize(unsigned long xid, int* width, int* height) {
    DisplayPtr display(XOpenDisplay(nullptr));
    if (!display) {
        return false;
    }
    ErrorsFailTheRead guard(display.get());
    XSizeHints hints{};
    long supplied = 0;
    // Width and height are written only when the hints exist and set a minimum size.
    if (!XGetWMNormalHints(display.get(), xid, &hints, &supplied) || !(hints.flags & PMinSize)) {
        return false;
    }
    *width = hints.min_width;
    *height = hints.min_height;
    return true;
}

bool DestroyXWindow(unsigned long xid) {
    DisplayPtr display(XOpenDisplay(nullptr));
    if (!display) {
        return false;
    }
    XDestroyWindow(display.get(), xid);
    // Waits until the server has handled the destroy, so the window is gone when this returns.
    XSync(display.get(), False);
    return true;
}

bool MoveXWindow(unsigned long xid, int x, int y) {
    DisplayPtr display(XOpenDisplay(nullptr));
    if (!display) {
        return false;
    }
    ErrorsFailTheRead guard(display.get());
    XMoveWindow(display.get(), xid, x, y);
    XSync(display.get(), False);
    return true;
}

unsigned long XInputFocus() {
    DisplayPtr display(XOpenDisplay(nullptr));
    if (!display) {
        return 0;
    }
    Window focus = 0;
    int revert = 0;
    // revert is dropped; focus may hold None or PointerRoot rather than a window.
    XGetInputFocus(display.get(), &focus, &revert);
    return focus;
}

}  // namespace mirel::test
