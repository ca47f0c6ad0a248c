/*
 * Builds and drives the change-user pop-up. CreatePopup makes its owned window once. Show and Hide
 * switch it and keep m_Shown in step for IsShown. OnClick turns a click on either button into a
 * message posted to the owner, then hides the pop-up. A system close also only hides, so the same
 * window and object are used again.
 */
#include "desk/account/card/change_user_popup.h"

#include "desk/core/posted/mrdk_messages.h"
#include "platform/win/ui/window.h"

DuiLib::HWND LoginChangeUser::CreatePopup() {
    constexpr DuiLib::DWORD kStyle =
        win::WS_POPUP | win::WS_SYSMENU | win::WS_CLIPSIBLINGS | win::WS_CLIPCHILDREN;
    DuiLib::HWND hwnd = Create(m_Owner, L"LoginChangeUser", kStyle, 0, 0, 0, kWidth, kHeight);
    // It has no caption: the desktop names it by what it is for.
    ShowCaptionOnDesktop(L"changeuserBtn");
    return hwnd;
}

void LoginChangeUser::Show() {
    m_Shown = true;
    win::ShowWindow(m_hWnd, win::SW_SHOWNORMAL);
}

void LoginChangeUser::Hide() {
    m_Shown = false;
    win::ShowWindow(m_hWnd, win::SW_HIDE);
}

void LoginChangeUser::OnClick(DuiLib::TNotifyUI& msg) {
    WindowImplBase::OnClick(msg);
    // A notification with no sender gives an empty name, which matches neither button, so nothing
    // is posted.
    const DuiLib::CDuiString name = msg.pSender ? msg.pSender->GetName() : DuiLib::CDuiString();
    DuiLib::UINT message = 0;
    if (name == L"changeuserBtn") {
        message = WM_MRDK_CHANGE_USER_REQUEST;
    } else if (name == L"logoutBtn") {
        message = WM_MRDK_LOGOUT_REQUEST;
    } else {
        return;
    }
    // Posted, not sent: the owner handles the request on a later turn of its loop, after this
    // click handler has returned.
    win::PostMessageW(m_Owner, message, 0, 0);
    Hide();
}

DuiLib::LRESULT LoginChangeUser::OnMouseHover(DuiLib::UINT, DuiLib::WPARAM, DuiLib::LPARAM,
                                              DuiLib::BOOL& bHandled) {
    // Every hover is marked handled and nothing else is done with it.
    bHandled = TRUE;
    return 0;
}

// The main window keeps the pop-up for the whole run: a system close only
// hides it.
DuiLib::LRESULT LoginChangeUser::OnSysCommand(DuiLib::UINT uMsg, DuiLib::WPARAM wParam,
                                              DuiLib::LPARAM lParam, DuiLib::BOOL& bHandled) {
    // The system uses the low four bits of a system command's wParam, so they are masked off
    // before the comparison with SC_CLOSE.
    if ((wParam & 0xFFF0) == win::SC_CLOSE) {
        bHandled = TRUE;
        Hide();
        return 0;
    }
    return WindowImplBase::OnSysCommand(uMsg, wParam, lParam, bHandled);
}
