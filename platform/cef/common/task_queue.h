#pragma once

// The queues behind CefPostTask: one that feeds a GLib main context (the UI
// thread of the browser process, the main thread of a web process) and one
// thread with a queue of its own (the IO thread).

#include <glib.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "platform/cef/cef_task.h"

namespace cef_tasks {

// Runs tasks on the thread that owns a main context, in posting order.
class MainContextQueue {
public:
    // Binds the queue to the calling thread and the thread-default (or
    // global default) main context.
    void Start();
    // Drops pending tasks; later posts fail.
    void Stop();
    bool Post(CefRefPtr<CefTask> task, int64_t delay_ms);
    bool RunsOnCurrentThread() const;

private:
    static gboolean Dispatch(gpointer self);
    void RunPending();

    mutable std::mutex mutex_;
    std::deque<CefRefPtr<CefTask>> pending_;
    bool scheduled_ = false;
    bool running_ = false;
    GMainContext* context_ = nullptr;
    std::thread::id owner_;
};

// A thread of the layer with its own queue of plain and delayed tasks.
class TaskThread {
public:
    ~TaskThread() { Stop(); }
    void Start();
    // Joins the thread; tasks not yet run are dropped.
    void Stop();
    bool Post(CefRefPtr<CefTask> task, int64_t delay_ms);
    bool RunsOnCurrentThread() const;

private:
    void Run();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<CefRefPtr<CefTask>> ready_;
    std::multimap<std::chrono::steady_clock::time_point, CefRefPtr<CefTask>> delayed_;
    bool running_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace cef_tasks
