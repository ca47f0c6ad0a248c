#pragma once

// The home section's lists as the main window calls them. desk/pages/home
// implements it (MainHomeLists).

#include <string>

#include "desk/shell/home_list_area.h"
#include "desk/shell/message_routes.h"
#include "platform/win/ui/types.h"

// The recommended teacher and school lists, the subject buttons and the
// province strip of the home section, and the window's timers.
class HomeLists {
public:
    virtual ~HomeLists() = default;
    virtual void InitSubjectButtons(HomeListArea& frame) = 0;
    virtual void InitProvinceStrip(HomeListArea& frame) = 0;
    // The scroll timer (1001) is the lists' own: set up once the skin is
    // built, it runs only while a list can move on screen, as the window
    // tells what changed.
    virtual void InitAutoScroll(HomeListArea& frame) { (void)frame; }
    enum class WindowChange { kShown, kHidden, kMinimised, kRestored, kPainted };
    virtual void OnWindowChange(HomeListArea& frame, WindowChange change) {
        (void)frame;
        (void)change;
    }
    virtual void OnTimer(HomeListArea& frame, win::UINT_PTR id) = 0;
    virtual void LoadHomeLists(HomeListArea& frame, int province) = 0;
    virtual void RefreshListPage(HomeListArea& frame) = 0;
    // Marks the subject button of the name (the home section's subject).
    virtual void SelectSubjectButton(HomeListArea& frame, const std::wstring& subject) = 0;
    // "ButtonSwitch" back to its first picture (the home section's subject
    // reset to Chinese); none by default.
    virtual void ResetSwitchButton(HomeListArea& frame) { (void)frame; }
    // Ends the list workers (the tray menu's exit): each is asked to stop
    // and joined, waiting a bounded time; none is killed, so none leaves a
    // lock held that the closing window needs. Their remaining records
    // never reach the lists.
    virtual void StopWorkers() = 0;
    // WM_MRDK_ADD_TEACHER_ITEM and WM_MRDK_ADD_SCHOOL_ITEM: the key of the
    // worker's record (posted_payload.h), which the lists take with their
    // own record type; a key of nothing they handed over finds nothing.
    virtual void AddTeacherItem(HomeListArea& frame, win::WPARAM record) {
        (void)frame;
        (void)record;
    }
    virtual void AddSchoolItem(HomeListArea& frame, win::WPARAM record) {
        (void)frame;
        (void)record;
    }
    // "recommendteacher" (`teachers`) and "recommendschool": the chosen
    // list's line is marked, its page of "tab_main" shown and its rows
    // fitted to the column's height.
    virtual void ShowRecommendedList(HomeListArea& frame, bool teachers) {
        (void)frame;
        (void)teachers;
    }
    // "ButtonLeft" and "ButtonRight": the province strip moves by one.
    virtual void ScrollProvinceStrip(HomeListArea& frame, bool left) {
        (void)frame;
        (void)left;
    }
    // WM_MRDK_REFRESH_HOME_LIST and the records, which the feature routes
    // itself, beside their work (desk/pages/home/main_home_lists.h); none by
    // default.
    virtual void RouteMessages(MessageRoutes& routes, HomeListArea& window) {
        (void)routes;
        (void)window;
    }
};
