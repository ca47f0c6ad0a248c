/*
 * Implements the self-deleting browser pop-up. CreatePopup makes and centres the window;
 * InitWindow finds the layout control, then asks the subclass for its browser, which the subclass
 * later positions with PlaceBrowser. Every close path goes through NoteClosed, which runs
 * OnClosing and then the keeper's callback only once. HandleMessage counts nested messages, so
 * OnFinalMessage and the last handler to return decide together when the object deletes itself.
 */
#include "desk/ui/browser_popup_wnd.h"

#include <utility>

#include "desk/core/posted/mrdk_messages.h"
#include "platform/win/ui/window.h"

using namespace DuiLib;

namespace {

constexpr DWORD kPopupStyle = 0x96C80000;  // pop-up, visible, frame, clipping

}  // namespace

BrowserPopupWnd::BrowserPopupWnd(const wchar_t* layout, int inset, std::function<void()> closed)
    : m_LayoutName(layout), m_Inset(inset), m_Closed(std::move(closed)) {}

BrowserPopupWnd::~BrowserPopupWnd() = default;

HWND BrowserPopupWnd::CreatePopup(HWND owner, const wchar_t* title, int width, int height) {
    HWND hwnd = Create(owner, title, kPopupStyle, 0, 0, 0, width, height);
    if (hwnd)
        CenterWindow();
    return hwnd;
}

void BrowserPopupWnd::InitWindow() {
    m_pLayout = m_PaintManager.FindControl(m_LayoutName);
    CreatePopupBrowser();
}

void BrowserPopupWnd::PlaceBrowser(HWND browser) {
    // m_LayoutRect keeps the last position read; e.g. a layout at (10,20)-(410,320) with inset 2
    // puts the browser at (12,22), 396 x 296.
    if (m_pLayout)
        m_LayoutRect = m_pLayout->GetPos();
    win::MoveWindow(browser, m_LayoutRect.left + m_Inset, m_LayoutRect.top + m_Inset,
                    m_LayoutRect.right - m_LayoutRect.left - 2 * m_Inset,
                    m_LayoutRect.bottom - m_LayoutRect.top - 2 * m_Inset, TRUE);
}

void BrowserPopupWnd::NoteClosed() {
    // The guard makes the second call harmless, e.g. OnFinalMessage after ClosePopup.
    if (m_bClosed)
        return;
    m_bClosed = true;
    OnClosing();
    if (m_Closed)
        m_Closed();
}

void BrowserPopupWnd::ClosePopup() {
    NoteClosed();
    // The keeper is told before Close starts tearing the window down.
    Close(1);
}

void BrowserPopupWnd::OnClick(TNotifyUI& msg) {
    if (msg.pSender && msg.pSender->GetName() == L"closebtn")
        NoteClosed();
    SkinWindow::OnClick(msg);
}

void BrowserPopupWnd::Notify(TNotifyUI& msg) {
    if (msg.sType == DUI_MSGTYPE_SIZECHANGED && msg.pSender &&
        msg.pSender->GetName().CompareNoCase(m_LayoutName) == 0) {
        OnLayoutResized();
        return;
    }
    SkinWindow::Notify(msg);
}

LRESULT BrowserPopupWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    // If the window is destroyed inside this call, OnFinalMessage sees a count of 1 and only marks
    // it gone; the delete happens here once the count falls back to 0.
    ++m_nHandling;
    const LRESULT result = HandlePopupMessage(uMsg, wParam, lParam);
    if (--m_nHandling == 0 && m_bGone)
        delete this;
    // `result` is a local, so returning it is valid after delete.
    return result;
}

LRESULT BrowserPopupWnd::HandlePopupMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    switch (uMsg) {
        case win::WM_SYSCOMMAND:
            if (wParam == win::SC_CLOSE) {
                ClosePopup();
                // Returning here keeps SC_CLOSE from the base's default close, which would skip
                // NoteClosed.
                return 0;
            }
            break;
        case WM_MRDK_POPUP_BROWSER_CREATED:
            // The kit and the default handling still see it afterwards.
            OnBrowserCreated(reinterpret_cast<HWND>(lParam));
            break;
        default:
            break;
    }
    return SkinWindow::HandleMessage(uMsg, wParam, lParam);
}

void BrowserPopupWnd::OnFinalMessage(HWND hWnd) {
    SkinWindow::OnFinalMessage(hWnd);
    // Gone some other way (its owner went): the keeper still lets go.
    NoteClosed();
    m_bGone = true;
    if (m_nHandling == 0)
        delete this;
}
