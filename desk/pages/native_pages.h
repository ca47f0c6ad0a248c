#pragma once

// The main window's native pages: the famous-school section and the
// code-search section, each a part of its own, behind the one NativePages
// collaborator that the window calls.

#include <string>

#include "desk/shell/native_pages_role.h"

// The famous-school section's page, its province chooser and its tiles.
class FamousSchoolSection {
public:
    virtual ~FamousSchoolSection() = default;
    // The section's tab was clicked (after the click guard accepted it).
    virtual void OnTab(NativePageArea& frame) = 0;
    // Another member signed in or out.
    virtual void ReloadForUser(NativePageArea& frame) = 0;
    // A click on a control of the page or its chooser; false when the name
    // is none of theirs.
    virtual bool OnPageClick(NativePageArea& frame, DuiLib::TNotifyUI& click) = 0;
    // Any click of the main window went by: the introduction is over.
    virtual void AfterClick(NativePageArea& frame, DuiLib::TNotifyUI& click) = 0;
    // The province chooser's button lost the focus.
    virtual void OnAreaButtonLostFocus(NativePageArea& frame) = 0;
    virtual void OnRecommendedSchool(NativePageArea& frame, int schoolId) = 0;
    virtual void OnProvinceChosen(NativePageArea& frame, const std::wstring& province) = 0;
    // The window shows an area: the page shows with its own.
    virtual void OnAreaShown(NativePageArea& frame, int area) = 0;
    // Adds the page's rows of the pages' messages it takes itself.
    virtual void RouteMessages(MessageRoutes& routes, NativePageArea& frame) = 0;
    // The pointer over a control of the window: the tile under it.
    virtual void OnPointerOver(NativePageArea& frame, DuiLib::CControlUI* control) {
        (void)frame;
        (void)control;
    }
};

// The code and book search section's page and its video results.
class CodeSearchSection {
public:
    virtual ~CodeSearchSection() = default;
    // The section's tab was clicked: the page shows (built on first use).
    virtual void ShowPage(NativePageArea& frame) = 0;
    // Another member signed in or out.
    virtual void ReloadForUser(NativePageArea& frame) = 0;
    // The history is the current member's.
    virtual void ReloadSearchHistory(NativePageArea& frame) = 0;
    virtual bool OnPageClick(NativePageArea& frame, DuiLib::TNotifyUI& click) = 0;
    // The subject chooser's option (or the default) for the video list.
    virtual void ShowVideoList(NativePageArea& frame, int option) = 0;
    // The window shows an area: the page shows with its own; the
    // answer-detail window goes.
    virtual void OnAreaShown(NativePageArea& frame, int area) = 0;
    virtual void OnSizeChanged(NativePageArea& frame, const std::wstring& control) = 0;
    // The subject chooser while it is open, else null.
    virtual win::HWND SubjectChooser() const = 0;
    // The pointer over a control of the window: the history cell, book
    // card and search button under it.
    virtual void OnPointerOver(NativePageArea& frame, DuiLib::CControlUI* control) {
        (void)frame;
        (void)control;
    }
};

// Forwards each of the window's calls to the section it belongs to; a
// section that is not given is not there.
class MainNativePages final : public NativePages {
public:
    // Both borrowed; they outlive the main window.
    MainNativePages(FamousSchoolSection* famous, CodeSearchSection* search)
        : m_Famous(famous), m_Search(search) {}

    void OnFamousSchoolTab(NativePageArea& frame) override;
    void ShowCodeSearchPage(NativePageArea& frame) override;
    void ReloadForUser(NativePageArea& frame) override;
    bool OnPageClick(NativePageArea& frame, DuiLib::TNotifyUI& click) override;
    void AfterClick(NativePageArea& frame, DuiLib::TNotifyUI& click) override;
    void OnAreaButtonLostFocus(NativePageArea& frame) override;
    void OnRecommendedSchool(NativePageArea& frame, int school_id) override;
    void OnProvinceChosen(NativePageArea& frame, const std::wstring& province) override;
    void ReloadSearchHistory(NativePageArea& frame) override;
    void ShowVideoList(NativePageArea& frame, int option) override;
    void OnAreaShown(NativePageArea& frame, int area) override;
    void OnSizeChanged(NativePageArea& frame, const std::wstring& control) override;
    win::HWND SubjectChooser() const override;
    void OnPointerOver(NativePageArea& frame, DuiLib::CControlUI* control) override;
    // The window's messages (RouteNativePageMessages), the famous-school
    // section's own pages' rows,
    // and its session: a sign-in has both pages reload for the member
    // (ReloadForUser); a sign-out resets the code-search page.
    void RouteMessages(MessageRoutes& routes, NativePageArea& window) override;

private:
    void OnSessionChange(NativePageArea& frame, SessionChange change);

    FamousSchoolSection* m_Famous;
    CodeSearchSection* m_Search;
    Session::Subscription m_SignInWatch;
};

// The native pages' window messages, routed to `pages` (any NativePages)
// with the window's sections `area` (both borrowed: the routes go with the
// window's parts): WM_MRDK_PROVINCE_CHOSEN, the province chooser's choice as
// the key of its name (posted_payload.h; a key of nothing handed over is
// refused), and WM_MRDK_ZNJF_SUBJECT_CHOSEN, the code-search subject
// chooser's option (ShowVideoList).
void RouteNativePageMessages(MessageRoutes& routes, NativePages& pages, NativePageArea& area);
