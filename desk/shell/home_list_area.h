#pragma once

// What the home section's recommended lists ask of the main window beyond
// its host: the controls of the home section the window keeps, the overlay
// they take away once a member is signed in, the tray icon they bring up to
// date and the system's version their rows are drawn for. The main window
// implements it; each HomeLists call (collaborators.h) hands it over.

#include "desk/shell/main_window_host.h"
#include "platform/duilib/ui_lib.h"
#include "platform/win/ui/types.h"

class HomeListArea : public virtual MainWindowHost {
public:
    // The home section's recommended-teacher option and right navigator.
    virtual DuiLib::CControlUI* RecommendTeacherOption() = 0;
    virtual DuiLib::CControlUI* RightNavigator() = 0;
    // The overlay laid over the window while nobody is signed in (null when
    // none), and hidden.
    virtual win::HWND OverlayWindow() const = 0;
    virtual void HideDisableWnd() = 0;
    // The notification-area icon brought up to date (or added when the
    // desktop has none).
    virtual void UpdateTrayIcon() = 0;
    virtual unsigned OsMajorVersion() const = 0;
};
