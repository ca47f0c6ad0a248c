#pragma once

// The bytes a run of the program lets pages download on their own (no
// dialog, no user's choice behind them). The bounds on runs and waiting
// tasks (download_queue.h) keep a page's flood from holding threads and
// sockets, not from writing: a page asking again as each paper lands filled
// a disk at the network's speed. So a run of a page's task starts only
// when the most it may write (a paper's bound) is left, reserves it, and
// gives back what it did not write when it ends; once less is left, the
// page's requests are refused and logged. What the user chooses or resumes
// is never counted.
//
// Used under the list's lock.

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

class PageByteBudget {
public:
    // A paper is tens of megabytes at the most: this is a run's whole day
    // of them, and room for the runs a page may have at once.
    static constexpr uint64_t kBytesPerRun = uint64_t{1} << 30;

    uint64_t Left() const { return m_Bound - std::min(m_Bound, m_Charged); }

    bool HasRoomFor(uint64_t bytes) const { return Left() >= bytes; }

    // Reserves `bytes` for the task's run; false, reserving nothing, when
    // less is left.
    bool Reserve(int id, uint64_t bytes) {
        if (!HasRoomFor(bytes)) {
            return false;
        }
        m_Charged += bytes;
        m_Reserved[id] += bytes;
        return true;
    }

    // The task's run has ended, or the task is the user's now, with
    // `written` bytes on disk: what it reserved beyond them is given back.
    void Settle(int id, uint64_t written) {
        const auto it = m_Reserved.find(id);
        if (it == m_Reserved.end()) {
            return;
        }
        m_Charged -= it->second - std::min(written, it->second);
        m_Reserved.erase(it);
    }

    // The tasks holding a reservation.
    std::vector<int> ReservedIds() const {
        std::vector<int> ids;
        for (const auto& [id, bytes] : m_Reserved) {
            ids.push_back(id);
        }
        return ids;
    }

    // For tests: a smaller bound.
    void SetBound(uint64_t bound) { m_Bound = bound; }

private:
    uint64_t m_Bound = kBytesPerRun;
    uint64_t m_Charged = 0;
    std::unordered_map<int, uint64_t> m_Reserved;
};
