#pragma once

// A bound on the lines one place of a log may write, for lines that outside
// input can cause without end (a page's refused requests: the bridge's
// BridgeRefusal, the downloads' refusals): pages and frames of other hosts
// can make the same refusal happen millions of times, and each would be a
// line on disk, pushing the lines that matter out of the rotated log. In
// each span (an hour) a place writes its first lines in full, then only now
// and then (its 100th, 1,000th, 10,000th... time in the span) with how
// often it was asked; the next span starts afresh, its first line saying
// how many lines the place left out before it, so a program that runs for
// days still logs a refusal that comes long after a flood. Other lines are
// not counted here. Standard library only: the web processes build it too.

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

class LineBudget {
public:
    static constexpr uint64_t kFullLines = 10;
    static constexpr std::chrono::hours kSpan{1};
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // Whether the line asked for at `place` (its format: one per place in the
    // code) is written; `note` is then what to add to it, empty for the
    // full lines that follow no left-out ones.
    bool Take(const void* place, std::string& note);

    // For tests: a clock of their own.
    void SetClock(Clock clock);

private:
    struct Place {
        std::chrono::steady_clock::time_point start;
        uint64_t asked = 0;    // in the span
        uint64_t dropped = 0;  // not written since the last line written
    };

    std::mutex m_Mutex;
    Clock m_Clock = [] { return std::chrono::steady_clock::now(); };
    std::unordered_map<const void*, Place> m_Places;
};
