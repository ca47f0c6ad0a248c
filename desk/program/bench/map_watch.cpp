/*
 * Records, on a thread of its own, each top-level window the X server maps: the pid from its
 * _NET_WM_PID, its width and when the event was read. The constructor opens the display, asks the
 * root window for substructure events and starts Watch. Watch drains the queued events, then polls
 * the X connection and a pipe; the destructor writes a byte to that pipe to end the thread, then
 * joins it. FirstMapOf waits under the mutex it shares with Watch, and since records are never
 * removed, a map seen before the call still counts.
 */
#include "desk/program/bench/map_watch.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace bench {

namespace {

// A window may go between its map and the look at it: that error is
// expected and says only that the window is gone.
int IgnoreError(Display*, XErrorEvent*) {
    return 0;
}

// Gives 0 when the property is absent, not 32-bit or not a single item; Xlib hands 32-bit data
// back as unsigned long, hence the cast.
pid_t WindowPid(Display* display, Window window, Atom pid_atom) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    pid_t pid = 0;
    if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data && format == 32 && count == 1) {
        pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
    }
    if (data) {
        XFree(data);
    }
    return pid;
}

}  // namespace

struct MapWatch::Connection {
    Display* display = nullptr;
    Atom pid_atom = None;
    ~Connection() {
        if (display) {
            XCloseDisplay(display);
        }
    }
};

MapWatch::MapWatch() : connection_(std::make_unique<Connection>()) {
    connection_->display = XOpenDisplay(nullptr);
    // On failure running_ stays false and no thread starts, so the destructor has nothing to join.
    if (!connection_->display || pipe2(wake_, O_CLOEXEC) != 0) {
        return;
    }
    XSetErrorHandler(IgnoreError);
    Display* display = connection_->display;
    connection_->pid_atom = XInternAtom(display, "_NET_WM_PID", False);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    running_ = true;
    thread_ = std::thread([this] { Watch(); });
}

MapWatch::~MapWatch() {
    if (thread_.joinable()) {
        const char stop = 0;
        (void)!write(wake_[1], &stop, 1);
        thread_.join();
    }
    for (int fd : wake_) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

void MapWatch::Watch() {
    Display* display = connection_->display;
    pollfd waits[2] = {{ConnectionNumber(display), POLLIN, 0}, {wake_[0], POLLIN, 0}};
    for (;;) {
        // Xlib may already hold read events in its buffer, and those would not wake poll, so the
        // queue is emptied before each wait.
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            // The time is taken as the event is read: this thread waits on
            // nothing else, so it is the time of the map within a wake-up.
            const Clock::time_point at = Clock::now();
            if (event.type != MapNotify || event.xmap.override_redirect) {
                continue;
            }
            const pid_t pid = WindowPid(display, event.xmap.window, connection_->pid_atom);
            XWindowAttributes attributes{};
            // A window already gone gets width 0, which any positive min_width rejects.
            const int width = XGetWindowAttributes(display, event.xmap.window, &attributes)
                                  ? attributes.width
                                  : 0;
            std::lock_guard<std::mutex> lock(mutex_);
            mapped_.push_back(Mapped{pid, width, at});
            changed_.notify_all();
        }
        if (poll(waits, 2, -1) < 0 || (waits[1].revents & POLLIN)) {
            return;
        }
    }
}

std::optional<MapWatch::Clock::time_point> MapWatch::FirstMapOf(pid_t pid, int min_width,
                                                                int timeout_ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    std::optional<Clock::time_point> first;
    // The predicate is checked before any wait, and mapped_ is in map order, so the earliest match
    // wins; a timeout leaves nullopt.
    changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
        for (const Mapped& m : mapped_) {
            if (m.pid == pid && m.width >= min_width) {
                first = m.at;
                return true;
            }
        }
        return false;
    });
    return first;
}

}  // namespace bench
