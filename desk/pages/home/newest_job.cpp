/*
 * Runs at most one job at a time on a WorkerSet thread, keeping only the newest job given. All
 * coordination goes through a State shared with the thread, guarded by its mutex. It holds the
 * waiting job, the stop flag of the newest job and whether a thread is taking jobs. Run publishes
 * a job and starts a thread only when none is working; the thread's loop takes jobs until none
 * waits.
 */
#include "desk/pages/home/newest_job.h"

#include <utility>

NewestJob::~NewestJob() {
    // Stop sets the flag of the running job; StopAll is then called without a bound.
    Stop();
    workers_.StopAll();
}

bool NewestJob::Run(Job job) {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        if (state_->newest_stop) {
            // The job that was newest until now, running or waiting, is told to stop.
            state_->newest_stop->store(true);
        }
        state_->newest_stop = std::make_shared<std::atomic<bool>>(false);
        state_->waiting = std::move(job);
        // The working thread takes the new job when its current one returns.
        if (state_->working) {
            return true;
        }
        state_->working = true;
    }
    // The thread holds its own shared_ptr, so State lives on while the thread runs.
    std::shared_ptr<State> state = state_;
    if (workers_.Start([state](const WorkerSet::Stop& ending) { TakeJobs(state, ending); })) {
        return true;
    }
    std::lock_guard<std::mutex> lock(state_->mutex);
    // No thread started, so the flag and the job are reset under the lock, and a later Run starts
    // a thread again.
    state_->working = false;
    state_->waiting = nullptr;
    return false;
}

void NewestJob::Stop() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (state_->newest_stop) {
        state_->newest_stop->store(true);
    }
    state_->waiting = nullptr;
}

bool NewestJob::StopAndJoin(std::chrono::milliseconds bound) {
    Stop();
    return workers_.StopAll(bound);
}

void NewestJob::TakeJobs(const std::shared_ptr<State>& state, const WorkerSet::Stop& ending) {
    for (;;) {
        Job job;
        std::shared_ptr<std::atomic<bool>> stop;
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            // working is cleared under the same lock that finds no job. Run either sees working
            // still set before this check, so the job is taken, or sees it cleared and starts a
            // thread.
            if (!state->waiting || ending.requested.load()) {
                state->working = false;
                return;
            }
            job = std::move(state->waiting);
            state->waiting = nullptr;
            stop = state->newest_stop;
        }
        // The job runs outside the lock with the flag current when it was taken; a later Run or
        // Stop sets that flag.
        job(*stop);
    }
}
