#pragma once

// The main window's HomeLists collaborator: the recommended teacher and
// school lists loaded by workers, their auto-scroll (list_scroller.h), the
// re-paging to whole rows, the subject buttons and the province strip.
// Everything but the workers runs on the main thread.

#include <memory>
#include <vector>

#include "desk/pages/home/home_list_records.h"
#include "desk/pages/home/list_scroller.h"
#include "desk/pages/home/newest_job.h"
#include "desk/shell/home_lists_role.h"

class MainHomeLists : public HomeLists {
public:
    MainHomeLists() = default;
    ~MainHomeLists() override;

    void InitSubjectButtons(HomeListArea& frame) override;
    void InitProvinceStrip(HomeListArea& frame) override;
    void InitAutoScroll(HomeListArea& frame) override;
    void OnWindowChange(HomeListArea& frame, WindowChange change) override;
    void OnTimer(HomeListArea& frame, win::UINT_PTR id) override;
    // Empties both lists and loads each on its worker: one load of a list
    // at a time, the newest; an earlier load is asked to end (and a waiting
    // one dropped) and its queued records are dropped.
    void LoadHomeLists(HomeListArea& frame, int province) override;
    void RefreshListPage(HomeListArea& frame) override;
    void ShowRecommendedList(HomeListArea& frame, bool teachers) override;
    void SelectSubjectButton(HomeListArea& frame, const std::wstring& subject) override;
    void ResetSwitchButton(HomeListArea& frame) override;
    void StopWorkers() override;
    void AddTeacherItem(HomeListArea& frame, win::WPARAM record) override;
    void AddSchoolItem(HomeListArea& frame, win::WPARAM record) override;
    void ScrollProvinceStrip(HomeListArea& frame, bool left) override;
    // The window's messages (RouteHomeListMessages), and its session: a
    // sign-in loads the lists of the member's home province.
    void RouteMessages(MessageRoutes& routes, HomeListArea& window) override;

    // Threads started and not yet joined, and those still working (for
    // tests); whether the last StopWorkers joined every thread in time.
    std::size_t WorkerCount() { return loaders_[0].Count() + loaders_[1].Count(); }
    std::size_t RunningWorkers() { return loaders_[0].Running() + loaders_[1].Running(); }
    bool WorkersJoined() const { return workers_joined_; }
    int StripOffset() const { return strip_offset_; }
    const HomeListScroller& Scroller() const { return scroller_; }

private:
    void StartList(HomeListArea& frame, HomeListKind kind, int area_id);
    void OnSessionChange(HomeListArea& frame, SessionChange change);

    // Declared first so that they go last: their threads are stopped before
    // the rest of the lists' state. One per list kind.
    NewestJob loaders_[2];
    unsigned loads_[2] = {0, 0};
    HomeListScroller scroller_;
    std::vector<DuiLib::CButtonUI*> subject_buttons_;
    DuiLib::CButtonUI* marked_subject_ = nullptr;
    DuiLib::CButtonUI* switch_button_ = nullptr;
    std::vector<DuiLib::CControlUI*> strip_buttons_;
    int strip_offset_ = 0;
    bool workers_joined_ = true;
    // Declared last: it goes first, before any state its handler reads.
    Session::Subscription sign_in_watch_;
};

// The lists' window messages, routed to `lists` (any HomeLists) with the
// window's role `area` (both borrowed: the routes go with the window's
// parts): WM_MRDK_REFRESH_HOME_LIST (RefreshListPage), and the workers'
// records, WM_MRDK_ADD_TEACHER_ITEM (AddTeacherItem) and
// WM_MRDK_ADD_SCHOOL_ITEM (AddSchoolItem).
void RouteHomeListMessages(MessageRoutes& routes, HomeLists& lists, HomeListArea& area);
