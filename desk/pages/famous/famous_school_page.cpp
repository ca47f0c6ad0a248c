// The famous-school page's operations: building the page, the header
// modes, the clicks of the page and its chooser, the school's papers and
// the way back.

#include "desk/pages/famous/famous_school_page.h"

#include <cwchar>

#include "desk/browser/section_table.h"
#include "desk/browser/web_client.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/pages/famous/area_chooser.h"
#include "desk/pages/famous/area_table.h"
#include "desk/pages/famous/region_store.h"
#include "desk/shell/native_page_area.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/window.h"

namespace famous {

namespace {

// Area numbers given to ShowArea: the page's own list, and the area where the section browser
// shows a school's papers.
constexpr int kFamousSchoolArea = 3;
constexpr int kSchoolPapersArea = 9;
// The area (the window's whole-browser one) that leaves the page as it is.
constexpr int kPageKeepsItsLookArea = 1;

// Mode 1 shows the area column of kHeaderRows and mode 2 the papers column; every other value,
// including the 4 passed for ButtonCareMXHJ1, shows the followed column.
enum HeaderMode { kFollowedHeader = 0, kAreaHeader = 1, kPapersHeader = 2, kBackToFollowed = 3 };

// Key of the tab flag that is true while the section shows a school's papers instead of its list;
// OnTab and the back paths read and reset it.
const char* MxhjKey() {
    return kSections[kSectionMxhj].key;
}

// A header control's visibility in modes 1 (area list), 2 (school papers)
// and the followed list (0, 3, 4).
struct HeaderRow {
    const wchar_t* name;
    bool area;
    bool papers;
    bool followed;
};

// A control missing from the region is skipped, so a new header control needs a row here before
// any mode can show or hide it.
constexpr HeaderRow kHeaderRows[] = {
    {L"ButtonAreaWndMXHJ", true, false, false},
    {L"ButtonCareMXHJ", true, false, false},
    {L"ButtonCareMXHJ2", false, false, true},
    {L"ButtonMXLIST", false, false, true},
    {L"ButtonBackMXHJ", false, true, false},
    {L"ButtonCareMXHJ1", false, true, false},
    {L"LabelMyAttentionSchoolB", false, false, true},
    {L"LabelMyAttentionSchool", false, false, true},
    {L"LabelMyAttentionSchoolL", false, false, true},
};

// Stops early at a null parent, so asking for too many generations yields null; OpenSchoolFromItem
// asks for 2 to reach the tile from its button.
DuiLib::CControlUI* Ancestor(DuiLib::CControlUI* control, int generations) {
    for (int i = 0; control && i < generations; ++i) {
        control = control->GetParent();
    }
    return control;
}

// The school id a tile keeps in its user data; -1 without a tile.
int TileSchoolId(DuiLib::CControlUI* tile) {
    if (!tile) {
        return -1;
    }
    // wcstol yields 0 for user data that is not a number, so such a tile reads as school 0, not
    // -1.
    return static_cast<int>(std::wcstol(tile->GetUserData().GetData(), nullptr, 10));
}

bool SignedIn(const NativePageArea& frame) {
    return frame.Account().IsSignedIn();
}

void AskSignIn(NativePageArea& frame) {
    // Posted rather than sent, so the account dialog opens on a later loop turn, after the current
    // click has finished.
    win::PostMessageW(frame.GetHWND(), WM_MRDK_SHOW_ACCOUNT_DIALOG, 1, 0);
}

// The section shows its own page, with every browser hidden.
void ShowOwnArea(NativePageArea& frame) {
    frame.ShowArea(kFamousSchoolArea);
    frame.HideAllBrowsers();
    frame.Navigator().SetCurrentTab(kSectionMxhj);
}

// The section's browser on a page of the service, watched when the section
// has no page yet.
void OpenInSectionBrowser(NativePageArea& frame, const std::wstring& url, int area) {
    frame.ShowArea(area);
    frame.LayoutCurrentBrowser();
    if (WebClient* client = frame.GetWebClient()) {
        SectionState& sections = client->Sections();
        // Only this section stays active, and when a member is signed in it is also the only
        // pending one.
        sections.MakeOnlyActive(kSectionMxhj);
        if (SignedIn(frame)) {
            sections.SetOnlyPending(kSectionMxhj);
        }
        // The load is watched when the section is the current tab or its browser has never loaded;
        // marking it loaded afterwards leaves a later open from another tab unwatched.
        if (frame.Navigator().CurrentTab() == kSectionMxhj || !sections.IsLoaded(kSectionMxhj)) {
            frame.WatchPageLoad(kSectionMxhj, url);
        }
        sections.SetLoaded(kSectionMxhj, true);
    }
    frame.NavigateTab(url, kSectionMxhj);
    frame.Navigator().SetCurrentTab(kSectionMxhj);
}

}  // namespace

FamousSchoolPage::FamousSchoolPage(std::wstring region_store)
    : region_store_(std::move(region_store)) {}

FamousSchoolPage::~FamousSchoolPage() {
    StopWorkers();
    // The filter is removed only while the window reference still resolves; the chooser window is
    // destroyed only if its handle is still a window, after which chooser_ frees the object.
    if (frame_ref_.Get() && region_.Manager()) {
        region_.Manager()->RemoveMessageFilter(this);
    }
    if (chooser_ && win::IsWindow(chooser_->GetHWND())) {
        win::DestroyWindow(chooser_->GetHWND());
    }
}

void FamousSchoolPage::StopWorkers() {
    lists_.Stop();
    follows_.Stop();
    pictures_.Stop();
}

void FamousSchoolPage::PostToPage(NativePageArea& frame,
                                  std::function<void(NativePageArea&)> task) {
    // Called on the workers' threads: the window is only named here, never
    // asked anything, since it may be going on the UI thread meanwhile.
    std::weak_ptr<Alive> alive = alive_;
    // Kept for identity only: the posted task runs on the UI thread only if the page's alive_
    // token still locks and frame_ref_ still resolves to this same frame, so a task outliving
    // either is dropped.
    const NativePageArea* asked = &frame;
    win::PostTask([this, alive, asked, task = std::move(task)] {
        // The page and the window it was asked for must both still be there.
        if (!alive.lock()) {
            return;
        }
        NativePageArea* still = frame_ref_.Get();
        if (still && still == asked) {
            task(*still);
        }
    });
}

void FamousSchoolPage::BuildFamousSchoolPage(NativePageArea& frame) {
    if (!m_MxhjPage) {
        ControlRegion region = frame.FamousSchoolRegion();
        // A region that cannot adopt leaves the page unbuilt, and the next call tries again.
        if (!region.CanAdopt()) {
            return;
        }
        DuiLib::CDialogBuilder builder;
        DuiLib::CControlUI* page =
            builder.Create(L"MXHJPage.xml", nullptr, nullptr, region.Manager());
        if (!page) {
            return;
        }
        // After a failed adoption the built page is still ours to delete; members are set only
        // after success, so m_MxhjPage stays null on every failure.
        if (!region.Adopt(page)) {
            delete page;
            return;
        }
        m_MxhjPage = page;
        region_ = region;
        if (DuiLib::CControlUI* tiles = region_.Find(L"TileLayoutSchool")) {
            tiles_ = static_cast<DuiLib::CContainerUI*>(tiles->GetInterface(L"Container"));
        }
        area_button_ = region_.Find(L"ButtonAreaWndMXHJ");
        frame_ = &frame;
        frame_ref_ = MainWindowRefTo<NativePageArea>(frame);
        // The filter routes the window's messages into MessageHandler, for hiding the chooser and
        // for tile hover.
        region_.Manager()->AddMessageFilter(this);
        // The shared header strip starts as the area list's.
        SetFamousSchoolHeader(frame, kAreaHeader);
    }
    // Runs on every call, built or not, so the area and the button text follow the account's
    // current province.
    current_area_ = frame.Account().MxhjAreaId();
    SetAreaButtonText(GetAreaName(current_area_));
}

void FamousSchoolPage::SetAreaButtonText(const std::wstring& province) {
    if (area_button_) {
        area_button_->SetText((L" " + province).c_str());
    }
}

void FamousSchoolPage::SetFamousSchoolHeader(NativePageArea& frame, int mode) {
    // Before the page is built its header is the window's part alone.
    const ControlRegion region = region_.Empty() ? frame.FamousSchoolRegion() : region_;
    for (const HeaderRow& row : kHeaderRows) {
        DuiLib::CControlUI* control = region.Find(row.name);
        if (!control) {
            continue;
        }
        control->SetVisible(mode == kAreaHeader     ? row.area
                            : mode == kPapersHeader ? row.papers
                                                    : row.followed);
    }
}

void FamousSchoolPage::SetAttentionCount() {
    if (!frame_) {
        return;
    }
    if (DuiLib::CControlUI* label = region_.Find(L"LabelMyAttentionSchool")) {
        label->SetText(std::to_wstring(items_.size()).c_str());
    }
}

// The first visit builds and loads the area list; with the tab flag clear the list is reshown;
// with it set, a tab titled as the section returns to the list, otherwise a pending return address
// or the school's paper page is opened.
void FamousSchoolPage::OnTab(NativePageArea& frame) {
    if (!m_MxhjPage) {
        BuildFamousSchoolPage(frame);
        LoadList(frame, current_area_);
        frame.HideAllBrowsers();
        frame.ShowArea(kFamousSchoolArea);
        frame.SetTabFlag(MxhjKey(), false);
        return;
    }
    if (!frame.GetTabFlag(MxhjKey())) {
        frame.HideAllBrowsers();
        frame.ShowArea(kFamousSchoolArea);
        ShowAreaSchools(frame);
        frame.SetTabFlag(MxhjKey(), false);
        return;
    }
    if (frame.TabTitle() == kSections[kSectionMxhj].title) {
        // The tab again while a school's papers show: back to the list.
        frame.ShowArea(kFamousSchoolArea);
        frame.HideAllBrowsers();
        SetFamousSchoolHeader(frame, followed_view_ ? kBackToFollowed : kAreaHeader);
        frame.SetTabFlag(MxhjKey(), false);
        return;
    }
    std::wstring url;
    // A return address held by the window takes precedence over reopening PaperSchool()'s papers.
    if (frame.TakeReturnUrl(url)) {
        OpenInSectionBrowser(frame, url, kSchoolPapersArea);
        return;
    }
    frame.OpenSchoolPaperPage(PaperSchool());
}

void FamousSchoolPage::OnPointerOver(NativePageArea& frame, DuiLib::CControlUI* control) {
    tile_hover_.OnPointerOver(region_.Empty() ? frame.FamousSchoolRegion() : region_, control);
}

void FamousSchoolPage::OnAreaShown(NativePageArea& frame, int area) {
    // Ignores other frames, a window whose reference is gone, an unbuilt page, and the
    // whole-browser area, which must leave the page's visibility as it is.
    if (&frame != frame_ || !frame_ref_.Get() || !m_MxhjPage || area == kPageKeepsItsLookArea) {
        return;
    }
    m_MxhjPage->SetVisible(area == kFamousSchoolArea);
}

void FamousSchoolPage::ReloadForUser(NativePageArea& frame) {
    if (!m_MxhjPage) {
        return;
    }
    // The new member's province and list; a member who signed out has no
    // followed list left to show.
    current_area_ = frame.Account().MxhjAreaId();
    // Signing out forces the area list, since the followed list needs a member.
    if (!SignedIn(frame)) {
        followed_view_ = false;
    }
    if (followed_view_) {
        LoadList(frame, kFollowedSchools);
        return;
    }
    SetFamousSchoolHeader(frame, kAreaHeader);
    SetAreaButtonText(GetAreaName(current_area_));
    LoadList(frame, current_area_);
}

void FamousSchoolPage::ShowAreaSchools(NativePageArea& frame) {
    SetFamousSchoolHeader(frame, kAreaHeader);
    LoadList(frame, current_area_);
    SetAreaButtonText(GetAreaName(current_area_));
    if (SignedIn(frame)) {
        followed_view_ = false;
    }
}

// When check_sign_in is set and nobody is signed in, only the sign-in dialog is asked for and no
// state changes.
void FamousSchoolPage::ShowFollowedSchools(NativePageArea& frame, int header_mode,
                                           bool check_sign_in) {
    if (check_sign_in && !SignedIn(frame)) {
        AskSignIn(frame);
        return;
    }
    LoadList(frame, kFollowedSchools);
    SetFamousSchoolHeader(frame, header_mode);
    SetAttentionCount();
    // The back paths and OnRecommendedSchool read followed_view_ to pick the followed list over
    // the area list.
    followed_view_ = true;
}

void FamousSchoolPage::ToggleAreaChooser(NativePageArea& frame) {
    if (chooser_shown_) {
        // The end of this click hides it: a second click closes it.
        return;
    }
    // Created once, on first use; its close callback only clears chooser_shown_, since a system
    // close has already hidden the window.
    if (!chooser_) {
        chooser_ = std::make_unique<MXHJAreaSelectWnd>(frame.GetHWND(),
                                                       [this] { chooser_shown_ = false; });
        // A failed creation drops the object, so the next click retries.
        if (!chooser_->CreateChooser()) {
            chooser_.reset();
            return;
        }
    }
    PositionAreaChooser(frame);
    chooser_->ShowWindow(true, true);
    chooser_shown_ = true;
    // This flag keeps AfterClick, which runs at the end of this same click, from hiding the
    // chooser it has just opened.
    chooser_opened_by_click_ = true;
}

void FamousSchoolPage::PositionAreaChooser(NativePageArea& frame) {
    if (!chooser_ || !area_button_) {
        return;
    }
    win::RECT window{};
    win::GetWindowRect(frame.GetHWND(), &window);
    const win::RECT button = area_button_->GetPos();
    // The button's position is added to the window's screen origin, e.g. a window at (100, 50) and
    // a button with left 20 and bottom 80 place the chooser at (120, 130), just under the button.
    win::SetWindowPos(chooser_->GetHWND(), nullptr, window.left + button.left,
                      window.top + button.bottom, 0, 0,
                      win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
}

void FamousSchoolPage::HideChooser() {
    if (chooser_ && win::IsWindow(chooser_->GetHWND())) {
        chooser_->ShowWindow(false, false);
    }
    // Cleared even when the window is already gone, so the next click can show the chooser again.
    chooser_shown_ = false;
}

void FamousSchoolPage::OnProvinceChosen(NativePageArea& frame, const std::wstring& province) {
    if (!m_MxhjPage) {
        BuildFamousSchoolPage(frame);
    }
    ShowOwnArea(frame);
    HideChooser();
    SetAreaButtonText(province);
    // A name outside the table keeps the old area and list, yet the button still shows the chosen
    // name and the old area is saved.
    const int area_id = FindAreaId(province);
    if (area_id != -1) {
        current_area_ = area_id;
        LoadList(frame, area_id);
    }
    SaveUserRegion(std::to_string(frame.Account().MemberId()), std::to_string(current_area_),
                   region_store_);
}

void FamousSchoolPage::OpenSchoolFromItem(NativePageArea& frame, DuiLib::CControlUI* button) {
    // The clicked picture or name button sits two levels below the tile that carries the school
    // id.
    const int school_id = TileSchoolId(Ancestor(button, 2));
    current_school_ = school_id;
    current_item_ = FindSchoolItem(school_id);
    frame.OpenSchoolPaperPage(school_id);
    SetFamousSchoolHeader(frame, kPapersHeader);
    // A set flag sends the next tab click through OnTab's papers branches instead of reshowing the
    // list.
    frame.SetTabFlag(MxhjKey(), true);
}

void FamousSchoolPage::BackFromSchoolPapers(NativePageArea& frame) {
    // Order matters: an opened introduction returns to the school's papers, then a handed-over
    // papers path (taken once and checked against the service) opens in the section browser, and
    // only then does the list come back.
    if (IntroOpened()) {
        frame.OpenSchoolPaperPage(PaperSchool());
        return;
    }
    std::wstring url;
    if (TakeSchoolPaperUrl(url)) {
        OpenInSectionBrowser(frame, url, kSchoolPapersArea);
        return;
    }
    ShowOwnArea(frame);
    if (followed_view_) {
        ShowFollowedSchools(frame, kBackToFollowed, false);
    } else {
        SetFamousSchoolHeader(frame, kAreaHeader);
        LoadList(frame, current_area_);
    }
    frame.SetTabFlag(MxhjKey(), false);
}

void FamousSchoolPage::OnRecommendedSchool(NativePageArea& frame, int school_id) {
    // Building now means no list has been chosen yet, so the account's province is loaded;
    // otherwise the list that was showing is reloaded to sit behind the papers.
    const bool built_now = !m_MxhjPage;
    if (built_now) {
        BuildFamousSchoolPage(frame);
    } else {
        SetAreaButtonText(GetAreaName(current_area_));
    }
    SetFamousSchoolHeader(frame, kPapersHeader);
    current_school_ = school_id;
    // Behind the school's papers: the list the way back returns to.
    LoadList(frame, built_now        ? frame.Account().MxhjAreaId()
                    : followed_view_ ? kFollowedSchools
                                     : current_area_);
}

void FamousSchoolPage::OnSchoolFollowed(NativePageArea& frame) {
    (void)frame;
    const int index = FindSchoolItem(current_school_);
    // A school that is not among the loaded items leaves every tile unchanged.
    if (index < 0) {
        return;
    }
    SetFollowLook(items_[index], true);
    items_[index].unfollow->SetVisible(true);
    items_[index].line->SetVisible(true);
}

bool FamousSchoolPage::OnPageClick(NativePageArea& frame, DuiLib::TNotifyUI& click) {
    // Returns true for the clicks this page handles; ButtonCareMXHJ2 is claimed with no action.
    if (!click.pSender) {
        return false;
    }
    const std::wstring name = click.pSender->GetName().GetData();
    if (name == L"ButtonAreaWndMXHJ") {
        ToggleAreaChooser(frame);
    } else if (name == L"AttentionButton" || name == L"CancelAttentionButton") {
        if (!SignedIn(frame)) {
            AskSignIn(frame);
        } else {
            FollowSchool(frame, click.pSender, name == L"AttentionButton");
        }
    } else if (name == L"ButtonMXHJPicture" || name == L"ButtonMXHJName") {
        OpenSchoolFromItem(frame, click.pSender);
    } else if (name == L"ButtonCareMXHJ" || name == L"ButtonCareMXHJ1" || name == L"ButtonMXLIST") {
        if (!m_MxhjPage) {
            BuildFamousSchoolPage(frame);
        }
        if (name == L"ButtonMXLIST") {
            ShowAreaSchools(frame);
        } else {
            // Both followed buttons show the followed column: modes 0 and 4 give the same header.
            ShowFollowedSchools(frame, name == L"ButtonCareMXHJ" ? 0 : 4);
        }
        // The page's own area is shown after the list is chosen, which also hides every browser
        // and makes the section the current tab.
        ShowOwnArea(frame);
        frame.SetTabFlag(MxhjKey(), false);
    } else if (name == L"ButtonBackMXHJ") {
        BackFromSchoolPapers(frame);
    } else if (name != L"ButtonCareMXHJ2") {
        return false;
    }
    return true;
}

void FamousSchoolPage::AfterClick(NativePageArea& frame, DuiLib::TNotifyUI& click) {
    (void)frame;
    (void)click;
    // Runs after every page click: the chooser is hidden unless this click opened it, and both
    // one-click flags are reset.
    if (chooser_shown_ && !chooser_opened_by_click_) {
        HideChooser();
    }
    chooser_opened_by_click_ = false;
    intro_opened_ = false;
}

// The focus moved on from the chooser's button, also to a control that
// sends no click (a press on the page's background): the chooser goes.
void FamousSchoolPage::OnAreaButtonLostFocus(NativePageArea& frame) {
    (void)frame;
    if (chooser_shown_) {
        HideChooser();
    }
}

DuiLib::LRESULT FamousSchoolPage::MessageHandler(DuiLib::UINT message, DuiLib::WPARAM wparam,
                                                 DuiLib::LPARAM lparam, bool& handled) {
    (void)wparam;
    // handled stays false, so every message still reaches the window's other handlers.
    handled = false;
    // A moved window would leave the chooser at its old screen position, so it is hidden.
    if (message == win::WM_MOVE && chooser_shown_) {
        HideChooser();
    } else if (message == win::WM_MOUSEMOVE && frame_ && region_.Manager()) {
        const win::POINT at{win::GET_X_LPARAM(lparam), win::GET_Y_LPARAM(lparam)};
        DuiLib::CControlUI* control = region_.Manager()->FindControl(at);
        DuiLib::CControlUI* tile = nullptr;
        // Climbs at most four levels from the control under the pointer to find the school tile; a
        // pointer outside any tile leaves it null.
        for (int up = 0; control && up < 4 && !tile; ++up, control = control->GetParent()) {
            if (control->GetName() == L"VerticalLayoutSchoolMXHJ") {
                tile = control;
            }
        }
        // Only a change of tile switches follow buttons: the previous tile's are hidden before the
        // new one's are shown.
        if (tile != hovered_tile_) {
            ShowHoveredItemFollowButtons(hovered_tile_, false);
            hovered_tile_ = tile;
            ShowHoveredItemFollowButtons(tile, true);
        }
    }
    return 0;
}

}  // namespace famous
