#pragma once

// The auto-scroll of the home lists on the main window's timer 1001, run
// only while it can show: a list that moves and is on screen. The shown
// list (the page of "tab_main") pauses 5 seconds, with one timer of 5
// seconds, then scrolls three rows with 10-ms ticks, and pauses again. The
// pointer over the list and the pointer leaving it come from the skin
// kit's enter and leave notices, never from asking the display; the
// controls are kept, and forgotten when the kit says they go.
//
// Nothing runs while the window is hidden or minimised, while the list is
// not shown (its column, its page) or while it is too short to move: a
// pause broken off that way goes on where it stopped once the list shows
// again. A list that cannot move rests, and pauses in full once it can.

#include <chrono>

#include "desk/pages/home/home_list_records.h"
#include "desk/shell/control_region.h"
#include "platform/duilib/ui_lib.h"

class HomeListScroller : public DuiLib::IControlObserver {
public:
    // The main window's timer of the scroll.
    static constexpr win::UINT_PTR kTimerId = 1001;
    static constexpr unsigned kTickMs = 10;

    HomeListScroller() = default;
    ~HomeListScroller() override;
    HomeListScroller(const HomeListScroller&) = delete;
    HomeListScroller& operator=(const HomeListScroller&) = delete;

    // Keeps the window and, found in the home section's region, its
    // "tab_main", "teacher_list_tab" and "school_list_tab" (a control the
    // skin lacks stays null); the window has not been shown yet.
    void Attach(win::HWND window, const ControlRegion& region);
    DuiLib::CListUI* List(HomeListKind kind) const { return lists_[kind]; }

    // The window was shown or hidden, minimised or restored.
    void OnWindowShown(bool shown);
    void OnWindowMinimised(bool minimised);
    // The window was laid out and painted: what shows, and how far each
    // list reaches, may have changed.
    void Update();
    // Timer 1001 went off.
    void OnTimer();

    // The kit's notices.
    void OnPointerEnter(DuiLib::CControlUI* control) override;
    void OnPointerLeave(DuiLib::CControlUI* control) override;
    void OnControlGone(DuiLib::CControlUI* control) override;

    enum class Phase { kIdle, kPausing, kScrolling };
    Phase phase() const { return phase_; }
    // The list the timer runs for, or -1.
    int active() const { return active_; }

private:
    // The kind whose page "tab_main" shows, or -1.
    int ShownKind() const;
    bool OnScreen(int kind) const;
    bool CanMove(int kind) const;
    int KindOf(DuiLib::CControlUI* control) const;
    void StartPause(int kind);
    void StartScrolling(int kind);
    // Ends the timer; a pause broken off keeps the ticks it has run.
    void Stop();
    // One tick of the auto-scroll rule (list_motion.h), then the timer the
    // counter asks for: 10-ms ticks during a run, one for a pause.
    void Step(int kind, bool held);

    win::HWND window_ = nullptr;
    DuiLib::CTabLayoutUI* tabs_ = nullptr;
    DuiLib::CListUI* lists_[2] = {nullptr, nullptr};
    bool shown_ = false;
    bool minimised_ = false;
    // Per list: its tick counter (list_motion.h), the hover of the
    // auto-scroll rule, and whether the pointer lies over it now.
    unsigned counters_[2] = {0, 0};
    bool hovered_[2] = {false, false};
    bool inside_[2] = {false, false};
    int active_ = -1;
    Phase phase_ = Phase::kIdle;
    // The running pause: when it began, and the counter it began from.
    std::chrono::steady_clock::time_point pause_start_;
    unsigned pause_from_ = 0;
};
