#pragma once

// Work handed to one of the layer's threads. In the browser process TID_UI
// is the GTK main loop of the main thread and TID_IO (as well as TID_FILE,
// TID_DB and TID_CACHE) a thread of the layer with its own queue; in a web
// process TID_RENDERER is that process's main loop. Tasks posted to one
// thread run in the order they were posted.

#include <cstdint>
#include <functional>
#include <utility>

#include "platform/cef/cef_types.h"

class CefTask : public CefBase {
public:
    virtual void Execute() = 0;
};

namespace cef_tasks {

class ClosureTask : public CefTask {
public:
    explicit ClosureTask(std::function<void()> fn) : fn_(std::move(fn)) {}
    void Execute() override { fn_(); }

private:
    std::function<void()> fn_;
    IMPLEMENT_REFCOUNTING(ClosureTask);
};

}  // namespace cef_tasks

// A task that runs the function (the name of the engine API's wrapper).
inline CefRefPtr<CefTask> CefCreateClosureTask(std::function<void()> closure) {
    return new cef_tasks::ClosureTask(std::move(closure));
}

// True when the caller runs on that thread.
bool CefCurrentlyOn(CefThreadId thread_id);
// False when the thread does not exist (not started or shut down); the task
// is then released without running.
bool CefPostTask(CefThreadId thread_id, CefRefPtr<CefTask> task);
bool CefPostDelayedTask(CefThreadId thread_id, CefRefPtr<CefTask> task, int64_t delay_ms);
