/*
 * Runs queued jobs in order on one worker thread, started by the first Add. m_Mutex guards the
 * queue and both flags, m_Wake wakes the worker, and m_Idle wakes Drain after each job.
 */
#include "common/sysutil/background_jobs.h"

#include <utility>

BackgroundJobs::~BackgroundJobs() {
    // Set before the lock is taken, so a running job sees it without waiting for the lock.
    m_Abandon = true;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stopping = true;
        // Queued jobs are dropped, not run.
        m_Jobs.clear();
    }
    m_Wake.notify_all();
    if (m_Thread.joinable()) {
        m_Thread.join();
    }
}

void BackgroundJobs::Add(std::function<void()> job) {
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Jobs.push_back(std::move(job));
        if (!m_Thread.joinable()) {
            m_Thread = std::thread([this] { Run(); });
        }
    }
    m_Wake.notify_all();
}

void BackgroundJobs::Drain() {
    std::unique_lock<std::mutex> lock(m_Mutex);
    // Returns at once when no job was ever added.
    m_Idle.wait(lock, [this] { return m_Jobs.empty() && !m_Running; });
}

void BackgroundJobs::Run() {
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;) {
        m_Wake.wait(lock, [this] { return m_Stopping || !m_Jobs.empty(); });
        if (m_Stopping) {
            break;
        }
        std::function<void()> job = std::move(m_Jobs.front());
        m_Jobs.pop_front();
        m_Running = true;
        // Unlocked while the job runs, so Add and Drain are not held up by it.
        lock.unlock();
        job();
        lock.lock();
        m_Running = false;
        m_Idle.notify_all();
    }
    m_Running = false;
    m_Idle.notify_all();
}
