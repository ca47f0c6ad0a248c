#pragma once

// The watch over page loads. The main window registers a load it starts
// (StartLoadWatch, by the browser kind it goes to); the browser client ends
// the watch when the page has loaded; the watch thread (desk/mainwnd's
// PageLoadWatchdog, which owns the list) marks a load that stays open too
// long and tells the main window, whose browser client then shows its error
// page in its place.
//
// Two threads use the list: the UI thread (the watches started, ended and
// looked up) and the watch thread (the late ones taken). Every use holds
// the list's lock for the list alone, never while calling into the engine
// or a window. The owner keeps the list until every browser of the client
// has closed (the program's watchdog lives as long as main()).

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct LoadWatchRecord {
    // The browser kind the page goes to (a SectionKind, a further kind; -1
    // for the main browser's first page).
    int tab_id = 0;
    // When it was registered, in milliseconds of LoadWatchTick.
    std::uint64_t start_tick = 0;
    // 1 while the load is watched; 0 once it has loaded or timed out.
    int active = 0;
    std::wstring address;
};

// Milliseconds of a clock that only moves forward (64 bits: it never wraps).
std::uint64_t LoadWatchTick();

// How long a page may take to load before the error page takes its place:
// the "page_load_timeout_ms" setting, a whole number of milliseconds from 1
// to 86400000; any other value gives the default. The sections' watchdog
// and the provider sign-in pop-ups use the same limit.
inline constexpr std::uint64_t kPageLoadLimitDefaultMs = 20000;
std::uint64_t PageLoadTimeoutSetting();

class LoadWatchList {
public:
    LoadWatchList() = default;
    LoadWatchList(const LoadWatchList&) = delete;
    LoadWatchList& operator=(const LoadWatchList&) = delete;

    // Watches the load of the address under the id, from now. At most one
    // record per id: a new watch of an id takes its record again.
    void StartLoadWatch(int id, const std::wstring& url);
    // A page has loaded: the first watched load of that address ends.
    // Addresses are compared with their escapes decoded. False when none was
    // watched.
    bool EndLoadWatch(const std::wstring& url);
    // A page has loaded in the browser of the kind: its watched load ends
    // (whatever address it ended at, after a redirect). False when none was
    // watched.
    bool EndLoadWatchOfTab(int id);
    // Whether a load is (or was) watched under the id, and its address.
    bool FindLoadWatch(int id, std::wstring* address) const;
    // At `now`, the watched loads older than limit_ms are marked done; their
    // ids, for the watch thread to report. Each registration times out once.
    std::vector<int> TakeLateLoadWatches(std::uint64_t now, std::uint64_t limit_ms);
    // The tick at which the first of the watched loads becomes late (older
    // than limit_ms); false when no load is watched.
    bool NextLateLoadWatch(std::uint64_t limit_ms, std::uint64_t* due) const;
    // A copy of the records, in the order of their first watch.
    std::vector<LoadWatchRecord> Records() const;

private:
    mutable std::mutex m_LoadWatchLock;
    std::vector<LoadWatchRecord> m_LoadWatchList;
};
