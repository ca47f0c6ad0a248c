/*
 * Runs each piece of work on its own thread, with a stop flag and a done flag that the thread
 * shares. Start records the thread; threads that have finished are joined at the next Start.
 * StopAll raises every flag and waits on one condition variable under a single deadline.
 * workers_mutex_ guards the list, while the Shared mutex pairs the done flag with the ended
 * notification.
 */
#include "desk/pages/home/worker_set.h"

#include <algorithm>
#include <system_error>

WorkerSet::WorkerSet() : shared_(std::make_shared<Shared>()) {}

WorkerSet::~WorkerSet() {
    StopAll();
}

std::shared_ptr<WorkerSet::Stop> WorkerSet::Start(Work work) {
    JoinEnded();
    auto stop = std::make_shared<Stop>();
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread;
    try {
        // The thread holds its own copy of shared_, so a thread detached by StopAll can still lock
        // and notify after the set is gone. done is set under shared->mutex, so a waiter in
        // StopAll cannot check the flag and then miss the notify.
        thread = std::thread([work = std::move(work), stop, done, shared = shared_] {
            work(*stop);
            std::lock_guard<std::mutex> lock(shared->mutex);
            done->store(true);
            shared->ended.notify_all();
        });
    } catch (const std::system_error&) {
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(workers_mutex_);
    workers_.push_back(Worker{stop, done, std::move(thread)});
    return stop;
}

void WorkerSet::StopOne(const std::shared_ptr<Stop>& stop) {
    if (stop) {
        stop->requested.store(true);
    }
}

void WorkerSet::JoinEnded() {
    std::vector<Worker> ended;
    {
        std::lock_guard<std::mutex> lock(workers_mutex_);
        // Running workers keep their order at the front. The ended ones are moved out and joined
        // after the lock is released, so no join happens while the list is locked.
        auto first_ended = std::stable_partition(workers_.begin(), workers_.end(),
                                                 [](const Worker& w) { return !w.done->load(); });
        std::move(first_ended, workers_.end(), std::back_inserter(ended));
        workers_.erase(first_ended, workers_.end());
    }
    for (Worker& worker : ended) {
        worker.thread.join();
    }
}

bool WorkerSet::StopAll(std::chrono::milliseconds bound) {
    std::vector<Worker> workers;
    {
        std::lock_guard<std::mutex> lock(workers_mutex_);
        // The list is emptied under the lock and then waited on without it; workers started
        // meanwhile go into the fresh list.
        workers.swap(workers_);
    }
    // Every flag is raised before any wait, so the threads wind down together within the one
    // deadline.
    for (Worker& worker : workers) {
        worker.stop->requested.store(true);
    }
    const auto deadline = std::chrono::steady_clock::now() + bound;
    bool all_ended = true;
    for (Worker& worker : workers) {
        std::unique_lock<std::mutex> lock(shared_->mutex);
        if (!shared_->ended.wait_until(lock, deadline, [&] { return worker.done->load(); })) {
            all_ended = false;
            lock.unlock();
            worker.thread.detach();
            continue;
        }
        lock.unlock();
        worker.thread.join();
    }
    return all_ended;
}

std::size_t WorkerSet::Count() {
    std::lock_guard<std::mutex> lock(workers_mutex_);
    return workers_.size();
}

std::size_t WorkerSet::Running() {
    std::lock_guard<std::mutex> lock(workers_mutex_);
    std::size_t running = 0;
    for (const Worker& worker : workers_) {
        running += worker.done->load() ? 0 : 1;
    }
    return running;
}
