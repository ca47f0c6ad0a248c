/*
 * Runs window and windowless timers as GLib timeout sources on the UI thread's main loop. SetTimer
 * and KillTimer hop to the UI thread, where g_timers maps each (window, id) pair to its timer and
 * source. Fire looks the pair up again on every tick, so a timer killed, re-armed or orphaned in
 * the meantime is caught by its key and not by a stale map entry. DestroyWindow calls
 * KillAllTimers so that no tick reaches a freed window.
 */
#include <glib.h>

#include <map>
#include <utility>

#include "platform/win/ui/internal.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/window.h"

namespace win {

namespace {

struct Timer {
    HWND hwnd;
    UINT_PTR id;
    TIMERPROC proc;
    guint source;
};

// UI thread only.
std::map<std::pair<HWND, UINT_PTR>, Timer> g_timers;
// Windowless timers ignore the id they are given and take the next number from this counter, so
// each such call gets its own key.
UINT_PTR g_next_free_id = 0x7F00;

gboolean Fire(gpointer data) {
    auto key = *static_cast<std::pair<HWND, UINT_PTR>*>(data);
    auto it = g_timers.find(key);
    if (it == g_timers.end()) {
        return G_SOURCE_REMOVE;
    }
    Timer timer = it->second;
    // The timer outlived its window. It is dropped on its next tick without calling anything.
    if (timer.hwnd && !detail::Find(timer.hwnd)) {
        g_timers.erase(it);
        return G_SOURCE_REMOVE;
    }
    auto tick = static_cast<DWORD>(g_get_monotonic_time() / 1000);
    if (timer.proc) {
        timer.proc(timer.hwnd, WM_TIMER, timer.id, tick);
    } else {
        detail::Dispatch(timer.hwnd, WM_TIMER, timer.id, 0);
    }
    // The handler may have killed or re-armed this timer: only a timer that
    // still owns this source keeps it.
    auto again = g_timers.find(key);
    return again != g_timers.end() && again->second.source == timer.source ? G_SOURCE_CONTINUE
                                                                           : G_SOURCE_REMOVE;
}

void FreeKey(gpointer data) {
    delete static_cast<std::pair<HWND, UINT_PTR>*>(data);
}

UINT_PTR SetTimerOnUi(HWND hwnd, UINT_PTR id, UINT elapse_ms, TIMERPROC proc) {
    if (hwnd && !detail::Find(hwnd)) {
        return 0;
    }
    if (!hwnd) {
        id = g_next_free_id++;
    }
    auto key = std::make_pair(hwnd, id);
    auto it = g_timers.find(key);
    if (it != g_timers.end()) {
        g_source_remove(it->second.source);
        g_timers.erase(it);
    }
    // A zero interval is raised to 1 ms.
    guint interval = elapse_ms < 1 ? 1 : elapse_ms;
    guint source = g_timeout_add_full(G_PRIORITY_DEFAULT, interval, Fire,
                                      new std::pair<HWND, UINT_PTR>(key), FreeKey);
    g_timers[key] = Timer{hwnd, id, proc, source};
    return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimerOnUi(HWND hwnd, UINT_PTR id) {
    auto it = g_timers.find(std::make_pair(hwnd, id));
    if (it == g_timers.end()) {
        return FALSE;
    }
    guint source = it->second.source;
    g_timers.erase(it);
    g_source_remove(source);
    return TRUE;
}

}  // namespace

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse_ms, TIMERPROC proc) {
    if (!IsUiInitialised()) {
        InitUi();
    }
    UINT_PTR result = 0;
    RunOnUiThread([&] { result = SetTimerOnUi(hwnd, id, elapse_ms, proc); });
    return result;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    BOOL result = FALSE;
    RunOnUiThread([&] { result = KillTimerOnUi(hwnd, id); });
    return result;
}

namespace detail {

void KillAllTimers(HWND hwnd) {
    for (auto it = g_timers.begin(); it != g_timers.end();) {
        if (it->first.first == hwnd) {
            g_source_remove(it->second.source);
            it = g_timers.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace detail

}  // namespace win
