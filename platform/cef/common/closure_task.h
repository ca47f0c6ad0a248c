#pragma once

#include <functional>

#include "platform/cef/cef_task.h"

namespace cef_tasks {

// A task that runs a function; for the layer's own posts.
class ClosureTask : public CefTask {
public:
    explicit ClosureTask(std::function<void()> fn) : fn_(std::move(fn)) {}
    void Execute() override { fn_(); }

private:
    std::function<void()> fn_;
    IMPLEMENT_REFCOUNTING(ClosureTask);
};

inline CefRefPtr<CefTask> Closure(std::function<void()> fn) {
    return new ClosureTask(std::move(fn));
}

}  // namespace cef_tasks
