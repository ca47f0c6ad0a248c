/*
 * Implements a scroll bar with two optional end buttons, a track and a proportional thumb. It
 * works either on its own range and position or for an owner container whose scroll position it
 * moves. SetPos lays out the button, track and thumb rectangles from m_nRange and m_nScrollPos, so
 * every change to the range or position runs it again. In DoEvent a press records the part that
 * was hit in m_pressed and starts a 50 ms timer; timer ticks repeat the step while the press is
 * held, mouse moves drag the thumb and a release ends it all. Each scroll is reported through a
 * notify and to the windows in ui_scroll_report.
 */
#include "platform/duilib/ui_scrollbar.h"

#include <algorithm>
#include <cwchar>

#include "platform/duilib/ui_container.h"
#include "platform/duilib/ui_parse.h"
#include "platform/duilib/ui_render.h"
#include "platform/duilib/ui_scroll_report.h"
#include "platform/win/ui/paint.h"

namespace DuiLib {

// Vertical by default: the width is fixed and the height is left to the layout. The bar is hidden
// until something shows it.
CScrollBarUI::CScrollBarUI() {
    m_cxyFixed.cx = DEFAULT_SCROLLBAR_SIZE;
    m_cxyFixed.cy = 0;
    m_bVisible = false;
}

LPCTSTR CScrollBarUI::GetClass() const {
    return L"ScrollBarUI";
}

void* CScrollBarUI::GetInterface(LPCTSTR pstrName) {
    return IsInterface(pstrName, L"ScrollBar") ? this : CControlUI::GetInterface(pstrName);
}

// Hiding or showing clears the focus flag; nothing here sets it.
void CScrollBarUI::SetVisible(bool bVisible) {
    if (m_bVisible == bVisible)
        return;
    m_bVisible = bVisible;
    if (m_bFocused)
        m_bFocused = false;
}

// A disabled bar drops any hot, pushed or captured thumb state, so the thumb paints plain.
void CScrollBarUI::SetEnabled(bool bEnable) {
    CControlUI::SetEnabled(bEnable);
    if (!IsEnabled())
        m_uThumbState = 0;
}

// With an owner, focus goes to the scrolled container rather than to the bar.
void CScrollBarUI::SetFocus() {
    if (m_pOwner)
        m_pOwner->SetFocus();
    else
        CControlUI::SetFocus();
}

// Swaps which dimension is fixed. Then the owner is laid out again if there is one, otherwise the
// parent is.
void CScrollBarUI::SetHorizontal(bool bHorizontal) {
    if (m_bHorizontal == bHorizontal)
        return;
    m_bHorizontal = bHorizontal;
    if (m_bHorizontal) {
        m_cxyFixed = SIZE{0, DEFAULT_SCROLLBAR_SIZE};
    } else {
        m_cxyFixed = SIZE{DEFAULT_SCROLLBAR_SIZE, 0};
    }
    if (m_pOwner)
        m_pOwner->NeedUpdate();
    else
        NeedParentUpdate();
}

void CScrollBarUI::SetScrollRange(int nRange) {
    if (m_nRange == nRange)
        return;
    // A negative range becomes 0, and the position is pulled back inside the new range; for
    // example, range 100 at position 80 shrunk to 50 gives position 50.
    m_nRange = std::max(nRange, 0);
    m_nScrollPos = std::clamp(m_nScrollPos, 0, m_nRange);
    SetPos(m_rcItem, true);
}

void CScrollBarUI::SetScrollPos(int nPos) {
    // The position is clamped to [0, range], and there is no relayout when the clamped value is
    // unchanged.
    nPos = std::clamp(nPos, 0, m_nRange);
    if (m_nScrollPos == nPos)
        return;
    m_nScrollPos = nPos;
    SetPos(m_rcItem, true);
}

void CScrollBarUI::SetLineSize(int nSize) {
    m_nLineSize = nSize;
}

void CScrollBarUI::SetBarNumber(const std::wstring& name, std::optional<int> number) {
    // A value that did not parse is ignored. Any name other than linesize or range sets the
    // position.
    if (!number)
        return;
    if (name == L"linesize")
        SetLineSize(*number);
    else if (name == L"range")
        SetScrollRange(*number);
    else
        SetScrollPos(*number);
}

void CScrollBarUI::SetBarColor(const std::wstring& name, std::optional<DWORD> color) {
    if (!color)
        return;
    // Any name other than the two thumb colours sets the rail colour.
    DWORD& field = name == L"thumbcolor"      ? m_dwThumbColor
                   : name == L"thumbhotcolor" ? m_dwThumbHotColor
                                              : m_dwRailColor;
    field = *color;
    Invalidate();
}

int CScrollBarUI::GetSectionIndex(int nScrollPos) {
    // Splits a position into four sections: 0..120 is 0, 121..290 is 1, 291..400 is 2, and
    // anything else, negatives included, is 3.
    if (nScrollPos >= 0 && nScrollPos <= 120)
        return 0;
    if (nScrollPos > 120 && nScrollPos <= 290)
        return 1;
    if (nScrollPos > 290 && nScrollPos <= 400)
        return 2;
    return 3;
}

void CScrollBarUI::SetPos(RECT rc, bool bNeedInvalidate) {
    CControlUI::SetPos(rc, bNeedInvalidate);
    // Works from m_rcItem as CControlUI::SetPos left it, not from the argument.
    rc = m_rcItem;
    if (m_bHorizontal) {
        int cx = rc.right - rc.left;
        // Each button is as long as the bar is thick, but at most a third of the bar's length; a
        // hidden button is 0.
        int button = m_bShowButton1 ? std::min<int>(rc.bottom - rc.top, cx / 3) : 0;
        m_rcButton1 = RECT{rc.left, rc.top, rc.left + button, rc.bottom};
        int button2 = m_bShowButton2 ? std::min<int>(rc.bottom - rc.top, cx / 3) : 0;
        m_rcButton2 = RECT{rc.right - button2, rc.top, rc.right, rc.bottom};
        int track = cx - button - button2;
        // With no range or no room for a track, the thumb is empty, and DoPaint skips an empty
        // thumb.
        if (m_nRange > 0 && track > 0) {
            int thumb = std::max(track * cx / (m_nRange + cx), 16);
            thumb = std::min(thumb, track);
            int left = m_nScrollPos * (track - thumb) / m_nRange + m_rcButton1.right;
            m_rcThumb = RECT{left, rc.top, left + thumb, rc.bottom};
        } else {
            m_rcThumb = RECT{0, 0, 0, 0};
        }
    } else {
        int cy = rc.bottom - rc.top;
        int button = m_bShowButton1 ? std::min<int>(rc.right - rc.left, cy / 3) : 0;
        m_rcButton1 = RECT{rc.left, rc.top, rc.right, rc.top + button};
        int button2 = m_bShowButton2 ? std::min<int>(rc.right - rc.left, cy / 3) : 0;
        m_rcButton2 = RECT{rc.left, rc.bottom - button2, rc.right, rc.bottom};
        int track = cy - button - button2;
        if (m_nRange > 0 && track > 0) {
            // The thumb is track*length/(range+length), at least 16 and at most the track. Its
            // offset is the position scaled into track minus thumb. Example: a 16x300 bar with
            // both buttons has 16-pixel buttons and a 268-pixel track. With range 300 the thumb is
            // 268*300/600 = 134, and position 150 puts its top at 150*134/300 = 67 below button 1.
            int thumb = std::max(track * cy / (m_nRange + cy), 16);
            thumb = std::min(thumb, track);
            int top = m_nScrollPos * (track - thumb) / m_nRange + m_rcButton1.bottom;
            m_rcThumb = RECT{rc.left, top, rc.right, top + thumb};
        } else {
            m_rcThumb = RECT{0, 0, 0, 0};
        }
    }
}

void CScrollBarUI::ReportScroll(bool repeat) {
    // A standalone bar sends the scroll notify itself; an owned bar sends none here. The two
    // window reports go out in both cases, and the retrieval one is sent only when the parent is
    // the retrieval list. A repeat sends code 1, a first press code 0.
    if (m_pManager && !m_pOwner)
        m_pManager->SendNotify(this, DUI_MSGTYPE_SCROLL);
    SendSettingsScrollSection(m_nScrollPos);
    SendRetrievalDialogScroll(m_pParent, repeat ? 1 : 0);
}

void CScrollBarUI::Step(bool) {
    int line = m_nLineSize;
    // A page is the owner's length, or the bar's own length when it stands alone. A button moves
    // by a line, the track by a page, and the thumb or kNone does nothing.
    int page = m_bHorizontal ? m_rcItem.right - m_rcItem.left : m_rcItem.bottom - m_rcItem.top;
    if (m_pOwner)
        page = m_bHorizontal ? m_pOwner->GetPos().right - m_pOwner->GetPos().left
                             : m_pOwner->GetPos().bottom - m_pOwner->GetPos().top;
    int delta = 0;
    switch (m_pressed) {
        case kButton1:
            delta = -line;
            break;
        case kButton2:
            delta = line;
            break;
        case kPageUp:
            delta = -page;
            break;
        case kPageDown:
            delta = page;
            break;
        default:
            return;
    }
    // With an owner, only the owner's scroll position is changed here.
    if (m_pOwner) {
        SIZE pos = m_pOwner->GetScrollPos();
        if (m_bHorizontal)
            pos.cx += delta;
        else
            pos.cy += delta;
        m_pOwner->SetScrollPos(pos);
    } else {
        SetScrollPos(m_nScrollPos + delta);
    }
}

// A press starts the repeat timer and steps once: a button by a line, the
// track by a page, the thumb only when dragged.
void CScrollBarUI::OnPress(POINT pt) {
    // Resets the drag offset and the repeat count, so each press starts fresh.
    m_nLastScrollOffset = 0;
    m_nScrollRepeatDelay = 0;
    // This timer drives OnRepeatTimer. It also runs for thumb presses, which never repeat.
    if (m_pManager)
        m_pManager->SetTimer(this, DEFAULT_TIMERID, 50);
    if (win::PtInRect(&m_rcButton1, pt)) {
        m_pressed = kButton1;
    } else if (win::PtInRect(&m_rcButton2, pt)) {
        m_pressed = kButton2;
    } else if (win::PtInRect(&m_rcThumb, pt)) {
        m_pressed = kThumb;
        // Capture starts the drag. The pointer and position at press time are the origin that
        // DragThumb measures from.
        m_uThumbState |= UISTATE_CAPTURED | UISTATE_PUSHED;
        m_ptLastMouse = pt;
        m_nLastScrollPos = m_nScrollPos;
    } else {
        // A track click pages toward the side of the thumb the pointer is on.
        bool before = m_bHorizontal ? pt.x < m_rcThumb.left : pt.y < m_rcThumb.top;
        m_pressed = before ? kPageUp : kPageDown;
    }
    // A thumb press steps nothing, because Step ignores kThumb, but it still repaints and reports.
    Step(false);
    Invalidate();
    ReportScroll(false);
}

void CScrollBarUI::OnRelease() {
    m_nScrollRepeatDelay = 0;
    m_nLastScrollOffset = 0;
    // Stopping the timer ends any repeat stepping.
    if (m_pManager)
        m_pManager->KillTimer(this, DEFAULT_TIMERID);
    m_pressed = kNone;
    m_uThumbState &= ~(UISTATE_CAPTURED | UISTATE_PUSHED);
    Invalidate();
}

// The dragged thumb follows the pointer in proportion to the track.
void CScrollBarUI::DragThumb(POINT pt) {
    int track, thumb, moved;
    if (m_bHorizontal) {
        track = m_rcButton2.left - m_rcButton1.right;
        thumb = m_rcThumb.right - m_rcThumb.left;
        moved = pt.x - m_ptLastMouse.x;
    } else {
        track = m_rcButton2.top - m_rcButton1.bottom;
        thumb = m_rcThumb.bottom - m_rcThumb.top;
        moved = pt.y - m_ptLastMouse.y;
    }
    // When the thumb fills the track there is nothing to drag, and this check also keeps the
    // division off zero.
    if (track - thumb <= 0)
        return;
    // Turns pointer travel into scroll units at range/(track-thumb). For example, with track 268,
    // thumb 134 and range 300, moving 67 pixels gives 67*300/134 = 150. Travel is measured from
    // the press point, not from the last move, so rounding does not build up.
    m_nLastScrollOffset = moved * m_nRange / (track - thumb);
    int target = m_nLastScrollPos + m_nLastScrollOffset;
    // An owner is handed the raw target. Only a standalone bar sends the scroll notify from here.
    if (m_pOwner) {
        SIZE pos = m_pOwner->GetScrollPos();
        if (m_bHorizontal)
            pos.cx = target;
        else
            pos.cy = target;
        m_pOwner->SetScrollPos(pos);
        return;
    }
    SetScrollPos(target);
    if (m_pManager)
        m_pManager->SendNotify(this, DUI_MSGTYPE_SCROLL);
}

void CScrollBarUI::TrackThumbHot(POINT pt) {
    bool hot = win::PtInRect(&m_rcThumb, pt) != FALSE;
    UINT before = m_uThumbState;
    if (hot)
        m_uThumbState |= UISTATE_HOT;
    else
        m_uThumbState &= ~UISTATE_HOT;
    // Repaints only when the hot state actually changes.
    if (before != m_uThumbState)
        Invalidate();
}

// A held button or track repeats after a short delay; the thumb does not.
void CScrollBarUI::OnRepeatTimer() {
    // Counts ticks from the press. Repeats begin on the sixth tick, about 300 ms with the 50 ms
    // timer.
    ++m_nScrollRepeatDelay;
    if (m_pressed == kNone || m_pressed == kThumb || m_nScrollRepeatDelay <= 5)
        return;
    if (m_pressed == kPageUp || m_pressed == kPageDown) {
        // Pages on until the thumb reaches the pointer.
        POINT pt = m_pManager ? m_pManager->GetMousePos() : POINT{0, 0};
        // Page-up has reached the pointer once the pointer is at or past the thumb's leading edge,
        // and page-down once it is before the trailing edge. Without a manager the pointer is
        // taken as (0, 0).
        bool reached = m_pressed == kPageUp
                           ? (m_bHorizontal ? pt.x >= m_rcThumb.left : pt.y >= m_rcThumb.top)
                           : (m_bHorizontal ? pt.x < m_rcThumb.right : pt.y < m_rcThumb.bottom);
        if (reached)
            return;
    }
    int before = m_nScrollPos;
    Step(true);
    // A step that hit an end changed nothing and is not reported.
    if (m_nScrollPos == before)
        return;
    ReportScroll(true);
}

void CScrollBarUI::DoEvent(TEventUI& event) {
    if (PassOnMouseTo(m_pOwner, event))
        return;
    // Focus events are swallowed here and reach neither the owner nor the base class.
    if (event.Type == UIEVENT_SETFOCUS || event.Type == UIEVENT_KILLFOCUS)
        return;
    // A double click counts as another press, so rapid clicks keep stepping. On a disabled bar
    // these events fall through to the forwarding at the end.
    if ((event.Type == UIEVENT_BUTTONDOWN || event.Type == UIEVENT_DBLCLICK) && IsEnabled()) {
        OnPress(event.ptMouse);
        return;
    }
    // A release is handled even when the bar is disabled, so capture and the timer always end.
    if (event.Type == UIEVENT_BUTTONUP) {
        OnRelease();
        return;
    }
    if (event.Type == UIEVENT_MOUSEMOVE) {
        if (m_pressed == kThumb)
            DragThumb(event.ptMouse);
        else
            TrackThumbHot(event.ptMouse);
        return;
    }
    if (event.Type == UIEVENT_TIMER && event.wParam == DEFAULT_TIMERID) {
        OnRepeatTimer();
        return;
    }
    if (event.Type == UIEVENT_MOUSEENTER || event.Type == UIEVENT_MOUSELEAVE) {
        if (event.Type == UIEVENT_MOUSELEAVE)
            m_uThumbState &= ~UISTATE_HOT;
        Invalidate();
        return;
    }
    // Every other event goes to the owner when there is one.
    if (m_pOwner)
        m_pOwner->DoEvent(event);
    else
        CControlUI::DoEvent(event);
}

void CScrollBarUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
    // A null name is treated as empty and goes to the base class. The name value sets the position
    // through SetBarNumber.
    std::wstring name = pstrName ? pstrName : L"";
    if (name == L"hor")
        SetHorizontal(ParseBool(pstrValue));
    else if (name == L"linesize" || name == L"range" || name == L"value")
        SetBarNumber(name, IntAttribute(this, pstrName, pstrValue, 0));
    else if (name == L"showbutton1")
        m_bShowButton1 = ParseBool(pstrValue);
    else if (name == L"showbutton2")
        m_bShowButton2 = ParseBool(pstrValue);
    else if (name == L"thumbcolor" || name == L"thumbhotcolor" || name == L"railcolor")
        SetBarColor(name, ColorAttribute(this, pstrName, pstrValue));
    else
        CControlUI::SetAttribute(pstrName, pstrValue);
}

void CScrollBarUI::DoPaint(HDC hDC, const RECT& rcPaint) {
    // Paints only where the dirty area meets the bar. A rail colour of 0 skips the rail fill.
    if (!win::IntersectRect(&m_rcPaint, &rcPaint, &m_rcItem))
        return;
    CControlUI::DoPaint(hDC, rcPaint);
    if (m_dwRailColor)
        CRenderEngine::DrawColor(hDC, m_rcItem, m_dwRailColor);
    cairo_t* cr = win::GetCairo(hDC);
    if (!cr)
        return;
    // Arrow triangles point outward: button 1 toward the start, button 2 toward the end. Each is
    // sized from a quarter of the button's shorter side and drawn at 40% opacity when disabled.
    auto arrow = [&](const RECT& r, bool first) {
        if (r.right - r.left <= 0 || r.bottom - r.top <= 0)
            return;
        double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
        double s = std::min(r.right - r.left, r.bottom - r.top) / 4.0;
        cairo_save(cr);
        cairo_set_source_rgba(cr, 0.45, 0.47, 0.5, IsEnabled() ? 1.0 : 0.4);
        cairo_new_path(cr);
        if (m_bHorizontal) {
            double d = first ? -s : s;
            cairo_move_to(cr, cx + d, cy);
            cairo_line_to(cr, cx - d, cy - s);
            cairo_line_to(cr, cx - d, cy + s);
        } else {
            double d = first ? -s : s;
            cairo_move_to(cr, cx, cy + d);
            cairo_line_to(cr, cx - s, cy - d);
            cairo_line_to(cr, cx + s, cy - d);
        }
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_restore(cr);
    };
    if (m_bShowButton1)
        arrow(m_rcButton1, true);
    if (m_bShowButton2)
        arrow(m_rcButton2, false);
    if (m_rcThumb.right > m_rcThumb.left && m_rcThumb.bottom > m_rcThumb.top) {
        // A hot or pushed thumb uses the hot colour.
        DWORD color =
            (m_uThumbState & (UISTATE_HOT | UISTATE_PUSHED)) ? m_dwThumbHotColor : m_dwThumbColor;
        // The thumb is inset by 2 pixels across the bar and 1 pixel along it, then drawn as a
        // rounded rectangle whose corner radius is half its shorter side.
        double x = m_rcThumb.left + 2, y = m_rcThumb.top + 1;
        double w = m_rcThumb.right - m_rcThumb.left - 4, h = m_rcThumb.bottom - m_rcThumb.top - 2;
        if (m_bHorizontal) {
            x = m_rcThumb.left + 1;
            y = m_rcThumb.top + 2;
            w = m_rcThumb.right - m_rcThumb.left - 2;
            h = m_rcThumb.bottom - m_rcThumb.top - 4;
        }
        double r = std::min(w, h) / 2.0;
        cairo_save(cr);
        // The colour is read as ARGB with alpha in the top byte, so a colour whose top byte is
        // zero draws nothing visible.
        cairo_set_source_rgba(cr, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                              (color & 0xFF) / 255.0, ((color >> 24) & 0xFF) / 255.0);
        cairo_new_path(cr);
        cairo_arc(cr, x + w - r, y + r, r, -G_PI / 2, 0);
        cairo_arc(cr, x + w - r, y + h - r, r, 0, G_PI / 2);
        cairo_arc(cr, x + r, y + h - r, r, G_PI / 2, G_PI);
        cairo_arc(cr, x + r, y + r, r, G_PI, 3 * G_PI / 2);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_restore(cr);
    }
}

}  // namespace DuiLib
