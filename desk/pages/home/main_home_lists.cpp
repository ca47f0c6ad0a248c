/*
 * The main window's HomeLists collaborator. It starts each list's load on a NewestJob worker and
 * numbers every load so that late records are dropped. It places rows as the workers' posted
 * records arrive on the main thread and forwards window changes and timers to the
 * HomeListScroller. It also keeps the subject buttons' mark and the province strip's texts.
 */
#include "desk/pages/home/main_home_lists.h"

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#include <malloc.h>
#endif

#include <algorithm>
#include <chrono>

#include "common/logger/logger.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/core/posted/posted_payload.h"
#include "desk/pages/home/home_list_items.h"
#include "desk/pages/home/home_list_job.h"
#include "desk/pages/home/list_motion.h"
#include "desk/shell/home_list_area.h"
#include "desk/ui/disable_wnd.h"
#include "platform/win/debug.h"

namespace {

// Routed by OnTimer to the tray icon's update.
constexpr win::UINT_PTR kTrayTimer = 1002;

// A list's reply and its parse are let go at the end of a load; the
// allocator keeps such memory for the process unless asked to give it back.
// Not under AddressSanitizer: its own allocator holds the memory, and
// glibc's, never used there, would set itself up in the first worker that
// asks, racing the other list's worker; both then count as the main arena's
// one thread, and the second one's end aborts the program.
void ReturnFreedMemory() {
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
    malloc_trim(0);
#endif
}

// The order here sets the order of subject_buttons_; names the skin lacks are skipped.
const wchar_t* const kSubjectButtons[] = {
    L"Buttonyuwen",   L"Buttonshuxue", L"Buttonyingyu", L"Buttonwuli",     L"Buttonhuaxue",
    L"Buttonshengwu", L"Buttondili",   L"Buttonlishi",  L"Buttonzhengzhi",
};

// The background that marks the selected subject button.
constexpr wchar_t kMarkedSubjectImage[] = L"mainWnd/sub_bg.png";

// A missing or unselected option counts as the school list.
bool IsTeacherListShown(const ControlRegion& region) {
    auto* option = dynamic_cast<DuiLib::COptionUI*>(region.Find(L"recommendteacher"));
    return option && option->IsSelected();
}

// Called on every timer: the overlay is hidden only for a signed-in account, and only while it
// exists and is visible.
void HideOverlayOnceSignedIn(HomeListArea& frame) {
    const win::HWND overlay = frame.OverlayWindow();
    if (frame.Account().IsSignedIn() && overlay && win::IsWindowVisible(overlay)) {
        frame.HideDisableWnd();
    }
}

}  // namespace

MainHomeLists::~MainHomeLists() {
    StopWorkers();
}

void MainHomeLists::InitSubjectButtons(HomeListArea& frame) {
    const ControlRegion region = frame.HomeListRegion();
    subject_buttons_.clear();
    for (const wchar_t* name : kSubjectButtons) {
        if (auto* button = dynamic_cast<DuiLib::CButtonUI*>(region.Find(name))) {
            subject_buttons_.push_back(button);
        }
    }
    switch_button_ = dynamic_cast<DuiLib::CButtonUI*>(region.Find(L"ButtonSwitch"));
    // The first subject starts out marked.
    marked_subject_ = dynamic_cast<DuiLib::CButtonUI*>(region.Find(L"Buttonyuwen"));
    if (marked_subject_) {
        marked_subject_->SetBkImage(kMarkedSubjectImage);
    }
}

void MainHomeLists::SelectSubjectButton(HomeListArea&, const std::wstring& subject) {
    // The old mark is cleared first, so a subject that matches no button's text leaves none
    // marked; with duplicate texts the first button wins.
    if (marked_subject_) {
        marked_subject_->SetBkImage(L"");
        marked_subject_ = nullptr;
    }
    for (DuiLib::CButtonUI* button : subject_buttons_) {
        if (subject == button->GetText().GetData()) {
            button->SetBkImage(kMarkedSubjectImage);
            marked_subject_ = button;
            return;
        }
    }
}

void MainHomeLists::ResetSwitchButton(HomeListArea&) {
    if (switch_button_) {
        switch_button_->SetNormalImage(L"mainWnd/btn1a.png");
    }
}

void MainHomeLists::InitProvinceStrip(HomeListArea& frame) {
    const ControlRegion region = frame.HomeListRegion();
    strip_buttons_.clear();
    strip_offset_ = 0;
    // The controls named ButtonMSCT1 to ButtonMSCT21 that are found are stored in order. If one is
    // missing, the later buttons shift down an index.
    for (int k = 1; k <= kProvinceStripButtons; ++k) {
        const std::wstring name = L"ButtonMSCT" + std::to_wstring(k);
        if (DuiLib::CControlUI* button = region.Find(name.c_str())) {
            strip_buttons_.push_back(button);
        }
    }
}

void MainHomeLists::ScrollProvinceStrip(HomeListArea&, bool left) {
    // Each step moves the offset by one and rewrites every button. Offset 29 gives button 2 name
    // 1.
    strip_offset_ = MoveStripOffset(strip_offset_, left);
    for (std::size_t k = 0; k < strip_buttons_.size(); ++k) {
        strip_buttons_[k]->SetText(StripButtonText(strip_offset_, static_cast<int>(k)).c_str());
    }
}

void RouteHomeListMessages(MessageRoutes& routes, HomeLists& lists, HomeListArea& area) {
    // The lambdas capture lists and area by reference, so both must outlive the routes.
    routes.RouteWindowMessage(WM_MRDK_REFRESH_HOME_LIST,
                              [&lists, &area](MainWindowHost&, win::WPARAM, win::LPARAM) {
                                  lists.RefreshListPage(area);
                              });
    // The lists take their own records: a key of nothing they handed over
    // finds nothing there.
    routes.RouteWindowMessage(WM_MRDK_ADD_TEACHER_ITEM,
                              [&lists, &area](MainWindowHost&, win::WPARAM record, win::LPARAM) {
                                  lists.AddTeacherItem(area, record);
                              });
    routes.RouteWindowMessage(WM_MRDK_ADD_SCHOOL_ITEM,
                              [&lists, &area](MainWindowHost&, win::WPARAM record, win::LPARAM) {
                                  lists.AddSchoolItem(area, record);
                              });
}

void MainHomeLists::RouteMessages(MessageRoutes& routes, HomeListArea& window) {
    RouteHomeListMessages(routes, *this, window);
    // The session handler acts only while frame.Get() yields the area, so a change after the
    // window is gone does nothing.
    const MainWindowRefTo<HomeListArea> frame(window);
    // The lists are a view of the member's province.
    sign_in_watch_ =
        window.Account().Listen(SessionStage::kViews, [this, frame](SessionChange change) {
            if (HomeListArea* area = frame.Get()) {
                OnSessionChange(*area, change);
            }
        });
}

void MainHomeLists::OnSessionChange(HomeListArea& frame, SessionChange change) {
    // Only a sign-in loads lists; any other session change is ignored.
    if (change == SessionChange::kSignedIn) {
        LoadHomeLists(frame, frame.Account().HomeAreaId());
    }
}

void MainHomeLists::LoadHomeLists(HomeListArea& frame, int province) {
    StartList(frame, kTeacherList, province);
    StartList(frame, kSchoolList, province);
}

void MainHomeLists::StartList(HomeListArea& frame, HomeListKind kind, int area_id) {
    // The new load number is taken before the list is emptied. Records of earlier loads then carry
    // an older number and are dropped by AddTeacherItem and AddSchoolItem.
    const unsigned load = ++loads_[kind];
    if (DuiLib::CListUI* list = scroller_.List(kind)) {
        list->RemoveAll();
    }
    HomeListJob job;
    job.kind = kind;
    job.url = kind == kTeacherList ? TeacherListUrl(area_id) : SchoolListUrl(area_id);
    job.window = frame.GetHWND();
    job.load = load;
    // The job is copied into the closure and runs on the worker. Run also returns true when the
    // job only waits behind a running one.
    const bool started = loaders_[kind].Run([job](const std::atomic<bool>& stop) {
        RunHomeListJob(job, stop);
        // Runs on the worker after each job, once the reply and its parse are let go.
        ReturnFreedMemory();
    });
    // One of two debug strings, chosen by whether Run accepted the job.
    win::OutputDebugString(started ? L"......线程创建成功" : L"......线程创建失败");
}

void MainHomeLists::StopWorkers() {
    // Records already queued belong to a load that is over.
    ++loads_[kTeacherList];
    ++loads_[kSchoolList];
    // One deadline covers both loaders, so the total wait stays within kDefaultBound; the second
    // loader gets whatever time is left, never less than zero.
    const auto deadline = std::chrono::steady_clock::now() + WorkerSet::kDefaultBound;
    workers_joined_ = true;
    for (NewestJob& loader : loaders_) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        workers_joined_ =
            loader.StopAndJoin(std::max(left, std::chrono::milliseconds(0))) && workers_joined_;
    }
    if (!workers_joined_) {
        LogError(GetLogger(L"MirelDesk"), L"MainFrame: a list worker did not end in time");
    }
}

void MainHomeLists::AddTeacherItem(HomeListArea& frame, win::WPARAM record) {
    // The record is taken in any case, so a stale or unmatched one is freed here.
    std::unique_ptr<RecommendedTeacher> teacher = TakePayload<RecommendedTeacher>(record);
    if (!teacher || teacher->load != loads_[kTeacherList]) {
        return;
    }
    if (!AddTeacherRow(scroller_.List(kTeacherList), *teacher, frame.OsMajorVersion())) {
        // A failed row is only logged, always with the code 0.
        LogError(GetLogger(L"MirelDesk"), L"MainFrame.addTeacherToList error:%d", 0);
    }
}

void MainHomeLists::AddSchoolItem(HomeListArea&, win::WPARAM record) {
    std::unique_ptr<RecommendedSchool> school = TakePayload<RecommendedSchool>(record);
    if (!school || school->load != loads_[kSchoolList]) {
        return;
    }
    if (!AddSchoolRow(scroller_.List(kSchoolList), *school)) {
        LogError(GetLogger(L"MirelDesk"), L"MainFrame.addSchoolToList error:%d", 0);
    }
}

void MainHomeLists::RefreshListPage(HomeListArea& frame) {
    const ControlRegion region = frame.HomeListRegion();
    DuiLib::CControlUI* navigator = region.Find(L"RightNavigator");
    if (!navigator || !region.Find(L"recommendteacher") || !region.Find(L"listControlName")) {
        return;
    }
    // UpdateWindow paints any pending update before the navigator's height is read.
    win::UpdateWindow(frame.GetHWND());
    const bool teachers = IsTeacherListShown(region);
    int bottom = 0;
    // Teacher rows are 70 pixels and school rows 36; when no inset is needed the list keeps its
    // own.
    if (!ListInsetBottom(navigator->GetHeight(), teachers ? 70 : 36, bottom)) {
        return;
    }
    if (DuiLib::CListUI* list = scroller_.List(teachers ? kTeacherList : kSchoolList)) {
        list->SetInset(DuiLib::RECT{3, 3, 3, bottom});
    }
}

void MainHomeLists::ShowRecommendedList(HomeListArea& frame, bool teachers) {
    const ControlRegion region = frame.HomeListRegion();
    DuiLib::CControlUI* chosen =
        region.Find(teachers ? L"TeacherselectedLine" : L"SchoolselectedLine");
    DuiLib::CControlUI* other =
        region.Find(teachers ? L"SchoolselectedLine" : L"TeacherselectedLine");
    if (chosen) {
        // The chosen line takes the blue colour and the other the grey; the other is recoloured
        // only when the chosen line exists.
        chosen->SetBkColor(0xFF0872BA);
        if (other) {
            other->SetBkColor(0xFFD3D3D3);
        }
    }
    if (auto* tabs = dynamic_cast<DuiLib::CTabLayoutUI*>(region.Find(L"tab_main"))) {
        // Page 0 is the teacher list and page 1 the school list, the same indexes the scroller
        // reads as kinds.
        tabs->SelectItem(teachers ? 0 : 1);
    }
    DuiLib::CControlUI* navigator = region.Find(L"RightNavigator");
    auto* list = dynamic_cast<DuiLib::CListUI*>(
        region.Find(teachers ? L"teacher_list_tab" : L"school_list_tab"));
    if (!navigator || !list) {
        return;
    }
    const int row = teachers ? 70 : 36;
    // The same arithmetic as ListInsetBottom, written inline: height 300 with school rows gives
    // 255 % 36 = 3, so the inset is 4.
    const int rest = (navigator->GetHeight() - 45) % row;
    if (rest != 0) {
        list->SetInset(DuiLib::RECT{3, 3, 3, rest + 1});
    }
}

void MainHomeLists::InitAutoScroll(HomeListArea& frame) {
    scroller_.Attach(frame.GetHWND(), frame.HomeListRegion());
}

void MainHomeLists::OnWindowChange(HomeListArea&, WindowChange change) {
    switch (change) {
        case WindowChange::kShown:
        case WindowChange::kHidden:
            scroller_.OnWindowShown(change == WindowChange::kShown);
            break;
        case WindowChange::kMinimised:
        case WindowChange::kRestored:
            scroller_.OnWindowMinimised(change == WindowChange::kMinimised);
            break;
        case WindowChange::kPainted:
            // A paint may change what shows or how far a list reaches, so the scroller checks
            // again.
            scroller_.Update();
            break;
    }
}

void MainHomeLists::OnTimer(HomeListArea& frame, win::UINT_PTR id) {
    if (id == HomeListScroller::kTimerId) {
        scroller_.OnTimer();
    } else if (id == kTrayTimer) {
        frame.UpdateTrayIcon();
    }
    // Runs after every timer id, the scroller's and the tray's included.
    HideOverlayOnceSignedIn(frame);
}
