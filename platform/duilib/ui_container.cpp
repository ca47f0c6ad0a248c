/*
 * Implements the base container: an ordered list of child controls plus optional vertical and
 * horizontal scroll bars, which it creates and deletes itself. Adding a child hands it to the
 * container's paint manager, and the child stays hidden while the container is hidden. Removal
 * deletes the child when auto-destroy is set, or defers that to the manager when delayed destroy
 * is also set. Painting draws the container's background, then flow children clipped to the
 * content area, floating children, the bars, and finally the border. Scrolling moves a bar and
 * lays the children out again through SetPos, with m_bScrollProcess guarding the re-layouts that
 * ProcessScrollBar starts.
 */
#include "platform/duilib/ui_container.h"

#include <algorithm>
#include <cwchar>

#include "platform/duilib/ui_parse.h"
#include "platform/duilib/ui_scroll_report.h"
#include "platform/duilib/ui_scrollbar.h"
#include "platform/win/ui/paint.h"

namespace DuiLib {

namespace {

// Pairs with Unclip: this saves the cairo state before clipping, and Unclip restores it. With no
// cairo context both do nothing.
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

// The children in the flow (or the floating ones) that meet the clip.
void PaintChildren(const CStdPtrArray& items, HDC hDC, const RECT& clip, bool floating) {
    // Each child gets its own clip and the whole clip rectangle. The intersection only decides
    // whether the child is painted at all.
    for (int i = 0; i < items.GetSize(); ++i) {
        auto* child = static_cast<CControlUI*>(items.GetAt(i));
        if (!child->IsVisible() || child->IsFloat() != floating)
            continue;
        RECT pos = child->GetPos();
        RECT meet;
        if (!win::IntersectRect(&meet, &clip, &pos))
            continue;
        ClipTo(hDC, clip);
        child->DoPaint(hDC, clip);
        Unclip(hDC);
    }
}

}  // namespace

CContainerUI::CContainerUI() = default;

CContainerUI::~CContainerUI() {
    // Delayed destroy is switched off first, so RemoveAll deletes the children at once instead of
    // queuing them with the manager.
    m_bDelayedDestroy = false;
    RemoveAll();
    delete m_pVerticalScrollBar;
    delete m_pHorizontalScrollBar;
}

LPCTSTR CContainerUI::GetClass() const {
    return L"ContainerUI";
}

void* CContainerUI::GetInterface(LPCTSTR pstrName) {
    if (IsInterface(pstrName, L"IContainer"))
        return static_cast<IContainerUI*>(this);
    return IsInterface(pstrName, L"Container") ? static_cast<CContainerUI*>(this)
                                               : CControlUI::GetInterface(pstrName);
}

CControlUI* CContainerUI::GetItemAt(int iIndex) const {
    return static_cast<CControlUI*>(m_items.GetAt(iIndex));
}

int CContainerUI::GetItemIndex(CControlUI* pControl) const {
    return m_items.Find(pControl);
}

// Moves an existing child to iIndex in 0..count-1 and fails for a child that is not here or an
// index out of range. Example: with A,B,C, moving A to 2 removes it first and then inserts it,
// giving B,C,A.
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
    // Any subclass that overrides AddAt must also set up appended children in its own Add.
    return CContainerUI::AddAt(pControl, m_items.GetSize());  // not an override's
}

bool CContainerUI::AddAt(CControlUI* pControl, int iIndex) {
    if (!pControl)
        return false;
    // With a manager, the child is initialised through it; without one, the child just gets this
    // container as parent.
    if (m_pManager) {
        m_pManager->InitControls(pControl, this);
    } else {
        pControl->SetManager(nullptr, this, false);
    }
    // A child added to a hidden container is marked not internally visible, so it stays hidden. A
    // visible container schedules a re-layout instead.
    if (IsVisible()) {
        NeedUpdate();
    } else {
        pControl->SetInternVisible(false);
    }
    // Out-of-range indices are clamped. Example: in a 3-child container, -3 inserts at the front
    // and 99 appends.
    return m_items.InsertAt(std::clamp(iIndex, 0, m_items.GetSize()), pControl);
}

bool CContainerUI::Remove(CControlUI* pControl) {
    int at = m_items.Find(pControl);
    if (at < 0)
        return false;
    return RemoveAt(at);
}

// Removes the child, then deletes it now, queues it with the manager, or, when auto-destroy is
// off, leaves it to its owner. The queue is used only while a paint window exists to run it.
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
    // Removing from the end means every RemoveAt call gets a valid last index.
    while (m_items.GetSize() > 0) {
        RemoveAt(m_items.GetSize() - 1);
    }
    m_items.Empty();
    NeedUpdate();
}

// Focus events only record the flag. Other events go to the bars before the base class.
void CContainerUI::DoEvent(TEventUI& event) {
    if (PassOnMouse(event))
        return;
    if (event.Type == UIEVENT_SETFOCUS) {
        m_bFocused = true;
        return;
    }
    if (event.Type == UIEVENT_KILLFOCUS) {
        m_bFocused = false;
        return;
    }
    // The vertical bar takes keys and the wheel first, the horizontal one
    // what is left.
    for (bool vertical : {true, false}) {
        CScrollBarUI* bar = vertical ? m_pVerticalScrollBar : m_pHorizontalScrollBar;
        if (bar && bar->IsVisible() && bar->IsEnabled() && ScrollOnEvent(event, vertical))
            return;
    }
    CControlUI::DoEvent(event);
}

void CContainerUI::SetVisible(bool bVisible) {
    if (m_bVisible == bVisible)
        return;
    CControlUI::SetVisible(bVisible);
    // Children follow the container's resulting visibility through SetInternVisible, not through
    // their own visible flags.
    for (int i = 0; i < m_items.GetSize(); ++i) {
        ItemAt(i)->SetInternVisible(IsVisible());
    }
}

void CContainerUI::SetInternVisible(bool bVisible) {
    // Children are updated on every call, even without a change, so the state reaches every level
    // of nested containers.
    CControlUI::SetInternVisible(bVisible);
    if (m_items.IsEmpty())
        return;
    for (int i = 0; i < m_items.GetSize(); ++i) {
        ItemAt(i)->SetInternVisible(IsVisible());
    }
}

void CContainerUI::SetMouseEnabled(bool bEnabled) {
    // The bars follow the container's mouse setting too, so they do not take clicks the container
    // no longer wants.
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

// Starts at iIndex clamped into range and steps one way until it finds a visible, enabled list
// item. It returns -1 when there are no children or none qualify. Example: with 4 children, iIndex
// 9 searching backward starts at 3.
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
    RECT inner = InsetRect();
    // Each child passed by PlaceChildren gets the whole inset rectangle, so the children lie on
    // top of one another.
    PlaceChildren([&](int, CControlUI* child) { child->SetPos(inner, false); });
}

void CContainerUI::DoPaint(HDC hDC, const RECT& rcPaint) {
    RECT paint;
    if (!win::IntersectRect(&paint, &rcPaint, &m_rcItem))
        return;
    // The border goes over the children (below): a child with a background
    // that reaches the container's edge, a window's caption or bottom bar,
    // would otherwise paint it away.
    const DWORD border = m_dwBorderColor;
    const DWORD focus_border = m_dwFocusBorderColor;
    // With the colours zeroed, the base paint draws no border. They are restored right after, so
    // PaintBorder below still uses them.
    m_dwBorderColor = 0;
    m_dwFocusBorderColor = 0;
    CControlUI::DoPaint(hDC, rcPaint);
    m_dwBorderColor = border;
    m_dwFocusBorderColor = focus_border;
    // Children in the flow show inside the content area, floating ones
    // anywhere in the container.
    RECT inner = ContentRect();
    RECT clip;
    // Flow children are skipped entirely when the paint area misses the content area.
    if (win::IntersectRect(&clip, &paint, &inner))
        PaintChildren(m_items, hDC, clip, false);
    PaintChildren(m_items, hDC, paint, true);
    for (CScrollBarUI* bar : {m_pVerticalScrollBar, m_pHorizontalScrollBar}) {
        if (bar && bar->IsVisible())
            bar->DoPaint(hDC, rcPaint);
    }
    PaintBorder(hDC);
}

void CContainerUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
    std::wstring name = pstrName ? pstrName : L"";
    LPCTSTR value = pstrValue ? pstrValue : L"";
    if (name == L"inset") {
        if (std::optional<RECT> inset = RectAttribute(this, pstrName, value))
            SetInset(*inset);
    } else if (SetBoolAttribute(this, pstrName, value,
                                {{L"mousechild", &CContainerUI::SetMouseChildEnabled},
                                 {L"autodestroy", &CContainerUI::SetAutoDestroy},
                                 {L"delayeddestroy", &CContainerUI::SetDelayedDestroy}})) {
        return;
    } else if (name == L"vscrollbar") {
        // The bar switches and the style attributes each change only their own bar and keep the
        // other as it is. A style attribute also turns its bar on before styling it.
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
    } else {
        CControlUI::SetAttribute(pstrName, pstrValue);
    }
}

void CContainerUI::SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit) {
    // Children and bars get the manager before the container itself does. Children are parented to
    // this container.
    for (int i = 0; i < m_items.GetSize(); ++i) {
        ItemAt(i)->SetManager(pManager, this, bInit);
    }
    if (m_pVerticalScrollBar)
        m_pVerticalScrollBar->SetManager(pManager, this, bInit);
    if (m_pHorizontalScrollBar)
        m_pHorizontalScrollBar->SetManager(pManager, this, bInit);
    CControlUI::SetManager(pManager, pParent, bInit);
}

// Applies the visibility, enabled, hit and update filters to the container first. With
// UIFIND_ME_FIRST the container is offered before its bars and children, otherwise after them. In
// a hit test, a mouse-disabled container is never returned itself, though its children still can
// be.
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

    // With mouse-children off, a hit test can return only the container itself, and only when it
    // is offered last.
    if ((uFlags & UIFIND_HITTEST) && !m_bMouseChildEnabled) {
        return IsMouseEnabled() && !(uFlags & UIFIND_ME_FIRST) ? Proc(this, pData) : nullptr;
    }
    RECT inner = ContentRect();
    int count = m_items.GetSize();
    for (int k = 0; k < count; ++k) {
        // UIFIND_TOP_FIRST walks the children from last to first, so a later child wins over an
        // earlier one that overlaps it.
        int i = (uFlags & UIFIND_TOP_FIRST) ? count - 1 - k : k;
        CControlUI* control = ItemAt(i);
        // A flow child can be hit only inside the content area, so points over the bars or the
        // inset never reach it. Floating children are tested anywhere.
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
    // Searches with UIFIND_ALL and returns the first control, in search order, whose name equals
    // the given text.
    return FindControl(
        [](CControlUI* c, void* data) -> CControlUI* {
            return c->GetName() == static_cast<LPCTSTR>(data) ? c : nullptr;
        },
        const_cast<wchar_t*>(pstrSubControlName), UIFIND_ALL);
}

SIZE CContainerUI::GetScrollPos() const {
    // A hidden or missing bar counts as position 0 on its axis; GetScrollRange below treats range
    // the same way.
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
        // The change is measured from what the bar reports after the set, so a request the bar
        // does not take causes no re-layout.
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

bool CContainerUI::ScrollOnEvent(const TEventUI& event, bool vertical) {
    using Move = void (CContainerUI::*)();
    static const struct {
        wchar_t key;
        Move vertical;
        Move horizontal;
    } kKeys[] = {
        {win::VK_DOWN, &CContainerUI::LineDown, &CContainerUI::LineRight},
        {win::VK_UP, &CContainerUI::LineUp, &CContainerUI::LineLeft},
        {win::VK_NEXT, &CContainerUI::PageDown, &CContainerUI::PageRight},
        {win::VK_PRIOR, &CContainerUI::PageUp, &CContainerUI::PageLeft},
        {win::VK_HOME, &CContainerUI::HomeUp, &CContainerUI::HomeLeft},
        {win::VK_END, &CContainerUI::EndDown, &CContainerUI::EndRight},
    };
    // Keys follow the table for the given axis: a line for the arrows, a page for Page Down and
    // Page Up, an end for Home and End. Any other key is not handled.
    if (event.Type == UIEVENT_KEYDOWN) {
        for (const auto& key : kKeys) {
            if (event.chKey != key.key)
                continue;
            (this->*(vertical ? key.vertical : key.horizontal))();
            return true;
        }
        return false;
    }
    if (event.Type != UIEVENT_SCROLLWHEEL)
        return false;
    WORD code = win::LOWORD(event.wParam);
    // Only wheel code 1 (down) and 0 (up) move a line; any other code falls through unhandled.
    if (code != 0 && code != 1)
        return false;
    bool down = code == 1;
    Move line = vertical ? (down ? &CContainerUI::LineDown : &CContainerUI::LineUp)
                         : (down ? &CContainerUI::LineRight : &CContainerUI::LineLeft);
    (this->*line)();
    // Horizontal wheel scrolls send no notices.
    if (!vertical)
        return true;
    // The settings window follows the section in view; the retrieval
    // dialog hears the direction (1 up, 0 down).
    SendRetrievalDialogScroll(this, down ? 0 : 1);
    // The vertical bar is used without a check; DoEvent calls this only when that bar exists and
    // is visible.
    SendSettingsScrollSection(m_pVerticalScrollBar->GetScrollPos());
    return true;
}

void CContainerUI::Scroll(bool vertical, ScrollMove move) {
    // Line moves use the bar's line size, or 8 without a bar. A page is the inset height or width.
    // End asks for the full range, and the new position goes through SetScrollPos. Example: inset
    // height 300 and a visible 10-pixel horizontal bar make a page 290, so Page Down from 50 asks
    // for 340.
    SIZE pos = GetScrollPos();
    int& axis = vertical ? pos.cy : pos.cx;
    CScrollBarUI* bar = vertical ? m_pVerticalScrollBar : m_pHorizontalScrollBar;
    int line = bar ? bar->GetLineSize() : 8;
    RECT inset = InsetRect();
    int page = vertical ? inset.bottom - inset.top : inset.right - inset.left;
    // A horizontal bar takes its height from the room a page shows.
    if (vertical && m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible())
        page -= m_pHorizontalScrollBar->GetFixedHeight();
    switch (move) {
        case ScrollMove::kLineBack:
            axis -= line;
            break;
        case ScrollMove::kLineOn:
            axis += line;
            break;
        case ScrollMove::kPageBack:
            axis -= page;
            break;
        case ScrollMove::kPageOn:
            axis += page;
            break;
        case ScrollMove::kHome:
            axis = 0;
            break;
        case ScrollMove::kEnd:
            axis = vertical ? GetScrollRange().cy : GetScrollRange().cx;
            break;
    }
    SetScrollPos(pos);
}

void CContainerUI::LineUp() {
    Scroll(true, ScrollMove::kLineBack);
}

void CContainerUI::LineDown() {
    Scroll(true, ScrollMove::kLineOn);
}

void CContainerUI::PageUp() {
    Scroll(true, ScrollMove::kPageBack);
}

void CContainerUI::PageDown() {
    Scroll(true, ScrollMove::kPageOn);
}

void CContainerUI::HomeUp() {
    Scroll(true, ScrollMove::kHome);
}

void CContainerUI::EndDown() {
    Scroll(true, ScrollMove::kEnd);
}

void CContainerUI::LineLeft() {
    Scroll(false, ScrollMove::kLineBack);
}

void CContainerUI::LineRight() {
    Scroll(false, ScrollMove::kLineOn);
}

void CContainerUI::PageLeft() {
    Scroll(false, ScrollMove::kPageBack);
}

void CContainerUI::PageRight() {
    Scroll(false, ScrollMove::kPageOn);
}

void CContainerUI::HomeLeft() {
    Scroll(false, ScrollMove::kHome);
}

void CContainerUI::EndRight() {
    Scroll(false, ScrollMove::kEnd);
}

// Creates a missing bar, owned and parented by this container and given the manager's default
// style for its kind, and deletes a bar that is no longer wanted. A call that keeps the current
// state still schedules a re-layout.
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

// A floating child sits at its fixed offset from the container's top-left, with its fixed size.
// Example: container at (100,50), offset (10,20) and size 80x30 give (110,70)-(190,100).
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

// The item rectangle shrunk by the inset on each side. ContentRect then also removes room for any
// visible bar.
RECT CContainerUI::InsetRect() const {
    return RECT{m_rcItem.left + m_rcInset.left, m_rcItem.top + m_rcInset.top,
                m_rcItem.right - m_rcInset.right, m_rcItem.bottom - m_rcInset.bottom};
}

RECT CContainerUI::ContentRect() const {
    RECT rc = InsetRect();
    if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible())
        rc.right -= m_pVerticalScrollBar->GetFixedWidth();
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible())
        rc.bottom -= m_pHorizontalScrollBar->GetFixedHeight();
    return rc;
}

// Takes a rectangle and the size the children need. A bar appears when the content is larger, with
// range equal to the excess and position 0, and the container is laid out again; the early return
// leaves the other bar to that new pass. A bar no longer needed is hidden, reset and also causes a
// re-layout. m_bScrollProcess keeps these nested SetPos calls from going deeper.
void CContainerUI::ProcessScrollBar(RECT rc, int cxRequired, int cyRequired) {
    if (m_pVerticalScrollBar) {
        int height = rc.bottom - rc.top;
        if (cyRequired > height) {
            // Example: 500 pixels of content in a 300-high rectangle give a range of 200.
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
            // The bar is placed in a strip of its fixed width just outside rc's right edge.
            m_pVerticalScrollBar->SetPos(RECT{rc.right, rc.top, rc.right + width, rc.bottom},
                                         false);
            // A new range can move the bar's position, and only a moved position needs a
            // re-layout.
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
