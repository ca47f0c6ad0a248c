#pragma once

// The bytes pages may download on their own (no user's input on the page
// just before the request, no dialog: page_add_bound.h) in a span of time.
// The bounds on runs and waiting tasks (download_queue.h) keep a page's
// flood from holding threads and sockets, not from writing: a page asking
// again as each paper lands filled a disk at the network's speed.
//
// A run of a page's task starts only when the most it may write (a paper's
// bound) is left, and holds that reservation until the run really ends (it
// finishes or fails, the user pauses or removes it, or it becomes the user's
// on a resume); then what it wrote is charged at the time it ends, once, and
// the rest goes back. A run that is stopped and taken back (the delete's
// question answered "no") keeps its reservation through the question and
// after it, even when it has to wait for a place again.
//
// The span is a day, the last 24 hours of the real clock (a sliding sum:
// what ended runs wrote in them, each charge leaving 24 hours after its
// run ended), sleep of the machine included: a paper is some megabytes and
// tens at the most, so a day of a student's papers stays far below
// kBytesPerSpan, while a page that downloads on its own in a loop writes no
// more than that in any 24 hours to the user's disk. MirelDesk lives in the
// tray for days: the bound refills as charges leave the span. What the user
// asks for, chooses or resumes is never counted.
//
// Used under the list's lock.

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

// The clock the page bounds read; tests give their own, so no test waits a
// whole span.
using PageClock = std::function<std::chrono::steady_clock::time_point()>;

// The real clock of the page bounds: the time since the machine started,
// its sleep included (CLOCK_BOOTTIME), so a day is a day of the user's, not
// of the machine's waking hours, and setting the date moves nothing.
inline std::chrono::steady_clock::time_point RealTimeNow() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec)));
}

class PageByteBudget {
public:
    static constexpr uint64_t kBytesPerSpan = uint64_t{1} << 30;
    static constexpr std::chrono::hours kSpan{24};

    // What is left of the span's bound, the runs' reservations taken off.
    uint64_t Left() { return Unspent() - std::min(Unspent(), m_ReservedBytes); }
    // What is left once every run now holding a reservation has ended
    // without writing: a request below a paper's bound of it waits for no
    // run, it can never start this span.
    uint64_t Unspent() {
        Expire();
        return m_Bound - std::min(m_Bound, m_Spent);
    }
    // What the runs that ended in the last span wrote.
    uint64_t Spent() {
        Expire();
        return m_Spent;
    }

    bool Holds(int id) const { return m_Reserved.count(id) > 0; }

    // Reserves `bytes` for the task's run: true when it holds a reservation
    // already (a run taken back keeps its own); false, reserving nothing,
    // when less is left.
    bool Reserve(int id, uint64_t bytes) {
        if (Holds(id)) {
            return true;
        }
        if (Left() < bytes) {
            return false;
        }
        m_Reserved[id] = bytes;
        m_ReservedBytes += bytes;
        return true;
    }

    // The task's run has really ended with `written` bytes in its files:
    // they are charged now (no more than it reserved) and the rest goes
    // back. Nothing for a task holding no reservation, so a byte is never
    // charged twice.
    void Settle(int id, uint64_t written) {
        const auto it = m_Reserved.find(id);
        if (it == m_Reserved.end()) {
            return;
        }
        Charge(std::min(written, it->second));
        m_ReservedBytes -= it->second;
        m_Reserved.erase(it);
    }

    // The tasks holding a reservation.
    std::vector<int> ReservedIds() const {
        std::vector<int> ids;
        for (const auto& entry : m_Reserved) {
            ids.push_back(entry.first);
        }
        return ids;
    }

    // For tests: a smaller bound, and a clock of their own.
    void SetBound(uint64_t bound) { m_Bound = bound; }
    void SetClock(PageClock clock) { m_Clock = std::move(clock); }

private:
    // Charges within a minute of an entry's first share it, so the span
    // holds no more entries than a day has minutes however many runs end;
    // the entry leaves the span with its last charge, never before it.
    static constexpr std::chrono::minutes kChargeGrain{1};

    struct Charged {
        std::chrono::steady_clock::time_point first;
        std::chrono::steady_clock::time_point last;
        uint64_t bytes;
    };

    void Charge(uint64_t bytes) {
        Expire();
        if (bytes == 0) {
            return;
        }
        const auto now = m_Clock();
        if (!m_Charges.empty() && now - m_Charges.back().first < kChargeGrain) {
            m_Charges.back().last = now;
            m_Charges.back().bytes += bytes;
        } else {
            m_Charges.push_back({now, now, bytes});
        }
        m_Spent += bytes;
    }

    // Charges older than the span leave it; reservations of runs still
    // going are charged when they end.
    void Expire() {
        const auto now = m_Clock();
        while (!m_Charges.empty() && now - m_Charges.front().last >= kSpan) {
            m_Spent -= m_Charges.front().bytes;
            m_Charges.pop_front();
        }
    }

    PageClock m_Clock = RealTimeNow;
    uint64_t m_Bound = kBytesPerSpan;
    // What the charges in the span add up to.
    uint64_t m_Spent = 0;
    std::deque<Charged> m_Charges;
    uint64_t m_ReservedBytes = 0;
    std::unordered_map<int, uint64_t> m_Reserved;
};
