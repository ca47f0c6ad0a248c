/*
 * Implements a skinned top-level window. HandleMessage sends each listed message to its On
 * handler, and anything a handler leaves unhandled goes on to HandleCustomMessage, then the paint
 * manager, then the default procedure. OnCreate strips the system caption, ties the paint manager
 * to the window, builds the skin and registers this object as pre-message filter and notifier;
 * OnFinalMessage removes both registrations. Notifications reach Notify and are routed by
 * NotifyPump through the chain of message maps, where this class's map sends every click to
 * OnClick.
 */
#include "platform/duilib/window_impl_base.h"

#include <cwchar>

#include "platform/win/ui/native.h"
#include "platform/win/ui/region.h"

namespace DuiLib {

namespace {

// Classes of controls that keep mouse input inside the caption strip instead of turning it into a
// window drag; OnNcHitTest consults this list.
bool IsClientClass(LPCTSTR cls) {
    static const wchar_t* const kClient[] = {L"ButtonUI", L"OptionUI",   L"TextUI", L"CheckBoxUI",
                                             L"EditUI",   L"RichEditUI", L"ComboUI"};
    for (const wchar_t* name : kClient) {
        if (std::wcscmp(cls, name) == 0)
            return true;
    }
    return false;
}

// The window's style without the system caption: the skin draws its own.
LONG SkinStyle(HWND hwnd) {
    LONG style = win::GetWindowLongW(hwnd, win::GWL_STYLE);
    style &= ~static_cast<LONG>(win::WS_CAPTION);
    // Clipping keeps painting out of sibling and child windows.
    return style | static_cast<LONG>(win::WS_CLIPSIBLINGS | win::WS_CLIPCHILDREN);
}

// The answer of a handler that leaves the message to the next in line.
LRESULT Unhandled(BOOL& bHandled) {
    bHandled = FALSE;
    return 0;
}

}  // namespace

// ---- CNotifyPump ----

const DUI_MSGMAP* CNotifyPump::GetMessageMap() const {
    return CNotifyPump::_GetThisMessageMap();
}

const DUI_MSGMAP* CNotifyPump::_GetThisMessageMap() {
    static const DUI_MSGMAP_ENTRY entries[] = {{nullptr, nullptr, nullptr}};
    // The root of every map chain: it has no entries and no base, so NotifyPump stops here.
    static const DUI_MSGMAP map = {nullptr, entries};
    return &map;
}

bool CNotifyPump::NotifyPump(TNotifyUI& msg) {
    CDuiString sender = msg.pSender ? msg.pSender->GetName() : CDuiString();
    // Maps are walked from the most derived class upward through pfnGetBaseMap.
    for (const DUI_MSGMAP* map = GetMessageMap(); map;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        // Pass 0 tries entries that name a control, matched against the sender's name, and pass 1
        // tries entries for any control. Because both passes run per map, a derived map's
        // catch-all entry wins over a base map's named one.
        for (int pass = 0; pass < 2; ++pass) {
            // Each entry list ends at the entry whose message type is null.
            for (const DUI_MSGMAP_ENTRY* e = map->lpEntries; e && e->sMsgType; ++e) {
                if (msg.sType != e->sMsgType || !e->pfn)
                    continue;
                bool named = e->sCtrlName && *e->sCtrlName;
                if (pass == 0 && named && sender == e->sCtrlName) {
                    e->pfn(this, msg);
                    return true;
                }
                if (pass == 1 && !named) {
                    e->pfn(this, msg);
                    return true;
                }
            }
        }
    }
    return false;
}

// ---- WindowImplBase ----

DUI_BEGIN_MESSAGE_MAP(WindowImplBase, CNotifyPump)
DUI_ON_MSGTYPE(DUI_MSGTYPE_CLICK, OnClick)
DUI_END_MESSAGE_MAP()

void WindowImplBase::OnFinalMessage(HWND) {
    // Removes the filter and notifier registered in OnCreate; Init(nullptr) comes last.
    m_PaintManager.RemovePreMessageFilter(this);
    m_PaintManager.RemoveNotifier(this);
    m_PaintManager.ReapObjects(m_PaintManager.GetRoot());
    m_PaintManager.Init(nullptr);
}

void WindowImplBase::Notify(TNotifyUI& msg) {
    NotifyPump(msg);
}

void WindowImplBase::OnClick(TNotifyUI& msg) {
    CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
    if (name == L"closebtn") {
        // The window commands go through WM_SYSCOMMAND so that OnSysCommand sees them and swaps
        // the max and restore buttons.
        Close();
    } else if (name == L"minbtn") {
        SendMessage(win::WM_SYSCOMMAND, win::SC_MINIMIZE, 0);
    } else if (name == L"maxbtn") {
        SendMessage(win::WM_SYSCOMMAND, win::SC_MAXIMIZE, 0);
    } else if (name == L"restorebtn") {
        SendMessage(win::WM_SYSCOMMAND, win::SC_RESTORE, 0);
    }
}

void WindowImplBase::ShowCaptionOnDesktop(LPCTSTR caption) {
    CControlUI* control = m_PaintManager.FindControl(caption);
    if (auto* box = dynamic_cast<CContainerUI*>(control)) {
        // A container stands for its first item; an empty container yields nothing, and the
        // desktop title is left as it is.
        control = box->GetCount() > 0 ? box->GetItemAt(0) : nullptr;
    }
    if (m_hWnd && control) {
        win::SetDesktopTitle(m_hWnd, control->GetText().GetData());
    }
}

LRESULT WindowImplBase::ResponseDefaultKeyEvent(WPARAM wParam) {
    // Return is left to others (FALSE); Escape closes the window and reports TRUE.
    if (wParam == win::VK_RETURN)
        return FALSE;
    if (wParam == win::VK_ESCAPE) {
        Close();
        return TRUE;
    }
    return FALSE;
}

LRESULT WindowImplBase::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM, bool&) {
    // As pre-message filter, only Return and Escape key presses are answered here; every other
    // message returns FALSE.
    if (uMsg == win::WM_KEYDOWN && (wParam == win::VK_RETURN || wParam == win::VK_ESCAPE)) {
        return ResponseDefaultKeyEvent(wParam);
    }
    return FALSE;
}

LRESULT WindowImplBase::OnNcActivate(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
    // While minimised, the message is also left to the later handlers.
    if (win::IsIconic(m_hWnd))
        bHandled = FALSE;
    // Answers TRUE on deactivation (wParam 0) and FALSE on activation.
    return wParam == 0 ? TRUE : FALSE;
}

LRESULT WindowImplBase::OnNcCalcSize(UINT, WPARAM, LPARAM, BOOL&) {
    // Returning 0 with the message handled leaves no non-client frame, so the whole window is
    // client area.
    return 0;
}

LRESULT WindowImplBase::OnNcPaint(UINT, WPARAM, LPARAM, BOOL&) {
    // Nothing is painted outside the client area.
    return 0;
}

LRESULT WindowImplBase::OnNcHitTest(UINT, WPARAM, LPARAM lParam, BOOL&) {
    POINT pt{win::GET_X_LPARAM(lParam), win::GET_Y_LPARAM(lParam)};
    win::ScreenToClient(m_hWnd, &pt);
    RECT client;
    win::GetClientRect(m_hWnd, &client);
    // The size box gives the border width on each side and is skipped while maximised. Corners are
    // tested inside the top and bottom bands: with a 4-pixel box, (2, 2) answers HTTOPLEFT and
    // (200, 2) answers HTTOP.
    if (!win::IsZoomed(m_hWnd)) {
        const RECT& box = m_PaintManager.GetSizeBox();
        if (pt.y < client.top + box.top) {
            if (pt.x < client.left + box.left)
                return win::HTTOPLEFT;
            if (pt.x > client.right - box.right)
                return win::HTTOPRIGHT;
            return win::HTTOP;
        }
        if (pt.y > client.bottom - box.bottom) {
            if (pt.x < client.left + box.left)
                return win::HTBOTTOMLEFT;
            if (pt.x > client.right - box.right)
                return win::HTBOTTOMRIGHT;
            return win::HTBOTTOM;
        }
        if (pt.x < client.left + box.left)
            return win::HTLEFT;
        if (pt.x > client.right - box.right)
            return win::HTRIGHT;
    }
    const RECT& caption = m_PaintManager.GetCaptionRect();
    // The caption's left and right are insets from the client edges, while its top and bottom are
    // plain client coordinates.
    if (pt.x >= client.left + caption.left && pt.x < client.right - caption.right &&
        pt.y >= caption.top && pt.y < caption.bottom) {
        CControlUI* control = m_PaintManager.FindControl(pt);
        // Only a spot over a control outside IsClientClass drags the window; buttons and edits
        // stay clickable, and a spot with no control stays client.
        if (control && !IsClientClass(control->GetClass()))
            return win::HTCAPTION;
    }
    return win::HTCLIENT;
}

LRESULT WindowImplBase::OnGetMinMaxInfo(UINT, WPARAM, LPARAM lParam, BOOL& bHandled) {
    auto* info = reinterpret_cast<win::MINMAXINFO*>(lParam);
    RECT work;
    win::SystemParametersInfoW(win::SPI_GETWORKAREA, 0, &work, 0);
    if (info) {
        // A maximised window fills the work area instead of the whole screen.
        info->ptMaxPosition = POINT{work.left, work.top};
        info->ptMaxSize = POINT{work.right - work.left, work.bottom - work.top};
        SIZE min = m_PaintManager.GetMinInfo();
        SIZE max = m_PaintManager.GetMaxInfo();
        info->ptMinTrackSize = POINT{min.cx, min.cy};
        // A maximum track size is set only when both of its sides are positive.
        if (max.cx > 0 && max.cy > 0)
            info->ptMaxTrackSize = POINT{max.cx, max.cy};
    }
    // Left unhandled so that the later handlers see the message too.
    bHandled = FALSE;
    return 0;
}

LRESULT WindowImplBase::OnSize(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    SIZE corner = m_PaintManager.GetRoundCorner();
    // Round corners apply only when the skin gives a radius and the window is not minimised; a
    // maximised window drops its region.
    if (!win::IsIconic(m_hWnd) && (corner.cx != 0 || corner.cy != 0)) {
        if (win::IsZoomed(m_hWnd)) {
            win::SetWindowRgn(m_hWnd, nullptr, TRUE);
        } else {
            RECT rc;
            win::GetWindowRect(m_hWnd, &rc);
            // The region is built from the window's own origin and made one pixel larger to the
            // right and bottom.
            win::OffsetRect(&rc, -rc.left, -rc.top);
            win::SetWindowRgn(m_hWnd,
                              win::CreateRoundRectRgn(rc.left, rc.top, rc.right + 1, rc.bottom + 1,
                                                      corner.cx, corner.cy),
                              TRUE);
        }
    }
    bHandled = FALSE;
    return 0;
}

void WindowImplBase::SyncMaxRestoreButtons() {
    bool zoomed = win::IsZoomed(m_hWnd) != FALSE;
    if (CControlUI* max = m_PaintManager.FindControl(L"maxbtn"))
        max->SetVisible(!zoomed);
    if (CControlUI* restore = m_PaintManager.FindControl(L"restorebtn"))
        restore->SetVisible(zoomed);
}

LRESULT WindowImplBase::OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    // The low four bits are masked off before the command is compared; closing becomes WM_CLOSE
    // and goes no further.
    if ((wParam & 0xFFF0) == win::SC_CLOSE) {
        bHandled = TRUE;
        SendMessage(win::WM_CLOSE, 0, 0);
        return 0;
    }
    // The zoom state is compared across the default handling, and IsWindow guards against a
    // command that destroys the window.
    BOOL zoomed = win::IsZoomed(m_hWnd);
    LRESULT result = CWindowWnd::HandleMessage(uMsg, wParam, lParam);
    if (win::IsWindow(m_hWnd) && win::IsZoomed(m_hWnd) != zoomed)
        SyncMaxRestoreButtons();
    return result;
}

LRESULT WindowImplBase::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
    // The caption is stripped before the paint manager is tied to the window.
    win::SetWindowLongW(m_hWnd, win::GWL_STYLE, SkinStyle(m_hWnd));
    m_PaintManager.Init(m_hWnd);
    m_PaintManager.AddPreMessageFilter(this);
    // Only when no resource path is set yet is one made from the instance path and GetSkinFolder.
    if (CPaintManagerUI::GetResourcePath().empty()) {
        CDuiString folder = CPaintManagerUI::GetInstancePath() + GetSkinFolder();
        CPaintManagerUI::SetResourcePath(folder.c_str());
    }
    CDuiString skin = GetSkinFile();
    CDialogBuilder builder;
    // The window itself is the builder's callback, and its CreateControl returns nullptr.
    CControlUI* root = builder.Create(STRINGorID(skin.c_str()), L"xml", this, &m_PaintManager);
    if (!root) {
        // No message box: the window stays, empty, and the program goes on.
        SkinReport report;
        report.problem = SkinProblem::kNoControl;
        report.file = skin;
        ReportSkinProblem(report);
        return 0;
    }
    // The notifier and InitWindow come only after a successful build, once the root is attached.
    m_PaintManager.AttachDialog(root);
    m_PaintManager.AddNotifier(this);
    InitWindow();
    return 0;
}

// Handlers that leave their message to the paint manager and the default.

LRESULT WindowImplBase::OnClose(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    return Unhandled(bHandled);
}

LRESULT WindowImplBase::OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    return Unhandled(bHandled);
}

LRESULT WindowImplBase::OnMouseWheel(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    return Unhandled(bHandled);
}

LRESULT WindowImplBase::OnMouseHover(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    return Unhandled(bHandled);
}

LRESULT WindowImplBase::OnChar(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    return Unhandled(bHandled);
}

LRESULT WindowImplBase::OnKeyDown(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    return Unhandled(bHandled);
}

LRESULT WindowImplBase::OnKillFocus(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    return Unhandled(bHandled);
}

LRESULT WindowImplBase::OnSetFocus(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    return Unhandled(bHandled);
}

LRESULT WindowImplBase::OnLButtonDown(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    return Unhandled(bHandled);
}

LRESULT WindowImplBase::OnLButtonUp(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    return Unhandled(bHandled);
}

LRESULT WindowImplBase::OnMouseMove(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    return Unhandled(bHandled);
}

LRESULT WindowImplBase::HandleCustomMessage(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    return Unhandled(bHandled);
}

LONG WindowImplBase::GetStyle() {
    return SkinStyle(m_hWnd);
}

LRESULT WindowImplBase::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    using Handler = LRESULT (WindowImplBase::*)(UINT, WPARAM, LPARAM, BOOL&);
    static const struct {
        UINT msg;
        Handler handler;
    } kHandlers[] = {
        {win::WM_CREATE, &WindowImplBase::OnCreate},
        {win::WM_CLOSE, &WindowImplBase::OnClose},
        {win::WM_DESTROY, &WindowImplBase::OnDestroy},
        {win::WM_NCACTIVATE, &WindowImplBase::OnNcActivate},
        {win::WM_NCCALCSIZE, &WindowImplBase::OnNcCalcSize},
        {win::WM_NCPAINT, &WindowImplBase::OnNcPaint},
        {win::WM_NCHITTEST, &WindowImplBase::OnNcHitTest},
        {win::WM_GETMINMAXINFO, &WindowImplBase::OnGetMinMaxInfo},
        {win::WM_MOUSEWHEEL, &WindowImplBase::OnMouseWheel},
        {win::WM_SIZE, &WindowImplBase::OnSize},
        {win::WM_CHAR, &WindowImplBase::OnChar},
        {win::WM_SYSCOMMAND, &WindowImplBase::OnSysCommand},
        {win::WM_KEYDOWN, &WindowImplBase::OnKeyDown},
        {win::WM_KILLFOCUS, &WindowImplBase::OnKillFocus},
        {win::WM_SETFOCUS, &WindowImplBase::OnSetFocus},
        {win::WM_LBUTTONUP, &WindowImplBase::OnLButtonUp},
        {win::WM_LBUTTONDOWN, &WindowImplBase::OnLButtonDown},
        {win::WM_MOUSEMOVE, &WindowImplBase::OnMouseMove},
        {win::WM_MOUSEHOVER, &WindowImplBase::OnMouseHover},
    };
    LRESULT lRes = 0;
    BOOL bHandled = FALSE;
    for (const auto& entry : kHandlers) {
        if (entry.msg != uMsg)
            continue;
        // bHandled starts TRUE for a listed message, so a handler only has to clear it to pass the
        // message on, and its result is then dropped.
        bHandled = TRUE;
        lRes = (this->*entry.handler)(uMsg, wParam, lParam, bHandled);
        break;
    }
    if (bHandled)
        return lRes;
    // Unlisted or passed-on messages go to HandleCustomMessage, then to the paint manager, then to
    // the default procedure.
    lRes = HandleCustomMessage(uMsg, wParam, lParam, bHandled);
    if (bHandled)
        return lRes;
    if (m_PaintManager.MessageHandler(uMsg, wParam, lParam, lRes))
        return lRes;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

}  // namespace DuiLib
