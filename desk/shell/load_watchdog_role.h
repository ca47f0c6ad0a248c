#pragma once

// The watch over the section pages' loads as the main window calls it.
// desk/mainwnd/load_watchdog.h implements it (PageLoadWatchdog).

#include <string>

#include "desk/browser/load_watch.h"
#include "platform/win/ui/types.h"

// The watch over section page loads (20 s limit; desk/mainwnd/load_watchdog.h).
class LoadWatchdog {
public:
    virtual ~LoadWatchdog() = default;
    // The watched loads, which the main window's browser client ends as
    // pages load: kept as long as the watchdog, which outlives that
    // client's browsers.
    virtual LoadWatchList& Watches() = 0;
    virtual void StartLoadWatch(int id, const std::wstring& url) = 0;
    // Starts the watch thread, which posts its time-outs to the main window.
    virtual void Start(win::HWND main_window) = 0;
    virtual void Stop() = 0;
};
