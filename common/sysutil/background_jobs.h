#pragma once

// Work off the UI thread (the account side's and the code-search page's
// requests): jobs run one after the other on a thread of their own. A job that has something for
// the windows posts it to the UI thread itself (win::PostTask). Jobs still queued when the object
// goes are dropped; the running one is waited for, and told to stop early through StopFlag.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class BackgroundJobs {
public:
    BackgroundJobs() = default;
    ~BackgroundJobs();
    BackgroundJobs(const BackgroundJobs&) = delete;
    BackgroundJobs& operator=(const BackgroundJobs&) = delete;

    void Add(std::function<void()> job);
    // Waits until every job added so far has run.
    void Drain();
    // Set once the object is going: a running job that can stop early (a
    // transfer's progress callback) looks at it.
    const std::atomic<bool>* StopFlag() const { return &m_Abandon; }

private:
    void Run();

    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::condition_variable m_Idle;
    std::deque<std::function<void()>> m_Jobs;
    bool m_Running = false;
    bool m_Stopping = false;
    std::atomic<bool> m_Abandon{false};
    std::thread m_Thread;
};
