#pragma once

// Top-level windows as the X server maps them, watched from outside the
// programs measured: one measure of "the window is shown" for MirelDesk and
// for the floor alike, whatever either program's own clock or answers say.

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace bench {

class MapWatch {
public:
    using Clock = std::chrono::steady_clock;

    // Starts watching the display of DISPLAY; Running() says whether it could.
    MapWatch();
    ~MapWatch();
    MapWatch(const MapWatch&) = delete;
    MapWatch& operator=(const MapWatch&) = delete;

    bool Running() const { return running_; }

    // When the first top-level window of `pid` (its _NET_WM_PID) at least
    // `min_width` wide was mapped; waits up to `timeout_ms` for it.
    std::optional<Clock::time_point> FirstMapOf(pid_t pid, int min_width, int timeout_ms);

private:
    struct Mapped {
        pid_t pid;
        int width;
        Clock::time_point at;
    };
    struct Connection;

    void Watch();

    std::unique_ptr<Connection> connection_;
    int wake_[2] = {-1, -1};
    bool running_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Mapped> mapped_;
    std::thread thread_;
};

}  // namespace bench
