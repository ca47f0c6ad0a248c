#pragma once

// What start-up leaves until the first page has been asked for: work the
// user need not wait for before the window shows and the first page's
// request leaves (the tray icon, the updater, the microphone, the secondary
// windows, the sign-in window). The jobs wait for Release, then run one per
// turn of the loop, so that the engine's own messages pass between them; a
// job added after the release runs on a later turn.

#include <deque>
#include <functional>
#include <memory>

class StartupTail {
public:
    // Jobs that have not run when the tail goes never run.
    StartupTail() = default;
    StartupTail(const StartupTail&) = delete;
    StartupTail& operator=(const StartupTail&) = delete;

    void Add(std::function<void()> job);
    // Lets the jobs run; later calls change nothing.
    void Release();
    bool Released() const { return state_->released; }
    // Jobs not yet run.
    std::size_t Waiting() const { return state_->jobs.size(); }

private:
    struct State {
        std::deque<std::function<void()>> jobs;
        bool released = false;
        bool running = false;
    };
    static void Schedule(const std::shared_ptr<State>& state);

    std::shared_ptr<State> state_ = std::make_shared<State>();
};
