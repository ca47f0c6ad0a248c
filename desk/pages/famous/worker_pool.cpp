/*
 * Runs posted jobs on threads started as jobs arrive, each thread looping in Run over one queue
 * that a single mutex guards. idle_ counts the threads waiting for work, so Post starts a thread
 * only when none waits. Stop sets stop_, empties the queue and joins every thread.
 */
#include "desk/pages/famous/worker_pool.h"

namespace famous {

bool WorkerPool::Post(Job job) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stop_) {
        return false;
    }
    jobs_.push_back(std::move(job));
    // A waiting thread is woken instead, and threads_ caps how many are started.
    if (idle_ == 0 && static_cast<int>(running_.size()) < threads_) {
        running_.emplace_back([this] { Run(); });
    } else {
        wake_.notify_one();
    }
    return true;
}

void WorkerPool::DropWaiting() {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.clear();
}

void WorkerPool::Stop() {
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        jobs_.clear();
        threads.swap(running_);
    }
    wake_.notify_all();
    // The join happens after the lock is released, so each Run can relock, see stop_ and return.
    for (std::thread& thread : threads) {
        thread.join();
    }
}

void WorkerPool::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        ++idle_;
        wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        --idle_;
        if (stop_) {
            return;
        }
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job(stop_);
        lock.lock();
    }
}

}  // namespace famous
