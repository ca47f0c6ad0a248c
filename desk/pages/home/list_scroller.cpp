/*
 * Drives one list's auto-scroll at a time with a single window timer. Update picks the list that
 * is shown, on screen and able to move, and starts either a pause or a run for it. A pause is one
 * long timer whose elapsed ticks Stop banks into the counter. A run is made of 10-ms ticks, each
 * going through Step to AutoScrollTick. Pointer and control notices from the kit adjust the
 * per-list counters and hover flags between these calls.
 */
#include "desk/pages/home/list_scroller.h"

#include <algorithm>

#include "desk/pages/home/list_motion.h"
#include "platform/win/ui/window.h"

namespace {

// Pixels of a tick and of a run (three rows), by list.
struct Motion {
    unsigned step;
    unsigned period;
};
// Indexed by kind, like every per-list array here; ShownKind also treats the tab page index as the
// kind.
constexpr Motion kMotion[2] = {{30, 210}, {6, 108}};

const wchar_t* const kListNames[2] = {L"teacher_list_tab", L"school_list_tab"};

}  // namespace

// Stop kills the timer, and removing the observers leaves the kit no pointer to this object.
HomeListScroller::~HomeListScroller() {
    Stop();
    if (tabs_) {
        tabs_->RemoveObserver(this);
    }
    for (DuiLib::CListUI* list : lists_) {
        if (list) {
            list->RemoveObserver(this);
        }
    }
}

void HomeListScroller::Attach(win::HWND window, const ControlRegion& region) {
    // Stop comes first so the timer of any earlier attachment is killed and its pause is banked.
    Stop();
    window_ = window;
    tabs_ = dynamic_cast<DuiLib::CTabLayoutUI*>(region.Find(L"tab_main"));
    if (tabs_) {
        tabs_->AddObserver(this);
    }
    for (int kind : {kTeacherList, kSchoolList}) {
        lists_[kind] = dynamic_cast<DuiLib::CListUI*>(region.Find(kListNames[kind]));
        if (lists_[kind]) {
            lists_[kind]->AddObserver(this);
        }
    }
    // No shown or minimised notice has arrived yet, so the window is queried once here.
    shown_ = win::IsWindowVisible(window) != FALSE;
    minimised_ = win::IsIconic(window) != FALSE;
    Update();
}

void HomeListScroller::OnWindowShown(bool shown) {
    shown_ = shown;
    Update();
}

void HomeListScroller::OnWindowMinimised(bool minimised) {
    minimised_ = minimised;
    Update();
}

int HomeListScroller::ShownKind() const {
    if (!tabs_) {
        return -1;
    }
    const int page = tabs_->GetCurSel();
    return page == kTeacherList || page == kSchoolList ? page : -1;
}

bool HomeListScroller::OnScreen(int kind) const {
    return shown_ && !minimised_ && lists_[kind] && lists_[kind]->IsVisible();
}

bool HomeListScroller::CanMove(int kind) const {
    return lists_[kind] && lists_[kind]->GetScrollRange().cy > 0;
}

void HomeListScroller::Update() {
    int want = ShownKind();
    if (want >= 0 && !OnScreen(want)) {
        want = -1;
    }
    // An unmovable list restarts from 0 without hover, so it pauses in full once it can move.
    if (want >= 0 && !CanMove(want)) {
        // At rest: nothing to count down while it cannot move.
        if (active_ == want) {
            Stop();
        }
        counters_[want] = 0;
        hovered_[want] = false;
        want = -1;
    }
    // The timer already running for this list is left alone.
    if (want == active_) {
        return;
    }
    Stop();
    if (want < 0) {
        return;
    }
    // A counter at the pause's end, for example 500 after the pointer left, resumes scrolling;
    // otherwise the pause continues from the counter.
    if (counters_[want] >= kScrollPauseTicks) {
        StartScrolling(want);
    } else {
        StartPause(want);
    }
}

void HomeListScroller::StartPause(int kind) {
    active_ = kind;
    phase_ = Phase::kPausing;
    pause_start_ = std::chrono::steady_clock::now();
    // Capping at 499 keeps the interval at 10 ms or more. A counter of 0 waits 5000 ms, and a
    // counter of 300 waits 2000 ms.
    pause_from_ = std::min(counters_[kind], kScrollPauseTicks - 1);
    // The tick that brings the counter to the pause's end, at once.
    win::SetTimer(window_, kTimerId, (kScrollPauseTicks - pause_from_) * kTickMs, nullptr);
}

void HomeListScroller::StartScrolling(int kind) {
    active_ = kind;
    phase_ = Phase::kScrolling;
    win::SetTimer(window_, kTimerId, kTickMs, nullptr);
}

void HomeListScroller::Stop() {
    if (active_ < 0) {
        return;
    }
    if (phase_ == Phase::kPausing) {
        // Each full 10 ms elapsed counts as one tick, so a counter of 100 broken off after 1234 ms
        // becomes 223. The cap of 499 keeps the pause's last tick, with its held check, still to
        // come.
        const auto ran = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - pause_start_)
                             .count();
        const auto ticks = static_cast<unsigned>(std::max<long long>(0, ran) / kTickMs);
        counters_[active_] = std::min(pause_from_ + ticks, kScrollPauseTicks - 1);
    }
    // The timer is killed only while the window still exists.
    if (window_ && win::IsWindow(window_)) {
        win::KillTimer(window_, kTimerId);
    }
    active_ = -1;
    phase_ = Phase::kIdle;
}

void HomeListScroller::OnTimer() {
    const int kind = active_;
    if (kind < 0) {
        // A leftover timer with no active list is killed.
        win::KillTimer(window_, kTimerId);
        return;
    }
    // Something changed unannounced: the timer goes where it should be.
    if (ShownKind() != kind || !OnScreen(kind) || !CanMove(kind)) {
        Update();
        return;
    }
    if (phase_ == Phase::kPausing) {
        // The pause's last tick: a list under the pointer or the held left
        // button pauses again.
        counters_[kind] = kScrollPauseTicks - 1;
        Step(kind, inside_[kind] || (win::GetKeyState(win::VK_LBUTTON) & 0x8000) != 0);
    } else {
        Step(kind, inside_[kind]);
    }
}

void HomeListScroller::Step(int kind, bool held) {
    DuiLib::CListUI* list = lists_[kind];
    const DuiLib::SIZE position = list->GetScrollPos();
    const ScrollTick tick =
        AutoScrollTick(counters_[kind], kMotion[kind].step, kMotion[kind].period, position.cy,
                       list->GetScrollRange().cy, held);
    if (tick.move) {
        list->SetScrollPos(DuiLib::SIZE{position.cx, tick.position});
    }
    // After the pause's last tick the counter is 500, and the phase turns to 10-ms ticks.
    if (counters_[kind] >= kScrollPauseTicks) {
        if (phase_ != Phase::kScrolling) {
            StartScrolling(kind);
        }
        return;
    }
    // A pause begins; the pointer over the list now counts as hovering,
    // as the next tick's look would have found it.
    if (inside_[kind]) {
        hovered_[kind] = true;
    }
    StartPause(kind);
}

int HomeListScroller::KindOf(DuiLib::CControlUI* control) const {
    for (int kind : {kTeacherList, kSchoolList}) {
        // A null control never matches, even against a null list.
        if (control && control == lists_[kind]) {
            return kind;
        }
    }
    return -1;
}

void HomeListScroller::OnPointerEnter(DuiLib::CControlUI* control) {
    const int kind = KindOf(control);
    if (kind < 0) {
        return;
    }
    // inside_ always follows the pointer, while hovered_ changes only between runs.
    inside_[kind] = true;
    // Between runs only (TrackHover): a run in progress takes no notice.
    if (!(active_ == kind && phase_ == Phase::kScrolling)) {
        hovered_[kind] = true;
    }
}

void HomeListScroller::OnPointerLeave(DuiLib::CControlUI* control) {
    const int kind = KindOf(control);
    if (kind < 0) {
        return;
    }
    inside_[kind] = false;
    if ((active_ == kind && phase_ == Phase::kScrolling) || !hovered_[kind]) {
        return;
    }
    // Leaving the list after hovering it ends the pause: it scrolls on the
    // next tick.
    hovered_[kind] = false;
    // Stop must come before the counter is set to 500, or its banking would overwrite it with at
    // most 499.
    if (active_ == kind) {
        Stop();
    }
    counters_[kind] = kScrollPauseTicks;
    // With the counter at 500, Update starts the run at once if the list can show.
    Update();
}

void HomeListScroller::OnControlGone(DuiLib::CControlUI* control) {
    if (control == tabs_) {
        tabs_ = nullptr;
    }
    const int kind = KindOf(control);
    if (kind < 0) {
        return;
    }
    // Stopping first kills the timer of a list that is about to become null.
    if (active_ == kind) {
        Stop();
    }
    lists_[kind] = nullptr;
    inside_[kind] = false;
}
