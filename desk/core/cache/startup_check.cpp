#include "desk/core/cache/startup_check.h"

#include <system_error>

namespace mirel {

StartupCacheCheck::StartupCacheCheck(HttpFileDownloader& background,
                                     std::chrono::milliseconds answerWait)
    : m_Background(background), m_AnswerWait(answerWait) {}

StartupCacheCheck::~StartupCacheCheck() {
    m_Stop = true;
    if (m_Thread.joinable()) {
        m_Thread.join();
    }
}

void StartupCacheCheck::Start() {
    m_Started = std::chrono::steady_clock::now();
    try {
        m_Thread = std::thread([this] { Work(); });
    } catch (const std::system_error&) {
        Work();
    }
}

void StartupCacheCheck::Work() {
    m_Check.Prepare();
    SetPhase(Phase::kFetching);
    const BrowserCacheCheck::FetchResult fetched = m_Check.FetchServiceVersionFile(m_Stop);
    if (fetched == BrowserCacheCheck::FetchResult::kStopped) {
        End();
        return;
    }
    bool late = false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        late = m_RuntimeStarting;
        if (!late) {
            m_Phase = Phase::kLocal;
        }
    }
    const bool failed = fetched == BrowserCacheCheck::FetchResult::kFailed;
    if (m_Check.CleaningNeeded(failed)) {
        if (late) {
            m_Check.KeepCleaningForNextStart();
        } else {
            m_Check.CleanBrowserFolder();
        }
    }
    SetPhase(Phase::kDone);
    if (failed && !m_Stop) {
        m_Check.QueueBackgroundFetch(m_Background);
    }
    End();
}

void StartupCacheCheck::End() {
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Phase = Phase::kDone;
        m_Ended = true;
    }
    m_Changed.notify_all();
}

void StartupCacheCheck::SetPhase(Phase phase) {
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Phase = phase;
    }
    m_Changed.notify_all();
}

void StartupCacheCheck::WaitBeforeRuntime() {
    const auto deadline = m_Started + m_AnswerWait;
    std::unique_lock<std::mutex> lock(m_Mutex);
    while (m_Phase != Phase::kDone) {
        if (m_Phase == Phase::kLocal) {
            m_Changed.wait(lock);
        } else if (m_Changed.wait_until(lock, deadline) == std::cv_status::timeout &&
                   m_Phase == Phase::kFetching) {
            break;
        }
    }
    m_RuntimeStarting = true;
}

bool StartupCacheCheck::WaitForEnd(std::chrono::milliseconds bound) {
    std::unique_lock<std::mutex> lock(m_Mutex);
    return m_Changed.wait_for(lock, bound, [this] { return m_Ended; });
}

}  // namespace mirel
