#pragma once

// Threads of the home lists and the user panel that are asked to end, never
// killed: each gets a stop flag that its transfers watch, and ends by
// itself. Ended threads are joined at the next start, so their handles do
// not pile up; a stop waits for every thread a bounded time.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class WorkerSet {
public:
    // What a thread is told: its flag, set when it is asked to end.
    struct Stop {
        std::atomic<bool> requested{false};
    };
    using Work = std::function<void(const Stop& stop)>;

    WorkerSet();
    // Stops every thread, waiting up to kDefaultBound.
    ~WorkerSet();
    WorkerSet(const WorkerSet&) = delete;
    WorkerSet& operator=(const WorkerSet&) = delete;

    static constexpr std::chrono::milliseconds kDefaultBound{3000};

    // Runs the work on a thread of its own; threads that have ended are
    // joined first. Returns the thread's flag (for StopOne), or null when
    // no thread could be started.
    std::shared_ptr<Stop> Start(Work work);
    // Asks one thread to end, without waiting for it.
    static void StopOne(const std::shared_ptr<Stop>& stop);
    // Asks every thread to end and joins them, waiting at most `bound` in
    // all. A thread still running then is left to end by itself (it holds
    // nothing of this set); false in that case.
    bool StopAll(std::chrono::milliseconds bound = kDefaultBound);
    // Threads started and not yet joined (for tests).
    std::size_t Count();
    // Threads whose work has not ended (for tests).
    std::size_t Running();

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable ended;
    };
    struct Worker {
        std::shared_ptr<Stop> stop;
        std::shared_ptr<std::atomic<bool>> done;
        std::thread thread;
    };
    void JoinEnded();

    std::shared_ptr<Shared> shared_;
    std::mutex workers_mutex_;
    std::vector<Worker> workers_;
};
