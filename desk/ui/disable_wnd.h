#pragma once

#include "desk/ui/main_frame_marks.h"
#include "desk/ui/skin_window.h"
#include "platform/duilib/ui_lib.h"

// The semi-transparent overlay laid over the main window's content below its
// 107-pixel title and tab band while nobody is signed in and behind the
// account dialogs. It is hidden and shown, not destroyed, while the program
// runs: a close request shows it (nobody signed in) or hides it (signed in).
// It takes the clicks over the area it covers.
class DisableWnd : public SkinWindow {
public:
    static constexpr int kBandHeight = 107;

    // `marks`: the main window's, which its close rule reads.
    explicit DisableWnd(DuiLib::HWND owner, MainFrameMarksRef marks = MainFrameMarksRef());

    DuiLib::LPCTSTR GetWindowClassName() const override;
    DuiLib::LRESULT HandleMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam,
                                  DuiLib::LPARAM lParam) override;
    void InitWindow() override {}
    void Notify(DuiLib::TNotifyUI& msg) override;
    DuiLib::CControlUI* CreateControl(DuiLib::LPCTSTR pstrClass) override;

    // Sets the closing mark and asks the window to close with the code; the
    // close then ends the window.
    virtual void CloseForExit(DuiLib::UINT code);

    // Creates the window (owner = owner, 232 x 169, alpha 150).
    DuiLib::HWND CreateOverlay();
    // Lays the overlay over the owner's client area below the band and shows
    // it with activation.
    void ShowOverOwner();
    // The same placement without showing (the owner moved or changed size).
    void FollowOwner();

    DuiLib::HWND GetOverlayHandle() const { return m_hOverlay; }
    bool IsClosing() const { return m_bClosing; }

protected:
    DuiLib::CDuiString GetSkinFile() override;
    DuiLib::LRESULT OnSysCommand(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                                 DuiLib::BOOL& bHandled) override;

private:
    DuiLib::RECT OwnerArea() const;

    DuiLib::HWND m_hOwner;
    MainFrameMarksRef m_Marks;
    DuiLib::HWND m_hOverlay = nullptr;
    bool m_bClosing = false;
};
