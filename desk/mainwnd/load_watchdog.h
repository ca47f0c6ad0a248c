#pragma once

// The page-load watchdog: a thread that posts WM_MRDK_PAGE_LOAD_TIMEOUT
// (wParam the load's id) to the main window for each watched page load
// (desk/browser/load_watch.h, the list it owns) that has not finished within the limit.
// Installed as the main window's LoadWatchdog; the window starts it at
// start-up and stops it when it is destroyed.
//
// The thread wakes when the first open watch becomes late, or when a load
// is watched, never on a clock of its own: with nothing watched it sleeps,
// and a late load is reported as its limit passes.
//
// The limit is the "page_load_timeout_ms" setting (PageLoadTimeoutSetting,
// desk/browser/load_watch.h; milliseconds, 20000 by default).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "desk/browser/load_watch.h"
#include "desk/shell/load_watchdog_role.h"

class PageLoadWatchdog : public LoadWatchdog {
public:
    static constexpr std::uint64_t kDefaultLimitMs = kPageLoadLimitDefaultMs;

    PageLoadWatchdog();
    // Stops the thread (and waits for it) when it still runs.
    ~PageLoadWatchdog() override;
    PageLoadWatchdog(const PageLoadWatchdog&) = delete;
    PageLoadWatchdog& operator=(const PageLoadWatchdog&) = delete;

    LoadWatchList& Watches() override { return m_Watches; }
    void StartLoadWatch(int id, const std::wstring& url) override;
    // Starts the thread once. When it cannot be started a line on standard
    // output says so, and no load ever times out.
    void Start(win::HWND main_window) override;
    // Asks the thread to end and waits for it: it ends between two scans,
    // never while it holds the list's lock.
    void Stop() override;

    std::uint64_t LimitMs() const { return m_LimitMs; }
    bool Running() const { return m_Thread.joinable(); }
    // How often the thread has woken to look at the watched loads.
    std::uint64_t Wakes() const { return m_Wakes; }

private:
    void Run(win::HWND main_window);

    const std::uint64_t m_LimitMs;
    LoadWatchList m_Watches;
    std::mutex m_StopLock;
    std::condition_variable m_Wake;
    bool m_Stopping = false;
    // A load was watched since the thread last looked.
    bool m_Watched = false;
    std::atomic<std::uint64_t> m_Wakes{0};
    std::thread m_Thread;
};
