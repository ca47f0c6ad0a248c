/*
 * The progress bar's setters, skin attributes and painting. Each setter stores its value and
 * repaints; SetValue alone clamps, to the range as it stands at that moment. PaintStatusImage
 * turns the value into a filled rectangle relative to the control, growing from the left or from
 * the bottom, and draws the fore picture into it, falling back to the fore colour when there is no
 * picture or it fails to draw.
 */
#include "platform/duilib/ui_progress.h"

#include <algorithm>
#include <cwchar>

#include "platform/duilib/ui_parse.h"
#include "platform/duilib/ui_render.h"

namespace DuiLib {

LPCTSTR CProgressUI::GetClass() const {
    return L"ProgressUI";
}

void* CProgressUI::GetInterface(LPCTSTR pstrName) {
    return IsInterface(pstrName, L"Progress") ? this : CLabelUI::GetInterface(pstrName);
}

void CProgressUI::SetHorizontal(bool bHorizontal) {
    m_bHorizontal = bHorizontal;
    Invalidate();
}

void CProgressUI::SetStretchForeImage(bool bStretchForeImage) {
    m_bStretchForeImage = bStretchForeImage;
    Invalidate();
}

void CProgressUI::SetMinValue(int nMin) {
    m_nMin = nMin;
    Invalidate();
}

void CProgressUI::SetMaxValue(int nMax) {
    m_nMax = nMax;
    Invalidate();
}

void CProgressUI::SetValue(int nValue) {
    // Bounded by whichever of min and max is lower and higher, so a reversed range still clamps;
    // setting min or max later leaves the stored value as it was.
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
    if (name == L"foreimage") {
        SetForeImage(PictureAttribute(this, pstrName, pstrValue));
    } else if (SetBoolAttribute(this, pstrName, pstrValue,
                                {{L"hor", &CProgressUI::SetHorizontal},
                                 {L"isstretchfore", &CProgressUI::SetStretchForeImage}})) {
        // SetBoolAttribute already called the setter.
        return;
    } else if (name == L"min" || name == L"max" || name == L"value") {
        // Any int is allowed here, not just the coordinate range; value is clamped to the range in
        // force when it is read, so value="150" listed before max="200" is clamped to the default
        // 0..100 and stays 100.
        std::optional<int> number = IntAttribute(this, pstrName, pstrValue, INT_MIN, INT_MAX);
        if (number && name == L"min")
            SetMinValue(*number);
        else if (number && name == L"max")
            SetMaxValue(*number);
        else if (number)
            SetValue(*number);
    } else if (name == L"forecolor") {
        if (std::optional<DWORD> color = ColorAttribute(this, pstrName, pstrValue)) {
            m_dwForeColor = *color;
            Invalidate();
        }
    } else {
        CLabelUI::SetAttribute(pstrName, pstrValue);
    }
}

void CProgressUI::PaintStatusImage(HDC hDC) {
    // An empty or reversed range draws nothing, which also keeps the divisions below from dividing
    // by zero.
    if (m_nMax <= m_nMin)
        return;
    int w = m_rcItem.right - m_rcItem.left;
    int h = m_rcItem.bottom - m_rcItem.top;
    RECT fore{0, 0, 0, 0};
    if (m_bHorizontal) {
        // Growing from the left: value 25 in 0..100 on a 200-pixel bar gives fore.right = 25 * 200
        // / 100 = 50.
        fore.right = (m_nValue - m_nMin) * w / (m_nMax - m_nMin);
        fore.bottom = h;
    } else {
        // Growing from the bottom, so top is the unfilled height: value 25 in 0..100 on an
        // 80-pixel bar gives 80 - 20 = 60.
        fore.top = h - (m_nValue - m_nMin) * h / (m_nMax - m_nMin);
        fore.right = w;
        fore.bottom = h;
    }
    // A value at the minimum leaves an empty rectangle, and neither picture nor colour is drawn.
    if (fore.right <= fore.left || fore.bottom <= fore.top)
        return;
    if (!m_sForeImage.empty()) {
        wchar_t modify[128];
        // Stretched, the whole picture is squeezed into the filled part; otherwise the same
        // rectangle is also cut from the picture as its source, so the bar uncovers a full-size
        // picture bit by bit.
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
        // A picture that fails to draw is dropped, so this and every later paint uses the fore
        // colour.
        m_sForeImage.clear();
    }
    // The colour fill wants window coordinates, so the relative fore rectangle is moved by the
    // control's origin.
    RECT abs{m_rcItem.left + fore.left, m_rcItem.top + fore.top, m_rcItem.left + fore.right,
             m_rcItem.top + fore.bottom};
    CRenderEngine::DrawColor(hDC, abs, m_dwForeColor);
}

}  // namespace DuiLib
