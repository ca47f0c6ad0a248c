/*
 * Keeps a run's stop mark, phase and attached connection under one mutex, so a stop from another
 * thread either finds no connection or shuts down the one attached. A thread calls Attach before
 * it blocks on a connection and Detach before closing it; SetReceiving and Attach fail once
 * stopped, and after End every Stop returns kNotRunning.
 */
#include "grablet/run_control.h"

#include <sys/socket.h>

RunControl::StopResult RunControl::Stop(bool only_before_receiving) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ended_ || stopped_.load(std::memory_order_relaxed)) {
        return StopResult::kNotRunning;
    }
    if (only_before_receiving && receiving_) {
        return StopResult::kNotRunning;
    }
    // The release store pairs with the acquire load in Stopped(), which reads without the mutex.
    stopped_.store(true, std::memory_order_release);
    if (socket_ >= 0) {
        shutdown(socket_, SHUT_RDWR);
    }
    return receiving_ ? StopResult::kStoppedReceiving : StopResult::kStoppedSettingUp;
}

bool RunControl::Attach(int socket) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Checked under Stop's mutex: a connection attached after a stop is refused instead of
    // escaping its shutdown.
    if (stopped_.load(std::memory_order_relaxed)) {
        return false;
    }
    socket_ = socket;
    return true;
}

void RunControl::Detach(int socket) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (socket_ == socket) {
        socket_ = -1;
    }
}

bool RunControl::SetReceiving() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopped_.load(std::memory_order_relaxed)) {
        return false;
    }
    receiving_ = true;
    return true;
}

bool RunControl::Receiving() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return receiving_;
}

void RunControl::End() {
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
}

bool RunControl::Ended() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return ended_;
}

bool RunControl::Active() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return !ended_ && !stopped_.load(std::memory_order_relaxed);
}
