#pragma once

// A bound on the lines one place of a log may write, for lines that outside
// input can cause without end (a page's refused requests: the bridge's
// BridgeRefusal, the downloads' refusals): pages and frames of other hosts
// can make the same refusal happen millions of times, and each would be a
// line on disk, pushing the lines that matter out of the rotated log. A
// place writes its first lines in full, then only now and then (its 100th,
// 1,000th, 10,000th... time) with how often it was asked. Other lines are
// not counted here. Standard library only: the web processes build it too.

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

class LineBudget {
public:
    static constexpr uint64_t kFullLines = 10;

    // Whether the line asked for at `place` (its format: one per place in the
    // code) is written; `note` is then what to add to it, empty for the
    // full lines.
    bool Take(const void* place, std::string& note);

private:
    std::mutex m_Mutex;
    std::unordered_map<const void*, uint64_t> m_Asked;
};
