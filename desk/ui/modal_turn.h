#pragma once

// Pages ask for modal windows (the folder chooser, the Save and open
// dialogs, prompts) by message, and their messages keep arriving while a
// modal window runs its loop: each request would open its window inside the
// previous one's loop, until the stack runs out. So one window of a kind at
// a time: a request while one of its kind is open brings that one forward
// and is dropped, with a log line. UI thread only.

#include <functional>
#include <map>
#include <string>

class ModalTurn;

// The kinds whose window is open now. The program keeps one for all the
// places that open such windows, so that the rule holds across them; each
// test keeps its own.
class ModalTurns {
public:
    ModalTurns() = default;
    ModalTurns(const ModalTurns&) = delete;
    ModalTurns& operator=(const ModalTurns&) = delete;

private:
    friend class ModalTurn;

    struct OpenWindow {
        std::function<void()> forward;
        unsigned dropped = 0;
    };

    std::map<std::wstring, OpenWindow> open_;
};

class ModalTurn {
public:
    // Takes the turn of `kind` (the name the log shows: "folder chooser", a
    // prompt's text) in `turns` (borrowed, outlives the turn) when no window
    // of the kind is open; otherwise brings the open one forward.
    ModalTurn(ModalTurns& turns, std::wstring kind);
    // Gives the turn back; logs how many requests were dropped meanwhile.
    ~ModalTurn();
    ModalTurn(const ModalTurn&) = delete;
    ModalTurn& operator=(const ModalTurn&) = delete;

    // False: a window of the kind was already open; this request is dropped.
    bool Taken() const { return taken_; }
    // What brings this turn's window forward, once it is shown.
    void SetForward(std::function<void()> forward);

private:
    ModalTurns& turns_;
    std::wstring kind_;
    bool taken_ = false;
};
