#pragma once

// The famous-school and code-search pages as the main window calls them.
// desk/pages implements it (MainNativePages).

#include <string>

#include "desk/shell/message_routes.h"
#include "desk/shell/native_page_area.h"
#include "platform/duilib/ui_lib.h"
#include "platform/win/ui/types.h"

// The native pages of the famous-school and code-search sections.
class NativePages {
public:
    virtual ~NativePages() = default;
    // The "mxhj" tab was clicked (after the click guard accepted it).
    virtual void OnFamousSchoolTab(NativePageArea& frame) = 0;
    // The "znjf" tab was clicked: shows the code-search page.
    virtual void ShowCodeSearchPage(NativePageArea& frame) = 0;
    // Another member signed in or out: the famous-school and code-search
    // pages show (or, when not current, will show) what is the new member's.
    virtual void ReloadForUser(NativePageArea& frame) = 0;
    // A click on a control of the native pages (the famous-school page's
    // buttons, the province chooser's button, the code-search page's
    // controls); false when the name is none of theirs.
    virtual bool OnPageClick(NativePageArea& frame, DuiLib::TNotifyUI& click) {
        (void)frame;
        (void)click;
        return false;
    }
    // A click went by: a province chooser that this click did not show is
    // hidden.
    virtual void AfterClick(NativePageArea& frame, DuiLib::TNotifyUI& click) {
        (void)frame;
        (void)click;
    }
    // The province chooser's button lost the focus: a shown chooser is
    // hidden.
    virtual void OnAreaButtonLostFocus(NativePageArea& frame) { (void)frame; }
    // A school of the recommended list was chosen: the famous-school page
    // (built when missing) shows that school's header and list.
    virtual void OnRecommendedSchool(NativePageArea& frame, int school_id) {
        (void)frame;
        (void)school_id;
    }
    // WM_MRDK_PROVINCE_CHOSEN: the province chooser's choice.
    virtual void OnProvinceChosen(NativePageArea& frame, const std::wstring& province) {
        (void)frame;
        (void)province;
    }
    // WM_MRDK_ACCOUNT_CHANGED on the code-search section: its history is the
    // current member's.
    virtual void ReloadSearchHistory(NativePageArea& frame) { (void)frame; }
    // WM_MRDK_ZNJF_SUBJECT_CHOSEN: the code-search video list of the option.
    virtual void ShowVideoList(NativePageArea& frame, int option) {
        (void)frame;
        (void)option;
    }
    // The window switched its containers to an area (ShowArea): each page
    // shows or hides itself with it, and the code search's answer-detail
    // window goes.
    virtual void OnAreaShown(NativePageArea& frame, int area) {
        (void)frame;
        (void)area;
    }
    // A control of the window changed size (its name; empty when the page
    // asks for its own layout): the code-search page keeps its bar centred
    // and its video browser over its place.
    virtual void OnSizeChanged(NativePageArea& frame, const std::wstring& control) {
        (void)frame;
        (void)control;
    }
    // The pointer moved over `control` of the window (never its skin's
    // root): the pages' controls under it take their look (the
    // famous-school tile, the code-search history cell, book card and
    // search button).
    virtual void OnPointerOver(NativePageArea& frame, DuiLib::CControlUI* control) {
        (void)frame;
        (void)control;
    }
    // The code-search subject chooser while it is open, else null: the
    // window hides and shows it with itself and closes it at the exit.
    virtual win::HWND SubjectChooser() const { return nullptr; }
    // WM_MRDK_PROVINCE_CHOSEN, WM_MRDK_ZNJF_SUBJECT_CHOSEN and the
    // famous-school page's rows of the pages' messages, which the feature
    // routes itself, beside their work (desk/pages/native_pages.h); none by
    // default.
    virtual void RouteMessages(MessageRoutes& routes, NativePageArea& window) {
        (void)routes;
        (void)window;
    }
};
