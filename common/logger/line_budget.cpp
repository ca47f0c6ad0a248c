/*
 * Each Take counts one place under one mutex, restarting its span when it is new or an hour old,
 * and builds the note after releasing the lock.
 */
#include "common/logger/line_budget.h"

#include <utility>

namespace {

// Trailing zeros are stripped first: 1000 becomes 1 (true), and 1200 becomes 12 (false).
bool IsPowerOfTen(uint64_t n) {
    while (n >= 10 && n % 10 == 0) {
        n /= 10;
    }
    return n == 1;
}

}  // namespace

bool LineBudget::Take(const void* place, std::string& note) {
    uint64_t times = 0;
    uint64_t dropped = 0;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        const auto now = m_Clock();
        Place& counted = m_Places[place];
        // A place whose asked count is 0 is newly made by the map. The dropped count survives a
        // new span, so that span's first line reports it.
        if (counted.asked == 0 || now - counted.start >= kSpan) {
            counted.start = now;
            counted.asked = 0;
        }
        times = ++counted.asked;
        if (times > kFullLines && !IsPowerOfTen(times)) {
            ++counted.dropped;
            return false;
        }
        dropped = std::exchange(counted.dropped, 0);
    }
    note.clear();
    if (times > kFullLines) {
        note = " (the " + std::to_string(times) + "th time; only some are logged)";
    } else if (dropped > 0) {
        note = " (" + std::to_string(dropped) + " such lines before this one were not logged)";
    }
    return true;
}

void LineBudget::SetClock(Clock clock) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Clock = std::move(clock);
}
