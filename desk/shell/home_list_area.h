#pragma once

// What the home section's recommended lists ask of the main window beyond
// its host: the home section's region of the skin, the overlay
// they take away once a member is signed in, the tray icon they bring up to
// date and the system's version their rows are drawn for. The main window
// implements it; each HomeLists call (home_lists_role.h) hands it over.

#include "desk/shell/control_region.h"
#include "desk/shell/main_window_host.h"
#include "platform/win/ui/types.h"

class HomeListArea : public virtual MainWindowHost {
public:
    // The home section's region: the subject bar ("TopNavigator"), the
    // recommended lists' column ("RightNavigator") and the famous-teacher
    // page's province strip ("msctProvinceBar"); the lists find their
    // controls there.
    virtual ControlRegion HomeListRegion() = 0;
    // The overlay laid over the window while nobody is signed in (null when
    // none), and hidden.
    virtual win::HWND OverlayWindow() const = 0;
    virtual void HideDisableWnd() = 0;
    // The notification-area icon brought up to date (or added when the
    // desktop has none).
    virtual void UpdateTrayIcon() = 0;
    virtual unsigned OsMajorVersion() const = 0;
};
