#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "desk/core/cache/cache_check.h"

namespace mirel {

// The browser cache check as the start runs it: on a thread of its own
// beside the display's connection and the skin. The browser runtime's start
// waits for the check up to its cleaning; the version file's fetch is
// bounded, and a service that does not send it in time counts as a failed
// fetch. The background fetch a failed one queues (with its size request)
// serves later starts only, so the runtime does not wait for it.
class StartupCacheCheck {
public:
    explicit StartupCacheCheck(HttpFileDownloader& background);
    // Ends a fetch still on its way and waits for the thread.
    ~StartupCacheCheck();
    StartupCacheCheck(const StartupCacheCheck&) = delete;
    StartupCacheCheck& operator=(const StartupCacheCheck&) = delete;

    // Starts the check; without a thread for it, it runs here, whole.
    void Start();
    // Called before the browser runtime opens the browser folder: returns
    // once the check has cleaned what it had to. From then on the check
    // deletes nothing.
    void WaitBeforeRuntime();
    // Waits until the check has ended, at most `bound`; true when it has.
    bool WaitForEnd(std::chrono::milliseconds bound);

private:
    void Work();

    HttpFileDownloader& m_Background;
    BrowserCacheCheck m_Check;
    std::atomic<bool> m_Stop{false};
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    bool m_Cleaned = false;  // the check's part before the runtime is over
    bool m_Ended = false;
    std::thread m_Thread;
};

}  // namespace mirel
