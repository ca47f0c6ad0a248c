/*
 * A list is a vertical layout holding a header and a body; item container calls go to the body,
 * and rows are controls that answer "ListItem". The list keeps the selected index m_iCurSel, and
 * the free helpers keep row indexes and that index right across inserts, removals and selection.
 * Selecting is a handshake: MoveListSelection deselects the old row, stores the new index, then
 * calls the row's Select, which calls the owner's SelectItem again; SelectItem's early return on
 * an equal index ends the loop. Rows paint background and text from the owner's one TListInfoUI,
 * filled by the "item..." attributes.
 */
#include "platform/duilib/ui_list.h"

#include <algorithm>
#include <cwchar>

#include "platform/duilib/ui_parse.h"
#include "platform/duilib/ui_render.h"
#include "platform/win/ui/cursor.h"
#include "platform/win/ui/paint.h"

namespace DuiLib {

namespace {

// The background of a row by its state, as the owner's list info says.
void PaintRowBackground(HDC hDC, CPaintManagerUI* pm, const RECT& rc, const TListInfoUI* info,
                        int index, bool enabled, bool selected, bool hot) {
    // With no owner info the row paints nothing.
    if (!info)
        return;
    DWORD color = info->dwBkColor;
    // Odd rows get a fixed alternate colour when asked; state colours then override it in the
    // order disabled, selected, hot, each only when set.
    if (info->bAlternateBk && index % 2 == 1)
        color = 0xFFF6F8FA;
    if (!enabled && info->dwDisabledBkColor)
        color = info->dwDisabledBkColor;
    else if (selected && info->dwSelectedBkColor)
        color = info->dwSelectedBkColor;
    else if (hot && info->dwHotBkColor)
        color = info->dwHotBkColor;
    if (color)
        CRenderEngine::DrawColor(hDC, rc, color);
    // The picture goes by selected, then hot, then the plain one, each only if given.
    const CDuiString& image =
        selected && !info->sSelectedImage.empty()
            ? info->sSelectedImage
            : (hot && !info->sHotImage.empty() ? info->sHotImage : info->sBkImage);
    if (!image.empty())
        CRenderEngine::DrawImageString(hDC, pm, rc, rc, image.c_str());
    // A set line colour draws a 1-pixel line along the row's bottom.
    if (info->dwLineColor) {
        CRenderEngine::DrawColor(hDC, RECT{rc.left, rc.bottom - 1, rc.right, rc.bottom},
                                 info->dwLineColor);
    }
}

void PaintRowText(HDC hDC, CPaintManagerUI* pm, const RECT& rcItem, const TListInfoUI* info,
                  const CDuiString& text, bool enabled, bool selected, bool hot) {
    if (!info || text.empty())
        return;
    // Text colour follows the same order, disabled, selected, hot, but a state's colour is used
    // even when it is zero.
    DWORD color = info->dwTextColor;
    if (!enabled)
        color = info->dwDisabledTextColor;
    else if (selected)
        color = info->dwSelectedTextColor;
    else if (hot)
        color = info->dwHotTextColor;
    RECT rc{rcItem.left + info->rcTextPadding.left, rcItem.top + info->rcTextPadding.top,
            rcItem.right - info->rcTextPadding.right, rcItem.bottom - info->rcTextPadding.bottom};
    // Row text is always drawn as a single line, whatever the style flags.
    if (info->bShowHtml) {
        int links = 0;
        CRenderEngine::DrawHtmlText(hDC, pm, rc, text.c_str(), color, nullptr, nullptr, links,
                                    DT_SINGLELINE | info->uTextStyle);
    } else {
        CRenderEngine::DrawText(hDC, pm, rc, text.c_str(), color, info->nFont,
                                DT_SINGLELINE | info->uTextStyle);
    }
}

IListOwnerUI* ListOwnerOf(CControlUI* pOwner) {
    return pOwner ? static_cast<IListOwnerUI*>(pOwner->GetInterface(L"IList")) : nullptr;
}

}  // namespace

// Sets one item attribute on info and returns true if the name was an item attribute, even when
// its value failed to parse.
bool SetListInfoAttribute(TListInfoUI& info, LPCTSTR pstrName, LPCTSTR pstrValue,
                          const CControlUI* control) {
    static const std::pair<const wchar_t*, DWORD TListInfoUI::*> kColors[] = {
        {L"itemtextcolor", &TListInfoUI::dwTextColor},
        {L"itembkcolor", &TListInfoUI::dwBkColor},
        {L"itemselectedtextcolor", &TListInfoUI::dwSelectedTextColor},
        {L"itemselectedbkcolor", &TListInfoUI::dwSelectedBkColor},
        {L"itemhottextcolor", &TListInfoUI::dwHotTextColor},
        {L"itemhotbkcolor", &TListInfoUI::dwHotBkColor},
        {L"itemdisabledtextcolor", &TListInfoUI::dwDisabledTextColor},
        {L"itemdisabledbkcolor", &TListInfoUI::dwDisabledBkColor},
        {L"itemlinecolor", &TListInfoUI::dwLineColor},
    };
    static const std::pair<const wchar_t*, CDuiString TListInfoUI::*> kPictures[] = {
        {L"itembkimage", &TListInfoUI::sBkImage},
        {L"itemselectedimage", &TListInfoUI::sSelectedImage},
        {L"itemhotimage", &TListInfoUI::sHotImage},
    };
    std::wstring name = pstrName ? pstrName : L"";
    std::wstring value = pstrValue ? pstrValue : L"";
    for (const auto& [key, field] : kColors) {
        if (name != key)
            continue;
        if (std::optional<DWORD> color = ColorAttribute(control, pstrName, pstrValue))
            info.*field = *color;
        return true;
    }
    for (const auto& [key, field] : kPictures) {
        if (name != key)
            continue;
        info.*field = PictureAttribute(control, pstrName, value.c_str());
        return true;
    }
    if (name == L"itemfont") {
        if (std::optional<int> font = IntAttribute(control, pstrName, pstrValue, -1, INT_MAX))
            info.nFont = *font;
    } else if (name == L"itemalign") {
        // Left is the default; "center" wins over "right" when both appear.
        info.uTextStyle &= ~(DT_LEFT | DT_CENTER | DT_RIGHT);
        if (value.find(L"center") != std::wstring::npos)
            info.uTextStyle |= DT_CENTER;
        else if (value.find(L"right") != std::wstring::npos)
            info.uTextStyle |= DT_RIGHT;
    } else if (name == L"itemendellipsis") {
        if (ParseBool(pstrValue))
            info.uTextStyle |= DT_END_ELLIPSIS;
        else
            info.uTextStyle &= ~DT_END_ELLIPSIS;
    } else if (name == L"itemtextpadding") {
        if (std::optional<RECT> rc = RectAttribute(control, pstrName, pstrValue))
            info.rcTextPadding = *rc;
    } else if (name == L"itemaltbk") {
        info.bAlternateBk = ParseBool(pstrValue);
    } else if (name == L"itemshowhtml") {
        info.bShowHtml = ParseBool(pstrValue);
    } else {
        // False lets the caller try the name as another attribute.
        return false;
    }
    return true;
}

IListItemUI* AsListItem(CControlUI* control) {
    return control ? static_cast<IListItemUI*>(control->GetInterface(L"ListItem")) : nullptr;
}

// Each row takes its position among all children, so non-row children still count: rows A,
// separator, B get indexes 0 and 2.
void IndexListRows(const IContainerUI& rows) {
    for (int i = 0; i < rows.GetCount(); ++i) {
        if (IListItemUI* item = AsListItem(rows.GetItemAt(i)))
            item->SetIndex(i);
    }
}

// Deselects the old row first; on any failure returns null with cur left at -1.
CControlUI* MoveListSelection(const IContainerUI& rows, int& cur, int index) {
    if (cur >= 0) {
        if (IListItemUI* item = AsListItem(rows.GetItemAt(cur)))
            item->Select(false);
        cur = -1;
    }
    CControlUI* control = index >= 0 ? rows.GetItemAt(index) : nullptr;
    IListItemUI* item = AsListItem(control);
    if (!item || !control->IsVisible() || !control->IsEnabled())
        return nullptr;
    cur = index;  // before Select, which tells the owner again
    // Select refuses a disabled row, and then no row stays selected.
    if (!item->Select(true)) {
        cur = -1;
        return nullptr;
    }
    return control;
}

// An insert at or before the selection pushes it down: cur 3 with an insert at 3 gives 4, with an
// insert at 5 stays 3.
int SelectionAfterInsert(int cur, int index) {
    return cur >= 0 && cur >= index ? cur + 1 : cur;
}

// Removing the selected row clears the selection; removing an earlier one shifts it: cur 3 with
// row 1 removed gives 2.
int SelectionAfterRemove(int cur, int index) {
    if (index == cur)
        return -1;
    return index < cur ? cur - 1 : cur;
}

// ---- list body and header ----

CListBodyUI::CListBodyUI(CListUI* pOwner) : m_pOwner(pOwner) {}

void CListBodyUI::DoEvent(TEventUI& event) {
    // Keys are handled by the owning list, which moves the selection.
    if (event.Type == UIEVENT_KEYDOWN && m_pOwner) {
        m_pOwner->DoEvent(event);
        return;
    }
    CVerticalLayoutUI::DoEvent(event);
}

LPCTSTR CListHeaderUI::GetClass() const {
    return L"ListHeaderUI";
}

void* CListHeaderUI::GetInterface(LPCTSTR pstrName) {
    return IsInterface(pstrName, L"ListHeader") ? this
                                                : CHorizontalLayoutUI::GetInterface(pstrName);
}

// Width is left to the layout; height is the fixed one, else the tallest item's fixed height, else
// the default font plus 8.
SIZE CListHeaderUI::EstimateSize(SIZE) {
    SIZE size{0, m_cxyFixed.cy};
    if (size.cy == 0) {
        for (int i = 0; i < GetCount(); ++i)
            size.cy = std::max(size.cy, static_cast<LONG>(GetItemAt(i)->GetFixedHeight()));
        if (size.cy == 0 && m_pManager)
            size.cy = m_pManager->GetDefaultFontInfo()->tmHeight + 8;
    }
    return size;
}

CListHeaderItemUI::CListHeaderItemUI() {
    m_uTextStyle = DT_VCENTER | DT_CENTER | DT_SINGLELINE;
}

LPCTSTR CListHeaderItemUI::GetClass() const {
    return L"ListHeaderItemUI";
}

void* CListHeaderItemUI::GetInterface(LPCTSTR pstrName) {
    return IsInterface(pstrName, L"ListHeaderItem") ? this : CLabelUI::GetInterface(pstrName);
}

// ---- list ----

CListUI::CListUI() : m_pList(new CListBodyUI(this)), m_pHeader(new CListHeaderUI()) {
    // The base Add is used because this class's Add routes rows to the body; the header sits at 0
    // and the body at 1.
    CVerticalLayoutUI::Add(m_pHeader);
    CVerticalLayoutUI::Add(m_pList);
}

LPCTSTR CListUI::GetClass() const {
    return L"ListUI";
}

void* CListUI::GetInterface(LPCTSTR pstrName) {
    if (IsInterface(pstrName, L"List"))
        return static_cast<CListUI*>(this);
    // "List" and "IList" return different bases of this object; rows find their owner through
    // "IList".
    return IsInterface(pstrName, L"IList") ? static_cast<IListOwnerUI*>(this)
                                           : CVerticalLayoutUI::GetInterface(pstrName);
}

UINT CListUI::GetControlFlags() const {
    return UIFLAG_TABSTOP;
}

CControlUI* CListUI::GetItemAt(int iIndex) const {
    return m_pList->GetItemAt(iIndex);
}
int CListUI::GetItemIndex(CControlUI* pControl) const {
    return m_pList->GetItemIndex(pControl);
}
int CListUI::GetCount() const {
    return m_pList->GetCount();
}

bool CListUI::SetItemIndex(CControlUI* pControl, int iIndex) {
    if (!m_pList->SetItemIndex(pControl, iIndex))
        return false;
    // Moving a row changes positions, so every row is numbered again.
    IndexListRows(*m_pList);
    return true;
}

bool CListUI::Add(CControlUI* pControl) {
    if (!pControl)
        return false;
    if (pControl->GetInterface(L"ListHeader")) {
        // A header from a skin takes the built-in one's place.
        CVerticalLayoutUI::Remove(m_pHeader);
        m_pHeader = static_cast<CListHeaderUI*>(pControl);
        return CVerticalLayoutUI::AddAt(pControl, 0);
    }
    // Header items go to the header, not the body.
    if (pControl->GetInterface(L"ListHeaderItem"))
        return m_pHeader->Add(pControl);
    if (IListItemUI* item = AsListItem(pControl)) {
        item->SetOwner(this);
        // An appended row's index is the count before it is added.
        item->SetIndex(GetCount());
    }
    return m_pList->Add(pControl);
}

bool CListUI::AddAt(CControlUI* pControl, int iIndex) {
    if (!pControl)
        return false;
    if (pControl->GetInterface(L"ListHeader") || pControl->GetInterface(L"ListHeaderItem"))
        return Add(pControl);
    if (!m_pList->AddAt(pControl, iIndex))
        return false;
    if (IListItemUI* item = AsListItem(pControl))
        item->SetOwner(this);
    // An insert moves later rows, so all are numbered again and the selection is shifted.
    IndexListRows(*m_pList);
    m_iCurSel = SelectionAfterInsert(m_iCurSel, iIndex);
    return true;
}

bool CListUI::Remove(CControlUI* pControl) {
    int index = GetItemIndex(pControl);
    return index >= 0 && RemoveAt(index);
}

bool CListUI::RemoveAt(int iIndex) {
    if (!m_pList->RemoveAt(iIndex))
        return false;
    IndexListRows(*m_pList);
    m_iCurSel = SelectionAfterRemove(m_iCurSel, iIndex);
    return true;
}

void CListUI::RemoveAll() {
    // The selection is cleared with no notice; nothing needs renumbering.
    m_iCurSel = -1;
    m_pList->RemoveAll();
}

bool CListUI::SelectItem(int iIndex, bool bTakeFocus) {
    // An equal index returns at once; this also ends the call back from a row's Select.
    if (iIndex == m_iCurSel)
        return true;
    int old = m_iCurSel;
    CControlUI* control = MoveListSelection(*m_pList, m_iCurSel, iIndex);
    if (!control) {
        // Clearing the selection is news too.
        if (iIndex < 0 && m_pManager && old >= 0)
            m_pManager->SendNotify(this, DUI_MSGTYPE_ITEMSELECT, static_cast<WPARAM>(-1), old);
        return false;
    }
    EnsureVisible(iIndex);
    if (bTakeFocus)
        control->SetFocus();
    if (m_pManager)
        m_pManager->SendNotify(this, DUI_MSGTYPE_ITEMSELECT, static_cast<WPARAM>(iIndex), old);
    return true;
}

void CListUI::EnsureVisible(int iIndex) {
    CControlUI* control = GetItemAt(iIndex);
    if (!control)
        return;
    RECT item = control->GetPos();
    RECT body = m_pList->GetPos();
    RECT inset = m_pList->GetInset();
    body.top += inset.top;
    // The visible band is the body minus its insets and any visible horizontal scroll bar.
    body.bottom -= inset.bottom;
    if (m_pList->GetHorizontalScrollBar() && m_pList->GetHorizontalScrollBar()->IsVisible()) {
        body.bottom -= m_pList->GetHorizontalScrollBar()->GetFixedHeight();
    }
    // dy is negative to scroll up: an item top at 40 with the band top at 50 gives -10; the bottom
    // check runs last, so it wins for an item taller than the band.
    int dy = 0;
    if (item.top < body.top)
        dy = item.top - body.top;
    if (item.bottom > body.bottom)
        dy = item.bottom - body.bottom;
    Scroll(0, dy);
}

void CListUI::Scroll(int dx, int dy) {
    if (dx == 0 && dy == 0)
        return;
    SIZE pos = m_pList->GetScrollPos();
    // Scrolls relative to the body's current position.
    m_pList->SetScrollPos(SIZE{pos.cx + dx, pos.cy + dy});
}

SIZE CListUI::GetScrollPos() const {
    return m_pList->GetScrollPos();
}
SIZE CListUI::GetScrollRange() const {
    return m_pList->GetScrollRange();
}
void CListUI::SetScrollPos(SIZE szPos) {
    m_pList->SetScrollPos(szPos);
}
void CListUI::LineUp() {
    m_pList->LineUp();
}
void CListUI::LineDown() {
    m_pList->LineDown();
}
void CListUI::PageUp() {
    m_pList->PageUp();
}
void CListUI::PageDown() {
    m_pList->PageDown();
}
void CListUI::HomeUp() {
    m_pList->HomeUp();
}
void CListUI::EndDown() {
    m_pList->EndDown();
}
void CListUI::EnableScrollBar(bool bEnableVertical, bool bEnableHorizontal) {
    m_pList->EnableScrollBar(bEnableVertical, bEnableHorizontal);
}
CScrollBarUI* CListUI::GetVerticalScrollBar() const {
    return m_pList->GetVerticalScrollBar();
}

void CListUI::SetPos(RECT rc, bool bNeedInvalidate) {
    // A header with no columns is hidden and takes no space.
    m_pHeader->SetInternVisible(m_pHeader->GetCount() > 0);
    if (m_pHeader->GetCount() == 0)
        m_pHeader->SetVisible(false);
    CVerticalLayoutUI::SetPos(rc, bNeedInvalidate);
}

void CListUI::DoEvent(TEventUI& event) {
    if (PassOnMouse(event))
        return;
    if (event.Type == UIEVENT_SETFOCUS || event.Type == UIEVENT_KILLFOCUS) {
        // Focus events only record the focus; the base does not see them.
        m_bFocused = event.Type == UIEVENT_SETFOCUS;
        return;
    }
    if (event.Type == UIEVENT_KEYDOWN) {
        switch (event.chKey) {
            case win::VK_UP:
                // When no selectable row is found the current one comes back, and SelectItem then
                // does nothing.
                SelectItem(FindSelectableFrom(m_iCurSel - 1, false), true);
                return;
            case win::VK_DOWN:
                SelectItem(FindSelectableFrom(m_iCurSel + 1, true), true);
                return;
            case win::VK_PRIOR:
                PageUp();
                return;
            case win::VK_NEXT:
                PageDown();
                return;
            case win::VK_HOME:
                SelectItem(FindSelectableFrom(0, true), true);
                return;
            case win::VK_END:
                SelectItem(FindSelectableFrom(GetCount() - 1, false), true);
                return;
            case win::VK_RETURN:
                // Enter activates the selected row, if any.
                if (m_iCurSel >= 0)
                    GetItemAt(m_iCurSel)->Activate();
                return;
            default:
                break;
        }
    }
    if (event.Type == UIEVENT_SCROLLWHEEL) {
        // The wheel goes straight to the body, which does the scrolling.
        m_pList->DoEvent(event);
        return;
    }
    CVerticalLayoutUI::DoEvent(event);
}

int CListUI::FindSelectableFrom(int iIndex, bool bForward) const {
    // Falls back to the current selection when FindSelectable finds nothing.
    int found = FindSelectable(iIndex, bForward);
    return found >= 0 ? found : m_iCurSel;
}

void CListUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
    std::wstring name = pstrName ? pstrName : L"";
    if (SetListInfoAttribute(m_ListInfo, pstrName, pstrValue, this)) {
        Invalidate();
    } else if (name == L"header") {
        // "hidden" hides the header; any other value shows it.
        m_pHeader->SetVisible(std::wstring(pstrValue ? pstrValue : L"") != L"hidden");
    } else if (name == L"vscrollbar" || name == L"hscrollbar" || name == L"vscrollbarstyle" ||
               name == L"hscrollbarstyle" || name == L"childpadding") {
        // Scroll bar and child padding attributes belong to the body.
        m_pList->SetAttribute(pstrName, pstrValue);
    } else {
        CVerticalLayoutUI::SetAttribute(pstrName, pstrValue);
    }
}

// ---- list rows ----

template <class Base>
void* CListItemBase<Base>::GetInterface(LPCTSTR pstrName) {
    if (IsInterface(pstrName, L"ListItem"))
        return static_cast<IListItemUI*>(this);
    return Base::GetInterface(pstrName);
}

template <class Base>
void CListItemBase<Base>::SetOwner(CControlUI* pOwner) {
    // Keeps the owner's "IList" interface, null when the owner is not a list.
    m_pOwner = ListOwnerOf(pOwner);
}

template <class Base>
bool CListItemBase<Base>::Select(bool bSelect) {
    // A disabled row refuses; an unchanged state succeeds without telling the owner.
    if (!this->IsEnabled())
        return false;
    if (bSelect == m_bSelected)
        return true;
    m_bSelected = bSelect;
    // Only selecting tells the owner; deselecting just repaints.
    if (bSelect && m_pOwner)
        m_pOwner->SelectItem(m_iIndex);
    this->Invalidate();
    return true;
}

template <class Base>
void CListItemBase<Base>::SetVisible(bool bVisible) {
    Base::SetVisible(bVisible);
    // A hidden row cannot stay the selected one.
    if (this->IsVisible() || !m_bSelected)
        return;
    m_bSelected = false;
    if (m_pOwner)
        m_pOwner->SelectItem(-1);
}

template <class Base>
void CListItemBase<Base>::SetEnabled(bool bEnable) {
    Base::SetEnabled(bEnable);
    // A disabled row drops its hot and pushed state.
    if (!this->IsEnabled())
        m_uButtonState = 0;
}

template <class Base>
bool CListItemBase<Base>::Activate() {
    // The activate notice is sent only when the base activation succeeds.
    if (!Base::Activate())
        return false;
    if (this->m_pManager)
        this->m_pManager->SendNotify(this, DUI_MSGTYPE_ITEMACTIVATE);
    return true;
}

template <class Base>
void CListItemBase<Base>::DoEvent(TEventUI& event) {
    // Mouse events passed on and hot-state tracking end handling first.
    if (this->PassOnMouseTo(m_pOwner, event) || this->TrackHot(event, m_uButtonState))
        return;
    bool enabled = this->IsEnabled();
    switch (event.Type) {
        case UIEVENT_DBLCLICK:
            if (enabled)
                Activate();
            return;
        case UIEVENT_KEYDOWN:
            if (enabled && event.chKey == win::VK_RETURN) {
                Activate();
                return;
            }
            break;
        case UIEVENT_BUTTONDOWN:
        case UIEVENT_RBUTTONDOWN:
            if (enabled) {
                // A press sends a click notice before selecting the row.
                if (CPaintManagerUI* pm = this->GetManager())
                    pm->SendNotify(this, DUI_MSGTYPE_ITEMCLICK);
                Select();
                this->Invalidate();
            }
            return;
        // Moves and releases are used up here and never reach the owner.
        case UIEVENT_MOUSEMOVE:
        case UIEVENT_BUTTONUP:
            return;
        default:
            break;
    }
    // Other events go to the owning list, such as arrow keys for navigation, or to the base
    // without an owner.
    if (m_pOwner)
        m_pOwner->DoEvent(event);
    else
        Base::DoEvent(event);
}

template <class Base>
void CListItemBase<Base>::DrawItemBk(HDC hDC, const RECT& rcItem) {
    PaintRowBackground(hDC, this->m_pManager, rcItem, m_pOwner ? m_pOwner->GetListInfo() : nullptr,
                       m_iIndex, this->IsEnabled(), m_bSelected,
                       (m_uButtonState & UISTATE_HOT) != 0);
}

// Explicit instantiations, since the template's members are defined only in this file.
template class CListItemBase<CControlUI>;
template class CListItemBase<CContainerUI>;

LPCTSTR CListElementUI::GetClass() const {
    return L"ListElementUI";
}

void* CListElementUI::GetInterface(LPCTSTR pstrName) {
    return IsInterface(pstrName, L"ListElement") ? this : CListItemBase::GetInterface(pstrName);
}

LPCTSTR CListLabelElementUI::GetClass() const {
    return L"ListLabelElementUI";
}

void* CListLabelElementUI::GetInterface(LPCTSTR pstrName) {
    return IsInterface(pstrName, L"ListLabelElement") ? this
                                                      : CListElementUI::GetInterface(pstrName);
}

SIZE CListLabelElementUI::EstimateSize(SIZE szAvailable) {
    if (!m_pOwner)
        return CControlUI::EstimateSize(szAvailable);
    SIZE size = m_cxyFixed;
    if (size.cy == 0 && m_pManager) {
        // Without a fixed height a row is the list font's height plus 10.
        size.cy = m_pManager->GetFontInfo(m_pOwner->GetListInfo()->nFont)->tmHeight + 10;
    }
    return size;
}

void CListLabelElementUI::DoPaint(HDC hDC, const RECT& rcPaint) {
    // Also records the painted part of the row in m_rcPaint.
    if (!win::IntersectRect(&m_rcPaint, &rcPaint, &m_rcItem))
        return;
    DrawItemBk(hDC, m_rcItem);
    DrawItemText(hDC, m_rcItem);
}

void CListLabelElementUI::DrawItemText(HDC hDC, const RECT& rcItem) {
    PaintRowText(hDC, m_pManager, rcItem, m_pOwner ? m_pOwner->GetListInfo() : nullptr, m_sText,
                 IsEnabled(), m_bSelected, (m_uButtonState & UISTATE_HOT) != 0);
}

LPCTSTR CListContainerElementUI::GetClass() const {
    return L"ListContainerElementUI";
}

void* CListContainerElementUI::GetInterface(LPCTSTR pstrName) {
    return IsInterface(pstrName, L"ListContainerElement") ? this
                                                          : CListItemBase::GetInterface(pstrName);
}

void CListContainerElementUI::DoPaint(HDC hDC, const RECT& rcPaint) {
    RECT paint;
    if (!win::IntersectRect(&paint, &rcPaint, &m_rcItem))
        return;
    DrawItemBk(hDC, m_rcItem);
    // Child controls paint over the row background through the container's painting.
    CContainerUI::DoPaint(hDC, rcPaint);
}

// A container row has no text of its own to draw.
void CListContainerElementUI::DrawItemText(HDC, const RECT&) {}

}  // namespace DuiLib
