#pragma once

// A window that frees itself tells its keeper once that it is closing,
// whichever way it closes first (a button, the title bar, its keeper, its
// owner going).

#include <functional>
#include <utility>

namespace mirel {

// Calls `notice` and empties it, so that later calls do nothing.
inline void RunOnce(std::function<void()>& notice) {
    std::function<void()> once = std::move(notice);
    notice = nullptr;
    if (once) {
        once();
    }
}

}  // namespace mirel
