#pragma once

#include <atomic>
#include <mutex>

// What the caller's thread and the two threads of one run share: the stop
// mark, the connection a thread may be blocked on (a stop shuts it down so a
// blocked connect, send or receive returns at once) and the run's phase.
class RunControl {
public:
    enum class StopResult { kNotRunning, kStoppedSettingUp, kStoppedReceiving };

    // Marks the run stopped and shuts its connection down. With
    // only_before_receiving, a run that has started receiving is left alone.
    StopResult Stop(bool only_before_receiving);
    bool Stopped() const { return stopped_.load(std::memory_order_acquire); }

    // The connection a thread is about to use; false when the run is stopped.
    bool Attach(int socket);
    // Called before the connection is closed, so a stop never touches a
    // descriptor number that may already belong to someone else.
    void Detach(int socket);

    // Enters the receiving phase; false when the run was stopped first.
    bool SetReceiving();
    bool Receiving() const;

    // The run has ended or is past the point where a stop could still hold it.
    void End();
    bool Ended() const;
    // Neither ended nor stopped: a new run of the same task must wait.
    bool Active() const;

private:
    mutable std::mutex mutex_;
    std::atomic<bool> stopped_{false};
    bool receiving_ = false;
    bool ended_ = false;
    int socket_ = -1;
};
