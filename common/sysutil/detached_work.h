#pragma once

// Work that nobody joins: for a job whose owner may go before it ends (a
// window closed while its post is in flight). The work holds only what it
// owns and is asked to end through a flag of its own; the program's end
// waits a bounded time for every such work, so none is cut off in the
// middle of a write, and none holds the exit up for long.

#include <chrono>
#include <functional>

namespace mirel {

// Runs `work` on a thread of its own; false (the work dropped) when no
// thread can be started.
bool RunDetached(std::function<void()> work);

// Waits until every detached work has ended, at most `bound`; false when
// some still runs then (it is left to end by itself).
bool WaitForDetachedWork(std::chrono::milliseconds bound);

}  // namespace mirel
