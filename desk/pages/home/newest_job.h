#pragma once

// One job at a time, the newest: a page may ask for the member's picture
// thousands of times a second, and each request would otherwise hold a
// thread and a connection until its server answered or timed out. A job
// given while another runs stops that one (its flag is set, which its
// transfer watches) and takes the place of any job still waiting, so at
// most one thread runs and at most one job waits. The thread ends when no
// job is left; the next job starts another.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>

#include "desk/pages/home/worker_set.h"

class NewestJob {
public:
    // The job's flag: set when a newer job or Stop() overtakes it.
    using Job = std::function<void(const std::atomic<bool>& stop)>;

    NewestJob() = default;
    // Stop(), then waits for the thread a bounded time (WorkerSet).
    ~NewestJob();
    NewestJob(const NewestJob&) = delete;
    NewestJob& operator=(const NewestJob&) = delete;

    // Runs `job` once the running one (stopped now) has ended. False when
    // no thread could be started (the job is dropped).
    bool Run(Job job);
    // Stops the running job and drops the waiting one.
    void Stop();
    // Stop(), then joins the thread, waiting at most `bound`; false when it
    // had not ended by then (WorkerSet::StopAll).
    bool StopAndJoin(std::chrono::milliseconds bound);
    // Threads started and not yet joined, and those still working (for
    // tests).
    std::size_t Count() { return workers_.Count(); }
    std::size_t Running() { return workers_.Running(); }

private:
    struct State {
        std::mutex mutex;
        Job waiting;
        std::shared_ptr<std::atomic<bool>> newest_stop;  // the waiting or running job's
        bool working = false;                            // a thread takes jobs
    };
    static void TakeJobs(const std::shared_ptr<State>& state, const WorkerSet::Stop& ending);

    std::shared_ptr<State> state_ = std::make_shared<State>();
    WorkerSet workers_;
};
