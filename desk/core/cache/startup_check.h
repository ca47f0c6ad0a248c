#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "desk/core/cache/cache_check.h"

namespace mirel {

// The browser cache check as the start runs it: on a thread of its own
// beside the start, so that a service that is slow to send its version file,
// or never sends it, does not hold up the window. The browser runtime's
// start waits for the check's local work (the update folder, a cleaning left
// from the last start) and for the version file only a short while. An
// answer that comes later is still used: a cleaning it calls for is done by
// the next start, before the runtime opens the folder.
class StartupCacheCheck {
public:
    // How long the runtime's start waits for the version file, counted from
    // the check's start: a service that answers at all mostly answers within it.
    static constexpr std::chrono::milliseconds kAnswerWait{300};

    explicit StartupCacheCheck(HttpFileDownloader& background,
                               std::chrono::milliseconds answerWait = kAnswerWait);
    // Ends a fetch still on its way and waits for the thread.
    ~StartupCacheCheck();
    StartupCacheCheck(const StartupCacheCheck&) = delete;
    StartupCacheCheck& operator=(const StartupCacheCheck&) = delete;

    // Starts the check; without a thread for it, it runs here, whole.
    void Start();
    // Called before the browser runtime opens the browser folder: returns
    // once the check is done, or while it still waits for the version file
    // after the answer's wait. From then on the check deletes nothing.
    void WaitBeforeRuntime();
    // Waits until the check has ended, at most `bound`; true when it has.
    bool WaitForEnd(std::chrono::milliseconds bound);

private:
    enum class Phase {
        kLocal,     // the folders, a cleaning: the runtime waits for it
        kFetching,  // the version file is on its way
        kDone,
    };
    void Work();
    void SetPhase(Phase phase);
    // The thread's work is over (the background fetch queued, if any).
    void End();

    HttpFileDownloader& m_Background;
    const std::chrono::milliseconds m_AnswerWait;
    BrowserCacheCheck m_Check;
    std::atomic<bool> m_Stop{false};
    std::chrono::steady_clock::time_point m_Started;
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    Phase m_Phase = Phase::kLocal;
    bool m_RuntimeStarting = false;
    bool m_Ended = false;
    std::thread m_Thread;
};

}  // namespace mirel
