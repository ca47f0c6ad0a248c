/*
 * Implements the label, text, button, option, check box, progress bar and scroll bar controls on
 * top of CControlUI. Each class answers GetClass and GetInterface with its own name before
 * deferring to its base, and reads skin attributes in SetAttribute, passing names it does not know
 * down to its base. Mouse and keyboard events become state bits (hot, pushed, captured, selected)
 * that the Paint methods read later to pick colours and pictures. Options keep radio groups in the
 * paint manager. Scroll bars either move themselves or move an owner's scroll position, and use a
 * manager timer to repeat steps while a part is held.
 */
#include "platform/duilib/ui_controls.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "platform/duilib/ui_render.h"
#include "platform/duilib/ui_scroll_report.h"
#include "platform/win/ui/cursor.h"
#include "platform/win/ui/paint.h"

namespace DuiLib {

namespace {

// Reads a decimal integer attribute. A null value reads as "0", the end pointer is ignored so
// trailing text is dropped ("12px" gives 12), and text with no leading digits gives 0.
int Number(LPCTSTR value) {
    return static_cast<int>(std::wcstol(value ? value : L"0", nullptr, 10));
}

// Shrinks a rectangle by a padding on each side; for example {0,0,100,30} with padding {4,2,4,2}
// gives {4,2,96,28}. Nothing keeps the result from turning inside out when the padding is larger
// than the rectangle.
RECT Deflate(const RECT& rc, const RECT& pad) {
    return RECT{rc.left + pad.left, rc.top + pad.top, rc.right - pad.right, rc.bottom - pad.bottom};
}

}  // namespace

// ---- CLabelUI ----

LPCTSTR CLabelUI::GetClass() const {
    return L"LabelUI";
}

// Matches its own name first and then asks the base, so a derived control answers to every
// interface name up its class chain.
void* CLabelUI::GetInterface(LPCTSTR pstrName) {
    if (pstrName && std::wcscmp(pstrName, L"Label") == 0)
        return this;
    return CControlUI::GetInterface(pstrName);
}

// The text setters only repaint. None of them asks for a new layout, even though a font change
// alters the measured size.
void CLabelUI::SetTextStyle(UINT uStyle) {
    m_uTextStyle = uStyle;
    Invalidate();
}

void CLabelUI::SetTextColor(DWORD dwTextColor) {
    m_dwTextColor = dwTextColor;
    Invalidate();
}

void CLabelUI::SetDisabledTextColor(DWORD dwTextColor) {
    m_dwDisabledTextColor = dwTextColor;
    Invalidate();
}

void CLabelUI::SetFont(int index) {
    m_iFont = index;
    Invalidate();
}

void CLabelUI::SetTextPadding(RECT rc) {
    m_rcTextPadding = rc;
    Invalidate();
}

void CLabelUI::SetShowHtml(bool bShowHtml) {
    // Skips the repaint when nothing changes.
    if (m_bShowHtml == bShowHtml)
        return;
    m_bShowHtml = bShowHtml;
    Invalidate();
}

void CLabelUI::SetAutoCalcWidth(bool bAuto) {
    m_bAutoCalcWidth = bAuto;
    // The parent has to lay out again because EstimateSize now depends on the text width.
    NeedParentUpdate();
}

// Starts from the fixed size. With auto width and a manager, the width becomes the measured text
// width plus the left and right text padding, so 80 pixels of text with padding 4 and 4 gives 88.
// A height of 0 becomes the font's height plus 4, so a 16 pixel font gives 20. The available size
// is ignored, and with no manager the fixed size is returned unchanged.
SIZE CLabelUI::EstimateSize(SIZE szAvailable) {
    SIZE size = m_cxyFixed;
    if (m_bAutoCalcWidth && m_pManager) {
        SIZE text =
            CRenderEngine::GetTextSize(nullptr, m_pManager, m_sText.c_str(), m_iFont, m_uTextStyle);
        size.cx = text.cx + m_rcTextPadding.left + m_rcTextPadding.right;
    }
    if (size.cy == 0 && m_pManager) {
        size.cy = m_pManager->GetFontInfo(m_iFont)->tmHeight + 4;
    }
    (void)szAvailable;
    return size;
}

void CLabelUI::DoEvent(TEventUI& event) {
    // Focus only flips the flag with no repaint, since a label draws nothing for focus. Enter and
    // leave are swallowed so they never reach CControlUI::DoEvent.
    if (event.Type == UIEVENT_SETFOCUS) {
        m_bFocused = true;
        return;
    }
    if (event.Type == UIEVENT_KILLFOCUS) {
        m_bFocused = false;
        return;
    }
    if (event.Type == UIEVENT_MOUSEENTER || event.Type == UIEVENT_MOUSELEAVE) {
        return;
    }
    CControlUI::DoEvent(event);
}

void CLabelUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
    // Both strings are copied so a null name or value compares as empty.
    std::wstring name = pstrName ? pstrName : L"";
    std::wstring value = pstrValue ? pstrValue : L"";
    // Each keyword is searched for anywhere in the value, so "left bottom" sets both a horizontal
    // and a vertical bit. When several horizontal words appear, the later test wins: "center
    // right" ends with DT_RIGHT. Only "top" and "bottom" touch the vertical bits here.
    if (name == L"align") {
        if (value.find(L"left") != std::wstring::npos) {
            m_uTextStyle &= ~(DT_CENTER | DT_RIGHT);
            m_uTextStyle |= DT_LEFT;
        }
        if (value.find(L"center") != std::wstring::npos) {
            m_uTextStyle &= ~(DT_LEFT | DT_RIGHT);
            m_uTextStyle |= DT_CENTER;
        }
        if (value.find(L"right") != std::wstring::npos) {
            m_uTextStyle &= ~(DT_LEFT | DT_CENTER);
            m_uTextStyle |= DT_RIGHT;
        }
        if (value.find(L"top") != std::wstring::npos) {
            m_uTextStyle &= ~(DT_BOTTOM | DT_VCENTER);
            m_uTextStyle |= DT_TOP;
        }
        if (value.find(L"bottom") != std::wstring::npos) {
            m_uTextStyle &= ~(DT_TOP | DT_VCENTER);
            m_uTextStyle |= DT_BOTTOM;
        }
        Invalidate();
    } else if (name == L"valign") {
        // All three vertical bits are cleared first. Anything other than exactly "top" or
        // "bottom", including an empty value, gives DT_VCENTER.
        m_uTextStyle &= ~(DT_TOP | DT_VCENTER | DT_BOTTOM);
        if (value == L"top")
            m_uTextStyle |= DT_TOP;
        else if (value == L"bottom")
            m_uTextStyle |= DT_BOTTOM;
        else
            m_uTextStyle |= DT_VCENTER;
        Invalidate();
    } else if (name == L"endellipsis") {
        if (ParseBool(pstrValue))
            m_uTextStyle |= DT_END_ELLIPSIS;
        else
            m_uTextStyle &= ~DT_END_ELLIPSIS;
        Invalidate();
    } else if (name == L"wordbreak" || name == L"multiline") {
        // Word breaking and single-line are kept mutually exclusive: turning one on turns the
        // other off.
        if (ParseBool(pstrValue)) {
            m_uTextStyle &= ~DT_SINGLELINE;
            m_uTextStyle |= DT_WORDBREAK;
        } else {
            m_uTextStyle &= ~DT_WORDBREAK;
            m_uTextStyle |= DT_SINGLELINE;
        }
        Invalidate();
    } else if (name == L"font") {
        SetFont(Number(pstrValue));
    } else if (name == L"textcolor") {
        SetTextColor(ParseColor(pstrValue));
    } else if (name == L"disabledtextcolor") {
        SetDisabledTextColor(ParseColor(pstrValue));
    } else if (name == L"textpadding") {
        SetTextPadding(ParseRect(pstrValue));
    } else if (name == L"showhtml") {
        SetShowHtml(ParseBool(pstrValue));
    } else if (name == L"autocalcwidth") {
        SetAutoCalcWidth(ParseBool(pstrValue));
    } else {
        CControlUI::SetAttribute(pstrName, pstrValue);
    }
}

void CLabelUI::PaintText(HDC hDC) {
    if (m_sText.empty() || !m_pManager)
        return;
    // A colour of 0 counts as unset and falls back to the manager's default. Being disabled
    // overrides the normal colour with the disabled colour, or with the manager's disabled default
    // when that is also 0.
    DWORD color = m_dwTextColor ? m_dwTextColor : m_pManager->GetDefaultFontColor();
    if (!IsEnabled()) {
        color =
            m_dwDisabledTextColor ? m_dwDisabledTextColor : m_pManager->GetDefaultDisabledColor();
    }
    RECT rc = Deflate(m_rcItem, m_rcTextPadding);
    // The HTML path gets no link arrays and a scratch count, so links are drawn but not recorded,
    // and the font index is not passed on this path.
    if (m_bShowHtml) {
        int links = 0;
        CRenderEngine::DrawHtmlText(hDC, m_pManager, rc, m_sText.c_str(), color, nullptr, nullptr,
                                    links, m_uTextStyle);
    } else {
        CRenderEngine::DrawText(hDC, m_pManager, rc, m_sText.c_str(), color, m_iFont, m_uTextStyle);
    }
}

// ---- CTextUI ----

CTextUI::CTextUI() {
    // Wraps words by default and does not set the single-line bit.
    m_uTextStyle = DT_WORDBREAK;
}

LPCTSTR CTextUI::GetClass() const {
    return L"TextUI";
}

void* CTextUI::GetInterface(LPCTSTR pstrName) {
    if (pstrName && std::wcscmp(pstrName, L"Text") == 0)
        return this;
    return CLabelUI::GetInterface(pstrName);
}

UINT CTextUI::GetControlFlags() const {
    // Asks for cursor events only while enabled and when the last paint found at least one link.
    return IsEnabled() && m_nLinks > 0 ? UIFLAG_SETCURSOR : 0;
}

CDuiString* CTextUI::GetLinkContent(int iIndex) {
    // Gives null for any index outside 0 to m_nLinks - 1. The string it points at is the one
    // recorded by the latest HTML paint.
    return iIndex >= 0 && iIndex < m_nLinks ? &m_sLinks[iIndex] : nullptr;
}

void CTextUI::DoEvent(TEventUI& event) {
    // With the mouse disabled, mouse events go to the parent, or to the label's handling when
    // there is no parent.
    if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
        if (m_pParent)
            m_pParent->DoEvent(event);
        else
            CLabelUI::DoEvent(event);
        return;
    }
    // Hit-tests the link rectangles recorded by the last paint. The first match wins and -1 means
    // no link.
    auto link_at = [&](POINT pt) {
        for (int i = 0; i < m_nLinks; ++i) {
            if (win::PtInRect(&m_rcLinks[i], pt))
                return i;
        }
        return -1;
    };
    if (event.Type == UIEVENT_SETCURSOR) {
        // Shows a hand over a link and an arrow anywhere else.
        win::SetCursor(win::LoadCursorW(
            nullptr, link_at(event.ptMouse) >= 0 ? win::IDC_HAND : win::IDC_ARROW));
        return;
    }
    if ((event.Type == UIEVENT_BUTTONDOWN || event.Type == UIEVENT_DBLCLICK) && IsEnabled()) {
        // A press on a link only repaints and stops there. A press elsewhere falls through to the
        // label handling.
        if (link_at(event.ptMouse) >= 0) {
            Invalidate();
            return;
        }
    }
    if (event.Type == UIEVENT_BUTTONUP && IsEnabled()) {
        // A release over a link sends DUI_MSGTYPE_LINK with the link's index in wParam. No press
        // is tracked, so the release alone decides.
        int link = link_at(event.ptMouse);
        if (link >= 0 && m_pManager) {
            m_pManager->SendNotify(this, DUI_MSGTYPE_LINK, static_cast<WPARAM>(link));
            return;
        }
    }
    if (event.Type == UIEVENT_MOUSEMOVE && m_nLinks > 0) {
        int link = link_at(event.ptMouse);
        // The hover index is kept so a repaint happens only when the pointer moves onto a
        // different link or off all of them.
        if (link != m_nHoverLink) {
            m_nHoverLink = link;
            Invalidate();
        }
    }
    if (event.Type == UIEVENT_MOUSELEAVE && m_nHoverLink >= 0) {
        m_nHoverLink = -1;
        Invalidate();
    }
    // Every event not returned above, including the move and leave just handled, still goes on to
    // the label.
    CLabelUI::DoEvent(event);
}

SIZE CTextUI::EstimateSize(SIZE szAvailable) {
    // A fixed height, or no manager to measure with, falls back to the label's rule.
    if (m_cxyFixed.cy != 0 || !m_pManager)
        return CLabelUI::EstimateSize(szAvailable);
    // Measures the wrapped text. The wrap width is the fixed width, or the available width when
    // none is fixed, minus the horizontal padding and at least 1. DT_CALCRECT with no HDC asks the
    // render engine only to size the rectangle. With 200 available, padding 5 and 5, three 16
    // pixel lines and vertical padding 2 and 2, the height is 48 + 4 = 52.
    int width = (m_cxyFixed.cx ? m_cxyFixed.cx : szAvailable.cx) - m_rcTextPadding.left -
                m_rcTextPadding.right;
    RECT rc{0, 0, std::max(width, 1), 9999};
    int links = 0;
    if (m_bShowHtml) {
        CRenderEngine::DrawHtmlText(nullptr, m_pManager, rc, m_sText.c_str(), 0, nullptr, nullptr,
                                    links, DT_CALCRECT | m_uTextStyle);
    } else {
        CRenderEngine::DrawText(nullptr, m_pManager, rc, m_sText.c_str(), 0, m_iFont,
                                DT_CALCRECT | m_uTextStyle);
    }
    // The width returned is the fixed width, 0 when none is set, so the layout decides the width.
    return SIZE{m_cxyFixed.cx, rc.bottom - rc.top + m_rcTextPadding.top + m_rcTextPadding.bottom};
}

void CTextUI::PaintText(HDC hDC) {
    if (m_sText.empty() || !m_pManager) {
        // Clears the link count so stale link rectangles are no longer hit-tested when nothing is
        // drawn.
        m_nLinks = 0;
        return;
    }
    DWORD color = m_dwTextColor ? m_dwTextColor : m_pManager->GetDefaultFontColor();
    if (!IsEnabled()) {
        color =
            m_dwDisabledTextColor ? m_dwDisabledTextColor : m_pManager->GetDefaultDisabledColor();
    }
    RECT rc = Deflate(m_rcItem, m_rcTextPadding);
    if (m_bShowHtml) {
        // The count is in-out, as with the scratch count in the label paths: it holds the capacity
        // of m_rcLinks and m_sLinks going in and the number of links found coming out.
        m_nLinks = MAX_LINK;
        CRenderEngine::DrawHtmlText(hDC, m_pManager, rc, m_sText.c_str(), color, m_rcLinks,
                                    m_sLinks, m_nLinks, m_uTextStyle);
    } else {
        // Plain text carries no links.
        m_nLinks = 0;
        CRenderEngine::DrawText(hDC, m_pManager, rc, m_sText.c_str(), color, m_iFont, m_uTextStyle);
    }
}

// ---- CButtonUI ----

CButtonUI::CButtonUI() {
    // A single line of text centred both across and down.
    m_uTextStyle = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
}

LPCTSTR CButtonUI::GetClass() const {
    return L"ButtonUI";
}

void* CButtonUI::GetInterface(LPCTSTR pstrName) {
    if (pstrName && std::wcscmp(pstrName, L"Button") == 0)
        return this;
    return CLabelUI::GetInterface(pstrName);
}

UINT CButtonUI::GetControlFlags() const {
    // A tab stop only while the keyboard is enabled, and cursor questions only while the control
    // is enabled.
    return (IsKeyboardEnabled() ? UIFLAG_TABSTOP : 0) | (IsEnabled() ? UIFLAG_SETCURSOR : 0);
}

bool CButtonUI::Activate() {
    // A click notification is sent only when the base Activate succeeds. COptionUI::Activate
    // relies on the same result before changing its selection.
    if (!CControlUI::Activate())
        return false;
    if (m_pManager)
        m_pManager->SendNotify(this, DUI_MSGTYPE_CLICK);
    return true;
}

void CButtonUI::SetEnabled(bool bEnable) {
    CControlUI::SetEnabled(bEnable);
    // Disabling wipes every state bit, so a button disabled in the middle of a press does not stay
    // pushed, captured or hot.
    if (!IsEnabled())
        m_uButtonState = 0;
}

void CButtonUI::DoEvent(TEventUI& event) {
    // With the mouse disabled, mouse events go to the parent, or to the label's handling when
    // there is no parent.
    if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
        if (m_pParent)
            m_pParent->DoEvent(event);
        else
            CLabelUI::DoEvent(event);
        return;
    }
    switch (event.Type) {
        case UIEVENT_SETFOCUS:
        case UIEVENT_KILLFOCUS:
            // Focus changes repaint because buttons can draw a focused picture and a focused text
            // colour.
            m_bFocused = event.Type == UIEVENT_SETFOCUS;
            Invalidate();
            return;
        case UIEVENT_KEYDOWN:
            // Space and Enter click the button while the keyboard is enabled. Other keys fall
            // through to the label handling.
            if (IsKeyboardEnabled() &&
                (event.chKey == win::VK_SPACE || event.chKey == win::VK_RETURN)) {
                Activate();
                return;
            }
            break;
        case UIEVENT_BUTTONDOWN:
        case UIEVENT_DBLCLICK:
            // A press inside while enabled sets pushed and captured. The case returns either way,
            // so presses never reach the label.
            if (win::PtInRect(&m_rcItem, event.ptMouse) && IsEnabled()) {
                m_uButtonState |= UISTATE_PUSHED | UISTATE_CAPTURED;
                Invalidate();
            }
            return;
        case UIEVENT_MOUSEMOVE:
            // While captured, pushed follows the pointer. Dragging out shows the released look and
            // dragging back in shows the pushed look again.
            if (m_uButtonState & UISTATE_CAPTURED) {
                if (win::PtInRect(&m_rcItem, event.ptMouse))
                    m_uButtonState |= UISTATE_PUSHED;
                else
                    m_uButtonState &= ~UISTATE_PUSHED;
                Invalidate();
            }
            return;
        case UIEVENT_BUTTONUP:
            if (m_uButtonState & UISTATE_CAPTURED) {
                // Inside is read before the bits are cleared. A press, a drag out and a release
                // outside end with no click.
                bool inside = win::PtInRect(&m_rcItem, event.ptMouse) != FALSE;
                m_uButtonState &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
                Invalidate();
                // Last: a click handler may end the window and this button.
                if (inside)
                    Activate();
            }
            return;
        case UIEVENT_CONTEXTMENU:
            // Sends a menu notification only when SetContextMenuUsed turned it on, passing wParam
            // and lParam through unchanged.
            if (IsContextMenuUsed() && m_pManager) {
                m_pManager->SendNotify(this, DUI_MSGTYPE_MENU, event.wParam, event.lParam);
            }
            return;
        case UIEVENT_MOUSEENTER:
            // Hot is set on enter and cleared on leave only while enabled. SetEnabled has already
            // cleared it when disabling.
            if (IsEnabled()) {
                m_uButtonState |= UISTATE_HOT;
                Invalidate();
            }
            return;
        case UIEVENT_MOUSELEAVE:
            if (IsEnabled()) {
                m_uButtonState &= ~UISTATE_HOT;
                Invalidate();
            }
            return;
        case UIEVENT_SETCURSOR:
            // Answers every cursor question that reaches the button with the hand.
            win::SetCursor(win::LoadCursorW(nullptr, win::IDC_HAND));
            return;
        default:
            break;
    }
    CLabelUI::DoEvent(event);
}

LPCTSTR CButtonUI::GetNormalImage() {
    return m_sNormalImage.c_str();
}
// Each image setter stores the picture description that DrawImage reads at the next paint, and
// repaints.
void CButtonUI::SetNormalImage(LPCTSTR pStrImage) {
    m_sNormalImage = pStrImage;
    Invalidate();
}
LPCTSTR CButtonUI::GetHotImage() {
    return m_sHotImage.c_str();
}
void CButtonUI::SetHotImage(LPCTSTR pStrImage) {
    m_sHotImage = pStrImage;
    Invalidate();
}
LPCTSTR CButtonUI::GetPushedImage() {
    return m_sPushedImage.c_str();
}
void CButtonUI::SetPushedImage(LPCTSTR pStrImage) {
    m_sPushedImage = pStrImage;
    Invalidate();
}
LPCTSTR CButtonUI::GetFocusedImage() {
    return m_sFocusedImage.c_str();
}
void CButtonUI::SetFocusedImage(LPCTSTR pStrImage) {
    m_sFocusedImage = pStrImage;
    Invalidate();
}
LPCTSTR CButtonUI::GetDisabledImage() {
    return m_sDisabledImage.c_str();
}
void CButtonUI::SetDisabledImage(LPCTSTR pStrImage) {
    m_sDisabledImage = pStrImage;
    Invalidate();
}
LPCTSTR CButtonUI::GetForeImage() {
    return m_sForeImage.c_str();
}
void CButtonUI::SetForeImage(LPCTSTR pStrImage) {
    m_sForeImage = pStrImage;
    Invalidate();
}
LPCTSTR CButtonUI::GetHotForeImage() {
    return m_sHotForeImage.c_str();
}
void CButtonUI::SetHotForeImage(LPCTSTR pStrImage) {
    m_sHotForeImage = pStrImage;
    Invalidate();
}

// The state colour setters do not repaint, so a new colour shows at the next paint something else
// causes.
void CButtonUI::SetHotBkColor(DWORD dwColor) {
    m_dwHotBkColor = dwColor;
}
void CButtonUI::SetHotTextColor(DWORD dwColor) {
    m_dwHotTextColor = dwColor;
}
void CButtonUI::SetPushedTextColor(DWORD dwColor) {
    m_dwPushedTextColor = dwColor;
}
void CButtonUI::SetFocusedTextColor(DWORD dwColor) {
    m_dwFocusedTextColor = dwColor;
}

SIZE CButtonUI::EstimateSize(SIZE szAvailable) {
    return CLabelUI::EstimateSize(szAvailable);
}

// Picture names go to their setters and colours are parsed. Every other name goes to the label, so
// a button also takes align, font, textcolor and the rest.
void CButtonUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
    std::wstring name = pstrName ? pstrName : L"";
    if (name == L"normalimage")
        SetNormalImage(pstrValue);
    else if (name == L"hotimage")
        SetHotImage(pstrValue);
    else if (name == L"pushedimage")
        SetPushedImage(pstrValue);
    else if (name == L"focusedimage")
        SetFocusedImage(pstrValue);
    else if (name == L"disabledimage")
        SetDisabledImage(pstrValue);
    else if (name == L"foreimage")
        SetForeImage(pstrValue);
    else if (name == L"hotforeimage")
        SetHotForeImage(pstrValue);
    else if (name == L"hotbkcolor")
        SetHotBkColor(ParseColor(pstrValue));
    else if (name == L"hottextcolor")
        SetHotTextColor(ParseColor(pstrValue));
    else if (name == L"pushedtextcolor")
        SetPushedTextColor(ParseColor(pstrValue));
    else if (name == L"focusedtextcolor")
        SetFocusedTextColor(ParseColor(pstrValue));
    else
        CLabelUI::SetAttribute(pstrName, pstrValue);
}

void CButtonUI::PaintText(HDC hDC) {
    if (m_sText.empty() || !m_pManager)
        return;
    // The focused and disabled bits are not set by events, so they are brought up to date here
    // before the colour is chosen.
    m_uButtonState = WithFocusAndEnabled(m_uButtonState);
    DWORD color = m_dwTextColor ? m_dwTextColor : m_pManager->GetDefaultFontColor();
    // The priority is pushed, then hot, then focused, and each applies only when its colour is not
    // 0. A button that is both hot and focused with both colours set uses the hot colour. Disabled
    // overrides all of them below.
    if ((m_uButtonState & UISTATE_PUSHED) && m_dwPushedTextColor)
        color = m_dwPushedTextColor;
    else if ((m_uButtonState & UISTATE_HOT) && m_dwHotTextColor)
        color = m_dwHotTextColor;
    else if ((m_uButtonState & UISTATE_FOCUSED) && m_dwFocusedTextColor)
        color = m_dwFocusedTextColor;
    if (!IsEnabled()) {
        color =
            m_dwDisabledTextColor ? m_dwDisabledTextColor : m_pManager->GetDefaultDisabledColor();
    }
    RECT rc = Deflate(m_rcItem, m_rcTextPadding);
    if (m_bShowHtml) {
        int links = 0;
        CRenderEngine::DrawHtmlText(hDC, m_pManager, rc, m_sText.c_str(), color, nullptr, nullptr,
                                    links, m_uTextStyle);
    } else {
        CRenderEngine::DrawText(hDC, m_pManager, rc, m_sText.c_str(), color, m_iFont, m_uTextStyle);
    }
}

void CButtonUI::PaintStatusImage(HDC hDC) {
    // Updates the focused and disabled bits before choosing a picture, as PaintText does.
    m_uButtonState = WithFocusAndEnabled(m_uButtonState);

    // The hot background fills the part being painted, beneath the pictures.
    if ((m_uButtonState & UISTATE_HOT) && m_dwHotBkColor) {
        CRenderEngine::DrawColor(hDC, m_rcPaint, m_dwHotBkColor);
    }
    // Pictures are tried in the order disabled, pushed, hot, focused, then normal, so a button
    // that is pushed while hot shows the pushed picture.
    DrawStateImage(hDC, m_uButtonState,
                   {{UISTATE_DISABLED, &m_sDisabledImage},
                    {UISTATE_PUSHED, &m_sPushedImage},
                    {UISTATE_HOT, &m_sHotImage},
                    {UISTATE_FOCUSED, &m_sFocusedImage}},
                   m_sNormalImage);
    // The hot fore picture replaces the plain one only while hot and when set. The chosen one is
    // drawn over the state picture.
    const CDuiString& fore = ((m_uButtonState & UISTATE_HOT) && !m_sHotForeImage.empty())
                                 ? m_sHotForeImage
                                 : m_sForeImage;
    if (!fore.empty())
        DrawImage(hDC, fore.c_str());
}

// ---- COptionUI ----

COptionUI::~COptionUI() {
    // Leaves its group so the manager's group list drops this option.
    if (!m_sGroupName.empty() && m_pManager)
        m_pManager->RemoveOptionGroup(m_sGroupName.c_str(), this);
}

LPCTSTR COptionUI::GetClass() const {
    return L"OptionUI";
}

void* COptionUI::GetInterface(LPCTSTR pstrName) {
    if (pstrName && std::wcscmp(pstrName, L"Option") == 0)
        return this;
    return CButtonUI::GetInterface(pstrName);
}

void COptionUI::SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit) {
    // Registers the group with the manager on attach, so a group set before the option had a
    // manager is joined here.
    CControlUI::SetManager(pManager, pParent, bInit);
    if (m_pManager && !m_sGroupName.empty())
        m_pManager->AddOptionGroup(m_sGroupName.c_str(), this);
}

LPCTSTR COptionUI::GetGroup() const {
    return m_sGroupName.c_str();
}

// Setting the same name does nothing. Otherwise the option leaves the old group in the manager and
// joins the new one.
void COptionUI::SetGroup(LPCTSTR pStrGroupName) {
    CDuiString name = pStrGroupName;
    if (name == m_sGroupName)
        return;
    if (!m_sGroupName.empty() && m_pManager)
        m_pManager->RemoveOptionGroup(m_sGroupName.c_str(), this);
    m_sGroupName = name;
    if (!m_sGroupName.empty() && m_pManager)
        m_pManager->AddOptionGroup(m_sGroupName.c_str(), this);
    Selected(m_bSelected);
}

bool COptionUI::IsSelected() const {
    return m_bSelected;
}

void COptionUI::Selected(bool bSelected, bool bTriggerEvent) {
    // Returns without a notification when the selection does not change.
    if (m_bSelected == bSelected)
        return;
    m_bSelected = bSelected;
    if (m_bSelected)
        m_uButtonState |= UISTATE_SELECTED;
    else
        m_uButtonState &= ~UISTATE_SELECTED;
    if (m_pManager) {
        if (!m_sGroupName.empty()) {
            if (m_bSelected) {
                // Selecting in a group deselects the others. It loops over a copy so the loop does
                // not depend on the manager's array staying the same during the calls.
                if (CStdPtrArray* group = m_pManager->GetOptionGroup(m_sGroupName.c_str())) {
                    CStdPtrArray others = *group;
                    for (int i = 0; i < others.GetSize(); ++i) {
                        auto* option = static_cast<COptionUI*>(others.GetAt(i));
                        // Deselected group members send nothing, because the grouped branch
                        // notifies only on selection. With A and B in a group and B selected,
                        // selecting A clears B silently and then notifies A with wParam 1.
                        if (option != this)
                            option->Selected(false, bTriggerEvent);
                    }
                }
                if (bTriggerEvent)
                    m_pManager->SendNotify(this, DUI_MSGTYPE_SELECTCHANGED, 1, 0);
            }
        } else if (bTriggerEvent) {
            // An option with no group reports both ways, with wParam 1 for selected and 0 for
            // cleared.
            m_pManager->SendNotify(this, DUI_MSGTYPE_SELECTCHANGED, m_bSelected ? 1 : 0, 0);
        }
    }
    Invalidate();
}

bool COptionUI::Activate() {
    // The click notification from the button goes out first and the selection change follows it.
    if (!CButtonUI::Activate())
        return false;
    // A grouped option only ever selects itself, so clicking the selected radio changes nothing.
    // An ungrouped option toggles.
    if (!m_sGroupName.empty())
        Selected(true);
    else
        Selected(!m_bSelected);
    return true;
}

void COptionUI::SetEnabled(bool bEnable) {
    CControlUI::SetEnabled(bEnable);
    // Disabling keeps only the selected bit so the selected look survives while hot and pushed are
    // dropped.
    if (!IsEnabled())
        m_uButtonState = m_bSelected ? UISTATE_SELECTED : 0;
}

LPCTSTR COptionUI::GetSelectedImage() {
    return m_sSelectedImage.c_str();
}
void COptionUI::SetSelectedImage(LPCTSTR pStrImage) {
    m_sSelectedImage = pStrImage;
    Invalidate();
}
LPCTSTR COptionUI::GetSelectedHotImage() {
    return m_sSelectedHotImage.c_str();
}
void COptionUI::SetSelectedHotImage(LPCTSTR pStrImage) {
    m_sSelectedHotImage = pStrImage;
    Invalidate();
}
// The selected colour setters do not repaint.
void COptionUI::SetSelectedTextColor(DWORD dwTextColor) {
    m_dwSelectedTextColor = dwTextColor;
}
DWORD COptionUI::GetSelectedTextColor() {
    return m_dwSelectedTextColor;
}
void COptionUI::SetSelectedBkColor(DWORD dwBkColor) {
    m_dwSelectedBkColor = dwBkColor;
}
DWORD COptionUI::GetSelectBkColor() {
    return m_dwSelectedBkColor;
}
LPCTSTR COptionUI::GetForeImage() {
    return m_sForeImage.c_str();
}
void COptionUI::SetForeImage(LPCTSTR pStrImage) {
    m_sForeImage = pStrImage;
    Invalidate();
}

SIZE COptionUI::EstimateSize(SIZE szAvailable) {
    return CButtonUI::EstimateSize(szAvailable);
}

// "selected" goes through Selected, so in a skin the group attribute has to come first for other
// group members to be cleared.
void COptionUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
    std::wstring name = pstrName ? pstrName : L"";
    if (name == L"group")
        SetGroup(pstrValue);
    else if (name == L"selected")
        Selected(ParseBool(pstrValue));
    else if (name == L"selectedimage")
        SetSelectedImage(pstrValue);
    else if (name == L"selectedhotimage")
        SetSelectedHotImage(pstrValue);
    else if (name == L"selectedtextcolor")
        SetSelectedTextColor(ParseColor(pstrValue));
    else if (name == L"selectedbkcolor")
        SetSelectedBkColor(ParseColor(pstrValue));
    else if (name == L"foreimage")
        SetForeImage(pstrValue);
    else
        CButtonUI::SetAttribute(pstrName, pstrValue);
}

void COptionUI::PaintStatusImage(HDC hDC) {
    // The selected background fills the part being painted.
    if (m_bSelected) {
        if (m_dwSelectedBkColor)
            CRenderEngine::DrawColor(hDC, m_rcPaint, m_dwSelectedBkColor);
        // Uses the selected-hot picture while hot when it is set, and otherwise the selected
        // picture.
        CDuiString* image = ((m_uButtonState & UISTATE_HOT) && !m_sSelectedHotImage.empty())
                                ? &m_sSelectedHotImage
                                : &m_sSelectedImage;
        if (!image->empty()) {
            // A successful draw is topped with the fore picture and ends the paint.
            if (DrawImage(hDC, image->c_str())) {
                if (!m_sForeImage.empty())
                    DrawImage(hDC, m_sForeImage.c_str());
                return;
            }
            // A picture that fails to draw is forgotten so later paints skip it and fall through
            // to the button's pictures.
            image->clear();
        }
    }
    // Unselected options, and selected ones with no picture left, paint as a button and then draw
    // the fore picture on top.
    CButtonUI::PaintStatusImage(hDC);
    if (!m_sForeImage.empty())
        DrawImage(hDC, m_sForeImage.c_str());
}

void COptionUI::PaintText(HDC hDC) {
    // Swaps the selected colour in as the base text colour for the button's paint and restores it
    // after. Pushed, hot and focused colours and the disabled colour still override it.
    if (m_bSelected && m_dwSelectedTextColor) {
        DWORD saved = m_dwTextColor;
        m_dwTextColor = m_dwSelectedTextColor;
        CButtonUI::PaintText(hDC);
        m_dwTextColor = saved;
        return;
    }
    CButtonUI::PaintText(hDC);
}

LPCTSTR CCheckBoxUI::GetClass() const {
    return L"CheckBoxUI";
}

void* CCheckBoxUI::GetInterface(LPCTSTR pstrName) {
    if (pstrName && std::wcscmp(pstrName, L"CheckBox") == 0)
        return this;
    return COptionUI::GetInterface(pstrName);
}

// ---- CProgressUI ----

LPCTSTR CProgressUI::GetClass() const {
    return L"ProgressUI";
}

void* CProgressUI::GetInterface(LPCTSTR pstrName) {
    if (pstrName && std::wcscmp(pstrName, L"Progress") == 0)
        return this;
    return CLabelUI::GetInterface(pstrName);
}

void CProgressUI::SetHorizontal(bool bHorizontal) {
    m_bHorizontal = bHorizontal;
    Invalidate();
}

void CProgressUI::SetStretchForeImage(bool bStretchForeImage) {
    m_bStretchForeImage = bStretchForeImage;
    Invalidate();
}

// The limits are stored without clamping the current value again. Only SetValue clamps, so in a
// skin min and max belong before value.
void CProgressUI::SetMinValue(int nMin) {
    m_nMin = nMin;
    Invalidate();
}

void CProgressUI::SetMaxValue(int nMax) {
    m_nMax = nMax;
    Invalidate();
}

void CProgressUI::SetValue(int nValue) {
    // Clamps to the range whichever limit is larger; with min 0 and max 100, SetValue(150) stores
    // 100. An unchanged value skips the repaint.
    nValue = std::clamp(nValue, std::min(m_nMin, m_nMax), std::max(m_nMin, m_nMax));
    if (nValue == m_nValue)
        return;
    m_nValue = nValue;
    Invalidate();
}

LPCTSTR CProgressUI::GetForeImage() {
    return m_sForeImage.c_str();
}

void CProgressUI::SetForeImage(LPCTSTR pStrImage) {
    m_sForeImage = pStrImage;
    Invalidate();
}

void CProgressUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
    std::wstring name = pstrName ? pstrName : L"";
    if (name == L"foreimage")
        SetForeImage(pstrValue);
    else if (name == L"hor")
        SetHorizontal(ParseBool(pstrValue));
    else if (name == L"min")
        SetMinValue(Number(pstrValue));
    else if (name == L"max")
        SetMaxValue(Number(pstrValue));
    else if (name == L"value")
        SetValue(Number(pstrValue));
    else if (name == L"isstretchfore")
        SetStretchForeImage(ParseBool(pstrValue));
    else if (name == L"forecolor") {
        m_dwForeColor = ParseColor(pstrValue);
        Invalidate();
    } else {
        CLabelUI::SetAttribute(pstrName, pstrValue);
    }
}

void CProgressUI::PaintStatusImage(HDC hDC) {
    // Draws nothing for an empty or reversed range, which also keeps the division below from using
    // 0.
    if (m_nMax <= m_nMin)
        return;
    int w = m_rcItem.right - m_rcItem.left;
    int h = m_rcItem.bottom - m_rcItem.top;
    RECT fore{0, 0, 0, 0};
    // The filled part is measured relative to the control. Horizontal bars fill from the left: min
    // 0, max 200, value 50 and a width of 300 give a width of 75. Vertical bars fill up from the
    // bottom.
    if (m_bHorizontal) {
        fore.right = (m_nValue - m_nMin) * w / (m_nMax - m_nMin);
        fore.bottom = h;
    } else {
        fore.top = h - (m_nValue - m_nMin) * h / (m_nMax - m_nMin);
        fore.right = w;
        fore.bottom = h;
    }
    // Nothing is drawn for an empty fill, for example when the value equals min.
    if (fore.right <= fore.left || fore.bottom <= fore.top)
        return;
    if (!m_sForeImage.empty()) {
        wchar_t modify[128];
        // Stretched, the whole picture is squeezed into the filled part. Otherwise the same
        // rectangle is also given as the source, so the picture is cropped to the part lying under
        // the fill. The modify text is written with a bound of 128 wide characters.
        if (m_bStretchForeImage) {
            std::swprintf(modify, 128, L"dest='%ld,%ld,%ld,%ld'", static_cast<long>(fore.left),
                          static_cast<long>(fore.top), static_cast<long>(fore.right),
                          static_cast<long>(fore.bottom));
        } else {
            std::swprintf(modify, 128, L"dest='%ld,%ld,%ld,%ld' source='%ld,%ld,%ld,%ld'",
                          static_cast<long>(fore.left), static_cast<long>(fore.top),
                          static_cast<long>(fore.right), static_cast<long>(fore.bottom),
                          static_cast<long>(fore.left), static_cast<long>(fore.top),
                          static_cast<long>(fore.right), static_cast<long>(fore.bottom));
        }
        if (DrawImage(hDC, m_sForeImage.c_str(), modify))
            return;
        // A picture that fails to draw is forgotten and the colour fill is used from then on.
        m_sForeImage.clear();
    }
    // The modify string takes coordinates relative to the control, but the colour fill takes
    // absolute ones, so the rectangle is moved by the control's top-left corner.
    RECT abs{m_rcItem.left + fore.left, m_rcItem.top + fore.top, m_rcItem.left + fore.right,
             m_rcItem.top + fore.bottom};
    CRenderEngine::DrawColor(hDC, abs, m_dwForeColor);
}

// ---- CScrollBarUI ----

CScrollBarUI::CScrollBarUI() {
    // Vertical by default, with a fixed width and a height left to the layout, and hidden until
    // something shows it.
    m_cxyFixed.cx = DEFAULT_SCROLLBAR_SIZE;
    m_cxyFixed.cy = 0;
    m_bVisible = false;
}

LPCTSTR CScrollBarUI::GetClass() const {
    return L"ScrollBarUI";
}

void* CScrollBarUI::GetInterface(LPCTSTR pstrName) {
    if (pstrName && std::wcscmp(pstrName, L"ScrollBar") == 0)
        return this;
    return CControlUI::GetInterface(pstrName);
}

void CScrollBarUI::SetVisible(bool bVisible) {
    // Sets the flag directly without the base class's handling, and drops focus so a hidden bar
    // keeps none.
    if (m_bVisible == bVisible)
        return;
    m_bVisible = bVisible;
    if (m_bFocused)
        m_bFocused = false;
}

void CScrollBarUI::SetEnabled(bool bEnable) {
    CControlUI::SetEnabled(bEnable);
    if (!IsEnabled())
        m_uThumbState = 0;
}

void CScrollBarUI::SetFocus() {
    // Sends focus to the owner so the scrolled control keeps it rather than the bar.
    if (m_pOwner)
        m_pOwner->SetFocus();
    else
        CControlUI::SetFocus();
}

void CScrollBarUI::SetHorizontal(bool bHorizontal) {
    if (m_bHorizontal == bHorizontal)
        return;
    m_bHorizontal = bHorizontal;
    // Moves the fixed thickness to the other axis. The layout is asked of the owner, when there is
    // one, or of the parent.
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
    // A negative range becomes 0 and the position is clamped into the new range. SetPos on the
    // bar's own rectangle then places the buttons and thumb again.
    m_nRange = std::max(nRange, 0);
    m_nScrollPos = std::clamp(m_nScrollPos, 0, m_nRange);
    SetPos(m_rcItem, true);
}

void CScrollBarUI::SetScrollPos(int nPos) {
    // Clamps to 0 through the range and skips unchanged positions. SetPos moves the thumb and
    // repaints.
    nPos = std::clamp(nPos, 0, m_nRange);
    if (m_nScrollPos == nPos)
        return;
    m_nScrollPos = nPos;
    SetPos(m_rcItem, true);
}

void CScrollBarUI::SetLineSize(int nSize) {
    m_nLineSize = nSize;
}

// Maps a position to one of four bands: 0 to 120 gives 0, 121 to 290 gives 1, 291 to 400 gives 2,
// and anything else, negatives included, gives 3. For example, 300 gives 2.
int CScrollBarUI::GetSectionIndex(int nScrollPos) {
    if (nScrollPos >= 0 && nScrollPos <= 120)
        return 0;
    if (nScrollPos > 120 && nScrollPos <= 290)
        return 1;
    if (nScrollPos > 290 && nScrollPos <= 400)
        return 2;
    return 3;
}

void CScrollBarUI::SetPos(RECT rc, bool bNeedInvalidate) {
    // The base stores the rectangle first, and the parts are then measured from it.
    CControlUI::SetPos(rc, bNeedInvalidate);
    rc = m_rcItem;
    if (m_bHorizontal) {
        int cx = rc.right - rc.left;
        // Each shown button is square up to the bar's thickness but at most a third of its length.
        // The track is whatever length is left.
        int button = m_bShowButton1 ? std::min<int>(rc.bottom - rc.top, cx / 3) : 0;
        m_rcButton1 = RECT{rc.left, rc.top, rc.left + button, rc.bottom};
        int button2 = m_bShowButton2 ? std::min<int>(rc.bottom - rc.top, cx / 3) : 0;
        m_rcButton2 = RECT{rc.right - button2, rc.top, rc.right, rc.bottom};
        int track = cx - button - button2;
        if (m_nRange > 0 && track > 0) {
            // The thumb takes the share length / (range + length) of the track, at least 16 pixels
            // and at most the whole track. It is placed at position × (track − thumb) / range past
            // the first button.
            int thumb = std::max(track * cx / (m_nRange + cx), 16);
            thumb = std::min(thumb, track);
            int left = m_nScrollPos * (track - thumb) / m_nRange + m_rcButton1.right;
            m_rcThumb = RECT{left, rc.top, left + thumb, rc.bottom};
        } else {
            m_rcThumb = RECT{0, 0, 0, 0};
        }
    } else {
        // A vertical bar 300 tall and 12 wide with both buttons has a track of 276. With range 600
        // the thumb is 276 × 300 / 900 = 92; position 300 puts its top 92 below the first button,
        // and position 600 makes it end exactly where the second button starts.
        int cy = rc.bottom - rc.top;
        int button = m_bShowButton1 ? std::min<int>(rc.right - rc.left, cy / 3) : 0;
        m_rcButton1 = RECT{rc.left, rc.top, rc.right, rc.top + button};
        int button2 = m_bShowButton2 ? std::min<int>(rc.right - rc.left, cy / 3) : 0;
        m_rcButton2 = RECT{rc.left, rc.bottom - button2, rc.right, rc.bottom};
        int track = cy - button - button2;
        if (m_nRange > 0 && track > 0) {
            int thumb = std::max(track * cy / (m_nRange + cy), 16);
            thumb = std::min(thumb, track);
            int top = m_nScrollPos * (track - thumb) / m_nRange + m_rcButton1.bottom;
            m_rcThumb = RECT{rc.left, top, rc.right, top + thumb};
        } else {
            // No range or no track leaves an empty thumb, which cannot be hit and which DoPaint
            // skips.
            m_rcThumb = RECT{0, 0, 0, 0};
        }
    }
}

void CScrollBarUI::ReportScroll(bool repeat) {
    // The scroll notification goes out only for a bar with no owner. The position is then handed
    // to SendSettingsScrollSection, and the parent is handed to SendRetrievalDialogScroll with 1
    // when the step was a timer repeat.
    if (m_pManager && !m_pOwner)
        m_pManager->SendNotify(this, DUI_MSGTYPE_SCROLL);
    SendSettingsScrollSection(m_nScrollPos);
    SendRetrievalDialogScroll(m_pParent, repeat ? 1 : 0);
}

void CScrollBarUI::Step(bool) {
    int line = m_nLineSize;
    // A line is m_nLineSize. A page is the bar's own length, or the owner's width or height along
    // this axis when there is one.
    int page = m_bHorizontal ? m_rcItem.right - m_rcItem.left : m_rcItem.bottom - m_rcItem.top;
    if (m_pOwner)
        page = m_bHorizontal ? m_pOwner->GetPos().right - m_pOwner->GetPos().left
                             : m_pOwner->GetPos().bottom - m_pOwner->GetPos().top;
    int delta = 0;
    // The held part picks the sign: button 1 and page up go back, button 2 and page down go
    // forward. The thumb and no part do nothing.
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
    // An owned bar adds the step to the owner's position on this axis and lets the owner set it.
    // An unowned bar moves itself, clamped by SetScrollPos.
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

void CScrollBarUI::DoEvent(TEventUI& event) {
    // Mouse events on a bar taking no mouse go to the owner rather than the parent, or to the base
    // handling when there is no owner.
    if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
        if (m_pOwner)
            m_pOwner->DoEvent(event);
        else
            CControlUI::DoEvent(event);
        return;
    }
    // Focus events are swallowed because SetFocus sends focus to the owner.
    if (event.Type == UIEVENT_SETFOCUS || event.Type == UIEVENT_KILLFOCUS)
        return;
    if ((event.Type == UIEVENT_BUTTONDOWN || event.Type == UIEVENT_DBLCLICK) && IsEnabled()) {
        // Resets the repeat counters and starts a 50 ms timer for holding the button down.
        m_nLastScrollOffset = 0;
        m_nScrollRepeatDelay = 0;
        if (m_pManager)
            m_pManager->SetTimer(this, DEFAULT_TIMERID, 50);
        POINT pt = event.ptMouse;
        // Hit-tests button 1, button 2, then the thumb. A press elsewhere on the track pages
        // toward the side of the thumb it lies on.
        if (win::PtInRect(&m_rcButton1, pt)) {
            m_pressed = kButton1;
        } else if (win::PtInRect(&m_rcButton2, pt)) {
            m_pressed = kButton2;
        } else if (win::PtInRect(&m_rcThumb, pt)) {
            m_pressed = kThumb;
            m_uThumbState |= UISTATE_CAPTURED | UISTATE_PUSHED;
            // A drag remembers where it started, both the point and the position, so each move is
            // measured from the press rather than from the previous move.
            m_ptLastMouse = pt;
            m_nLastScrollPos = m_nScrollPos;
        } else {
            bool before = m_bHorizontal ? pt.x < m_rcThumb.left : pt.y < m_rcThumb.top;
            m_pressed = before ? kPageUp : kPageDown;
        }
        // Takes the first step at once, which does nothing for the thumb, and then reports it.
        Step(false);
        Invalidate();
        ReportScroll(false);
        return;
    }
    if (event.Type == UIEVENT_BUTTONUP) {
        // A release stops the timer and clears the held part and thumb bits, whether or not
        // anything was held.
        m_nScrollRepeatDelay = 0;
        m_nLastScrollOffset = 0;
        if (m_pManager)
            m_pManager->KillTimer(this, DEFAULT_TIMERID);
        m_pressed = kNone;
        m_uThumbState &= ~(UISTATE_CAPTURED | UISTATE_PUSHED);
        Invalidate();
        return;
    }
    if (event.Type == UIEVENT_MOUSEMOVE) {
        if (m_pressed == kThumb) {
            int track, thumb, moved;
            if (m_bHorizontal) {
                track = m_rcButton2.left - m_rcButton1.right;
                thumb = m_rcThumb.right - m_rcThumb.left;
                moved = event.ptMouse.x - m_ptLastMouse.x;
            } else {
                track = m_rcButton2.top - m_rcButton1.bottom;
                thumb = m_rcThumb.bottom - m_rcThumb.top;
                moved = event.ptMouse.y - m_ptLastMouse.y;
            }
            if (track - thumb > 0) {
                // Converts pixels into scroll units across the free track. With range 600, a track
                // of 276 and a thumb of 92 there are 184 free pixels, so a 46 pixel drag gives an
                // offset of 150. The track is measured from the button rectangles, which matches
                // the length SetPos used.
                m_nLastScrollOffset = moved * m_nRange / (track - thumb);
                int target = m_nLastScrollPos + m_nLastScrollOffset;
                if (m_pOwner) {
                    SIZE pos = m_pOwner->GetScrollPos();
                    if (m_bHorizontal)
                        pos.cx = target;
                    else
                        pos.cy = target;
                    m_pOwner->SetScrollPos(pos);
                } else {
                    // An unowned bar notifies on each drag move directly instead of through
                    // ReportScroll.
                    SetScrollPos(target);
                    if (m_pManager)
                        m_pManager->SendNotify(this, DUI_MSGTYPE_SCROLL);
                }
            }
        } else {
            // Outside a drag, hot follows whether the pointer is over the thumb, and the bar
            // repaints only when that bit changes.
            bool hot = win::PtInRect(&m_rcThumb, event.ptMouse) != FALSE;
            UINT before = m_uThumbState;
            if (hot)
                m_uThumbState |= UISTATE_HOT;
            else
                m_uThumbState &= ~UISTATE_HOT;
            if (before != m_uThumbState)
                Invalidate();
        }
        return;
    }
    if (event.Type == UIEVENT_TIMER && event.wParam == DEFAULT_TIMERID) {
        // Counts ticks. The first five ticks, about 250 ms at 50 ms each, do nothing so a single
        // click does not repeat, and thumb drags never repeat.
        ++m_nScrollRepeatDelay;
        if (m_pressed == kNone || m_pressed == kThumb || m_nScrollRepeatDelay <= 5)
            return;
        if (m_pressed == kPageUp || m_pressed == kPageDown) {
            // Pages on until the thumb reaches the pointer.
            POINT pt = m_pManager ? m_pManager->GetMousePos() : POINT{0, 0};
            // For page up the paging stops once the pointer is at or past the thumb's leading
            // edge. Page down stops while the pointer is before its trailing edge. With no manager
            // the pointer counts as (0,0).
            bool reached = m_pressed == kPageUp
                               ? (m_bHorizontal ? pt.x >= m_rcThumb.left : pt.y >= m_rcThumb.top)
                               : (m_bHorizontal ? pt.x < m_rcThumb.right : pt.y < m_rcThumb.bottom);
            if (reached)
                return;
        }
        int before = m_nScrollPos;
        Step(true);
        // Reports only when the bar's own position actually moved, so holding at the end of the
        // range stops the reports.
        if (m_nScrollPos == before)
            return;
        ReportScroll(true);
        return;
    }
    if (event.Type == UIEVENT_MOUSEENTER || event.Type == UIEVENT_MOUSELEAVE) {
        // Enter and leave repaint, and leave also clears the hot thumb.
        if (event.Type == UIEVENT_MOUSELEAVE)
            m_uThumbState &= ~UISTATE_HOT;
        Invalidate();
        return;
    }
    // Any other event goes to the owner so the scrolled control handles it, or to the base
    // handling when there is no owner.
    if (m_pOwner)
        m_pOwner->DoEvent(event);
    else
        CControlUI::DoEvent(event);
}

void CScrollBarUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
    std::wstring name = pstrName ? pstrName : L"";
    // "range" belongs before "value" in a skin, because the value is clamped to the current range.
    // The button and colour attributes set fields without laying out or repainting, so button
    // changes take effect at the next SetPos.
    if (name == L"hor")
        SetHorizontal(ParseBool(pstrValue));
    else if (name == L"linesize")
        SetLineSize(Number(pstrValue));
    else if (name == L"range")
        SetScrollRange(Number(pstrValue));
    else if (name == L"value")
        SetScrollPos(Number(pstrValue));
    else if (name == L"showbutton1")
        m_bShowButton1 = ParseBool(pstrValue);
    else if (name == L"showbutton2")
        m_bShowButton2 = ParseBool(pstrValue);
    else if (name == L"thumbcolor")
        m_dwThumbColor = ParseColor(pstrValue);
    else if (name == L"thumbhotcolor")
        m_dwThumbHotColor = ParseColor(pstrValue);
    else if (name == L"railcolor")
        m_dwRailColor = ParseColor(pstrValue);
    else
        CControlUI::SetAttribute(pstrName, pstrValue);
}

void CScrollBarUI::DoPaint(HDC hDC, const RECT& rcPaint) {
    // Clips to the area being painted and draws nothing when the bar lies outside it.
    if (!win::IntersectRect(&m_rcPaint, &rcPaint, &m_rcItem))
        return;
    CControlUI::DoPaint(hDC, rcPaint);
    // The rail colour covers the whole bar over whatever the base painted.
    if (m_dwRailColor)
        CRenderEngine::DrawColor(hDC, m_rcItem, m_dwRailColor);
    // The arrows and the thumb need a cairo context from the HDC. Without one, only the base paint
    // and rail are drawn.
    cairo_t* cr = win::GetCairo(hDC);
    if (!cr)
        return;
    auto arrow = [&](const RECT& r, bool first) {
        // Draws a grey triangle centred in the button, faded to 0.4 alpha when disabled, with a
        // half-size of a quarter of the button's shorter side; a 12 by 12 button gives 3. The
        // first button's triangle points left or up and the second points right or down.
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
        // The hot colour is used while the thumb is hot or pushed. The thumb is inset 2 pixels
        // across the bar and 1 pixel along it.
        DWORD color =
            (m_uThumbState & (UISTATE_HOT | UISTATE_PUSHED)) ? m_dwThumbHotColor : m_dwThumbColor;
        double x = m_rcThumb.left + 2, y = m_rcThumb.top + 1;
        double w = m_rcThumb.right - m_rcThumb.left - 4, h = m_rcThumb.bottom - m_rcThumb.top - 2;
        if (m_bHorizontal) {
            x = m_rcThumb.left + 1;
            y = m_rcThumb.top + 2;
            w = m_rcThumb.right - m_rcThumb.left - 2;
            h = m_rcThumb.bottom - m_rcThumb.top - 4;
        }
        // A radius of half the shorter side rounds the ends into half circles.
        double r = std::min(w, h) / 2.0;
        cairo_save(cr);
        // Splits the colour as ARGB: alpha in bits 24 to 31, then red, green and blue in the bytes
        // below.
        cairo_set_source_rgba(cr, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                              (color & 0xFF) / 255.0, ((color >> 24) & 0xFF) / 255.0);
        cairo_new_path(cr);
        // Draws the four corners clockwise from the top right, and each arc joins the previous
        // with a straight edge.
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
