/*
 * Does the frame work of a frameless skinned window from its paint manager's skin. At creation it
 * strips the caption and builds the skin; afterwards HandleFrameMessage sends sizing, hit testing
 * and non-client messages to the helpers.
 */
#include "desk/ui/plain_window_frame.h"

#include <cwchar>

#include "platform/win/ui/region.h"

using namespace DuiLib;

namespace {

// Controls that take the mouse themselves inside the caption.
bool IsClientClass(LPCTSTR cls) {
    // Compared exactly; any other control inside the caption, such as a label or layout, drags the
    // window.
    for (const wchar_t* name : {L"ButtonUI", L"OptionUI", L"TextUI"}) {
        if (std::wcscmp(cls, name) == 0)
            return true;
    }
    return false;
}

}  // namespace

bool BuildFramelessSkin(HWND hwnd, CPaintManagerUI& pm, const wchar_t* skin, INotifyUI* notifier) {
    const LONG style = win::GetWindowLongW(hwnd, win::GWL_STYLE);
    win::SetWindowLongW(hwnd, win::GWL_STYLE,
                        (style & ~static_cast<LONG>(win::WS_CAPTION)) |
                            static_cast<LONG>(win::WS_CLIPSIBLINGS | win::WS_CLIPCHILDREN));
    pm.Init(hwnd);
    CDialogBuilder builder;
    CControlUI* root = builder.Create(skin, nullptr, nullptr, &pm);
    if (!root) {
        SkinReport report;
        report.problem = SkinProblem::kNoControl;
        report.file = skin;
        ReportSkinProblem(report);
        return false;
    }
    pm.AttachDialog(root);
    pm.AddNotifier(notifier);
    return true;
}

LRESULT SkinFrameHitTest(HWND hwnd, CPaintManagerUI& pm, LPARAM lParam) {
    // The signed macros keep the negative coordinates of monitors left of or above the primary.
    POINT pt{win::GET_X_LPARAM(lParam), win::GET_Y_LPARAM(lParam)};
    win::ScreenToClient(hwnd, &pt);
    RECT client;
    win::GetClientRect(hwnd, &client);
    if (!win::IsZoomed(hwnd)) {
        const RECT& box = pm.GetSizeBox();
        // Size box {4,4,4,4} on a 300 × 200 client: (2, 1) gives HTTOPLEFT, (150, 1) HTTOP, (298,
        // 100) HTRIGHT.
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
    const RECT& caption = pm.GetCaptionRect();
    // The caption's left and right are insets from the client's sides, its top and bottom offsets
    // from the client top: caption {0,0,0,30} covers rows 0–29 across the width.
    if (pt.x < client.left + caption.left || pt.x >= client.right - caption.right ||
        pt.y < caption.top || pt.y >= caption.bottom) {
        return win::HTCLIENT;
    }
    CControlUI* control = pm.FindControl(pt);
    if (!control || IsClientClass(control->GetClass()))
        return win::HTCLIENT;
    return win::HTCAPTION;
}

void RoundTopCornersOnly(HWND hwnd, CPaintManagerUI& pm) {
    const SIZE corner = pm.GetRoundCorner();
    if (win::IsIconic(hwnd) || (corner.cx == 0 && corner.cy == 0))
        return;
    RECT rc;
    win::GetWindowRect(hwnd, &rc);
    const int width = rc.right - rc.left;
    const int height = rc.bottom - rc.top;
    // A rectangle from corner.cy down joined with a round rectangle that ends corner.cy above the
    // bottom: the round rectangle's lower corners fall inside the rectangle, so only the top two
    // stay round.
    const RECT lower{0, corner.cy, width + 1, height + 1};
    win::HRGN shape = win::CreateRectRgnIndirect(&lower);
    win::HRGN top =
        win::CreateRoundRectRgn(0, 0, width + 1, height + 1 - corner.cy, corner.cx, corner.cy);
    win::CombineRgn(shape, shape, top, win::RGN_OR);
    // The area of top is now in shape, so top is deleted; shape is not, since after a successful
    // SetWindowRgn the system owns it.
    win::DeleteObject(top);
    win::SetWindowRgn(hwnd, shape, TRUE);
}

void FillWorkAreaMaxInfo(HWND hwnd, LPARAM lParam) {
    auto* info = reinterpret_cast<win::MINMAXINFO*>(lParam);
    win::MONITORINFO monitor;
    if (!info || !win::GetMonitorInfoW(win::MonitorFromWindow(hwnd, win::MONITOR_DEFAULTTOPRIMARY),
                                       &monitor)) {
        return;
    }
    const RECT& work = monitor.rcWork;
    const RECT& whole = monitor.rcMonitor;
    // Relative to the monitor: a 1920 × 1080 monitor at 0,0 with a 40-pixel taskbar at the bottom
    // gives position 0,0 and size 1920 × 1040.
    info->ptMaxPosition = POINT{work.left - whole.left, work.top - whole.top};
    info->ptMaxSize = POINT{work.right - whole.left, work.bottom - whole.top};
}

bool HandleFrameMessage(HWND hwnd, CPaintManagerUI& pm, UINT msg, LPARAM lParam, LRESULT* result) {
    switch (msg) {
        case win::WM_SIZE:
            // Redone on every size, as the region is cut to the current window size; false passes
            // WM_SIZE on to the window's own handling.
            RoundTopCornersOnly(hwnd, pm);
            return false;
        case win::WM_GETMINMAXINFO:
            FillWorkAreaMaxInfo(hwnd, lParam);
            return false;
        case win::WM_NCHITTEST:
            *result = SkinFrameHitTest(hwnd, pm, lParam);
            return true;
        // Answering 0 to WM_NCCALCSIZE makes the whole window client area; answering 0 to
        // WM_NCPAINT leaves no frame painted.
        case win::WM_NCCALCSIZE:
        case win::WM_NCPAINT:
            *result = 0;
            return true;
        default:
            return false;
    }
}
