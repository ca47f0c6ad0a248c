#pragma once

// The page-load watchdog: a thread that looks at the watched page loads
// (desk/browser/load_watch.h) twice a second and posts
// WM_MRDK_PAGE_LOAD_TIMEOUT (wParam the load's id) to the main window for
// each one that has not finished within the limit. Installed as the main
// window's LoadWatchdog; the window starts it at start-up and stops it when
// it is destroyed.
//
// The limit is the "page_load_timeout_ms" setting (milliseconds, 20000 by
// default).

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "desk/mainwnd/collaborators.h"

class PageLoadWatchdog : public LoadWatchdog {
public:
    static constexpr std::uint64_t kDefaultLimitMs = 20000;
    static constexpr std::uint64_t kPeriodMs = 500;

    PageLoadWatchdog();
    // Stops the thread (and waits for it) when it still runs.
    ~PageLoadWatchdog() override;
    PageLoadWatchdog(const PageLoadWatchdog&) = delete;
    PageLoadWatchdog& operator=(const PageLoadWatchdog&) = delete;

    void StartLoadWatch(int id, const std::wstring& url) override;
    // Starts the thread once. When it cannot be started a line on standard
    // output says so, and no load ever times out.
    void Start(win::HWND main_window) override;
    // Asks the thread to end and waits for it: it ends between two scans,
    // never while it holds the list's lock.
    void Stop() override;

    std::uint64_t LimitMs() const { return m_LimitMs; }
    bool Running() const { return m_Thread.joinable(); }

private:
    void Run(win::HWND main_window);

    const std::uint64_t m_LimitMs;
    std::mutex m_StopLock;
    std::condition_variable m_Wake;
    bool m_Stopping = false;
    std::thread m_Thread;
};

// The limit of the "page_load_timeout_ms" setting: a whole number of
// milliseconds from 1 to 86400000; any other value gives the default.
std::uint64_t PageLoadTimeoutSetting();
