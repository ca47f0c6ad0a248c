/*
 * Lays out a container's children one after another along a single line, top to bottom or left to
 * right, and reports the line's total length to the scroll bar handling. PlaceInLine does this in
 * two passes over the same estimates. The first pass adds up the fixed lengths, paddings and gaps,
 * and counts the children that asked for no length. The second pass gives those children equal
 * shares of what is left, places every child offset by the scroll position, and sums the length
 * used. The vertical and horizontal layouts call it from SetPos with the axis swapped.
 */
#include "platform/duilib/ui_container.h"

#include <algorithm>
#include <cwchar>

#include "platform/duilib/ui_scrollbar.h"

namespace DuiLib {

namespace {

// When lo exceeds hi, lo wins because max is applied last: Clamp(5, 10, 3) gives 10.
int Clamp(int v, int lo, int hi) {
    return std::max(lo, std::min(v, hi));
}

// The two line layouts are one algorithm with the axes swapped: "along" is
// the direction the children follow each other, "across" the other one.
struct LineAxis {
    bool vertical;

    int& Along(SIZE& size) const { return vertical ? size.cy : size.cx; }
    int& Across(SIZE& size) const { return vertical ? size.cx : size.cy; }
    int PaddingAlong(const RECT& pad) const {
        return vertical ? pad.top + pad.bottom : pad.left + pad.right;
    }
    int PaddingAcross(const RECT& pad) const {
        return vertical ? pad.left + pad.right : pad.top + pad.bottom;
    }
    int ClampAlong(CControlUI* c, int v) const {
        return vertical ? Clamp(v, c->GetMinHeight(), c->GetMaxHeight())
                        : Clamp(v, c->GetMinWidth(), c->GetMaxWidth());
    }
    int ClampAcross(CControlUI* c, int v) const {
        return vertical ? Clamp(v, c->GetMinWidth(), c->GetMaxWidth())
                        : Clamp(v, c->GetMinHeight(), c->GetMaxHeight());
    }
    int FixedAcross(CControlUI* c) const {
        return vertical ? c->GetFixedWidth() : c->GetFixedHeight();
    }
};

}  // namespace

void CContainerUI::PlaceInLine(bool vertical) {
    const LineAxis axis{vertical};
    RECT area = ContentRect();
    if (m_items.IsEmpty()) {
        // An empty container still reports a needed size of zero, so any scroll range left from
        // earlier content is reset.
        ProcessScrollBar(area, 0, 0);
        return;
    }
    SIZE available{area.right - area.left, area.bottom - area.top};
    int adjustables = 0;
    int fixed_total = 0;
    int counted = 0;
    for (int i = 0; i < m_items.GetSize(); ++i) {
        CControlUI* c = ItemAt(i);
        if (!c->IsVisible() || c->IsFloat())
            continue;
        SIZE sz = c->EstimateSize(available);
        // A zero estimate along the line marks the child as adjustable, so it shares the leftover
        // space; any other estimate counts as fixed after clamping to the child's limits.
        if (axis.Along(sz) == 0)
            ++adjustables;
        else
            fixed_total += axis.ClampAlong(c, axis.Along(sz));
        fixed_total += axis.PaddingAlong(c->GetPadding());
        ++counted;
    }
    if (counted > 1)
        fixed_total += (counted - 1) * m_iChildPadding;
    // A line that is already too full leaves zero over, so adjustable children are then sized only
    // by their minimum.
    int remaining = std::max(0, axis.Along(available) - fixed_total);
    // For example, 300 available, 100 fixed and two adjustable children give 200 remaining and a
    // share of 100 each.
    int share = adjustables ? remaining / adjustables : 0;
    SIZE scroll = GetScrollPos();
    // Subtracting the scroll position moves content up or left as the user scrolls forward.
    int x = area.left - scroll.cx;
    int y = area.top - scroll.cy;
    int needed = 0;
    int seen = 0;
    PlaceChildren([&](int, CControlUI* c) {
        RECT pad = c->GetPadding();
        SIZE sz = c->EstimateSize(available);
        if (axis.Along(sz) == 0) {
            ++seen;
            // The last adjustable child takes the rounding remainder: with 201 remaining and two
            // children, the first gets 100 and the last 101. This relies on the second pass seeing
            // the same children as adjustable as the first.
            axis.Along(sz) = seen == adjustables ? remaining - share * (adjustables - 1) : share;
        }
        axis.Along(sz) = axis.ClampAlong(c, axis.Along(sz));
        // Across the line only a fixed size counts; otherwise the child fills it.
        axis.Across(sz) = axis.FixedAcross(c);
        // A child with no fixed size across the line fills the whole width or height, less its own
        // padding.
        if (axis.Across(sz) == 0)
            axis.Across(sz) = axis.Across(available) - axis.PaddingAcross(pad);
        axis.Across(sz) = axis.ClampAcross(c, axis.Across(sz));
        RECT child{x + pad.left, y + pad.top, x + pad.left + sz.cx, y + pad.top + sz.cy};
        c->SetPos(child, false);
        int step = axis.Along(sz) + axis.PaddingAlong(pad);
        (vertical ? y : x) += step + m_iChildPadding;
        // The needed length does not include the scroll offset; it adds each child's length plus
        // its padding, and then the gaps between the counted children.
        needed += step;
    });
    if (counted > 1)
        needed += (counted - 1) * m_iChildPadding;
    if (vertical)
        ProcessScrollBar(area, 0, needed);
    else
        ProcessScrollBar(area, needed, 0);
}

LPCTSTR CVerticalLayoutUI::GetClass() const {
    return L"VerticalLayoutUI";
}

void* CVerticalLayoutUI::GetInterface(LPCTSTR pstrName) {
    return IsInterface(pstrName, L"VerticalLayout") ? this : CContainerUI::GetInterface(pstrName);
}

// The base SetPos runs first so that PlaceInLine lays the children out inside the new rectangle.
void CVerticalLayoutUI::SetPos(RECT rc, bool bNeedInvalidate) {
    CControlUI::SetPos(rc, bNeedInvalidate);
    PlaceInLine(true);
}

LPCTSTR CHorizontalLayoutUI::GetClass() const {
    return L"HorizontalLayoutUI";
}

void* CHorizontalLayoutUI::GetInterface(LPCTSTR pstrName) {
    return IsInterface(pstrName, L"HorizontalLayout") ? this : CContainerUI::GetInterface(pstrName);
}

void CHorizontalLayoutUI::SetPos(RECT rc, bool bNeedInvalidate) {
    CControlUI::SetPos(rc, bNeedInvalidate);
    PlaceInLine(false);
}

}  // namespace DuiLib
