/*
 * Runs the one GLib loop of the UI thread and the nested loops stacked on it, with a task queue
 * that other threads feed. g_loops holds every running loop from the outermost to the innermost,
 * so a quit can end all of them; the quit flag and code stay set until the outermost
 * RunMessageLoop returns. PostTask appends to g_tasks under g_task_mutex and keeps at most one
 * idle source pending, and RunOnUiThread builds a blocking call on top of it. Nested loops waiting
 * for a window are kept in g_destroy_waiters, and WakeDestroyWaiters ends them.
 */
#include "platform/win/ui/message_loop.h"

#include <glib.h>
#include <gtk/gtk.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/glib/gobject_ptr.h"
#include "platform/win/ui/internal.h"
#include "platform/win/ui/window.h"

namespace win {

namespace {

std::once_flag g_init_once;
std::atomic<bool> g_initialised{false};
// Starts as true, so IsHeadless reports headless until InitUi has picked GTK.
bool g_headless = true;
bool g_init_result = false;
std::thread::id g_ui_thread;

// Loop state, UI thread only.
std::vector<GMainLoop*> g_loops;
// Set by DoQuit; cleared only by RunMessageLoop once no loop is left running, so every nested loop
// still sees the quit.
bool g_quit_pending = false;
int g_quit_code = 0;
// A multimap, because several nested loops may wait for the same window.
std::multimap<HWND, GMainLoop*> g_destroy_waiters;

std::mutex g_task_mutex;
std::deque<std::function<void()>> g_tasks;
bool g_task_scheduled = false;

void ScheduleTasksLocked();

// One task per turn of the loop, the next one scheduled before it runs: a
// task that opens a modal window runs a nested loop, and that loop must still
// run the tasks queued behind it (posted messages, another process's
// requests), as a modal loop on Windows dispatches what is already queued.
gboolean RunTasks(gpointer) {
    std::function<void()> task;
    {
        std::lock_guard<std::mutex> lock(g_task_mutex);
        // Cleared before anything else, so a PostTask made while the task below runs schedules a
        // new source instead of relying on this one.
        g_task_scheduled = false;
        if (g_tasks.empty()) {
            return G_SOURCE_REMOVE;
        }
        task = std::move(g_tasks.front());
        g_tasks.pop_front();
        if (!g_tasks.empty()) {
            ScheduleTasksLocked();
        }
    }
    // Runs outside the lock, so the task may call PostTask, or run a nested loop that calls
    // RunTasks again, without deadlocking on g_task_mutex.
    task();
    return G_SOURCE_REMOVE;
}

// With g_task_mutex held.
void ScheduleTasksLocked() {
    if (g_task_scheduled) {
        return;
    }
    g_task_scheduled = true;
    GSource* source = g_idle_source_new();
    // Default priority instead of the idle default, so queued tasks are not held back behind
    // ordinary idle work.
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, RunTasks, nullptr, nullptr);
    g_source_attach(source, nullptr);
    // The context keeps its own reference; the source is freed once RunTasks returns
    // G_SOURCE_REMOVE.
    g_source_unref(source);
}

void DoQuit(int code) {
    g_quit_pending = true;
    g_quit_code = code;
    for (GMainLoop* loop : g_loops) {
        g_main_loop_quit(loop);
    }
}

}  // namespace

bool InitUi(UiMode mode) {
    std::call_once(g_init_once, [mode] {
        g_ui_thread = std::this_thread::get_id();
        // Only in Auto mode, and only when the variable is exactly "1"; any other value leaves the
        // choice to the display check.
        const char* forced = std::getenv("MIREL_UI_HEADLESS");
        bool want_headless = mode == UiMode::Headless ||
                             (mode == UiMode::Auto && forced && std::strcmp(forced, "1") == 0);
        if (want_headless) {
            g_headless = true;
            g_init_result = true;
        } else if (gtk_init_check(nullptr, nullptr)) {
            detail::WatchForeignDestruction();
            g_headless = false;
            g_init_result = true;
        } else {
            g_headless = true;
            // No display: Gtk mode fails, while Auto still succeeds and runs headless.
            g_init_result = mode != UiMode::Gtk;
        }
        // Set last, so another thread that sees it also sees the mode that was chosen.
        g_initialised = true;
    });
    return g_init_result;
}

bool IsUiInitialised() {
    return g_initialised;
}

bool IsHeadless() {
    return g_headless;
}

bool IsUiThread() {
    return g_initialised && std::this_thread::get_id() == g_ui_thread;
}

int RunMessageLoop() {
    // Not yet initialised: InitUi runs, and the calling thread becomes the UI thread if it is the
    // first to call it.
    if (!IsUiThread()) {
        InitUi();
    }
    // A quit that arrived while no loop was running makes this call return at once with that code.
    if (!g_quit_pending) {
        glib::GMainLoopPtr loop(g_main_loop_new(nullptr, FALSE));
        g_loops.push_back(loop.get());
        g_main_loop_run(loop.get());
        g_loops.pop_back();
    }
    int code = g_quit_code;
    // Only the outermost loop resets the quit; a nested call returns the code and leaves the quit
    // pending for the loops beneath it.
    if (g_loops.empty()) {
        g_quit_pending = false;
        g_quit_code = 0;
    }
    return code;
}

void QuitMessageLoop(int code) {
    if (IsUiThread()) {
        DoQuit(code);
        return;
    }
    PostTask([code] { DoQuit(code); });
}

void PostQuitMessage(int code) {
    QuitMessageLoop(code);
}

bool IsQuitPending() {
    return g_quit_pending;
}

bool RunLoopUntilDestroyed(HWND hwnd) {
    // A window that is already gone counts as destroyed, so the call returns true without running
    // a loop.
    if (!IsWindow(hwnd)) {
        return true;
    }
    if (g_quit_pending) {
        return false;
    }
    glib::GMainLoopPtr loop(g_main_loop_new(nullptr, FALSE));
    // The iterator is kept so that exactly this entry is erased, even when other loops wait for
    // the same window.
    auto waiter = g_destroy_waiters.emplace(hwnd, loop.get());
    g_loops.push_back(loop.get());
    g_main_loop_run(loop.get());
    g_loops.pop_back();
    g_destroy_waiters.erase(waiter);
    return !g_quit_pending;
}

void PumpMessages(int max_ms) {
    // Milliseconds to microseconds; with max_ms 0 the ready work is drained once and the loop ends
    // at the first clock check.
    gint64 deadline = g_get_monotonic_time() + static_cast<gint64>(max_ms) * 1000;
    do {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        if (g_get_monotonic_time() >= deadline) {
            break;
        }
        // Sleeps a millisecond between drains, so waiting until the deadline does not spin the
        // processor.
        g_usleep(1000);
    } while (true);
}

bool PumpUntil(const std::function<bool()>& done, int timeout_ms) {
    gint64 deadline = g_get_monotonic_time() + static_cast<gint64>(timeout_ms) * 1000;
    // A timer, so that an iteration that waits for work wakes up to look at
    // the condition and the clock; other threads may change either.
    struct Tick {
        guint id = g_timeout_add(
            5, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
        ~Tick() { g_source_remove(id); }
    } tick;
    while (!done()) {
        if (g_get_monotonic_time() >= deadline) {
            // Checks once more at the deadline, so a condition that turned true in the last
            // iteration still counts.
            return done();
        }
        g_main_context_iteration(nullptr, TRUE);
    }
    return true;
}

void PostTask(std::function<void()> task) {
    std::lock_guard<std::mutex> lock(g_task_mutex);
    g_tasks.push_back(std::move(task));
    ScheduleTasksLocked();
}

// Blocks the caller until the UI thread has run the task; the mutex, cv and done captured by
// reference live on this stack until done is seen.
void RunOnUiThread(const std::function<void()>& task) {
    if (!g_initialised || IsUiThread()) {
        task();
        return;
    }
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    PostTask([&] {
        task();
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        cv.notify_one();
    });
    std::unique_lock<std::mutex> lock(mutex);
    cv.wait(lock, [&] { return done; });
}

namespace detail {

bool RunNestedLoop(GMainLoop* loop) {
    if (g_quit_pending) {
        return false;
    }
    g_loops.push_back(loop);
    g_main_loop_run(loop);
    g_loops.pop_back();
    return !g_quit_pending;
}

// Called by DestroyWindow once the window is gone.
void WakeDestroyWaiters(HWND hwnd) {
    // Only quits the loops; each waiter's entry is erased by its own RunLoopUntilDestroyed once
    // its loop returns.
    auto range = g_destroy_waiters.equal_range(hwnd);
    for (auto it = range.first; it != range.second; ++it) {
        g_main_loop_quit(it->second);
    }
}

}  // namespace detail

}  // namespace win
