#pragma once

// What the features built with the main window ask of it, and all they may
// ask: its window and skin, its sections, the part of it the native pages
// fill, and the signed-in member it keeps. The main window implements it;
// a feature gets it in each call of its collaborator interface
// (collaborators.h) and keeps it only together with its Lifetime().

#include <memory>
#include <string>

#include "desk/browser/section_navigator.h"
#include "desk/core/session/session.h"
#include "desk/ui/main_frame_marks.h"
#include "platform/duilib/ui_lib.h"
#include "platform/win/ui/types.h"

class WebClient;

class MainWindowHost : public MainFrameMarks {
public:
    ~MainWindowHost() override = default;

    // ---- The window and its skin ----
    virtual win::HWND GetHWND() const = 0;
    // The notification-area icon brought up to date (or added when the
    // desktop has none).
    virtual void UpdateTrayIcon() = 0;
    virtual DuiLib::CPaintManagerUI* GetPaintManager() = 0;
    // Expires when the window's object goes: work that comes back later (a
    // worker's reply, a posted task) checks it before touching the host.
    std::weak_ptr<const void> Lifetime() const override = 0;
    virtual unsigned OsMajorVersion() const = 0;
    // The window lays its sections out again, as after a size change.
    virtual void OnSizeChanged(DuiLib::TNotifyUI& msg) = 0;

    // ---- Sections ----
    // The client of the main browser and the section browsers; null before
    // the main browser is made.
    virtual WebClient* GetWebClient() const = 0;
    // Switches the native containers for an area (a Section's area, or
    // kVideoViewArea).
    virtual void ShowArea(int area) = 0;
    virtual void HideAllBrowsers() = 0;
    virtual void LayoutCurrentBrowser() = 0;
    // Makes the browser of the kind current and loads the address; with
    // `show`, that browser is shown and the others hidden.
    virtual void NavigateTab(const std::wstring& url, int kind, bool show = true) = 0;
    // As NavigateTab without showing or hiding browsers.
    virtual void NavigateTabQuiet(const std::wstring& url, int kind) = 0;
    // The current section and the section tabs' click guard.
    virtual SectionNavigator& Navigator() = 0;
    virtual bool GetTabFlag(const std::string& key) const = 0;
    virtual void SetTabFlag(const std::string& key, bool value) = 0;
    // The title of the section tab last opened.
    virtual const std::wstring& TabTitle() const = 0;
    virtual void SetTabTitle(const std::wstring& title) = 0;
    virtual void LoadHomePage() = 0;
    virtual void OpenMsctPage() = 0;
    virtual void SelectMsctTab() = 0;
    virtual void OpenSchoolPaperPage(int school_id) = 0;
    // Watches the load of a page in the browser of the kind (id) when the
    // window has a watchdog.
    virtual void WatchPageLoad(int id, const std::wstring& url) = 0;

    // ---- What the native pages fill ----
    // "layoutExceptTop", where the native pages are built; null before the
    // skin.
    virtual DuiLib::CContainerUI* NativePageContainer() = 0;
    // The pages built: the window shows and hides them with their sections.
    virtual void SetFamousSchoolPage(DuiLib::CControlUI* page) = 0;
    virtual void SetCodeSearchPage(DuiLib::CControlUI* page, DuiLib::CControlUI* view_root) = 0;
    // The code-search section's two browsers (its tab's and its video
    // view's) emptied and hidden, so that a video playing there stops.
    virtual void BlankZnjfVideoPages() = 0;
    // The code-search section shows its video view.
    virtual bool ZnjfVideoShown() const = 0;
    virtual void SetZnjfVideoShown(bool shown) = 0;
    // The school of the recommended list or the famous-school page whose
    // papers show.
    virtual int CurrentSchoolId() const = 0;
    virtual void SetCurrentSchoolId(int school_id) = 0;
    // The famous-school page's introduction was opened.
    virtual bool IntroOpened() const = 0;
    // The addresses the pages handed over, each taken once: false when none
    // is pending or it leads off the service.
    virtual bool TakeReturnUrl(std::wstring& url) = 0;
    virtual bool TakeSchoolPaperUrl(std::wstring& url) = 0;
    // The code-search pop-ups the window hides, shows and closes with
    // itself; their keeper sets and clears the slots.
    virtual DuiLib::CWindowWnd*& AnswerDetailWindow() = 0;
    virtual DuiLib::CWindowWnd*& SubjectChooserWindow() = 0;
    // The home section's recommended-teacher option and right navigator.
    virtual DuiLib::CControlUI* RecommendTeacherOption() = 0;
    virtual DuiLib::CControlUI* RightNavigator() = 0;

    // ---- The member ----
    virtual Session& Account() = 0;
    virtual const Session& Account() const = 0;
    // The session took a member (Session::SignIn): the overlay goes, the
    // school level and the member's region apply.
    virtual void OnMemberSignedIn(int level) = 0;
    // The session key, as the service's session cookie, to the pages.
    virtual void GiveSessionKeyToPages() = 0;
    // The account window on show (sign-in, sign-up, password recovery), or
    // null.
    virtual win::HWND AccountDialog() const = 0;
    virtual void SetAccountDialog(win::HWND dialog) = 0;
    // The window is on its way out (the tray's exit, an update).
    bool IsExiting() const override = 0;
    // A member is signed in.
    bool IsMemberSignedIn() const override = 0;
    // What lets the account windows close: a member signed in, or the
    // program on its way out.
    bool SignedInOrExiting() const { return Account().IsSignedIn() || IsExiting(); }
    // The last SetEducation changed the school level.
    virtual bool LevelChanged() const = 0;
    virtual void SetLevelChanged(bool changed) = 0;
    // The overlay laid over the window while nobody is signed in: laid
    // (made when missing), hidden, and its window (null when none).
    virtual void LayOverlay() = 0;
    virtual void HideDisableWnd() = 0;
    virtual win::HWND OverlayWindow() const = 0;
    // The member's picture ring beside the panel: hot, or back to normal
    // unless the pointer is on it (`force` puts it back regardless).
    virtual void SetOutsidePicture(bool hot, bool force = false) = 0;
    virtual void Logout() = 0;
    virtual void ShowDefaultUserPicture() = 0;
    virtual void OnLoginFinished() = 0;
    // The famous-school region of a member who signed in.
    virtual void ApplyUserRegion(int member_id, int province) = 0;
    // The home section's recommended lists of the province.
    virtual void LoadHomeLists(int province) = 0;
};

// The main window as a part that may outlive it keeps it: Get() is null
// once the window's object has gone.
class MainWindowRef {
public:
    MainWindowRef() = default;
    explicit MainWindowRef(MainWindowHost& frame) : frame_(&frame), lifetime_(frame.Lifetime()) {}
    MainWindowHost* Get() const { return lifetime_.expired() ? nullptr : frame_; }

private:
    MainWindowHost* frame_ = nullptr;
    std::weak_ptr<const void> lifetime_;
};
