/*
 * Keeps one count of detached works under a mutex: RunDetached raises it, the thread lowers it and
 * wakes the waiters once its work returns, and WaitForDetachedWork sleeps until the count reaches
 * zero or its bound passes.
 */
#include "common/sysutil/detached_work.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace mirel {

namespace {

struct Running {
    std::mutex mutex;
    std::condition_variable ended;
    int count = 0;
};

// Never destroyed: a work may still end while the program's statics go.
Running& TheRunning() {
    static Running* running = new Running;
    return *running;
}

}  // namespace

bool RunDetached(std::function<void()> work) {
    Running& running = TheRunning();
    {
        std::lock_guard<std::mutex> lock(running.mutex);
        // Raised before the thread starts, so a wait that begins right after already counts this
        // work.
        ++running.count;
    }
    try {
        std::thread([&running, work = std::move(work)] {
            work();
            std::lock_guard<std::mutex> lock(running.mutex);
            --running.count;
            running.ended.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        // No thread was made, so the count raised above is taken back.
        std::lock_guard<std::mutex> lock(running.mutex);
        --running.count;
        return false;
    }
    return true;
}

bool WaitForDetachedWork(std::chrono::milliseconds bound) {
    Running& running = TheRunning();
    std::unique_lock<std::mutex> lock(running.mutex);
    return running.ended.wait_for(lock, bound, [&] { return running.count == 0; });
}

}  // namespace mirel
