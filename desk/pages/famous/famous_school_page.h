#pragma once

// The famous-school section's native page ("名校好卷"): a province's famous
// schools, or the member's followed ones, as tiles with their pictures and
// follow buttons; the province chooser; the school's papers page and the way
// back. Installed as the main window's FamousSchoolSection.
//
// Everything here runs on the user-interface thread except the network
// work, which runs on the page's workers: each result is posted back with
// the number of the load it belongs to, and one that a newer load has
// superseded (or that arrives after the window went) is dropped, so no
// control is touched from a worker and no stale list is shown.

#include <memory>
#include <string>
#include <vector>

#include "desk/pages/famous/school_list.h"
#include "desk/pages/famous/school_requests.h"
#include "desk/pages/famous/school_tile_hover.h"
#include "desk/pages/famous/worker_pool.h"
#include "desk/pages/native_pages.h"
#include "desk/shell/control_region.h"

namespace famous {

class MXHJAreaSelectWnd;

// One tile on screen, its controls borrowed from the page's tree.
struct MxhjSchoolItem {
    DuiLib::CControlUI* root = nullptr;  // "VerticalLayoutSchoolMXHJ"
    DuiLib::CControlUI* name = nullptr;
    DuiLib::CControlUI* picture = nullptr;
    DuiLib::CControlUI* paper_count = nullptr;
    DuiLib::CControlUI* new_count = nullptr;
    DuiLib::CControlUI* information = nullptr;
    DuiLib::CControlUI* follow = nullptr;
    DuiLib::CControlUI* unfollow = nullptr;
    DuiLib::CControlUI* line = nullptr;
    MxhjSchoolRecord record;
};

class FamousSchoolPage final : public FamousSchoolSection, public DuiLib::IMessageFilterUI {
public:
    // `region_store`: the file SaveUserRegion writes a chosen province to.
    explicit FamousSchoolPage(std::wstring region_store);
    ~FamousSchoolPage() override;
    FamousSchoolPage(const FamousSchoolPage&) = delete;
    FamousSchoolPage& operator=(const FamousSchoolPage&) = delete;

    // FamousSchoolSection.
    void OnTab(NativePageArea& frame) override;
    void ReloadForUser(NativePageArea& frame) override;
    bool OnPageClick(NativePageArea& frame, DuiLib::TNotifyUI& click) override;
    void AfterClick(NativePageArea& frame, DuiLib::TNotifyUI& click) override;
    void OnAreaButtonLostFocus(NativePageArea& frame) override;
    void OnRecommendedSchool(NativePageArea& frame, int school_id) override;
    void OnProvinceChosen(NativePageArea& frame, const std::wstring& province) override;
    void OnAreaShown(NativePageArea& frame, int area) override;
    void OnPointerOver(NativePageArea& frame, DuiLib::CControlUI* control) override;
    const SchoolTileHover& Hover() const { return tile_hover_; }
    // "mxOnclickIntroduction" and "mxSchoolPaper" (famous_page_rows.cpp).
    void RouteMessages(MessageRoutes& routes, NativePageArea& frame) override;

    // The main window's moves and pointer moves: the chooser goes when the
    // window moves; a followed tile under the pointer shows its unfollow
    // button.
    DuiLib::LRESULT MessageHandler(DuiLib::UINT message, DuiLib::WPARAM wparam,
                                   DuiLib::LPARAM lparam, bool& handled) override;

    // Ends the workers (the program's exit): running requests are aborted,
    // waiting ones dropped, every thread joined; their results never reach
    // the page. Also done by the destructor.
    void StopWorkers();

    // The page operations.
    void BuildFamousSchoolPage(NativePageArea& frame);
    void ShowAreaSchools(NativePageArea& frame);
    void ShowFollowedSchools(NativePageArea& frame, int header_mode, bool check_sign_in = true);
    void ToggleAreaChooser(NativePageArea& frame);
    void PositionAreaChooser(NativePageArea& frame);
    void FollowSchool(NativePageArea& frame, DuiLib::CControlUI* button, bool follow);
    void OpenSchoolFromItem(NativePageArea& frame, DuiLib::CControlUI* button);
    void BackFromSchoolPapers(NativePageArea& frame);
    // What the section's pages hand over: the introduction was opened (the
    // mark lasts until the end of the next click of the main window), and
    // the path of the school papers' page (UTF-8, whole), taken once: false
    // when none is pending or it leads off the service.
    void MarkIntroductionOpened() { intro_opened_ = true; }
    bool IntroOpened() const { return intro_opened_; }
    void SetSchoolPaperText(const std::string& text);
    bool TakeSchoolPaperUrl(std::wstring& url);
    void SetFamousSchoolHeader(NativePageArea& frame, int mode);
    void ShowHoveredItemFollowButtons(DuiLib::CControlUI* tile, bool show);
    // Replaces the tiles with the list of the area (kFollowedSchools: the
    // member's followed schools); the list shows when the reply arrives.
    void LoadList(NativePageArea& frame, int area_id);
    int FindSchoolItem(int school_id) const;

    // For the tests: what the page shows and waits for.
    bool Built() const { return m_MxhjPage != nullptr; }
    int CurrentArea() const { return current_area_; }
    bool FollowedView() const { return followed_view_; }
    bool ChooserShown() const { return chooser_shown_; }
    MXHJAreaSelectWnd* Chooser() const { return chooser_.get(); }
    const std::vector<MxhjSchoolItem>& Items() const { return items_; }
    // Loads started and loads whose list has been shown.
    int LoadsStarted() const { return load_number_; }
    int LoadsShown() const { return loads_shown_; }
    int PicturesShown() const { return pictures_shown_; }
    int FollowRepliesSeen() const { return follow_replies_; }

private:
    struct Alive {};

    // "mxRelaAttention" and "mxRelaAttention1", which once came as the
    // window message WM_MRDK_MXHJ_SCHOOL_FOLLOWED: the page followed the
    // current school, which shows as followed.
    void OnSchoolFollowed(NativePageArea& frame);
    void ShowList(int load, SchoolListResult result);
    void AddTile(const MxhjSchoolRecord& record);
    void StartPictureDownload(int load, DuiLib::CControlUI* tile, const std::string& picture_path);
    void ApplyFollowReply(NativePageArea& frame, int school_id, bool follow, bool ok);
    void SetFollowLook(MxhjSchoolItem& item, bool followed);
    void SetAreaButtonText(const std::wstring& province);
    void SetAttentionCount();
    void HideChooser();
    // The school whose papers page opens: before any is chosen, school 0.
    int PaperSchool() const { return current_school_ < 0 ? 0 : current_school_; }
    void ClearTiles();
    // Runs `task` on the UI thread later, unless the page or its window has
    // gone by then.
    void PostToPage(NativePageArea& frame, std::function<void(NativePageArea&)> task);

    std::wstring region_store_;
    NativePageArea* frame_ = nullptr;
    MainWindowRefTo<NativePageArea> frame_ref_;
    // The page's region of the window (its header in the window's skin and
    // the page it built), lent when the page is built.
    ControlRegion region_;
    SchoolTileHover tile_hover_;
    DuiLib::CControlUI* m_MxhjPage = nullptr;
    DuiLib::CContainerUI* tiles_ = nullptr;
    DuiLib::CControlUI* area_button_ = nullptr;
    MxhjSchoolList list_;
    std::vector<MxhjSchoolItem> items_;
    int current_area_ = 1;
    bool followed_view_ = false;
    // The school whose papers show (the recommended list's or a tile's);
    // -1 before one is chosen.
    int current_school_ = -1;
    int current_item_ = -1;
    bool intro_opened_ = false;
    std::string school_paper_text_;
    bool school_paper_set_ = false;
    std::unique_ptr<MXHJAreaSelectWnd> chooser_;
    bool chooser_shown_ = false;
    bool chooser_opened_by_click_ = false;
    DuiLib::CControlUI* hovered_tile_ = nullptr;
    int load_number_ = 0;
    // The area of the last load (kFollowedSchools for the followed list).
    int last_load_area_ = 0;
    int loads_shown_ = 0;
    int pictures_shown_ = 0;
    int follow_replies_ = 0;
    // Lists, follow requests and pictures each have workers of their own,
    // so a slow list never holds up a follow click.
    WorkerPool lists_{1};
    WorkerPool follows_{1};
    WorkerPool pictures_{3};
    std::shared_ptr<Alive> alive_ = std::make_shared<Alive>();
};

}  // namespace famous
