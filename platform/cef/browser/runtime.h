#pragma once

// The browser process's runtime: the engine's web context, the application
// object, the UI and IO task queues and the live browsers.

#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <string>

#include "platform/cef/cef_app.h"
#include "platform/cef/common/task_queue.h"
#include "platform/glib/gobject_ptr.h"
#include "platform/win/mutex.h"

namespace cef_browser {

class BrowserImpl;

struct Runtime {
    CefRefPtr<CefApp> app;
    CefSettings settings;
    glib::GObjectPtr<WebKitWebContext> context;
    glib::GObjectPtr<WebKitWebsiteDataManager> data_manager;
    std::string extensions_dir;
    int next_process_index = 0;
    std::map<int, CefRefPtr<BrowserImpl>> browsers;
    // Held while this process uses the cache folder's website data.
    win::MutexHandle data_lock;
    // The website data and disk cache of a process that found the cache
    // folder in use by another; removed at shutdown.
    std::string private_data_dir;
};

// The runtime between CefInitialize and CefShutdown; null otherwise.
Runtime* GetRuntime();

cef_tasks::MainContextQueue& UiQueue();
cef_tasks::TaskThread& IoThread();

// Cookie changes asked of the global cookie manager that the engine has not
// finished yet (UI thread).
bool CookieChangesInFlight();

// Runs fn now when called on the UI thread, else posts it there.
void RunOnUi(std::function<void()> fn);

}  // namespace cef_browser
