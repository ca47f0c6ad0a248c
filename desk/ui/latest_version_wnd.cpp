#include "desk/ui/latest_version_wnd.h"

#include "desk/ui/find_controls.h"
#include "desk/ui/plain_window_frame.h"
#include "desk/ui/screen_centre.h"

using namespace DuiLib;

LatestVersionRemindWnd::LatestVersionRemindWnd() = default;

LatestVersionRemindWnd::~LatestVersionRemindWnd() = default;

LPCTSTR LatestVersionRemindWnd::GetWindowClassName() const {
    return L"LatestVersionWnd";
}

void LatestVersionRemindWnd::OnFinalMessage(HWND) {
    m_pm.RemoveNotifier(this);
    m_pm.ReapObjects(m_pm.GetRoot());
    m_pm.Init(nullptr);
}

LRESULT LatestVersionRemindWnd::OnCreate() {
    if (!BuildFramelessSkin(m_hWnd, m_pm, L"LatestVersion.xml", this))
        return 0;
    FindControls(m_pm, {{L"closebtn", &m_pCloseBtn}, {L"okbtn", &m_pOkBtn}});
    return 0;
}

LRESULT LatestVersionRemindWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    LRESULT answer = 0;
    if (HandleFrameMessage(m_hWnd, m_pm, uMsg, lParam, &answer))
        return answer;
    switch (uMsg) {
        case win::WM_CREATE:
            return OnCreate();
        case win::WM_NCACTIVATE:
            if (win::IsIconic(m_hWnd))
                CWindowWnd::HandleMessage(uMsg, wParam, lParam);
            return wParam == 0 ? TRUE : FALSE;
        case win::WM_SYSCOMMAND:
            // The desktop's close hides the window as its buttons do; the
            // program goes on. Moving and minimising are the desktop's.
            if ((wParam & 0xFFF0) == win::SC_CLOSE) {
                ShowWindow(false, true);
                return 0;
            }
            return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
        default:
            break;
    }
    LRESULT result = 0;
    if (m_pm.MessageHandler(uMsg, wParam, lParam, result))
        return result;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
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
    ShowWindow(true, true);
}
