#pragma once

// What the tests read and set of the main window's own state that no
// operation of the window gives: the controls it keeps, the close choice,
// the kept province, the home subject, the address the personal centre
// handed over and the window the account windows post to.

#include <string>

#include "desk/mainwnd/main_frame.h"

class MainFrameTestAccess {
public:
    static MainFrameControls& Controls(MainFrame& frame) { return frame.m_Controls; }
    static const std::wstring& KeptAreaId(const MainFrame& frame) { return frame.m_KeptAreaId; }
    static const std::wstring& KeptAreaName(const MainFrame& frame) { return frame.m_KeptAreaName; }
    static const std::wstring& SubjectCode(const MainFrame& frame) { return frame.m_SubjectCode; }
    static std::string& ReturnUrlText(MainFrame& frame) { return frame.m_ReturnUrlText; }
    static unsigned char& ReturnUrlSet(MainFrame& frame) { return frame.m_ReturnUrlSet; }
    static void SetMainHwnd(MainFrame& frame, DuiLib::HWND hwnd) { frame.m_hWndMain = hwnd; }
};
