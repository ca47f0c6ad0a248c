/*
 * Each method holds the list's lock for one pass over the records and reads the clock before
 * taking it. Records are only added, by StartLoadWatch, and never removed: ending or timing out
 * only clears active, so FindLoadWatch and Records still see ended loads. NextLateLoadWatch tells
 * the watch thread the earliest tick at which TakeLateLoadWatches will find a late load.
 */
#include "desk/browser/load_watch.h"

#include <chrono>
#include <cstdlib>
#include <string>

#include "desk/browser/web_client_addresses.h"
#include "platform/win/settings.h"

std::uint64_t PageLoadTimeoutSetting() {
    constexpr std::uint64_t kLongest = 24ull * 60 * 60 * 1000;
    const std::string text = mirel::GetSetting("page_load_timeout_ms", "");
    // Only plain digits pass, so a sign or a space gives the default; at most 9 digits keeps the
    // value below 10^9, so strtoull cannot overflow.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos ||
        text.size() > 9) {
        return kPageLoadLimitDefaultMs;
    }
    const std::uint64_t value = std::strtoull(text.c_str(), nullptr, 10);
    // Zero and values above one day fall back: "0" and "90000000" give 20000, while "30000" gives
    // 30000.
    return value >= 1 && value <= kLongest ? value : kPageLoadLimitDefaultMs;
}

std::uint64_t LoadWatchTick() {
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

void LoadWatchList::StartLoadWatch(int id, const std::wstring& url) {
    const std::uint64_t now = LoadWatchTick();
    std::lock_guard<std::mutex> lock(m_LoadWatchLock);
    for (LoadWatchRecord& record : m_LoadWatchList) {
        if (record.tab_id == id) {
            record.start_tick = now;
            record.active = 1;
            record.address = url;
            return;
        }
    }
    m_LoadWatchList.push_back({id, now, 1, url});
}

bool LoadWatchList::EndLoadWatch(const std::wstring& url) {
    // The loaded address is decoded once, outside the lock; each watched address is decoded as it
    // is compared.
    const std::wstring loaded = DecodedAddress(url);
    std::lock_guard<std::mutex> lock(m_LoadWatchLock);
    for (LoadWatchRecord& record : m_LoadWatchList) {
        // Only the first active match ends, so two kinds watching the same address end one load
        // per call.
        if (record.active && DecodedAddress(record.address) == loaded) {
            record.active = 0;
            return true;
        }
    }
    return false;
}

bool LoadWatchList::EndLoadWatchOfTab(int id) {
    std::lock_guard<std::mutex> lock(m_LoadWatchLock);
    for (LoadWatchRecord& record : m_LoadWatchList) {
        if (record.tab_id == id && record.active) {
            record.active = 0;
            return true;
        }
    }
    return false;
}

bool LoadWatchList::FindLoadWatch(int id, std::wstring* address) const {
    std::lock_guard<std::mutex> lock(m_LoadWatchLock);
    for (const LoadWatchRecord& record : m_LoadWatchList) {
        if (record.tab_id == id) {
            if (address) {
                *address = record.address;
            }
            return true;
        }
    }
    return false;
}

std::vector<int> LoadWatchList::TakeLateLoadWatches(std::uint64_t now, std::uint64_t limit_ms) {
    std::vector<int> late;
    std::lock_guard<std::mutex> lock(m_LoadWatchLock);
    for (LoadWatchRecord& record : m_LoadWatchList) {
        // A start after `now` (a tick read before the record was renewed)
        // is no time at all, never a wrapped-around age.
        if (record.active && now > record.start_tick && now - record.start_tick > limit_ms) {
            record.active = 0;
            late.push_back(record.tab_id);
        }
    }
    return late;
}

bool LoadWatchList::NextLateLoadWatch(std::uint64_t limit_ms, std::uint64_t* due) const {
    bool any = false;
    std::lock_guard<std::mutex> lock(m_LoadWatchLock);
    for (const LoadWatchRecord& record : m_LoadWatchList) {
        if (!record.active) {
            continue;
        }
        // One past the limit, to match the strict test in TakeLateLoadWatches: a start at 1000
        // with limit 20000 is due at 21001, since at 21000 its age is exactly 20000 and not yet
        // late.
        const std::uint64_t late = record.start_tick + limit_ms + 1;
        if (!any || late < *due) {
            *due = late;
        }
        any = true;
    }
    return any;
}

std::vector<LoadWatchRecord> LoadWatchList::Records() const {
    std::lock_guard<std::mutex> lock(m_LoadWatchLock);
    return m_LoadWatchList;
}
