/*
 * Runs the trayer panel as a child so tests have a system tray, and knows the tray is up when the
 * _NET_SYSTEM_TRAY_S<screen> selection has an owner. Tray icons are found by walking the X window
 * tree for a viewable window of a given WM_CLASS. Clicks and key presses are injected with XTest.
 * Each helper opens its own display connection, which DisplayPtr closes on return, so calls share
 * no X state.
 */
#include "tests/support/tray_host.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <memory>
#include <vector>

#include "tests/support/poll.h"

extern char** environ;

namespace mirel::test {

namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

DisplayPtr OpenDisplay() {
    return DisplayPtr(XOpenDisplay(nullptr));
}

// The class matches either the instance name or the class name of WM_CLASS.
bool ClassIs(Display* display, Window window, const std::string& wm_class) {
    XClassHint hint{};
    if (!XGetClassHint(display, window, &hint)) {
        return false;
    }
    const bool same = (hint.res_name && wm_class == hint.res_name) ||
                      (hint.res_class && wm_class == hint.res_class);
    XFree(hint.res_name);
    XFree(hint.res_class);
    return same;
}

// Depth first: the tray icon is a window embedded (reparented) in the host.
bool FindIn(Display* display, Window window, const std::string& wm_class, win::RECT* rect) {
    // The window itself is checked first. A viewable match has its origin translated to root
    // coordinates to give a screen rectangle. A zero-sized match returns false without searching
    // its children, so the caller goes on with its siblings, though rect has already been written.
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable &&
        ClassIs(display, window, wm_class)) {
        int x = 0;
        int y = 0;
        Window child = 0;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
        *rect = win::RECT{x, y, x + attributes.width, y + attributes.height};
        return attributes.width > 0 && attributes.height > 0;
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // Children are searched in the order XQueryTree lists them, and the search stops at the first
    // match.
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) {
        return false;
    }
    bool found = false;
    for (unsigned i = 0; i < count && !found; ++i) {
        found = FindIn(display, children[i], wm_class, rect);
    }
    if (children) {
        XFree(children);
    }
    return found;
}

}  // namespace

bool TrayHostPresent() {
    DisplayPtr display = OpenDisplay();
    if (!display) {
        return false;
    }
    // For example screen 0 gives "_NET_SYSTEM_TRAY_S0". With False the atom is created if it does
    // not exist, and an owner of None means no tray.
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display.get()));
    Atom selection = XInternAtom(display.get(), name.c_str(), False);
    return XGetSelectionOwner(display.get(), selection) != None;
}

TrayHost::TrayHost() {
    Start();
}

TrayHost::~TrayHost() {
    Stop();
}

bool TrayHost::Start() {
    // Another trayer is never spawned while one is known to be running.
    if (running_) {
        return true;
    }
    // A panel at the bottom edge, as most desktops have it.
    // Of a fixed width, so that the panel does not move as icons come.
    std::vector<std::string> args = {"trayer", "--edge",
                                     "bottom", "--align",
                                     "right",  "--widthtype",
                                     "pixel",  "--width",
                                     "200",    "--height",
                                     "32",     "--SetDockType",
                                     "false",  "--SetPartialStrut",
                                     "false"};
    // argv points into the strings of args, so args must outlive the spawn. posix_spawnp looks up
    // "trayer" on PATH.
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    // A display that several test runs share now and then refuses a new
    // client for a moment: a host that ended at once is started again.
    for (int attempt = 0; attempt < 3 && !running_; ++attempt) {
        // A failed spawn ends Start at once, with no further attempt.
        if (posix_spawnp(&pid_, "trayer", nullptr, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
            return false;
        }
        // The predicate is true both when trayer has exited (it is reaped and pid_ is reset to -1)
        // and when the tray selection gets an owner. Checking pid_ > 0 tells the two apart, so an
        // early exit leads to another of at most 3 attempts.
        running_ = Poll(
                       [this] {
                           int status = 0;
                           if (waitpid(pid_, &status, WNOHANG) == pid_) {
                               pid_ = -1;
                               return true;  // ended: try again
                           }
                           return TrayHostPresent();
                       },
                       10000) &&
                   pid_ > 0;
    }
    return running_;
}

void TrayHost::Stop() {
    // After SIGTERM, the blocking waitpid reaps the child so no zombie is left.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    running_ = false;
    // Waits up to 5 s for the selection to lose its owner, so a later Start or TrayHostPresent
    // does not see the old panel. A timeout here is ignored.
    Poll([] { return !TrayHostPresent(); }, 5000);
}

bool FindTrayIcon(const std::string& wm_class, win::RECT* rect) {
    DisplayPtr display = OpenDisplay();
    return display && FindIn(display.get(), DefaultRootWindow(display.get()), wm_class, rect);
}

bool WaitForTrayIcon(const std::string& wm_class, win::RECT* rect, int timeout_ms) {
    // last starts at an impossible rectangle, so the first sighting never matches. The poll
    // succeeds only when two sightings 50 ms apart give the same rectangle, meaning the icon has
    // stopped moving while the panel lays it out. rect holds the latest sighting even on a
    // timeout.
    win::RECT last{-1, -1, -1, -1};
    return Poll(
        [&] {
            win::RECT now{};
            if (!FindTrayIcon(wm_class, &now)) {
                return false;
            }
            const bool same = now.left == last.left && now.top == last.top &&
                              now.right == last.right && now.bottom == last.bottom;
            last = now;
            *rect = now;
            return same;
        },
        timeout_ms);
}

void ClickScreen(int x, int y, int button) {
    DisplayPtr display = OpenDisplay();
    if (!display) {
        return;
    }
    // Screen -1 means the current screen. The press and release happen at once at that point, and
    // XFlush sends them before the connection closes.
    XTestFakeMotionEvent(display.get(), -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display.get(), static_cast<unsigned>(button), True, CurrentTime);
    XTestFakeButtonEvent(display.get(), static_cast<unsigned>(button), False, CurrentTime);
    XFlush(display.get());
}

bool TypeOnScreen(const std::string& keys) {
    DisplayPtr display = OpenDisplay();
    if (!display) {
        return false;
    }
    for (char key : keys) {
        // Each character is looked up as a keysym name, so only characters that name a keysym
        // themselves can be typed. A character with no keycode ends typing with false after the
        // earlier keys were sent.
        const char name[] = {key, '\0'};
        const KeyCode code = XKeysymToKeycode(display.get(), XStringToKeysym(name));
        if (code == 0) {
            return false;
        }
        XTestFakeKeyEvent(display.get(), code, True, CurrentTime);
        XTestFakeKeyEvent(display.get(), code, False, CurrentTime);
    }
    XFlush(display.get());
    return true;
}

}  // namespace mirel::test
