/*
 * Runs BrowserCacheCheck on its own thread and lets other threads wait on two stages through one
 * mutex and condition variable. m_Cleaned is set once CheckAndClean returns, and m_Ended once any
 * background fetch is queued. m_Stop, passed to the fetch, cuts it short when the object is
 * destroyed.
 */
#include "desk/core/cache/startup_check.h"

#include <system_error>

namespace mirel {

StartupCacheCheck::StartupCacheCheck(HttpFileDownloader& background) : m_Background(background) {}

StartupCacheCheck::~StartupCacheCheck() {
    // Set before the join so that a fetch still running ends early.
    m_Stop = true;
    if (m_Thread.joinable()) {
        m_Thread.join();
    }
}

void StartupCacheCheck::Start() {
    try {
        m_Thread = std::thread([this] { Work(); });
    } catch (const std::system_error&) {
        // Without a thread, Work runs whole here, so both waits return at once.
        Work();
    }
}

void StartupCacheCheck::Work() {
    const BrowserCacheCheck::Outcome outcome = m_Check.CheckAndClean(m_Stop);
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Set whatever the outcome, so WaitBeforeRuntime never blocks past CheckAndClean.
        m_Cleaned = true;
    }
    m_Changed.notify_all();
    if (outcome.fetch == BrowserCacheCheck::FetchResult::kFailed && !m_Stop) {
        m_Check.QueueBackgroundFetch(m_Background);
    }
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Ended = true;
    }
    m_Changed.notify_all();
}

void StartupCacheCheck::WaitBeforeRuntime() {
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Changed.wait(lock, [this] { return m_Cleaned; });
}

bool StartupCacheCheck::WaitForEnd(std::chrono::milliseconds bound) {
    std::unique_lock<std::mutex> lock(m_Mutex);
    return m_Changed.wait_for(lock, bound, [this] { return m_Ended; });
}

}  // namespace mirel
