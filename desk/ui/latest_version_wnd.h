#pragma once

#include "desk/ui/frameless_window.h"

// Tells the user that the installed version is the newest. The main window
// makes one on the first WM_MRDK_SHOW_LATEST_VERSION (from the updater) and
// shows it centred on the screen on every one. A frameless window
// ("LatestVersion.xml"): its buttons and the desktop's close hide it; the
// desktop moves and minimises it as any window. Minimised, it still
// answers WM_NCACTIVATE itself after the default handling.
class LatestVersionRemindWnd : public FramelessWindow {
public:
    LatestVersionRemindWnd();
    ~LatestVersionRemindWnd() override;

    void Notify(DuiLib::TNotifyUI& msg) override;

    // Puts the client area in the middle of the primary screen and shows the
    // window with activation.
    void ShowCentered();

protected:
    DuiLib::LPCTSTR GetWindowClassName() const override;
    void OnSkinBuilt() override;
    // The desktop's close hides the window as its buttons do; the program
    // goes on.
    void OnDesktopClose() override;

private:
    DuiLib::CControlUI* m_pCloseBtn = nullptr;
    DuiLib::CControlUI* m_pOkBtn = nullptr;
};
