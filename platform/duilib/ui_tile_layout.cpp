/*
 * Arranges children row by row in equal-width cells, starting at the top-left of the content area
 * shifted by the scroll position, then hands the height used to ProcessScrollBar. A fixed item
 * width decides how many columns fit; otherwise the column count decides the cell width.
 */
#include "platform/duilib/ui_container.h"

#include <algorithm>
#include <cwchar>

#include "platform/duilib/ui_parse.h"

namespace DuiLib {

LPCTSTR CTileLayoutUI::GetClass() const {
    return L"TileLayoutUI";
}

void* CTileLayoutUI::GetInterface(LPCTSTR pstrName) {
    return IsInterface(pstrName, L"TileLayout") ? this : CContainerUI::GetInterface(pstrName);
}

void CTileLayoutUI::SetItemSize(SIZE szItem) {
    m_szItem = szItem;
    NeedUpdate();
}

void CTileLayoutUI::SetColumns(int nCols) {
    // Zero or negative counts are ignored, so the previous value stays.
    if (nCols <= 0)
        return;
    m_nColumns = nCols;
    NeedUpdate();
}

void CTileLayoutUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
    std::wstring name = pstrName ? pstrName : L"";
    if (name == L"itemsize") {
        if (std::optional<SIZE> size = SizeAttribute(this, pstrName, pstrValue))
            SetItemSize(*size);
    } else if (name == L"columns") {
        if (std::optional<int> columns = IntAttribute(this, pstrName, pstrValue, 1))
            SetColumns(*columns);
    } else {
        CContainerUI::SetAttribute(pstrName, pstrValue);
    }
}

void CTileLayoutUI::SetPos(RECT rc, bool bNeedInvalidate) {
    CControlUI::SetPos(rc, bNeedInvalidate);
    RECT area = ContentRect();
    int width = area.right - area.left;
    int columns = m_nColumns;
    // A fixed item width derives the columns: width 330, padding 10 and item 100 give (330 + 10) /
    // 110 = 3.
    if (m_szItem.cx > 0) {
        columns = std::max(1, (width + m_iChildPadding) / (m_szItem.cx + m_iChildPadding));
    }
    int cell_w =
        m_szItem.cx > 0 ? m_szItem.cx : (width - (columns - 1) * m_iChildPadding) / columns;
    SIZE scroll = GetScrollPos();
    int x0 = area.left - scroll.cx;
    int y = area.top - scroll.cy;
    int column = 0;
    int row_height = 0;
    int needed = 0;
    PlaceChildren([&](int, CControlUI* c) {
        RECT pad = c->GetPadding();
        SIZE sz = c->EstimateSize(SIZE{cell_w, area.bottom - area.top});
        // The height comes from the fixed item height, else the estimate, else the cell width,
        // which makes a square.
        int h = m_szItem.cy > 0 ? m_szItem.cy : (sz.cy > 0 ? sz.cy : cell_w);
        int w = sz.cx > 0 ? std::min<int>(sz.cx, cell_w) : cell_w - pad.left - pad.right;
        int x = x0 + column * (cell_w + m_iChildPadding);
        RECT child{x + pad.left, y + pad.top, x + pad.left + w,
                   y + pad.top + h - pad.top - pad.bottom};
        // A fixed height includes the child's vertical padding, while an estimated height is added
        // below the top padding.
        if (m_szItem.cy <= 0)
            child.bottom = y + pad.top + h;
        c->SetPos(child, false);
        row_height =
            std::max(row_height, static_cast<int>(child.bottom - y) + static_cast<int>(pad.bottom));
        // A full row moves y down by its tallest cell plus the padding; a final partial row is
        // added to needed after the loop.
        if (++column >= columns) {
            column = 0;
            y += row_height + m_iChildPadding;
            needed += row_height + m_iChildPadding;
            row_height = 0;
        }
    });
    needed += row_height;
    ProcessScrollBar(area, 0, needed);
}

}  // namespace DuiLib
