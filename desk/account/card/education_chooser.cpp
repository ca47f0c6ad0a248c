/*
 * Keeps the school level in the session file's [UserInfo] section and runs the level chooser that
 * reads it. ShowAt places and shows the hidden window, then selects the option that matches
 * ReadLastEducation. Both click handlers reach Choose, which posts the level to the owner and
 * hides the chooser. Losing the activation or a system close also only hides it, so the one window
 * is reused. The chooser never writes the file: SetEducation, reached through
 * WM_MRDK_EDUCATION_CHOSEN, calls SaveLastEducation.
 */
#include "desk/account/card/education_chooser.h"

#include <string>

#include "common/sysutil/app_folders.h"
#include "desk/core/posted/mrdk_messages.h"
#include "platform/win/files.h"
#include "platform/win/profile.h"
#include "platform/win/ui/window.h"

namespace {

constexpr wchar_t kSection[] = L"UserInfo";
constexpr wchar_t kKey[] = L"UserlastEducation";

}  // namespace

int ReadLastEducation() {
    const std::wstring path = SessionFilePath();
    if (!win::PathFileExists(path)) {
        // With no file yet the default is 2, the same default GetPrivateProfileInt is given for a
        // missing key.
        return 2;
    }
    return win::GetPrivateProfileInt(kSection, kKey, 2, path);
}

bool SaveLastEducation(int level) {
    if (!PrepareSessionFile()) {
        return false;
    }
    // The level is stored as decimal text (1 becomes "1"), which GetPrivateProfileInt reads back
    // as a number.
    return win::WritePrivateProfileString(kSection, kKey, std::to_wstring(level).c_str(),
                                          SessionFilePath());
}

DUI_BEGIN_MESSAGE_MAP(CChangeEducation, DuiLib::WindowImplBase)
DUI_ON_CLICK_CTRNAME(L"ButtonHighSchool", OnHighSchoolClick)
DUI_ON_CLICK_CTRNAME(L"ButtonJuniorHighSchool", OnJuniorHighSchoolClick)
DUI_END_MESSAGE_MAP()

DuiLib::HWND CChangeEducation::CreateChooser() {
    constexpr DuiLib::DWORD kStyle =
        win::WS_POPUP | win::WS_SYSMENU | win::WS_CLIPSIBLINGS | win::WS_CLIPCHILDREN;
    return Create(m_Owner, L"ChangeEducation", kStyle, 0, 0, 0, kWidth, kHeight);
}

void CChangeEducation::Select(const wchar_t* name, bool selected) {
    // A name missing from the skin, or a control that is not an option, is skipped without any
    // effect.
    if (auto* option = dynamic_cast<DuiLib::COptionUI*>(m_PaintManager.FindControl(name))) {
        option->Selected(selected);
    }
}

void CChangeEducation::ShowAt(DuiLib::POINT at) {
    // SWP_HIDEWINDOW keeps the window hidden at its new place until ShowWindow runs. For example,
    // the point (500, 300) puts the corner at (473, 320).
    win::SetWindowPos(
        m_hWnd, nullptr, at.x - 27, at.y + 20, 0, 0,
        win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE | win::SWP_HIDEWINDOW);
    win::ShowWindow(m_hWnd, win::SW_SHOWNORMAL);
    // Selecting is not choosing: nothing is posted.
    const int level = ReadLastEducation();
    // A saved level other than 1 or 2 leaves both options unselected.
    Select(L"ButtonHighSchool", level == 2);
    Select(L"ButtonJuniorHighSchool", level == 1);
}

void CChangeEducation::Choose(int level) {
    // The level travels in wParam, and the owner's route reads it back as an int.
    win::PostMessageW(m_Owner, WM_MRDK_EDUCATION_CHOSEN, static_cast<DuiLib::WPARAM>(level), 0);
    win::ShowWindow(m_hWnd, win::SW_HIDE);
}

void CChangeEducation::OnHighSchoolClick(DuiLib::TNotifyUI&) {
    Choose(2);
}

void CChangeEducation::OnJuniorHighSchoolClick(DuiLib::TNotifyUI&) {
    Choose(1);
}

DuiLib::LRESULT CChangeEducation::HandleMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam,
                                                DuiLib::LPARAM lParam) {
    // Clicked elsewhere: the chooser goes without a choice.
    if (uMsg == win::WM_ACTIVATE && win::LOWORD(wParam) == win::WA_INACTIVE) {
        win::ShowWindow(m_hWnd, win::SW_HIDE);
    }
    return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

// Made once and kept: a system close only hides it.
DuiLib::LRESULT CChangeEducation::OnSysCommand(DuiLib::UINT uMsg, DuiLib::WPARAM wParam,
                                               DuiLib::LPARAM lParam, DuiLib::BOOL& bHandled) {
    if ((wParam & 0xFFF0) == win::SC_CLOSE) {
        bHandled = TRUE;
        win::ShowWindow(m_hWnd, win::SW_HIDE);
        return 0;
    }
    return WindowImplBase::OnSysCommand(uMsg, wParam, lParam, bHandled);
}
