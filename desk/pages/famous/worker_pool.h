#pragma once

// A few threads that run the page's network work off the user-interface
// thread. Jobs wait in a queue; Stop asks the running ones to end (each
// job looks at the stop mark, and the list requests abort their transfer
// on it), drops the waiting ones and joins every thread. No thread is ever
// killed, so none dies holding a lock the closing window needs; the wait is
// bounded by the requests' own time-outs.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace famous {

class WorkerPool {
public:
    using Job = std::function<void(const std::atomic<bool>& stop)>;

    explicit WorkerPool(int threads) : threads_(threads) {}
    ~WorkerPool() { Stop(); }
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Queues the job; false (the job dropped) once stopped. Threads are
    // started on the first jobs, up to the pool's size.
    bool Post(Job job);
    // Drops the jobs not yet begun (those that are superseded).
    void DropWaiting();
    // Ends the pool for good; safe to call twice.
    void Stop();
    bool Stopped() const { return stop_; }

private:
    void Run();

    const int threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::vector<std::thread> running_;
    int idle_ = 0;
    std::atomic<bool> stop_{false};
};

}  // namespace famous
