#pragma once

// Waiting in tests for something another process or thread does.

#include <functional>

namespace mirel::test {

// Asks `done` every 50 ms until it answers true (true) or `timeout_ms` has
// passed (false).
bool Poll(const std::function<bool()>& done, int timeout_ms);

}  // namespace mirel::test
