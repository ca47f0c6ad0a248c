/*
 * A borderless skinned window that tells the user of the latest version. OnCreate strips the
 * system caption and builds the controls from LatestVersion.xml. HandleMessage keeps the system
 * frame undrawn and answers hit tests itself, so the skin's size box and caption area size and
 * drag the window, and each WM_SIZE reshapes it with round top corners. The close button, the OK
 * button and the desktop's close all hide the window rather than destroy it. ShowCentered moves it
 * to the screen's centre while hidden and then shows it, and OnFinalMessage unbinds m_pm once the
 * window is gone.
 */
#include "desk/app/windows/latest_version_wnd.h"

#include <cwchar>

#include "desk/app/windows/find_controls.h"
#include "desk/app/windows/screen_centre.h"
#include "platform/win/ui/region.h"

using namespace DuiLib;

namespace {

// Controls that take the mouse themselves inside the caption.
bool IsClientClass(LPCTSTR cls) {
    // The match is exact and case-sensitive. Any other class, containers included, lets the
    // caption drag the window.
    for (const wchar_t* name : {L"ButtonUI", L"OptionUI", L"TextUI"}) {
        if (std::wcscmp(cls, name) == 0)
            return true;
    }
    return false;
}

}  // namespace

LatestVersionRemindWnd::LatestVersionRemindWnd() = default;

LatestVersionRemindWnd::~LatestVersionRemindWnd() = default;

LPCTSTR LatestVersionRemindWnd::GetWindowClassName() const {
    return L"LatestVersionWnd";
}

// Unhooks the window from m_pm in this order: no further notifications, the control tree freed,
// and m_pm no longer bound to the destroyed handle.
void LatestVersionRemindWnd::OnFinalMessage(HWND) {
    m_pm.RemoveNotifier(this);
    m_pm.ReapObjects(m_pm.GetRoot());
    m_pm.Init(nullptr);
}

LRESULT LatestVersionRemindWnd::OnCreate() {
    // Without WS_CAPTION the system draws no title bar, and the skin's caption area takes its
    // place.
    LONG style = win::GetWindowLongW(m_hWnd, win::GWL_STYLE);
    style &= ~static_cast<LONG>(win::WS_CAPTION);
    win::SetWindowLongW(m_hWnd, win::GWL_STYLE,
                        style | static_cast<LONG>(win::WS_CLIPSIBLINGS | win::WS_CLIPCHILDREN));
    // m_pm must be bound to the window before the builder creates controls into it.
    m_pm.Init(m_hWnd);
    CDialogBuilder builder;
    CControlUI* root = builder.Create(L"LatestVersion.xml", nullptr, nullptr, &m_pm);
    // When the skin builds nothing, the window is kept but stays empty. No notifier is added and
    // neither button is looked up.
    if (!root) {
        SkinReport report;
        report.problem = SkinProblem::kNoControl;
        report.file = L"LatestVersion.xml";
        ReportSkinProblem(report);
        return 0;
    }
    m_pm.AttachDialog(root);
    m_pm.AddNotifier(this);
    FindControls(m_pm, {{L"closebtn", &m_pCloseBtn}, {L"okbtn", &m_pOkBtn}});
    return 0;
}

// Only the top corners are round: the bottom edge is straight.
void LatestVersionRemindWnd::SetTopCornersRound() {
    const SIZE corner = m_pm.GetRoundCorner();
    // Nothing is reshaped while minimised or when the skin sets no round corner.
    if (win::IsIconic(m_hWnd) || (corner.cx == 0 && corner.cy == 0))
        return;
    RECT rc;
    win::GetWindowRect(m_hWnd, &rc);
    const int width = rc.right - rc.left;
    const int height = rc.bottom - rc.top;
    // For example, a 300 by 200 window with 8 by 8 corners joins a plain rectangle from y 8 to 201
    // with a rounded one from y 0 to 193. The rectangle covers the rounded one's lower corners, so
    // only the top two stay round.
    const RECT lower{0, corner.cy, width + 1, height + 1};
    win::HRGN shape = win::CreateRectRgnIndirect(&lower);
    win::HRGN top =
        win::CreateRoundRectRgn(0, 0, width + 1, height + 1 - corner.cy, corner.cx, corner.cy);
    win::CombineRgn(shape, shape, top, win::RGN_OR);
    win::DeleteObject(top);
    // shape is handed to the window here and is not deleted; top was deleted once it was merged
    // into shape.
    win::SetWindowRgn(m_hWnd, shape, TRUE);
}

void LatestVersionRemindWnd::FillMinMaxInfo(LPARAM lParam) {
    auto* info = reinterpret_cast<win::MINMAXINFO*>(lParam);
    win::MONITORINFO monitor;
    if (!info || !win::GetMonitorInfoW(
                     win::MonitorFromWindow(m_hWnd, win::MONITOR_DEFAULTTOPRIMARY), &monitor)) {
        return;
    }
    // Maximising then fills the work area, placed relative to the monitor. On a 1920 by 1080
    // monitor whose work area ends at 1040, the window maximises at (0, 0) and is 1920 by 1040.
    // With a null pointer or a failed query, the defaults stay.
    const RECT& work = monitor.rcWork;
    const RECT& whole = monitor.rcMonitor;
    info->ptMaxPosition = POINT{work.left - whole.left, work.top - whole.top};
    info->ptMaxSize = POINT{work.right - whole.left, work.bottom - whole.top};
}

LRESULT LatestVersionRemindWnd::OnNcHitTest(LPARAM lParam) {
    POINT pt{win::GET_X_LPARAM(lParam), win::GET_Y_LPARAM(lParam)};
    win::ScreenToClient(m_hWnd, &pt);
    RECT client;
    win::GetClientRect(m_hWnd, &client);
    // Size-box edges count only while the window is not maximised. box gives border widths inside
    // the client area, so with 4 pixels on each side a point at (2, 2) is HTTOPLEFT.
    if (!win::IsZoomed(m_hWnd)) {
        const RECT& box = m_pm.GetSizeBox();
        const bool left = pt.x < client.left + box.left;
        const bool right = pt.x > client.right - box.right;
        if (pt.y < client.top + box.top)
            return left ? win::HTTOPLEFT : right ? win::HTTOPRIGHT : win::HTTOP;
        if (pt.y > client.bottom - box.bottom)
            return left ? win::HTBOTTOMLEFT : right ? win::HTBOTTOMRIGHT : win::HTBOTTOM;
        if (left)
            return win::HTLEFT;
        if (right)
            return win::HTRIGHT;
    }
    // caption.left and caption.right are insets from the client's sides, while top and bottom are
    // absolute. A point outside them is plain client area.
    const RECT& caption = m_pm.GetCaptionRect();
    if (pt.x < client.left + caption.left || pt.x >= client.right - caption.right ||
        pt.y < caption.top || pt.y >= caption.bottom) {
        return win::HTCLIENT;
    }
    CControlUI* control = m_pm.FindControl(pt);
    // Inside the caption, buttons, options and text take their own clicks. Any other control
    // there, or an empty spot, drags the window.
    if (!control || IsClientClass(control->GetClass()))
        return win::HTCLIENT;
    return win::HTCAPTION;
}

LRESULT LatestVersionRemindWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    switch (uMsg) {
        case win::WM_CREATE:
            return OnCreate();
        case win::WM_SIZE:
            // WM_SIZE and WM_GETMINMAXINFO fall through after this, so m_pm and the default
            // handler still see them.
            SetTopCornersRound();
            break;
        case win::WM_GETMINMAXINFO:
            FillMinMaxInfo(lParam);
            break;
        case win::WM_NCCALCSIZE:
        // Answering 0 makes the whole window client area and leaves the system frame undrawn.
        case win::WM_NCPAINT:
            return 0;
        case win::WM_NCACTIVATE:
            // The default handling runs only while minimised. The answer depends on wParam alone.
            if (win::IsIconic(m_hWnd))
                CWindowWnd::HandleMessage(uMsg, wParam, lParam);
            return wParam == 0 ? TRUE : FALSE;
        case win::WM_NCHITTEST:
            return OnNcHitTest(lParam);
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
    // Both buttons do the same thing: the window is hidden, never destroyed.
    if (name == L"closebtn" || name == L"okbtn")
        ShowWindow(false, true);
}

void LatestVersionRemindWnd::ShowCentered() {
    // Does nothing before the window is created or after it is destroyed.
    if (!win::IsWindow(m_hWnd))
        return;
    const POINT at = ScreenCentredOrigin(m_hWnd);
    // SWP_NOZORDER: the window does not become topmost.
    win::SetWindowPos(
        m_hWnd, win::HWND_TOPMOST, at.x, at.y, 0, 0,
        win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE | win::SWP_HIDEWINDOW);
    // The window is moved while hidden and without activation, then shown, so it first appears at
    // the centre.
    ShowWindow(true, true);
}
