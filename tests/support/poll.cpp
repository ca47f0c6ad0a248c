/*
 * Asks the predicate, and if it is false checks a steady-clock deadline, then sleeps 50 ms. `done`
 * is therefore always asked at least once, even with a timeout of 0.
 */
#include "tests/support/poll.h"

#include <chrono>
#include <thread>

namespace mirel::test {

bool Poll(const std::function<bool()>& done, int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

}  // namespace mirel::test
