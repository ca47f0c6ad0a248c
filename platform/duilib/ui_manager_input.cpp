// The paint manager's side of the window procedure: message filters, paint,
// and window input turned into control events, one handler per kind.

#include <algorithm>

#include "platform/duilib/ui_control.h"
#include "platform/duilib/ui_manager.h"
#include "platform/win/ui/cursor.h"
#include "platform/win/ui/native.h"
#include "platform/win/ui/paint.h"

namespace DuiLib {

namespace {

// Whether the window is, or lies in, the active top-level window.
bool InActiveWindow(HWND hwnd) {
    // Climbs parent links while the window has the child style, so top ends at the first window
    // without it, or null, and only that window is compared with the foreground window.
    HWND top = hwnd;
    while (top && (win::GetWindowLongW(top, win::GWL_STYLE) & win::WS_CHILD)) {
        top = win::GetParent(top);
    }
    return top && top == win::GetForegroundWindow();
}

// Keyboard messages from WM_KEYDOWN through WM_SYSCHAR and mouse messages from WM_MOUSEMOVE
// through WM_MOUSEHWHEEL; any other message never reaches the pre-filters through RunPreFilters.
bool IsInputMessage(UINT msg) {
    return (msg >= win::WM_KEYDOWN && msg <= win::WM_SYSCHAR) ||
           (msg >= win::WM_MOUSEMOVE && msg <= win::WM_MOUSEHWHEEL);
}

// Offers the message to each filter in turn (a copy: a filter may remove
// itself); true when one took it.
bool RunFilters(std::vector<IMessageFilterUI*> filters, UINT uMsg, WPARAM wParam, LPARAM lParam,
                LRESULT& lRes) {
    // The first filter that sets handled wins and its result becomes lRes; later filters never see
    // the message, and lRes is left untouched when none takes it.
    for (IMessageFilterUI* filter : filters) {
        bool handled = false;
        LRESULT result = filter->MessageHandler(uMsg, wParam, lParam, handled);
        if (handled) {
            lRes = result;
            return true;
        }
    }
    return false;
}

// The GET_X/GET_Y macros sign-extend, so a captured pointer left of or above the client area keeps
// its negative coordinates.
POINT PointOf(LPARAM lParam) {
    return POINT{win::GET_X_LPARAM(lParam), win::GET_Y_LPARAM(lParam)};
}

// An event as the mouse made it at pt.
TEventUI MouseEvent(int type, CControlUI* sender, POINT pt, WPARAM wParam, LPARAM lParam) {
    TEventUI event = MakeEvent(type, sender);
    event.ptMouse = pt;
    event.wParam = wParam;
    event.lParam = lParam;
    // For mouse messages the low word of wParam holds the button and modifier key flags; enter and
    // leave events built with 0 carry no flags.
    event.wKeyState = static_cast<WORD>(win::LOWORD(wParam));
    return event;
}

}  // namespace

// The window's tip is set only when the text changes, so moves within one control cost nothing; a
// null control yields empty text, which clears the tip.
void CPaintManagerUI::UpdateToolTip(CControlUI* hover) {
    CDuiString tip = hover ? hover->GetToolTip() : CDuiString();
    if (tip == m_sCurrentToolTip)
        return;
    m_sCurrentToolTip = tip;
    win::SetWindowToolTip(m_hWndPaint, tip.c_str());
}

void CPaintManagerUI::UpdateHover(POINT pt) {
    CControlUI* control = FindControl(pt);
    // A control found under the point but owned by another manager counts as no control, so it
    // gets no enter or leave from this window.
    if (control && control->GetManager() != this)
        control = nullptr;
    if (control == m_pEventHover)
        return;
    if (CControlUI* old = m_pEventHover) {
        // The hover is cleared before the leave event, so handling of that event sees no hovered
        // control; leave always goes out before enter.
        m_pEventHover = nullptr;
        TEventUI leave = MouseEvent(UIEVENT_MOUSELEAVE, old, pt, 0, 0);
        old->Event(leave);
    }
    if (control) {
        m_pEventHover = control;
        TEventUI enter = MouseEvent(UIEVENT_MOUSEENTER, control, pt, 0, 0);
        control->Event(enter);
    }
    // Both follow the new hover even when it is null, so leaving every control also clears the
    // observers' state and the tip.
    UpdatePointerInside(m_pEventHover);
    UpdateToolTip(m_pEventHover);
}

void CPaintManagerUI::UpdatePointerInside(CControlUI* hover) {
    std::vector<CControlUI*> inside;
    // Collects the hovered control and those ancestors that have observers. Example: pointer on
    // button B in panel P in root R, with P and R observed: inside is {P, R}; moving to another
    // button of P leaves the set unchanged and nobody is told; moving onto R alone puts P in the
    // leaving list.
    for (CControlUI* c = hover; c; c = c->GetParent()) {
        if (c->HasObservers())
            inside.push_back(c);
    }
    const auto holds = [](const std::vector<CControlUI*>& set, CControlUI* c) {
        return std::find(set.begin(), set.end(), c) != set.end();
    };
    for (CControlUI* c : m_aPointerInside) {
        if (!holds(inside, c))
            m_aPointerLeaving.push_back(c);
    }
    std::vector<CControlUI*> entered;
    for (CControlUI* c : inside) {
        if (!holds(m_aPointerInside, c))
            entered.push_back(c);
    }
    // The new set is stored before any observer runs, so a callback that reads it sees the current
    // state.
    m_aPointerInside = inside;
    // An observer may change the tree while it is told: ForgetControl takes
    // a control that goes out of both lists, so none is told after its end.
    while (!m_aPointerLeaving.empty()) {
        CControlUI* c = m_aPointerLeaving.front();
        m_aPointerLeaving.erase(m_aPointerLeaving.begin());
        c->NotifyPointer(false);
    }
    for (CControlUI* c : entered) {
        // Checked again because an observer told in the loop above may have removed this control.
        if (holds(m_aPointerInside, c))
            c->NotifyPointer(true);
    }
}

void CPaintManagerUI::Paint() {
    win::PAINTSTRUCT ps;
    // BeginPaint is matched by EndPaint on every path, the early return included, so the update
    // region is validated and WM_PAINT does not repeat; m_bInPaint stops a nested paint.
    HDC dc = win::BeginPaint(m_hWndPaint, &ps);
    if (!m_pRoot || m_bInPaint) {
        win::EndPaint(m_hWndPaint, &ps);
        return;
    }
    m_bInPaint = true;
    RECT client;
    win::GetClientRect(m_hWndPaint, &client);
    // Layout runs before drawing; an empty client rectangle, as in a minimized window, skips
    // SetPos so controls keep their last positions, and WINDOWINIT goes out once, after the first
    // layout.
    if (m_bUpdateNeeded || m_pRoot->IsUpdateNeeded()) {
        m_bUpdateNeeded = false;
        if (!win::IsRectEmpty(&client)) {
            m_pRoot->SetPos(client, false);
        }
        if (m_bFirstLayout) {
            m_bFirstLayout = false;
            SendNotify(m_pRoot.get(), DUI_MSGTYPE_WINDOWINIT, 0, 0, false);
        }
    }
    // The first tab stop takes the focus once the window is the active one:
    // a window shown without activation (a notice) leaves the keyboard with
    // the window the user types into.
    if (m_bFocusNeeded && InActiveWindow(m_hWndPaint)) {
        m_bFocusNeeded = false;
        if (!m_pFocus)
            SetNextTabControl();
    }
    // Pixels the skin leaves alone stay clear (round corners) in a window of
    // its own. A child window's are its parent's, already painted beneath:
    // cleared, they would show as a hole, black where nothing composites.
    const bool child = (win::GetWindowLongW(m_hWndPaint, win::GWL_STYLE) & win::WS_CHILD) != 0;
    // The clear operator sets every pixel of the update rectangle to zero, alpha included, before
    // the tree paints over it.
    cairo_t* cr = child ? nullptr : win::GetCairo(dc);
    if (cr) {
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_rectangle(cr, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
                        ps.rcPaint.bottom - ps.rcPaint.top);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    if (m_pRoot)
        m_pRoot->DoPaint(dc, ps.rcPaint);
    m_bInPaint = false;
    win::EndPaint(m_hWndPaint, &ps);
}

bool CPaintManagerUI::PreMessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
    if (RunFilters(m_aPreMessageFilters, uMsg, wParam, lParam, lRes))
        return true;
    // The argument is true when Shift is up: GetKeyState is negative while the key is down, so
    // plain Tab and Shift+Tab pass opposite values.
    if (uMsg == win::WM_KEYDOWN && wParam == win::VK_TAB) {
        if (m_pFocus && m_pFocus->IsVisible() && m_pFocus->IsEnabled() &&
            m_pFocus->GetInterface(L"RichEdit") != nullptr) {
            return false;  // a rich edit that wants tab keeps it
        }
        SetNextTabControl(win::GetKeyState(win::VK_SHIFT) >= 0);
        lRes = 0;
        return true;
    }
    return false;
}

bool CPaintManagerUI::RunPreFilters(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                    LRESULT& lRes) {
    // A static entry point for code that holds only a window handle; it does nothing for non-input
    // messages or for a window without a manager.
    if (!IsInputMessage(uMsg))
        return false;
    CPaintManagerUI* manager = FromWindow(hWnd);
    return manager && manager->PreMessageHandler(uMsg, wParam, lParam, lRes);
}

bool CPaintManagerUI::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
    // Without a paint window nothing is handled, not even by the filters.
    if (!m_hWndPaint)
        return false;
    if (RunFilters(m_aMessageFilters, uMsg, wParam, lParam, lRes))
        return true;
    // One table shared by every manager; a linear scan takes the first entry for the message, and
    // an unlisted message returns false so default processing runs.
    static const struct {
        UINT msg;
        InputHandler handler;
    } kHandlers[] = {
        {kAsyncNotifyMessage, &CPaintManagerUI::OnAsyncNotify},
        {win::WM_CLOSE, &CPaintManagerUI::OnClose},
        {win::WM_ERASEBKGND, &CPaintManagerUI::OnEraseBackground},
        {win::WM_PAINT, &CPaintManagerUI::OnPaint},
        {win::WM_SIZE, &CPaintManagerUI::OnSize},
        {win::WM_TIMER, &CPaintManagerUI::OnTimer},
        {win::WM_MOUSELEAVE, &CPaintManagerUI::OnMouseLeave},
        {win::WM_MOUSEMOVE, &CPaintManagerUI::OnMouseMove},
        {win::WM_LBUTTONDOWN, &CPaintManagerUI::OnButtonDown},
        {win::WM_LBUTTONDBLCLK, &CPaintManagerUI::OnButtonDown},
        {win::WM_RBUTTONDOWN, &CPaintManagerUI::OnButtonDown},
        {win::WM_LBUTTONUP, &CPaintManagerUI::OnButtonUp},
        {win::WM_CONTEXTMENU, &CPaintManagerUI::OnContextMenu},
        {win::WM_MOUSEWHEEL, &CPaintManagerUI::OnMouseWheel},
        {win::WM_CHAR, &CPaintManagerUI::OnKey},
        {win::WM_KEYDOWN, &CPaintManagerUI::OnKey},
        {win::WM_SYSKEYDOWN, &CPaintManagerUI::OnKey},
        {win::WM_KEYUP, &CPaintManagerUI::OnKeyUp},
        {win::WM_SETCURSOR, &CPaintManagerUI::OnSetCursor},
    };
    // Reset so that handlers which do not write lRes answer 0.
    lRes = 0;
    for (const auto& entry : kHandlers) {
        if (entry.msg == uMsg)
            return (this->*entry.handler)(uMsg, wParam, lParam, lRes);
    }
    return false;
}

bool CPaintManagerUI::OnAsyncNotify(UINT, WPARAM, LPARAM, LRESULT&) {
    // Taken out first: a control going may hand over others to delete.
    std::vector<std::unique_ptr<CControlUI>> doomed = std::move(m_aDelayedCleanup);
    // A moved-from vector is valid but unspecified, so clear makes the member empty before
    // destruction can add to it; controls added then wait for a later async notify.
    m_aDelayedCleanup.clear();
    doomed.clear();
    // Pending notifications go out only after the deletions.
    FlushAsyncNotify();
    return true;
}

bool CPaintManagerUI::OnClose(UINT, WPARAM, LPARAM, LRESULT&) {
    // Events to controls end with the window.
    if (m_pEventHover) {
        // Hovered and pressed controls get a closing leave and button-up so they drop their hot
        // and pushed states.
        TEventUI event = MakeEvent(UIEVENT_MOUSELEAVE, m_pEventHover);
        m_pEventHover->Event(event);
    }
    if (m_pEventClick) {
        TEventUI event = MakeEvent(UIEVENT_BUTTONUP, m_pEventClick);
        m_pEventClick->Event(event);
    }
    m_pEventHover = m_pEventClick = m_pEventKey = nullptr;
    UpdatePointerInside(nullptr);
    SetFocus(nullptr);
    // Returns false so the window's own close handling still runs.
    return false;
}

bool CPaintManagerUI::OnEraseBackground(UINT, WPARAM, LPARAM, LRESULT& lRes) {
    // Nonzero tells the system the background is erased; Paint covers the whole update area.
    lRes = 1;
    return true;
}

bool CPaintManagerUI::OnPaint(UINT, WPARAM, LPARAM, LRESULT&) {
    Paint();
    return true;
}

bool CPaintManagerUI::OnSize(UINT, WPARAM, LPARAM, LRESULT&) {
    // The focused control hears of the new size first; the root and the manager are then both
    // marked so the next Paint lays out again, and false lets others see WM_SIZE too.
    if (m_pFocus) {
        TEventUI event = MakeEvent(UIEVENT_WINDOWSIZE, m_pFocus);
        m_pFocus->Event(event);
    }
    if (m_pRoot)
        m_pRoot->NeedUpdate();
    NeedUpdate();
    return false;
}

bool CPaintManagerUI::OnTimer(UINT, WPARAM wParam, LPARAM lParam, LRESULT&) {
    for (const TimerInfo& timer : m_aTimers) {
        // wParam is the window timer id; the control receives its own local id in wParam instead,
        // and an id with no entry returns false.
        if (timer.uWinTimer != wParam)
            continue;
        TEventUI event = MakeEvent(UIEVENT_TIMER, timer.pSender);
        event.ptMouse = m_ptLastMousePos;
        event.wParam = timer.nLocalID;
        event.lParam = lParam;
        timer.pSender->Event(event);
        return true;
    }
    return false;
}

bool CPaintManagerUI::OnMouseLeave(UINT, WPARAM, LPARAM, LRESULT&) {
    // While the mouse is captured a leave is ignored, so the pressed control keeps getting moves.
    if (m_bMouseCapture)
        return false;
    if (CControlUI* old = m_pEventHover) {
        m_pEventHover = nullptr;
        TEventUI event = MouseEvent(UIEVENT_MOUSELEAVE, old, m_ptLastMousePos, 0, 0);
        old->Event(event);
        UpdateToolTip(nullptr);
    }
    // Also when the control under the pointer went away before the pointer.
    UpdatePointerInside(nullptr);
    return false;
}

bool CPaintManagerUI::OnMouseMove(UINT, WPARAM wParam, LPARAM lParam, LRESULT&) {
    POINT pt = PointOf(lParam);
    m_ptLastMousePos = pt;
    // The hover stays frozen while a control is pressed: no enter or leave reaches other controls
    // during a drag.
    if (!m_pEventClick)
        UpdateHover(pt);
    // A pressed control follows the mouse until the button goes up.
    if (CControlUI* target = m_pEventClick ? m_pEventClick : m_pEventHover) {
        TEventUI event = MouseEvent(UIEVENT_MOUSEMOVE, target, pt, wParam, lParam);
        target->Event(event);
    }
    return false;
}

bool CPaintManagerUI::OnButtonDown(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT&) {
    POINT pt = PointOf(lParam);
    m_ptLastMousePos = pt;
    // A press puts the tip away before the control opens what it opens (a
    // menu, a list), which the tip would cover; the tip comes back as the
    // pointer reaches another control.
    UpdateToolTip(nullptr);
    CControlUI* control = FindControl(pt);
    if (!control || control->GetManager() != this)
        return false;
    // Only the left button makes the control the click target and captures the mouse; after a
    // right press m_pEventClick is null once the event is handled.
    bool right = uMsg == win::WM_RBUTTONDOWN;
    if (!right)
        m_pEventClick = control;
    // Focus moves before the event, so the control handles its press already focused.
    control->SetFocus();
    if (!right)
        SetCapture();
    // WM_LBUTTONDOWN gives BUTTONDOWN, WM_RBUTTONDOWN gives RBUTTONDOWN, and the remaining routed
    // message, WM_LBUTTONDBLCLK, gives DBLCLICK.
    int type = uMsg == win::WM_LBUTTONDOWN ? UIEVENT_BUTTONDOWN
               : right                     ? UIEVENT_RBUTTONDOWN
                                           : UIEVENT_DBLCLICK;
    TEventUI event = MouseEvent(type, control, pt, wParam, lParam);
    control->Event(event);
    if (right)
        m_pEventClick = nullptr;
    return false;
}

bool CPaintManagerUI::OnButtonUp(UINT, WPARAM wParam, LPARAM lParam, LRESULT&) {
    POINT pt = PointOf(lParam);
    m_ptLastMousePos = pt;
    if (!m_pEventClick)
        return false;
    // Capture and the click target are dropped before BUTTONUP, so the control's handler sees
    // nothing pressed; the hover, frozen since the press, is then brought up to date.
    ReleaseCapture();
    CControlUI* control = m_pEventClick;
    m_pEventClick = nullptr;
    TEventUI event = MouseEvent(UIEVENT_BUTTONUP, control, pt, wParam, lParam);
    control->Event(event);
    UpdateHover(pt);
    return false;
}

bool CPaintManagerUI::OnContextMenu(UINT, WPARAM, LPARAM lParam, LRESULT&) {
    POINT pt = PointOf(lParam);
    // WM_CONTEXTMENU and WM_MOUSEWHEEL carry screen coordinates, unlike the other mouse messages
    // here.
    win::ScreenToClient(m_hWndPaint, &pt);
    CControlUI* control = FindControl(pt);
    // Only controls that opt in get the event, and returning false lets default handling see the
    // message either way.
    if (!control || !control->IsContextMenuUsed())
        return false;
    TEventUI event = MakeEvent(UIEVENT_CONTEXTMENU, control);
    event.ptMouse = pt;
    control->Event(event);
    return false;
}

bool CPaintManagerUI::OnMouseWheel(UINT, WPARAM wParam, LPARAM lParam, LRESULT&) {
    POINT pt = PointOf(lParam);
    win::ScreenToClient(m_hWndPaint, &pt);
    m_ptLastMousePos = pt;
    CControlUI* control = FindControl(pt);
    if (!control || control->GetManager() != this)
        return false;
    int delta = win::GET_WHEEL_DELTA_WPARAM(wParam);
    // Controls see a line down (1) or a line up (0), as from a scroll bar.
    TEventUI event = MouseEvent(UIEVENT_SCROLLWHEEL, control, pt, wParam, lParam);
    // The sign of the delta picks the value: a downward notch of -120 gives 1, an upward +120
    // gives 0; the original wParam with its key flags is replaced.
    event.wParam = win::MAKEWPARAM(delta < 0 ? 1 : 0, 0);
    control->Event(event);
    // The wheel is consumed once a control of this manager gets it.
    return true;
}

bool CPaintManagerUI::OnKey(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT&) {
    if (!m_pFocus)
        return false;
    // Only WM_CHAR, WM_KEYDOWN and WM_SYSKEYDOWN are routed here, so the last branch means
    // WM_SYSKEYDOWN.
    int type = uMsg == win::WM_CHAR      ? UIEVENT_CHAR
               : uMsg == win::WM_KEYDOWN ? UIEVENT_KEYDOWN
                                         : UIEVENT_SYSKEY;
    TEventUI event = MakeEvent(type, m_pFocus);
    event.chKey = static_cast<wchar_t>(wParam);
    event.ptMouse = m_ptLastMousePos;
    event.wParam = wParam;
    event.lParam = lParam;
    if (uMsg == win::WM_KEYDOWN)
        m_pEventKey = m_pFocus;
    m_pFocus->Event(event);
    // System keys return false so default handling, such as the window menu or Alt+F4, still runs.
    return uMsg != win::WM_SYSKEYDOWN;
}

bool CPaintManagerUI::OnKeyUp(UINT, WPARAM wParam, LPARAM lParam, LRESULT&) {
    // A key-up is delivered once per remembered key-down; any other passes on.
    if (!m_pEventKey)
        return false;
    CControlUI* control = m_pEventKey;
    m_pEventKey = nullptr;
    TEventUI event = MakeEvent(UIEVENT_KEYUP, control);
    event.chKey = static_cast<wchar_t>(wParam);
    event.wParam = wParam;
    event.lParam = lParam;
    control->Event(event);
    return true;
}

bool CPaintManagerUI::OnSetCursor(UINT, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
    // Only the client area counts, judged by the hit-test code in the low word of lParam, and
    // never while the mouse is captured.
    if (win::LOWORD(static_cast<WPARAM>(lParam)) != win::HTCLIENT || m_bMouseCapture)
        return false;
    CControlUI* control = FindControl(m_ptLastMousePos);
    POINT pt = m_ptLastMousePos;
    // The live cursor position is preferred; the last mouse position stands in when the query
    // fails or no control lies at the live point.
    if (win::GetCursorPos(&pt) && win::ScreenToClient(m_hWndPaint, &pt)) {
        if (CControlUI* at = FindControl(pt))
            control = at;
    }
    if (!control || !(control->GetControlFlags() & UIFLAG_SETCURSOR))
        return false;
    TEventUI event = MakeEvent(UIEVENT_SETCURSOR, control);
    event.wParam = wParam;
    event.lParam = lParam;
    event.ptMouse = pt;
    control->Event(event);
    // Returning TRUE for WM_SETCURSOR keeps the default procedure from setting the class cursor
    // afterwards.
    lRes = TRUE;
    return true;
}

}  // namespace DuiLib
