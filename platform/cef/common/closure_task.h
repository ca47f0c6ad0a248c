#pragma once

#include <functional>
#include <utility>

#include "platform/cef/cef_task.h"

namespace cef_tasks {

// A task that runs a function; for the layer's own posts.
inline CefRefPtr<CefTask> Closure(std::function<void()> fn) {
    return CefCreateClosureTask(std::move(fn));
}

}  // namespace cef_tasks
