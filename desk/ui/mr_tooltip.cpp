/*
 * Sizes and places a refusal tooltip: SetTip stores the text with its estimated width and moves
 * the window above the anchor; ShowTip then lays out the left piece, text, right piece and sign
 * from that width, so SetTip comes first.
 */
#include "desk/ui/mr_tooltip.h"

#include "desk/ui/find_controls.h"
#include "desk/ui/text_width.h"

using namespace DuiLib;

unsigned EstimateTipWidth(const std::wstring& text) {
    const TextUnits units = CountTextUnits(text);
    // Two units above U+00FF and nothing narrow or lower-case give s = 2, then (2 + 1) × 14 = 42;
    // a fractional product is truncated by the cast.
    double s = 0.5 * static_cast<double>(units.narrow()) + 1.0 * static_cast<double>(units.wide) +
               0.4 * static_cast<double>(units.lower);
    float sum = (static_cast<float>(s) + 1.0f) * 14.0f;
    return static_cast<unsigned>(sum);
}

CMrTooltip::CMrTooltip() = default;

CMrTooltip::~CMrTooltip() = default;

LPCTSTR CMrTooltip::GetWindowClassName() const {
    return L"mrTooltip";
}

CDuiString CMrTooltip::GetSkinFile() {
    return L"ToolTip.xml";
}

LRESULT CMrTooltip::HandleCustomMessage(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    bHandled = FALSE;
    return 0;
}

void CMrTooltip::InitWindow() {
    FindControls(m_PaintManager, {
                                     {L"labTooltipLef", &m_pLeft},
                                     {L"labTooltipText", &m_pText},
                                     {L"labTooltipRight", &m_pRight},
                                     {L"vLayoutTooltip", &m_pLayout},
                                     {L"hLayoutTooltipLeft", &m_pLeftLayout},
                                     {L"labTooltipSign", &m_pSign},
                                 });
}

void CMrTooltip::SetTip(std::wstring text, RECT anchor) {
    if (!m_pText)
        return;
    if (m_bShown)
        ShowWindow(false, true);  // the shown mark stays set
    m_sText = std::move(text);
    m_nWidth = EstimateTipWidth(m_sText);
    if (m_nWidth != 0) {
        int width = static_cast<int>(m_nWidth);
        // The window is the text width plus 10 wide and 36 tall, with its right edge on the
        // anchor's right and its bottom on the anchor's top.
        win::MoveWindow(m_hWnd, anchor.right - width - 10, anchor.top - 36, width + 10, 36, FALSE);
    }
}

void CMrTooltip::ShowTip(bool show) {
    ShowWindow(show, true);
    if (!show)
        return;
    m_bShown = true;
    // For w = 42: left 0–8, text 8–44, right 44–52 across rows 0–26, and the sign 17–35 across
    // rows 26–36, filling the 52 × 36 window SetTip sized.
    LONG w = static_cast<LONG>(m_nWidth);
    if (m_pRight)
        m_pRight->SetPos(RECT{w + 2, 0, w + 10, 26});
    if (m_pText) {
        m_pText->SetPos(RECT{8, 0, w + 2, 26});
        m_pText->SetText(m_sText.c_str());
    }
    if (m_pLeft)
        m_pLeft->SetPos(RECT{0, 0, 8, 26});
    if (m_pSign)
        m_pSign->SetPos(RECT{w - 25, 26, w - 7, 36});
}
