#pragma once

#include "platform/duilib/ui_lib.h"

// Tells the user that the installed version is the newest. The main window
// makes one on the first WM_MRDK_SHOW_LATEST_VERSION (from the updater) and
// shows it centred on the screen on every one. A frameless window of its own
// on the kit's plain window and paint manager ("LatestVersion.xml"): its
// buttons and the desktop's close hide it; the desktop moves and minimises
// it as any window.
class LatestVersionRemindWnd : public DuiLib::CWindowWnd, public DuiLib::INotifyUI {
public:
    LatestVersionRemindWnd();
    ~LatestVersionRemindWnd() override;

    DuiLib::LRESULT HandleMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam,
                                  DuiLib::LPARAM lParam) override;
    void OnFinalMessage(DuiLib::HWND hWnd) override;
    void Notify(DuiLib::TNotifyUI& msg) override;

    // Puts the client area in the middle of the primary screen and shows the
    // window with activation.
    void ShowCentered();

    DuiLib::CPaintManagerUI* GetPaintManager() { return &m_pm; }

protected:
    DuiLib::LPCTSTR GetWindowClassName() const override;
    DuiLib::LPCTSTR GetSuperClassName() const override { return nullptr; }
    DuiLib::UINT GetClassStyle() const override { return 0; }

private:
    DuiLib::LRESULT OnCreate();

    DuiLib::CPaintManagerUI m_pm;
    DuiLib::CControlUI* m_pCloseBtn = nullptr;
    DuiLib::CControlUI* m_pOkBtn = nullptr;
};
