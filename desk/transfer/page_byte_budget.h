#pragma once

// The bytes pages may download on their own (no dialog, no user's choice
// behind them) in a span of time. The bounds on runs and waiting tasks
// (download_queue.h) keep a page's flood from holding threads and sockets,
// not from writing: a page asking again as each paper lands filled a disk at
// the network's speed.
//
// A run of a page's task starts only when the most it may write (a paper's
// bound) is left, and holds that reservation until the run really ends (it
// finishes or fails, the user pauses or removes it, or it becomes the user's
// on a resume); then what it wrote is charged to the span it ends in, once,
// and the rest goes back. A run that is stopped and taken back (the delete's
// question answered "no") keeps its reservation through the question and
// after it, even when it has to wait for a place again.
//
// The span is a day: a paper is some megabytes and tens at the most, so a
// day of a student's papers stays far below kBytesPerSpan, while a page that
// downloads on its own in a loop writes no more than that in a day to the
// user's disk. MirelDesk lives in the tray for days: the bound refills as
// each span ends. What the user chooses or resumes is never counted.
//
// Used under the list's lock.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

// The clock the page bounds read; tests give their own, so no test waits a
// whole span.
using PageClock = std::function<std::chrono::steady_clock::time_point()>;

class PageByteBudget {
public:
    static constexpr uint64_t kBytesPerSpan = uint64_t{1} << 30;
    static constexpr std::chrono::hours kSpan{24};

    PageByteBudget() : m_SpanStart(m_Clock()) {}

    // What is left of the span's bound, the runs' reservations taken off.
    uint64_t Left() { return Unspent() - std::min(Unspent(), m_ReservedBytes); }
    // What is left once every run now holding a reservation has ended
    // without writing: a request below a paper's bound of it waits for no
    // run, it can never start this span.
    uint64_t Unspent() {
        Roll();
        return m_Bound - std::min(m_Bound, m_Spent);
    }
    // What the span's ended runs wrote.
    uint64_t Spent() {
        Roll();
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
    // they are charged to this span (no more than it reserved) and the rest
    // goes back. Nothing for a task holding no reservation, so a byte is
    // never charged twice.
    void Settle(int id, uint64_t written) {
        const auto it = m_Reserved.find(id);
        if (it == m_Reserved.end()) {
            return;
        }
        Roll();
        m_Spent += std::min(written, it->second);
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
    void SetClock(PageClock clock) {
        m_Clock = std::move(clock);
        m_SpanStart = m_Clock();
    }

private:
    // A new span begins once the last one has passed; reservations of runs
    // still going carry over, to be charged where they end.
    void Roll() {
        const auto now = m_Clock();
        if (now - m_SpanStart >= kSpan) {
            m_SpanStart = now;
            m_Spent = 0;
        }
    }

    PageClock m_Clock = [] { return std::chrono::steady_clock::now(); };
    std::chrono::steady_clock::time_point m_SpanStart;
    uint64_t m_Bound = kBytesPerSpan;
    uint64_t m_Spent = 0;
    uint64_t m_ReservedBytes = 0;
    std::unordered_map<int, uint64_t> m_Reserved;
};
