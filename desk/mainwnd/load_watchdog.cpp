/*
 * Runs a thread that posts a timeout message to the main window for each watched page load that
 * outlasts the limit. Between scans it sleeps until the next deadline, a new watch or a stop.
 * StartLoadWatch and Stop change their flags under m_StopLock before notifying, so a wake cannot
 * fall between the thread's check and its wait. The destructor calls Stop, which joins the thread.
 */
#include "desk/mainwnd/load_watchdog.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <system_error>

#include "desk/browser/load_watch.h"
#include "desk/core/posted/mrdk_messages.h"
#include "platform/win/ui/window.h"

PageLoadWatchdog::PageLoadWatchdog() : m_LimitMs(PageLoadTimeoutSetting()) {}

PageLoadWatchdog::~PageLoadWatchdog() {
    Stop();
}

void PageLoadWatchdog::StartLoadWatch(int id, const std::wstring& url) {
    m_Watches.StartLoadWatch(id, url);
    {
        std::lock_guard<std::mutex> lock(m_StopLock);
        // Set under the same lock the thread waits with; otherwise the notify could land before
        // the thread sleeps and be missed until the next deadline.
        m_Watched = true;
    }
    m_Wake.notify_all();
}

void PageLoadWatchdog::Start(win::HWND main_window) {
    if (m_Thread.joinable()) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_StopLock);
        // Clears an earlier Stop so a restarted thread does not end at once.
        m_Stopping = false;
    }
    try {
        m_Thread = std::thread(&PageLoadWatchdog::Run, this, main_window);
    } catch (const std::system_error& error) {
        std::printf("start thread failed,errno:%d\n", error.code().value());
    }
}

void PageLoadWatchdog::Stop() {
    {
        std::lock_guard<std::mutex> lock(m_StopLock);
        m_Stopping = true;
    }
    m_Wake.notify_all();
    if (m_Thread.joinable()) {
        m_Thread.join();
    }
}

void PageLoadWatchdog::Run(win::HWND main_window) {
    std::unique_lock<std::mutex> lock(m_StopLock);
    while (!m_Stopping) {
        m_Watched = false;
        // The scan runs unlocked, so StartLoadWatch and Stop are not held up by list work.
        lock.unlock();
        ++m_Wakes;
        const std::uint64_t now = LoadWatchTick();
        for (int id : m_Watches.TakeLateLoadWatches(now, m_LimitMs)) {
            // Posted, never sent: the window may be busy, or gone.
            win::PostMessageW(main_window, WM_MRDK_PAGE_LOAD_TIMEOUT,
                              static_cast<win::WPARAM>(static_cast<std::intptr_t>(id)), 0);
        }
        std::uint64_t due = 0;
        const bool watching = m_Watches.NextLateLoadWatch(m_LimitMs, &due);
        lock.lock();
        const auto woken = [this] { return m_Stopping || m_Watched; };
        if (!watching) {
            m_Wake.wait(lock, woken);
        } else {
            const std::uint64_t at = LoadWatchTick();
            // Waits until the next deadline, or 1 ms once it has passed: due 20500 at 20000 waits
            // 500 ms, due 19990 waits 1 ms.
            m_Wake.wait_for(lock, std::chrono::milliseconds(due > at ? due - at : 1), woken);
        }
    }
}
