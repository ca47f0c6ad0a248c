#include "desk/ui/disable_wnd.h"

#include "desk/ui/button_gif.h"
#include "desk/ui/small_window_syscommand.h"

using namespace DuiLib;

namespace {

constexpr DWORD kOverlayStyle = 0x96C80000;
constexpr BYTE kOverlayAlpha = 150;

}  // namespace

DisableWnd::DisableWnd(HWND owner, MainFrameMarksRef marks) : m_hOwner(owner), m_Marks(marks) {}

LPCTSTR DisableWnd::GetWindowClassName() const {
    return L"DisableWnd";
}

CDuiString DisableWnd::GetSkinFile() {
    return L"DisableWnd.xml";
}

CControlUI* DisableWnd::CreateControl(LPCTSTR pstrClass) {
    return CreateButtonGifControl(pstrClass);
}

void DisableWnd::Notify(TNotifyUI& msg) {
    if (msg.sType == DUI_MSGTYPE_CLICK && msg.pSender && msg.pSender->GetName() == L"closebtn") {
        return;  // the overlay cannot be closed by the user
    }
    WindowImplBase::Notify(msg);
}

LRESULT DisableWnd::OnSysCommand(UINT, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    bHandled = TRUE;
    return HandleSmallWindowSysCommand(m_hWnd, m_PaintManager, wParam, lParam);
}

LRESULT DisableWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (uMsg == win::WM_CLOSE && !m_Marks.IsExiting() && !m_bClosing) {
        // Kept while the program runs: shown for the signed-out, hidden once
        // somebody is signed in.
        ShowWindow(!m_Marks.IsMemberSignedIn(), true);
        return 0;
    }
    return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

void DisableWnd::CloseForExit(UINT code) {
    m_bClosing = true;
    Close(code);
}

HWND DisableWnd::CreateOverlay() {
    m_hOverlay = Create(m_hOwner, L"DisableWnd", kOverlayStyle, 0, 0, 0, 232, 169);
    if (!m_hOverlay)
        return nullptr;
    // A window list names the overlay by what it says ("请先登录").
    ShowCaptionOnDesktop(L"disableText");
    LONG ex = win::GetWindowLongW(m_hOverlay, win::GWL_EXSTYLE);
    win::SetWindowLongW(m_hOverlay, win::GWL_EXSTYLE, ex | static_cast<LONG>(win::WS_EX_LAYERED));
    // The colour key is kept by the window layer but cuts no holes: the
    // overlay takes every click over the area it covers.
    win::SetLayeredWindowAttributes(m_hOverlay, 0, kOverlayAlpha,
                                    win::LWA_COLORKEY | win::LWA_ALPHA);
    return m_hOverlay;
}

RECT DisableWnd::OwnerArea() const {
    RECT client{0, 0, 0, 0};
    win::GetClientRect(m_hOwner, &client);
    POINT origin{0, 0};
    win::ClientToScreen(m_hOwner, &origin);
    int width = client.right - client.left;
    int height = client.bottom - client.top;
    return RECT{origin.x, origin.y + kBandHeight, origin.x + width, origin.y + height};
}

void DisableWnd::ShowOverOwner() {
    if (!win::IsWindow(m_hOverlay))
        return;
    RECT area = OwnerArea();
    int width = area.right - area.left;
    int height = area.bottom - area.top;
    win::MoveWindow(m_hOverlay, area.left, area.top, width, height, TRUE);
    win::SetWindowPos(m_hOverlay, win::HWND_NOTOPMOST, area.left, area.top, width, height,
                      win::SWP_SHOWWINDOW);
    ShowWindow(true, true);
}

void DisableWnd::FollowOwner() {
    if (!win::IsWindow(m_hOverlay))
        return;
    RECT area = OwnerArea();
    win::MoveWindow(m_hOverlay, area.left, area.top, area.right - area.left, area.bottom - area.top,
                    TRUE);
}
