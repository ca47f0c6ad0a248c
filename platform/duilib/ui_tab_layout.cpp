/*
 * Shows one child at a time. Add, AddAt and Remove keep m_iCurSel on the same child or a
 * neighbour, SelectItem hides every other child and sends DUI_MSGTYPE_TABSELECT, and SetPos places
 * only the selected child. A "selectedid" naming a child that is not there yet waits in m_iInitSel
 * until Add brings in that many children.
 */
#include "platform/duilib/ui_container.h"

#include <algorithm>
#include <cwchar>

#include "platform/duilib/ui_parse.h"

namespace DuiLib {

namespace {

int Clamp(int v, int lo, int hi) {
    return std::max(lo, std::min(v, hi));
}

}  // namespace

LPCTSTR CTabLayoutUI::GetClass() const {
    return L"TabLayoutUI";
}

void* CTabLayoutUI::GetInterface(LPCTSTR pstrName) {
    return IsInterface(pstrName, L"TabLayout") ? this : CContainerUI::GetInterface(pstrName);
}

bool CTabLayoutUI::Add(CControlUI* pControl) {
    if (!CContainerUI::Add(pControl))
        return false;
    // The first visible child to arrive becomes the selection, and every other child is hidden.
    if (m_iCurSel == -1 && pControl->IsVisible()) {
        m_iCurSel = GetItemIndex(pControl);
    } else {
        pControl->SetVisible(false);
    }
    // Applies a deferred "selectedid". With selectedid 2 parsed before any child, the third Add
    // makes the count 3 and selects index 2.
    if (m_iInitSel == GetCount() - 1) {
        int wanted = m_iInitSel;
        m_iInitSel = -1;
        SelectItem(wanted);
    }
    return true;
}

bool CTabLayoutUI::AddAt(CControlUI* pControl, int iIndex) {
    if (!CContainerUI::AddAt(pControl, iIndex))
        return false;
    if (m_iCurSel == -1 && pControl->IsVisible()) {
        m_iCurSel = GetItemIndex(pControl);
    } else if (m_iCurSel != -1 && iIndex <= m_iCurSel) {
        ++m_iCurSel;
        pControl->SetVisible(false);
    } else {
        pControl->SetVisible(false);
    }
    return true;
}

bool CTabLayoutUI::Remove(CControlUI* pControl) {
    // The index is taken before the base removal, because afterwards the child can no longer be
    // found.
    int index = GetItemIndex(pControl);
    if (index < 0)
        return false;
    if (!CContainerUI::Remove(pControl))
        return false;
    if (m_iCurSel == index) {
        // Cleared first so that SelectItem does not return early on an equal index. The child now
        // at the old index, or the last one, takes over: with three children and the selected
        // index 2 removed, min(2, 1) = 1 is selected.
        m_iCurSel = -1;
        if (GetCount() > 0)
            SelectItem(std::min(index, GetCount() - 1));
    } else if (m_iCurSel > index) {
        --m_iCurSel;
    }
    return true;
}

void CTabLayoutUI::RemoveAll() {
    m_iCurSel = -1;
    CContainerUI::RemoveAll();
    NeedParentUpdate();
}

int CTabLayoutUI::GetCurSel() const {
    return m_iCurSel;
}

bool CTabLayoutUI::SelectItem(int iIndex) {
    if (iIndex < 0 || iIndex >= m_items.GetSize())
        return false;
    if (iIndex == m_iCurSel)
        return true;
    int old = m_iCurSel;
    m_iCurSel = iIndex;
    for (int i = 0; i < m_items.GetSize(); ++i) {
        ItemAt(i)->SetVisible(i == iIndex);
    }
    NeedParentUpdate();
    NeedUpdate();
    if (m_pManager) {
        m_pManager->SetNextTabControl();
        // wParam carries the new index and lParam the previous one, which is -1 when nothing was
        // selected.
        m_pManager->SendNotify(this, DUI_MSGTYPE_TABSELECT, static_cast<WPARAM>(m_iCurSel),
                               static_cast<LPARAM>(old));
    }
    return true;
}

bool CTabLayoutUI::SelectItem(CControlUI* pControl) {
    int index = GetItemIndex(pControl);
    return index >= 0 && SelectItem(index);
}

void CTabLayoutUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
    if (pstrName && std::wcscmp(pstrName, L"selectedid") == 0) {
        std::optional<int> wanted = IntAttribute(this, pstrName, pstrValue, 0, INT_MAX);
        // Values from 0 up are accepted, and an index that cannot be selected yet is kept for Add.
        if (wanted && !SelectItem(*wanted))
            m_iInitSel = *wanted;
        return;
    }
    CContainerUI::SetAttribute(pstrName, pstrValue);
}

void CTabLayoutUI::SetPos(RECT rc, bool bNeedInvalidate) {
    CControlUI::SetPos(rc, bNeedInvalidate);
    RECT area = InsetRect();
    PlaceChildren([&](int i, CControlUI* c) {
        // Children other than the selected one get no position.
        if (i != m_iCurSel)
            return;
        RECT pad = c->GetPadding();
        RECT child{area.left + pad.left, area.top + pad.top, area.right - pad.right,
                   area.bottom - pad.bottom};
        SIZE sz = c->EstimateSize(SIZE{child.right - child.left, child.bottom - child.top});
        // A positive estimate shrinks the child inside its padded area, kept within its min and
        // max: an estimate of 300 with a max of 200 gives 200.
        if (sz.cx > 0)
            child.right = child.left + Clamp(sz.cx, c->GetMinWidth(), c->GetMaxWidth());
        if (sz.cy > 0)
            child.bottom = child.top + Clamp(sz.cy, c->GetMinHeight(), c->GetMaxHeight());
        c->SetPos(child, false);
    });
}

}  // namespace DuiLib
