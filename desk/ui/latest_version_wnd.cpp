/*
 * Builds the newest-version reminder on the frameless base, whose own WM_NCACTIVATE answer stands
 * while minimised. Its two buttons are looked up once the skin exists, and they and the desktop's
 * close only hide the window, so ShowCentered can show the same window again.
 */
#include "desk/ui/latest_version_wnd.h"

#include "desk/ui/find_controls.h"
#include "desk/ui/screen_centre.h"

using namespace DuiLib;

LatestVersionRemindWnd::LatestVersionRemindWnd()
    : FramelessWindow(L"LatestVersion.xml", MinimisedActivation::kOwnAnswer) {}

LatestVersionRemindWnd::~LatestVersionRemindWnd() = default;

LPCTSTR LatestVersionRemindWnd::GetWindowClassName() const {
    return L"LatestVersionWnd";
}

void LatestVersionRemindWnd::OnSkinBuilt() {
    FindControls(m_pm, {{L"closebtn", &m_pCloseBtn}, {L"okbtn", &m_pOkBtn}});
}

void LatestVersionRemindWnd::OnDesktopClose() {
    ShowWindow(false, true);
}

void LatestVersionRemindWnd::Notify(TNotifyUI& msg) {
    if (msg.sType != DUI_MSGTYPE_CLICK || !msg.pSender)
        return;
    const CDuiString name = msg.pSender->GetName();
    if (name == L"closebtn" || name == L"okbtn")
        ShowWindow(false, true);
}

void LatestVersionRemindWnd::ShowCentered() {
    if (!win::IsWindow(m_hWnd))
        return;
    const POINT at = ScreenCentredOrigin(m_hWnd);
    // SWP_NOZORDER: the window does not become topmost.
    win::SetWindowPos(
        m_hWnd, win::HWND_TOPMOST, at.x, at.y, 0, 0,
        win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE | win::SWP_HIDEWINDOW);
    // SWP_HIDEWINDOW left the window hidden at its new place; this shows it there.
    ShowWindow(true, true);
}
