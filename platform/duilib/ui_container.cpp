#include "platform/duilib/ui_container.h"

#include <algorithm>
#include <cwchar>

#include "platform/duilib/ui_parse.h"
#include "platform/duilib/ui_scroll_report.h"
#include "platform/duilib/ui_scrollbar.h"
#include "platform/win/ui/paint.h"

namespace DuiLib {

namespace {

void ClipTo(HDC hDC, const RECT& rc) {
    if (cairo_t* cr = win::GetCairo(hDC)) {
        cairo_save(cr);
        cairo_rectangle(cr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
        cairo_clip(cr);
    }
}

void Unclip(HDC hDC) {
    if (cairo_t* cr = win::GetCairo(hDC))
        cairo_restore(cr);
}

}  // namespace

CContainerUI::CContainerUI() = default;

CContainerUI::~CContainerUI() {
    m_bDelayedDestroy = false;
    RemoveAll();
    delete m_pVerticalScrollBar;
    delete m_pHorizontalScrollBar;
}

LPCTSTR CContainerUI::GetClass() const {
    return L"ContainerUI";
}

void* CContainerUI::GetInterface(LPCTSTR pstrName) {
    if (pstrName && std::wcscmp(pstrName, L"IContainer") == 0)
        return static_cast<IContainerUI*>(this);
    if (pstrName && std::wcscmp(pstrName, L"Container") == 0)
        return static_cast<CContainerUI*>(this);
    return CControlUI::GetInterface(pstrName);
}

CControlUI* CContainerUI::GetItemAt(int iIndex) const {
    return static_cast<CControlUI*>(m_items.GetAt(iIndex));
}

int CContainerUI::GetItemIndex(CControlUI* pControl) const {
    return m_items.Find(pControl);
}

bool CContainerUI::SetItemIndex(CControlUI* pControl, int iIndex) {
    int at = m_items.Find(pControl);
    if (at < 0 || iIndex < 0 || iIndex >= m_items.GetSize())
        return false;
    m_items.Remove(at);
    m_items.InsertAt(iIndex, pControl);
    NeedUpdate();
    return true;
}

int CContainerUI::GetCount() const {
    return m_items.GetSize();
}

bool CContainerUI::Add(CControlUI* pControl) {
    if (!pControl)
        return false;
    if (m_pManager) {
        m_pManager->InitControls(pControl, this);
    } else {
        pControl->SetManager(nullptr, this, false);
    }
    if (IsVisible()) {
        NeedUpdate();
    } else {
        pControl->SetInternVisible(false);
    }
    return m_items.Add(pControl);
}

bool CContainerUI::AddAt(CControlUI* pControl, int iIndex) {
    if (!pControl)
        return false;
    if (m_pManager) {
        m_pManager->InitControls(pControl, this);
    } else {
        pControl->SetManager(nullptr, this, false);
    }
    if (IsVisible()) {
        NeedUpdate();
    } else {
        pControl->SetInternVisible(false);
    }
    return m_items.InsertAt(std::clamp(iIndex, 0, m_items.GetSize()), pControl);
}

bool CContainerUI::Remove(CControlUI* pControl) {
    int at = m_items.Find(pControl);
    if (at < 0)
        return false;
    return RemoveAt(at);
}

bool CContainerUI::RemoveAt(int iIndex) {
    auto* control = ItemAt(iIndex);
    if (!control)
        return false;
    m_items.Remove(iIndex);
    NeedUpdate();
    if (m_bAutoDestroy) {
        // A control may be removed from its own event handler: it lives on
        // until the window's queue is idle.
        if (m_bDelayedDestroy && m_pManager && m_pManager->GetPaintWindow()) {
            m_pManager->AddDelayedCleanup(control);
        } else {
            delete control;
        }
    }
    return true;
}

void CContainerUI::RemoveAll() {
    while (m_items.GetSize() > 0) {
        RemoveAt(m_items.GetSize() - 1);
    }
    m_items.Empty();
    NeedUpdate();
}

void CContainerUI::DoEvent(TEventUI& event) {
    if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
        if (m_pParent) {
            m_pParent->DoEvent(event);
        } else {
            CControlUI::DoEvent(event);
        }
        return;
    }
    if (event.Type == UIEVENT_SETFOCUS) {
        m_bFocused = true;
        return;
    }
    if (event.Type == UIEVENT_KILLFOCUS) {
        m_bFocused = false;
        return;
    }
    CScrollBarUI* v = m_pVerticalScrollBar;
    if (v && v->IsVisible() && v->IsEnabled()) {
        if (event.Type == UIEVENT_KEYDOWN) {
            switch (event.chKey) {
                case win::VK_DOWN:
                    LineDown();
                    return;
                case win::VK_UP:
                    LineUp();
                    return;
                case win::VK_NEXT:
                    PageDown();
                    return;
                case win::VK_PRIOR:
                    PageUp();
                    return;
                case win::VK_HOME:
                    HomeUp();
                    return;
                case win::VK_END:
                    EndDown();
                    return;
                default:
                    break;
            }
        } else if (event.Type == UIEVENT_SCROLLWHEEL) {
            switch (win::LOWORD(event.wParam)) {
                case 0:  // line up
                    LineUp();
                    SendRetrievalDialogScroll(this, 1);
                    SendSettingsScrollSection(v->GetScrollPos());
                    return;
                case 1:  // line down
                    LineDown();
                    SendRetrievalDialogScroll(this, 0);
                    SendSettingsScrollSection(v->GetScrollPos());
                    return;
                default:
                    break;
            }
        }
    }
    CScrollBarUI* h = m_pHorizontalScrollBar;
    if (h && h->IsVisible() && h->IsEnabled()) {
        if (event.Type == UIEVENT_KEYDOWN) {
            switch (event.chKey) {
                case win::VK_DOWN:
                    LineRight();
                    return;
                case win::VK_UP:
                    LineLeft();
                    return;
                case win::VK_NEXT:
                    PageRight();
                    return;
                case win::VK_PRIOR:
                    PageLeft();
                    return;
                case win::VK_HOME:
                    HomeLeft();
                    return;
                case win::VK_END:
                    EndRight();
                    return;
                default:
                    break;
            }
        } else if (event.Type == UIEVENT_SCROLLWHEEL) {
            switch (win::LOWORD(event.wParam)) {
                case 0:
                    LineLeft();
                    return;
                case 1:
                    LineRight();
                    return;
                default:
                    break;
            }
        }
    }
    CControlUI::DoEvent(event);
}

void CContainerUI::SetVisible(bool bVisible) {
    if (m_bVisible == bVisible)
        return;
    CControlUI::SetVisible(bVisible);
    for (int i = 0; i < m_items.GetSize(); ++i) {
        ItemAt(i)->SetInternVisible(IsVisible());
    }
}

void CContainerUI::SetInternVisible(bool bVisible) {
    CControlUI::SetInternVisible(bVisible);
    if (m_items.IsEmpty())
        return;
    for (int i = 0; i < m_items.GetSize(); ++i) {
        ItemAt(i)->SetInternVisible(IsVisible());
    }
}

void CContainerUI::SetMouseEnabled(bool bEnabled) {
    if (m_pVerticalScrollBar)
        m_pVerticalScrollBar->SetMouseEnabled(bEnabled);
    if (m_pHorizontalScrollBar)
        m_pHorizontalScrollBar->SetMouseEnabled(bEnabled);
    CControlUI::SetMouseEnabled(bEnabled);
}

RECT CContainerUI::GetInset() const {
    return m_rcInset;
}

void CContainerUI::SetInset(RECT rcInset) {
    m_rcInset = rcInset;
    NeedUpdate();
}

int CContainerUI::GetChildPadding() const {
    return m_iChildPadding;
}

void CContainerUI::SetChildPadding(int iPadding) {
    m_iChildPadding = iPadding;
    NeedUpdate();
}

bool CContainerUI::IsAutoDestroy() const {
    return m_bAutoDestroy;
}
void CContainerUI::SetAutoDestroy(bool bAuto) {
    m_bAutoDestroy = bAuto;
}
bool CContainerUI::IsDelayedDestroy() const {
    return m_bDelayedDestroy;
}
void CContainerUI::SetDelayedDestroy(bool bDelayed) {
    m_bDelayedDestroy = bDelayed;
}
bool CContainerUI::IsMouseChildEnabled() const {
    return m_bMouseChildEnabled;
}
void CContainerUI::SetMouseChildEnabled(bool bEnable) {
    m_bMouseChildEnabled = bEnable;
}

int CContainerUI::FindSelectable(int iIndex, bool bForward) const {
    if (GetCount() == 0)
        return -1;
    iIndex = std::clamp(iIndex, 0, GetCount() - 1);
    for (int i = iIndex; i >= 0 && i < GetCount(); i += bForward ? 1 : -1) {
        CControlUI* c = GetItemAt(i);
        if (c->GetInterface(L"ListItem") && c->IsVisible() && c->IsEnabled())
            return i;
    }
    return -1;
}

void CContainerUI::SetPos(RECT rc, bool bNeedInvalidate) {
    CControlUI::SetPos(rc, bNeedInvalidate);
    if (m_items.IsEmpty())
        return;
    RECT inner = m_rcItem;
    inner.left += m_rcInset.left;
    inner.top += m_rcInset.top;
    inner.right -= m_rcInset.right;
    inner.bottom -= m_rcInset.bottom;
    for (int i = 0; i < m_items.GetSize(); ++i) {
        CControlUI* control = ItemAt(i);
        if (!control->IsVisible())
            continue;
        if (control->IsFloat()) {
            SetFloatPos(i);
        } else {
            control->SetPos(inner, false);
        }
    }
}

void CContainerUI::DoPaint(HDC hDC, const RECT& rcPaint) {
    RECT paint;
    if (!win::IntersectRect(&paint, &rcPaint, &m_rcItem))
        return;
    CControlUI::DoPaint(hDC, rcPaint);
    if (!m_items.IsEmpty()) {
        RECT inner = m_rcItem;
        inner.left += m_rcInset.left;
        inner.top += m_rcInset.top;
        inner.right -= m_rcInset.right;
        inner.bottom -= m_rcInset.bottom;
        if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible()) {
            inner.right -= m_pVerticalScrollBar->GetFixedWidth();
        }
        if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible()) {
            inner.bottom -= m_pHorizontalScrollBar->GetFixedHeight();
        }
        RECT clip;
        if (win::IntersectRect(&clip, &paint, &inner)) {
            for (int i = 0; i < m_items.GetSize(); ++i) {
                CControlUI* control = ItemAt(i);
                if (!control->IsVisible() || control->IsFloat())
                    continue;
                RECT pos = control->GetPos();
                RECT tmp;
                if (!win::IntersectRect(&tmp, &clip, &pos))
                    continue;
                ClipTo(hDC, clip);
                control->DoPaint(hDC, clip);
                Unclip(hDC);
            }
        }
        for (int i = 0; i < m_items.GetSize(); ++i) {
            CControlUI* control = ItemAt(i);
            if (!control->IsVisible() || !control->IsFloat())
                continue;
            RECT pos = control->GetPos();
            RECT tmp;
            if (!win::IntersectRect(&tmp, &paint, &pos))
                continue;
            ClipTo(hDC, paint);
            control->DoPaint(hDC, paint);
            Unclip(hDC);
        }
    }
    if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible()) {
        m_pVerticalScrollBar->DoPaint(hDC, rcPaint);
    }
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible()) {
        m_pHorizontalScrollBar->DoPaint(hDC, rcPaint);
    }
}

void CContainerUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
    std::wstring name = pstrName ? pstrName : L"";
    LPCTSTR value = pstrValue ? pstrValue : L"";
    if (name == L"inset") {
        if (std::optional<RECT> inset = RectAttribute(this, pstrName, value))
            SetInset(*inset);
    } else if (name == L"mousechild") {
        SetMouseChildEnabled(ParseBool(value));
    } else if (name == L"vscrollbar") {
        EnableScrollBar(ParseBool(value), GetHorizontalScrollBar() != nullptr);
    } else if (name == L"vscrollbarstyle") {
        EnableScrollBar(true, GetHorizontalScrollBar() != nullptr);
        if (m_pVerticalScrollBar)
            m_pVerticalScrollBar->ApplyAttributeList(value);
    } else if (name == L"hscrollbar") {
        EnableScrollBar(GetVerticalScrollBar() != nullptr, ParseBool(value));
    } else if (name == L"hscrollbarstyle") {
        EnableScrollBar(GetVerticalScrollBar() != nullptr, true);
        if (m_pHorizontalScrollBar)
            m_pHorizontalScrollBar->ApplyAttributeList(value);
    } else if (name == L"childpadding") {
        if (std::optional<int> padding = IntAttribute(this, pstrName, value))
            SetChildPadding(*padding);
    } else if (name == L"autodestroy") {
        SetAutoDestroy(ParseBool(value));
    } else if (name == L"delayeddestroy") {
        SetDelayedDestroy(ParseBool(value));
    } else {
        CControlUI::SetAttribute(pstrName, pstrValue);
    }
}

void CContainerUI::SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit) {
    for (int i = 0; i < m_items.GetSize(); ++i) {
        ItemAt(i)->SetManager(pManager, this, bInit);
    }
    if (m_pVerticalScrollBar)
        m_pVerticalScrollBar->SetManager(pManager, this, bInit);
    if (m_pHorizontalScrollBar)
        m_pHorizontalScrollBar->SetManager(pManager, this, bInit);
    CControlUI::SetManager(pManager, pParent, bInit);
}

CControlUI* CContainerUI::FindControl(FINDCONTROLPROC Proc, void* pData, UINT uFlags) {
    if ((uFlags & UIFIND_VISIBLE) && !IsVisible())
        return nullptr;
    if ((uFlags & UIFIND_ENABLED) && !IsEnabled())
        return nullptr;
    if ((uFlags & UIFIND_HITTEST) && !win::PtInRect(&m_rcItem, *static_cast<POINT*>(pData))) {
        return nullptr;
    }
    if ((uFlags & UIFIND_UPDATETEST) && !m_bUpdateNeeded)
        return nullptr;
    CControlUI* result = nullptr;
    if (uFlags & UIFIND_ME_FIRST) {
        if (!(uFlags & UIFIND_HITTEST) || IsMouseEnabled())
            result = Proc(this, pData);
    }
    if (!result && m_pVerticalScrollBar)
        result = m_pVerticalScrollBar->FindControl(Proc, pData, uFlags);
    if (!result && m_pHorizontalScrollBar)
        result = m_pHorizontalScrollBar->FindControl(Proc, pData, uFlags);
    if (result)
        return result;

    if ((uFlags & UIFIND_HITTEST) && !m_bMouseChildEnabled) {
        return IsMouseEnabled() && !(uFlags & UIFIND_ME_FIRST) ? Proc(this, pData) : nullptr;
    }
    RECT inner = m_rcItem;
    inner.left += m_rcInset.left;
    inner.top += m_rcInset.top;
    inner.right -= m_rcInset.right;
    inner.bottom -= m_rcInset.bottom;
    if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible()) {
        inner.right -= m_pVerticalScrollBar->GetFixedWidth();
    }
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible()) {
        inner.bottom -= m_pHorizontalScrollBar->GetFixedHeight();
    }
    int count = m_items.GetSize();
    for (int k = 0; k < count; ++k) {
        int i = (uFlags & UIFIND_TOP_FIRST) ? count - 1 - k : k;
        CControlUI* control = ItemAt(i);
        if ((uFlags & UIFIND_HITTEST) && !control->IsFloat() &&
            !win::PtInRect(&inner, *static_cast<POINT*>(pData))) {
            continue;
        }
        result = control->FindControl(Proc, pData, uFlags);
        if (result)
            return result;
    }
    if (!(uFlags & UIFIND_ME_FIRST) && (!(uFlags & UIFIND_HITTEST) || IsMouseEnabled())) {
        return Proc(this, pData);
    }
    return nullptr;
}

bool CContainerUI::SetSubControlText(LPCTSTR pstrSubControlName, LPCTSTR pstrText) {
    CControlUI* control = FindSubControl(pstrSubControlName);
    if (!control)
        return false;
    control->SetText(pstrText);
    return true;
}

CControlUI* CContainerUI::FindSubControl(LPCTSTR pstrSubControlName) {
    if (!pstrSubControlName)
        return nullptr;
    return FindControl(
        [](CControlUI* c, void* data) -> CControlUI* {
            return c->GetName() == static_cast<LPCTSTR>(data) ? c : nullptr;
        },
        const_cast<wchar_t*>(pstrSubControlName), UIFIND_ALL);
}

SIZE CContainerUI::GetScrollPos() const {
    SIZE pos{0, 0};
    if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible())
        pos.cy = m_pVerticalScrollBar->GetScrollPos();
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible())
        pos.cx = m_pHorizontalScrollBar->GetScrollPos();
    return pos;
}

SIZE CContainerUI::GetScrollRange() const {
    SIZE range{0, 0};
    if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible())
        range.cy = m_pVerticalScrollBar->GetScrollRange();
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible())
        range.cx = m_pHorizontalScrollBar->GetScrollRange();
    return range;
}

void CContainerUI::SetScrollPos(SIZE szPos) {
    int dy = 0;
    int dx = 0;
    if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible()) {
        int last = m_pVerticalScrollBar->GetScrollPos();
        m_pVerticalScrollBar->SetScrollPos(szPos.cy);
        dy = m_pVerticalScrollBar->GetScrollPos() - last;
    }
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible()) {
        int last = m_pHorizontalScrollBar->GetScrollPos();
        m_pHorizontalScrollBar->SetScrollPos(szPos.cx);
        dx = m_pHorizontalScrollBar->GetScrollPos() - last;
    }
    if (dx == 0 && dy == 0)
        return;
    // Lay the children out again at the new offset.
    m_bScrollProcess = true;
    SetPos(m_rcItem, true);
    m_bScrollProcess = false;
    Invalidate();
}

void CContainerUI::ScrollAxisTo(bool vertical, int value) {
    SIZE pos = GetScrollPos();
    (vertical ? pos.cy : pos.cx) = value;
    SetScrollPos(pos);
}

void CContainerUI::ScrollAxisBy(bool vertical, int delta) {
    SIZE pos = GetScrollPos();
    ScrollAxisTo(vertical, (vertical ? pos.cy : pos.cx) + delta);
}

int CContainerUI::ScrollLineSize(bool vertical) const {
    CScrollBarUI* bar = vertical ? m_pVerticalScrollBar : m_pHorizontalScrollBar;
    return bar ? bar->GetLineSize() : 8;
}

int CContainerUI::ScrollPageSize(bool vertical) const {
    if (!vertical)
        return m_rcItem.right - m_rcItem.left - m_rcInset.left - m_rcInset.right;
    int page = m_rcItem.bottom - m_rcItem.top - m_rcInset.top - m_rcInset.bottom;
    // A horizontal bar takes its height from the room a page shows.
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible())
        page -= m_pHorizontalScrollBar->GetFixedHeight();
    return page;
}

void CContainerUI::LineUp() {
    ScrollAxisBy(true, -ScrollLineSize(true));
}

void CContainerUI::LineDown() {
    ScrollAxisBy(true, ScrollLineSize(true));
}

void CContainerUI::PageUp() {
    ScrollAxisBy(true, -ScrollPageSize(true));
}

void CContainerUI::PageDown() {
    ScrollAxisBy(true, ScrollPageSize(true));
}

void CContainerUI::HomeUp() {
    ScrollAxisTo(true, 0);
}

void CContainerUI::EndDown() {
    ScrollAxisTo(true, GetScrollRange().cy);
}

void CContainerUI::LineLeft() {
    ScrollAxisBy(false, -ScrollLineSize(false));
}

void CContainerUI::LineRight() {
    ScrollAxisBy(false, ScrollLineSize(false));
}

void CContainerUI::PageLeft() {
    ScrollAxisBy(false, -ScrollPageSize(false));
}

void CContainerUI::PageRight() {
    ScrollAxisBy(false, ScrollPageSize(false));
}

void CContainerUI::HomeLeft() {
    ScrollAxisTo(false, 0);
}

void CContainerUI::EndRight() {
    ScrollAxisTo(false, GetScrollRange().cx);
}

void CContainerUI::EnableScrollBar(bool bEnableVertical, bool bEnableHorizontal) {
    if (bEnableVertical && !m_pVerticalScrollBar) {
        m_pVerticalScrollBar = new CScrollBarUI();
        m_pVerticalScrollBar->SetOwner(this);
        m_pVerticalScrollBar->SetManager(m_pManager, this, false);
        if (m_pManager) {
            if (LPCTSTR attrs = m_pManager->GetDefaultAttributeList(L"VScrollBar")) {
                m_pVerticalScrollBar->ApplyAttributeList(attrs);
            }
        }
    } else if (!bEnableVertical && m_pVerticalScrollBar) {
        delete m_pVerticalScrollBar;
        m_pVerticalScrollBar = nullptr;
    }
    if (bEnableHorizontal && !m_pHorizontalScrollBar) {
        m_pHorizontalScrollBar = new CScrollBarUI();
        m_pHorizontalScrollBar->SetHorizontal(true);
        m_pHorizontalScrollBar->SetOwner(this);
        m_pHorizontalScrollBar->SetManager(m_pManager, this, false);
        if (m_pManager) {
            if (LPCTSTR attrs = m_pManager->GetDefaultAttributeList(L"HScrollBar")) {
                m_pHorizontalScrollBar->ApplyAttributeList(attrs);
            }
        }
    } else if (!bEnableHorizontal && m_pHorizontalScrollBar) {
        delete m_pHorizontalScrollBar;
        m_pHorizontalScrollBar = nullptr;
    }
    NeedUpdate();
}

CScrollBarUI* CContainerUI::GetVerticalScrollBar() const {
    return m_pVerticalScrollBar;
}
CScrollBarUI* CContainerUI::GetHorizontalScrollBar() const {
    return m_pHorizontalScrollBar;
}

void CContainerUI::SetFloatPos(int iIndex) {
    PlaceFloat(ItemAt(iIndex));
}

void CContainerUI::PlaceFloat(CControlUI* pControl) {
    if (!pControl)
        return;
    SIZE xy = pControl->GetFixedXY();
    int w = pControl->GetFixedWidth();
    int h = pControl->GetFixedHeight();
    RECT rc{m_rcItem.left + xy.cx, m_rcItem.top + xy.cy, m_rcItem.left + xy.cx + w,
            m_rcItem.top + xy.cy + h};
    pControl->SetPos(rc, false);
}

RECT CContainerUI::ContentRect() const {
    RECT rc{m_rcItem.left + m_rcInset.left, m_rcItem.top + m_rcInset.top,
            m_rcItem.right - m_rcInset.right, m_rcItem.bottom - m_rcInset.bottom};
    if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible())
        rc.right -= m_pVerticalScrollBar->GetFixedWidth();
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible())
        rc.bottom -= m_pHorizontalScrollBar->GetFixedHeight();
    return rc;
}

void CContainerUI::ProcessScrollBar(RECT rc, int cxRequired, int cyRequired) {
    if (m_pVerticalScrollBar) {
        int height = rc.bottom - rc.top;
        if (cyRequired > height) {
            int range = cyRequired - height;
            if (!m_pVerticalScrollBar->IsVisible()) {
                m_pVerticalScrollBar->SetVisible(true);
                m_pVerticalScrollBar->SetScrollRange(range);
                m_pVerticalScrollBar->SetScrollPos(0);
                if (!m_bScrollProcess) {
                    m_bScrollProcess = true;
                    SetPos(m_rcItem, false);  // again, narrower by the bar
                    m_bScrollProcess = false;
                }
                return;
            }
            int width = m_pVerticalScrollBar->GetFixedWidth();
            m_pVerticalScrollBar->SetPos(RECT{rc.right, rc.top, rc.right + width, rc.bottom},
                                         false);
            if (m_pVerticalScrollBar->GetScrollRange() != range) {
                int last = m_pVerticalScrollBar->GetScrollPos();
                m_pVerticalScrollBar->SetScrollRange(range);
                if (m_pVerticalScrollBar->GetScrollPos() != last && !m_bScrollProcess) {
                    m_bScrollProcess = true;
                    SetPos(m_rcItem, false);
                    m_bScrollProcess = false;
                }
            }
        } else if (m_pVerticalScrollBar->IsVisible()) {
            m_pVerticalScrollBar->SetVisible(false);
            m_pVerticalScrollBar->SetScrollRange(0);
            m_pVerticalScrollBar->SetScrollPos(0);
            if (!m_bScrollProcess) {
                m_bScrollProcess = true;
                SetPos(m_rcItem, false);
                m_bScrollProcess = false;
            }
        }
    }
    if (m_pHorizontalScrollBar) {
        int width = rc.right - rc.left;
        if (cxRequired > width) {
            int range = cxRequired - width;
            if (!m_pHorizontalScrollBar->IsVisible()) {
                m_pHorizontalScrollBar->SetVisible(true);
                m_pHorizontalScrollBar->SetScrollRange(range);
                m_pHorizontalScrollBar->SetScrollPos(0);
                if (!m_bScrollProcess) {
                    m_bScrollProcess = true;
                    SetPos(m_rcItem, false);
                    m_bScrollProcess = false;
                }
                return;
            }
            int height = m_pHorizontalScrollBar->GetFixedHeight();
            m_pHorizontalScrollBar->SetPos(RECT{rc.left, rc.bottom, rc.right, rc.bottom + height},
                                           false);
            m_pHorizontalScrollBar->SetScrollRange(range);
        } else if (m_pHorizontalScrollBar->IsVisible()) {
            m_pHorizontalScrollBar->SetVisible(false);
            m_pHorizontalScrollBar->SetScrollRange(0);
            m_pHorizontalScrollBar->SetScrollPos(0);
            if (!m_bScrollProcess) {
                m_bScrollProcess = true;
                SetPos(m_rcItem, false);
                m_bScrollProcess = false;
            }
        }
    }
}

}  // namespace DuiLib
