#pragma once

// What the tests read and set of the main window's own state that no
// operation of the window gives: the controls it keeps, the kept province,
// the home subject, the address the personal centre handed over, the
// routes of its parts, the tray menu's commands and the windows it opened.

#include <string>

#include "desk/mainwnd/main_frame.h"

class MainFrameTestAccess {
public:
    static MainFrameControls& Controls(MainFrame& frame) { return frame.m_Controls; }
    static const std::wstring& KeptAreaId(const MainFrame& frame) {
        return frame.m_Sections.m_KeptAreaId;
    }
    static const std::wstring& KeptAreaName(const MainFrame& frame) {
        return frame.m_Sections.m_KeptAreaName;
    }
    static const std::wstring& SubjectCode(const MainFrame& frame) {
        return frame.m_Sections.m_SubjectCode;
    }
    static std::string& ReturnUrlText(MainFrame& frame) { return frame.m_Sections.m_ReturnUrlText; }
    static unsigned char& ReturnUrlSet(MainFrame& frame) { return frame.m_Sections.m_ReturnUrlSet; }
    static MessageRoutes& Routes(MainFrame& frame) { return frame.m_Routes; }
    static void RunTrayCommand(MainFrame& frame, const std::wstring& name) {
        frame.RunTrayCommand(name);
    }
    static win::HWND OpenSubjectChooser(const MainFrame& frame) {
        return frame.OpenSubjectChooser();
    }
    static DuiLib::HWND FeedbackHwnd(const MainFrame& frame) { return frame.FeedbackHwnd(); }
    static DuiLib::HWND FeedbackBoxHwnd(const MainFrame& frame) { return frame.FeedbackBoxHwnd(); }
    static DuiLib::HWND LatestVersionHwnd(const MainFrame& frame) {
        return frame.LatestVersionHwnd();
    }
};
