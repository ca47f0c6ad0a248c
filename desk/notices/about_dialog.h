#pragma once

#include <string>

#include "desk/ui/main_frame_marks.h"
#include "desk/ui/skin_window.h"
#include "platform/duilib/ui_lib.h"

// The About window: the product name and "MirelDesk软件V" followed by the
// client version without its first character. Start-up creates it hidden
// (NoticeWindows' m_AboutDialog); it lives for the whole run, hidden and shown. Its buttons
// and the desktop's close hide it; any other close request while the
// program runs leaves it open and centred; the program's exit closes it.
class AboutDialog : public SkinWindow {
public:
    // `marks`: the main window's, which the close rule reads.
    explicit AboutDialog(std::wstring client_version = std::wstring(),
                         MainFrameMarksRef marks = MainFrameMarksRef());

    DuiLib::LPCTSTR GetWindowClassName() const override;
    DuiLib::LRESULT HandleMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam,
                                  DuiLib::LPARAM lParam) override;
    void InitWindow() override;
    void Notify(DuiLib::TNotifyUI& msg) override;

    // Sets the closing mark and closes the window with the code.
    virtual void CloseForExit(DuiLib::UINT code);

protected:
    DuiLib::CDuiString GetSkinFile() override;
    DuiLib::LRESULT OnMouseHover(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                                 DuiLib::BOOL& bHandled) override;
    DuiLib::LRESULT OnSysCommand(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                                 DuiLib::BOOL& bHandled) override;

private:
    std::wstring m_ClientVersion;
    MainFrameMarksRef m_Marks;
    DuiLib::CControlUI* m_pCloseBtn = nullptr;
    DuiLib::CControlUI* m_pVersion = nullptr;
    bool m_bClosing = false;
};
