#include "desk/mainwnd/startup_tail.h"

#include <utility>

#include "platform/win/ui/message_loop.h"

void StartupTail::Add(std::function<void()> job) {
    state_->jobs.push_back(std::move(job));
    if (state_->released) {
        Schedule(state_);
    }
}

void StartupTail::Release() {
    if (state_->released) {
        return;
    }
    state_->released = true;
    Schedule(state_);
}

void StartupTail::Schedule(const std::shared_ptr<State>& state) {
    if (state->running || state->jobs.empty()) {
        return;
    }
    state->running = true;
    std::weak_ptr<State> weak = state;
    win::PostTask([weak] {
        std::shared_ptr<State> alive = weak.lock();
        if (!alive) {
            return;
        }
        alive->running = false;
        if (alive->jobs.empty()) {
            return;
        }
        std::function<void()> job = std::move(alive->jobs.front());
        alive->jobs.pop_front();
        // The next one on a later turn, even when this one opens a modal
        // loop: posted tasks run inside it too.
        Schedule(alive);
        job();
    });
}
