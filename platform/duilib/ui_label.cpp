/*
 * Labels keep their text's look (style flags, colours, font, padding, mark-up and auto width);
 * each setter stores a value and repaints, or asks the parent for new layout when size can change.
 * SetAttribute maps skin attributes onto that state. Painting runs PaintText, then TextColorFor,
 * then DrawLabelText, which insets by the padding and draws plain or marked-up text. CTextUI uses
 * DrawLabelText during paint to collect up to MAX_LINK link rectangles and targets; its DoEvent
 * hit-tests those rectangles for the cursor, hover and link notices, so links are known only after
 * a paint.
 */
#include "platform/duilib/ui_label.h"

#include <algorithm>
#include <cwchar>

#include "platform/duilib/ui_parse.h"
#include "platform/duilib/ui_render.h"
#include "platform/win/ui/cursor.h"

namespace DuiLib {

namespace {

// Insets rc by pad on every side, with no check that the result stays non-empty.
RECT Deflate(const RECT& rc, const RECT& pad) {
    return RECT{rc.left + pad.left, rc.top + pad.top, rc.right - pad.right, rc.bottom - pad.bottom};
}

}  // namespace

// ---- CLabelUI ----

LPCTSTR CLabelUI::GetClass() const {
    return L"LabelUI";
}

void* CLabelUI::GetInterface(LPCTSTR pstrName) {
    return IsInterface(pstrName, L"Label") ? this : CControlUI::GetInterface(pstrName);
}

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
    // An unchanged value skips the repaint.
    if (m_bShowHtml == bShowHtml)
        return;
    m_bShowHtml = bShowHtml;
    Invalidate();
}

void CLabelUI::SetAutoCalcWidth(bool bAuto) {
    m_bAutoCalcWidth = bAuto;
    // Width affects layout, so the parent must lay out again, not just repaint.
    NeedParentUpdate();
}

// A label sized by its text takes a new width with a new text.
void CLabelUI::SetText(LPCTSTR pstrText) {
    // The old text is copied before the base call replaces it, so a change can be detected.
    const CDuiString before = m_sText;
    CControlUI::SetText(pstrText);
    if (m_bAutoCalcWidth && m_sText != before) {
        NeedParentUpdate();
    }
}

// Starts from the fixed size; auto width is the text's width plus side padding, and a zero height
// becomes font height plus 4 (tmHeight 16 gives 20). szAvailable is not used.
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
    // A label keeps the mouse coming and going to itself.
    if (event.Type == UIEVENT_MOUSEENTER || event.Type == UIEVENT_MOUSELEAVE)
        return;
    CControlUI::DoEvent(event);
}

void CLabelUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
    std::wstring name = pstrName ? pstrName : L"";
    std::wstring value = pstrValue ? pstrValue : L"";
    // Each table word found anywhere in the value is applied in table order, so later ones win:
    // "left center" ends centred, and "right top" sets both right and top.
    if (name == L"align") {
        // Each word sets its side: "left", "center", "right", "top", "bottom".
        static const struct {
            const wchar_t* word;
            UINT clear;
            UINT set;
        } kAligns[] = {
            {L"left", DT_CENTER | DT_RIGHT, DT_LEFT},    {L"center", DT_LEFT | DT_RIGHT, DT_CENTER},
            {L"right", DT_LEFT | DT_CENTER, DT_RIGHT},   {L"top", DT_BOTTOM | DT_VCENTER, DT_TOP},
            {L"bottom", DT_TOP | DT_VCENTER, DT_BOTTOM},
        };
        for (const auto& align : kAligns) {
            if (value.find(align.word) == std::wstring::npos)
                continue;
            m_uTextStyle &= ~align.clear;
            m_uTextStyle |= align.set;
        }
        Invalidate();
    } else if (name == L"valign") {
        // Any value other than "top" or "bottom" centres vertically.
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
        if (ParseBool(pstrValue)) {
            m_uTextStyle &= ~DT_SINGLELINE;
            m_uTextStyle |= DT_WORDBREAK;
        } else {
            m_uTextStyle &= ~DT_WORDBREAK;
            m_uTextStyle |= DT_SINGLELINE;
        }
        Invalidate();
    } else if (SetTextAttribute(this, pstrName, pstrValue)) {
        return;
    } else if (name == L"disabledtextcolor") {
        if (std::optional<DWORD> color = ColorAttribute(this, pstrName, pstrValue))
            SetDisabledTextColor(*color);
    } else if (SetBoolAttribute(this, pstrName, pstrValue,
                                {{L"showhtml", &CLabelUI::SetShowHtml},
                                 {L"autocalcwidth", &CLabelUI::SetAutoCalcWidth}})) {
        return;
    } else {
        CControlUI::SetAttribute(pstrName, pstrValue);
    }
}

void CLabelUI::PaintText(HDC hDC) {
    // Empty text or no manager paints nothing; TextColorFor relies on the manager being there.
    if (m_sText.empty() || !m_pManager)
        return;
    DrawLabelText(hDC, TextColorFor(m_dwTextColor));
}

DWORD CLabelUI::TextColorFor(DWORD color) const {
    // A zero colour means "use the window's default", both for the disabled colour and for the
    // normal one.
    if (!IsEnabled())
        return m_dwDisabledTextColor ? m_dwDisabledTextColor
                                     : m_pManager->GetDefaultDisabledColor();
    return color ? color : m_pManager->GetDefaultFontColor();
}

void CLabelUI::DrawLabelText(HDC hDC, DWORD color, RECT* links, CDuiString* targets,
                             int* link_count) {
    // Plain text reports no links; marked-up text reads link_count as room and writes the number
    // found.
    RECT rc = Deflate(m_rcItem, m_rcTextPadding);
    if (!m_bShowHtml) {
        if (link_count)
            *link_count = 0;
        CRenderEngine::DrawText(hDC, m_pManager, rc, m_sText.c_str(), color, m_iFont, m_uTextStyle);
        return;
    }
    int count = link_count ? *link_count : 0;
    CRenderEngine::DrawHtmlText(hDC, m_pManager, rc, m_sText.c_str(), color, links, targets, count,
                                m_uTextStyle);
    if (link_count)
        *link_count = count;
}

// ---- CTextUI ----

CTextUI::CTextUI() {
    // Word break replaces the label's single-line, vertically centred default.
    m_uTextStyle = DT_WORDBREAK;
}

LPCTSTR CTextUI::GetClass() const {
    return L"TextUI";
}

void* CTextUI::GetInterface(LPCTSTR pstrName) {
    return IsInterface(pstrName, L"Text") ? this : CLabelUI::GetInterface(pstrName);
}

UINT CTextUI::GetControlFlags() const {
    // The control asks for cursor handling only while enabled and holding links from the last
    // paint.
    return IsEnabled() && m_nLinks > 0 ? UIFLAG_SETCURSOR : 0;
}

CDuiString* CTextUI::GetLinkContent(int iIndex) {
    // The index is checked against the links found at the last paint.
    return iIndex >= 0 && iIndex < m_nLinks ? &m_sLinks[iIndex] : nullptr;
}

void CTextUI::DoEvent(TEventUI& event) {
    if (PassOnMouse(event))
        return;
    // Linear search over the link rectangles from the last paint; -1 when the point hits none.
    auto link_at = [&](POINT pt) {
        for (int i = 0; i < m_nLinks; ++i) {
            if (win::PtInRect(&m_rcLinks[i], pt))
                return i;
        }
        return -1;
    };
    if (ShowCursorFor(event, link_at(event.ptMouse) >= 0 ? win::IDC_HAND : win::IDC_ARROW))
        return;
    // A press on a link only repaints; the notice waits for the button to come up over a link.
    if ((event.Type == UIEVENT_BUTTONDOWN || event.Type == UIEVENT_DBLCLICK) && IsEnabled()) {
        if (link_at(event.ptMouse) >= 0) {
            Invalidate();
            return;
        }
    }
    if (event.Type == UIEVENT_BUTTONUP && IsEnabled()) {
        int link = link_at(event.ptMouse);
        if (link >= 0 && m_pManager) {
            // The link's index is the notice's WPARAM; GetLinkContent with it gives the target.
            m_pManager->SendNotify(this, DUI_MSGTYPE_LINK, static_cast<WPARAM>(link));
            return;
        }
    }
    // Hover is tracked only when links exist, and a repaint happens only when the hovered link
    // changes.
    if (event.Type == UIEVENT_MOUSEMOVE && m_nLinks > 0) {
        int link = link_at(event.ptMouse);
        if (link != m_nHoverLink) {
            m_nHoverLink = link;
            Invalidate();
        }
    }
    if (event.Type == UIEVENT_MOUSELEAVE && m_nHoverLink >= 0) {
        m_nHoverLink = -1;
        Invalidate();
    }
    // Remaining events go to CLabelUI, which drops enter and leave.
    CLabelUI::DoEvent(event);
}

SIZE CTextUI::EstimateSize(SIZE szAvailable) {
    // A fixed height or no manager falls back to the label's estimate.
    if (m_cxyFixed.cy != 0 || !m_pManager)
        return CLabelUI::EstimateSize(szAvailable);
    int width = (m_cxyFixed.cx ? m_cxyFixed.cx : szAvailable.cx) - m_rcTextPadding.left -
                m_rcTextPadding.right;
    // Measures at the available width (at least 1) with a tall 9999 box, so DT_CALCRECT reports
    // the wrapped height; width stays the fixed one, 0 if none.
    RECT rc{0, 0, std::max(width, 1), 9999};
    int links = 0;
    if (m_bShowHtml) {
        CRenderEngine::DrawHtmlText(nullptr, m_pManager, rc, m_sText.c_str(), 0, nullptr, nullptr,
                                    links, DT_CALCRECT | m_uTextStyle);
    } else {
        CRenderEngine::DrawText(nullptr, m_pManager, rc, m_sText.c_str(), 0, m_iFont,
                                DT_CALCRECT | m_uTextStyle);
    }
    return SIZE{m_cxyFixed.cx, rc.bottom - rc.top + m_rcTextPadding.top + m_rcTextPadding.bottom};
}

void CTextUI::PaintText(HDC hDC) {
    // Links are cleared first so an empty paint leaves none from before.
    m_nLinks = 0;
    if (m_sText.empty() || !m_pManager)
        return;
    // MAX_LINK tells DrawLabelText how much room the arrays have.
    m_nLinks = MAX_LINK;
    DrawLabelText(hDC, TextColorFor(m_dwTextColor), m_rcLinks, m_sLinks, &m_nLinks);
}

}  // namespace DuiLib
