#include "common/logger/line_budget.h"

namespace {

bool IsPowerOfTen(uint64_t n) {
    while (n >= 10 && n % 10 == 0) {
        n /= 10;
    }
    return n == 1;
}

}  // namespace

bool LineBudget::Take(const void* place, std::string& note) {
    uint64_t times = 0;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        times = ++m_Asked[place];
    }
    if (times <= kFullLines) {
        note.clear();
        return true;
    }
    if (!IsPowerOfTen(times)) {
        return false;
    }
    note = " (the " + std::to_string(times) + "th time; only some are logged)";
    return true;
}
