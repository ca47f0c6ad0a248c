#pragma once

// What the native pages (the famous-school and code-search sections, built
// into the main window's skin) ask of the window beyond its host: its
// section browsers and tabs, each page's region of the skin (where it
// builds and finds its controls), and the address the personal centre
// handed over. The main window's sections implement it
// (desk/mainwnd/main_sections.h); each NativePages call (native_pages_role.h)
// hands them over.

#include <string>

#include "desk/shell/control_region.h"
#include "desk/shell/main_window_host.h"

class NativePageArea : public virtual MainWindowHost {
public:
    // ---- The section area ----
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
    // Watches the load of a page in the browser of the kind (id) when the
    // window has a watchdog.
    virtual void WatchPageLoad(int id, const std::wstring& url) = 0;
    // The code-search section's two browsers (its tab's and its video
    // view's) emptied and hidden, so that a video playing there stops.
    virtual void BlankZnjfVideoPages() = 0;
    // A section tab's flag (whether it shows its browser page) and the title
    // of the section tab last opened.
    virtual bool GetTabFlag(const std::string& key) const = 0;
    virtual void SetTabFlag(const std::string& key, bool value) = 0;
    virtual const std::wstring& TabTitle() const = 0;
    virtual void SetTabTitle(const std::wstring& title) = 0;
    // Each page's region: its header in the window's skin ("MXHJTopLayout",
    // "layoutZNJF"), with "layoutExceptTop" as the place its own skin
    // files' controls go; empty before the skin.
    virtual ControlRegion FamousSchoolRegion() = 0;
    virtual ControlRegion CodeSearchRegion() = 0;

    // ---- The famous-school section's pages ----
    virtual void OpenSchoolPaperPage(int school_id) = 0;
    // The address the personal centre handed over ("grzxReturnUrl"), taken
    // once: false when none is pending or it leads off the service.
    virtual bool TakeReturnUrl(std::wstring& url) = 0;
};
