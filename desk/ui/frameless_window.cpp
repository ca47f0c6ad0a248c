/*
 * Sends each message through a fixed order: the shared frame handling, this window's cases for
 * creation, activation and system commands, the subclass's OnWindowMessage, the paint manager,
 * then the plain window's default.
 */
#include "desk/ui/frameless_window.h"

#include "desk/ui/plain_window_frame.h"

using namespace DuiLib;

FramelessWindow::FramelessWindow(const wchar_t* skin, MinimisedActivation minimised)
    : m_skin(skin), m_minimised(minimised) {}

LRESULT FramelessWindow::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    LRESULT answer = 0;
    if (HandleFrameMessage(m_hWnd, m_pm, uMsg, lParam, &answer))
        return answer;
    switch (uMsg) {
        case win::WM_CREATE:
            // OnSkinBuilt runs only when the skin built a root; WM_CREATE answers 0 either way, so
            // creation still succeeds.
            if (BuildFramelessSkin(m_hWnd, m_pm, m_skin, this))
                OnSkinBuilt();
            return 0;
        case win::WM_NCACTIVATE:
            return OnNcActivate(uMsg, wParam, lParam);
        case win::WM_SYSCOMMAND:
            // The low four bits of wParam belong to the system, hence the mask; answering 0 keeps
            // the default handling from going on to close the window.
            if ((wParam & 0xFFF0) == win::SC_CLOSE) {
                OnDesktopClose();
                return 0;
            }
            return OnSystemCommand(uMsg, wParam, lParam);
        default:
            break;
    }
    if (OnWindowMessage(uMsg, wParam, lParam, &answer))
        return answer;
    if (m_pm.MessageHandler(uMsg, wParam, lParam, answer))
        return answer;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

LRESULT FramelessWindow::OnNcActivate(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    const LRESULT own = wParam == 0 ? TRUE : FALSE;
    if (!win::IsIconic(m_hWnd))
        return own;
    const LRESULT by_default = CWindowWnd::HandleMessage(uMsg, wParam, lParam);
    return m_minimised == MinimisedActivation::kDefaultAnswers ? by_default : own;
}

LRESULT FramelessWindow::OnSystemCommand(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

bool FramelessWindow::OnWindowMessage(UINT, WPARAM, LPARAM, LRESULT*) {
    return false;
}

void FramelessWindow::OnFinalMessage(HWND) {
    // First, so the subclass lets its control pointers go before the manager reaps the control
    // tree and is unbound from the window.
    OnWindowGone();
    m_pm.RemoveNotifier(this);
    m_pm.ReapObjects(m_pm.GetRoot());
    m_pm.Init(nullptr);
}
