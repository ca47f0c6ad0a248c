/*
 * Keeps one program-wide copy of the main window's parts, set at start-up and read afterwards;
 * page loads are watched only when a watchdog is installed.
 */
#include "desk/shell/collaborators.h"

namespace {

MainFrameParts g_parts;

}  // namespace

void SetMainFrameParts(const MainFrameParts& parts) {
    g_parts = parts;
}

const MainFrameParts& GetMainFrameParts() {
    return g_parts;
}

// Does nothing without a watchdog, so callers need not check.
void WatchPageLoad(int id, const std::wstring& url) {
    if (LoadWatchdog* watchdog = g_parts.watchdog) {
        watchdog->StartLoadWatch(id, url);
    }
}
