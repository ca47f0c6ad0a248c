#include "platform/duilib/ui_list.h"

#include <algorithm>
#include <cwchar>

#include "platform/duilib/ui_parse.h"
#include "platform/duilib/ui_render.h"
#include "platform/win/ui/cursor.h"
#include "platform/win/ui/paint.h"

namespace DuiLib {

namespace {

IListItemUI* AsListItem(CControlUI* control) {
    return control ? static_cast<IListItemUI*>(control->GetInterface(L"ListItem")) : nullptr;
}

// The background of a row by its state, as the owner's list info says.
void PaintRowBackground(HDC hDC, CPaintManagerUI* pm, const RECT& rc, const TListInfoUI* info,
                        int index, bool enabled, bool selected, bool hot) {
    if (!info)
        return;
    DWORD color = info->dwBkColor;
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
    const CDuiString& image =
        selected && !info->sSelectedImage.empty()
            ? info->sSelectedImage
            : (hot && !info->sHotImage.empty() ? info->sHotImage : info->sBkImage);
    if (!image.empty())
        CRenderEngine::DrawImageString(hDC, pm, rc, rc, image.c_str());
    if (info->dwLineColor) {
        CRenderEngine::DrawColor(hDC, RECT{rc.left, rc.bottom - 1, rc.right, rc.bottom},
                                 info->dwLineColor);
    }
}

void PaintRowText(HDC hDC, CPaintManagerUI* pm, const RECT& rcItem, const TListInfoUI* info,
                  const CDuiString& text, bool enabled, bool selected, bool hot) {
    if (!info || text.empty())
        return;
    DWORD color = info->dwTextColor;
    if (!enabled)
        color = info->dwDisabledTextColor;
    else if (selected)
        color = info->dwSelectedTextColor;
    else if (hot)
        color = info->dwHotTextColor;
    RECT rc{rcItem.left + info->rcTextPadding.left, rcItem.top + info->rcTextPadding.top,
            rcItem.right - info->rcTextPadding.right, rcItem.bottom - info->rcTextPadding.bottom};
    if (info->bShowHtml) {
        int links = 0;
        CRenderEngine::DrawHtmlText(hDC, pm, rc, text.c_str(), color, nullptr, nullptr, links,
                                    DT_SINGLELINE | info->uTextStyle);
    } else {
        CRenderEngine::DrawText(hDC, pm, rc, text.c_str(), color, info->nFont,
                                DT_SINGLELINE | info->uTextStyle);
    }
}

// The list elements below share their selection and mouse handling; they only
// differ in their base class, so these helpers take the row's state by reference.

IListOwnerUI* ListOwnerOf(CControlUI* pOwner) {
    return pOwner ? static_cast<IListOwnerUI*>(pOwner->GetInterface(L"IList")) : nullptr;
}

bool SelectRow(CControlUI* row, bool& selected, IListOwnerUI* owner, int index, bool bSelect) {
    if (!row->IsEnabled())
        return false;
    if (bSelect == selected)
        return true;
    selected = bSelect;
    if (bSelect && owner)
        owner->SelectItem(index);
    row->CControlUI::Invalidate();
    return true;
}

// A hidden row cannot stay the selected one.
void DeselectIfHidden(const CControlUI* row, bool& selected, IListOwnerUI* owner) {
    if (row->IsVisible() || !selected)
        return;
    selected = false;
    if (owner)
        owner->SelectItem(-1);
}

// A click notifies "itemclick" and selects the row; entering and leaving
// switch its hot look. True when the event was one of the row's own.
bool HandleRowMouse(CControlUI* row, IListItemUI* item, UINT& uButtonState, const TEventUI& event) {
    switch (event.Type) {
        case UIEVENT_BUTTONDOWN:
        case UIEVENT_RBUTTONDOWN:
            if (row->IsEnabled()) {
                if (CPaintManagerUI* pm = row->GetManager())
                    pm->SendNotify(row, DUI_MSGTYPE_ITEMCLICK);
                item->Select();
                row->CControlUI::Invalidate();
            }
            return true;
        case UIEVENT_MOUSEMOVE:
        case UIEVENT_BUTTONUP:
            return true;
        case UIEVENT_MOUSEENTER:
            if (row->IsEnabled()) {
                uButtonState |= UISTATE_HOT;
                row->CControlUI::Invalidate();
            }
            return true;
        case UIEVENT_MOUSELEAVE:
            if (uButtonState & UISTATE_HOT) {
                uButtonState &= ~UISTATE_HOT;
                row->CControlUI::Invalidate();
            }
            return true;
        default:
            return false;
    }
}

}  // namespace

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
        return false;
    }
    return true;
}

// ---- list body and header ----

CListBodyUI::CListBodyUI(CListUI* pOwner) : m_pOwner(pOwner) {}

void CListBodyUI::DoEvent(TEventUI& event) {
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
    if (pstrName && std::wcscmp(pstrName, L"ListHeader") == 0)
        return this;
    return CHorizontalLayoutUI::GetInterface(pstrName);
}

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
    if (pstrName && std::wcscmp(pstrName, L"ListHeaderItem") == 0)
        return this;
    return CLabelUI::GetInterface(pstrName);
}

// ---- list ----

CListUI::CListUI() : m_pList(new CListBodyUI(this)), m_pHeader(new CListHeaderUI()) {
    CVerticalLayoutUI::Add(m_pHeader);
    CVerticalLayoutUI::Add(m_pList);
}

LPCTSTR CListUI::GetClass() const {
    return L"ListUI";
}

void* CListUI::GetInterface(LPCTSTR pstrName) {
    if (pstrName && std::wcscmp(pstrName, L"List") == 0)
        return static_cast<CListUI*>(this);
    if (pstrName && std::wcscmp(pstrName, L"IList") == 0)
        return static_cast<IListOwnerUI*>(this);
    return CVerticalLayoutUI::GetInterface(pstrName);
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
    Reindex();
    return true;
}

void CListUI::Reindex() {
    for (int i = 0; i < m_pList->GetCount(); ++i) {
        if (IListItemUI* item = AsListItem(m_pList->GetItemAt(i)))
            item->SetIndex(i);
    }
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
    if (pControl->GetInterface(L"ListHeaderItem"))
        return m_pHeader->Add(pControl);
    if (IListItemUI* item = AsListItem(pControl)) {
        item->SetOwner(this);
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
    Reindex();
    if (m_iCurSel >= iIndex)
        ++m_iCurSel;
    return true;
}

bool CListUI::Remove(CControlUI* pControl) {
    int index = GetItemIndex(pControl);
    return index >= 0 && RemoveAt(index);
}

bool CListUI::RemoveAt(int iIndex) {
    if (!m_pList->RemoveAt(iIndex))
        return false;
    Reindex();
    if (iIndex == m_iCurSel)
        m_iCurSel = -1;
    else if (iIndex < m_iCurSel)
        --m_iCurSel;
    return true;
}

void CListUI::RemoveAll() {
    m_iCurSel = -1;
    m_pList->RemoveAll();
}

bool CListUI::SelectItem(int iIndex, bool bTakeFocus) {
    if (iIndex == m_iCurSel)
        return true;
    int old = m_iCurSel;
    if (m_iCurSel >= 0) {
        if (IListItemUI* item = AsListItem(GetItemAt(m_iCurSel)))
            item->Select(false);
        m_iCurSel = -1;
    }
    if (iIndex < 0) {
        if (m_pManager && old >= 0)
            m_pManager->SendNotify(this, DUI_MSGTYPE_ITEMSELECT, static_cast<WPARAM>(-1), old);
        return false;
    }
    CControlUI* control = GetItemAt(iIndex);
    IListItemUI* item = AsListItem(control);
    if (!item || !control->IsVisible() || !control->IsEnabled())
        return false;
    m_iCurSel = iIndex;  // before Select, which tells this list again
    if (!item->Select(true)) {
        m_iCurSel = -1;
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
    body.bottom -= inset.bottom;
    if (m_pList->GetHorizontalScrollBar() && m_pList->GetHorizontalScrollBar()->IsVisible()) {
        body.bottom -= m_pList->GetHorizontalScrollBar()->GetFixedHeight();
    }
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
    m_pHeader->SetInternVisible(m_pHeader->GetCount() > 0);
    if (m_pHeader->GetCount() == 0)
        m_pHeader->SetVisible(false);
    CVerticalLayoutUI::SetPos(rc, bNeedInvalidate);
}

void CListUI::DoEvent(TEventUI& event) {
    if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
        if (m_pParent)
            m_pParent->DoEvent(event);
        else
            CVerticalLayoutUI::DoEvent(event);
        return;
    }
    if (event.Type == UIEVENT_SETFOCUS || event.Type == UIEVENT_KILLFOCUS) {
        m_bFocused = event.Type == UIEVENT_SETFOCUS;
        return;
    }
    if (event.Type == UIEVENT_KEYDOWN) {
        switch (event.chKey) {
            case win::VK_UP:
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
                if (m_iCurSel >= 0)
                    GetItemAt(m_iCurSel)->Activate();
                return;
            default:
                break;
        }
    }
    if (event.Type == UIEVENT_SCROLLWHEEL) {
        m_pList->DoEvent(event);
        return;
    }
    CVerticalLayoutUI::DoEvent(event);
}

int CListUI::FindSelectableFrom(int iIndex, bool bForward) const {
    if (GetCount() == 0)
        return -1;
    if (iIndex < 0)
        iIndex = 0;
    if (iIndex >= GetCount())
        iIndex = GetCount() - 1;
    for (int i = iIndex; i >= 0 && i < GetCount(); i += bForward ? 1 : -1) {
        CControlUI* c = GetItemAt(i);
        if (AsListItem(c) && c->IsVisible() && c->IsEnabled())
            return i;
    }
    return m_iCurSel;
}

void CListUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
    std::wstring name = pstrName ? pstrName : L"";
    if (SetListInfoAttribute(m_ListInfo, pstrName, pstrValue, this)) {
        Invalidate();
    } else if (name == L"header") {
        m_pHeader->SetVisible(std::wstring(pstrValue ? pstrValue : L"") != L"hidden");
    } else if (name == L"vscrollbar" || name == L"hscrollbar" || name == L"vscrollbarstyle" ||
               name == L"hscrollbarstyle" || name == L"childpadding") {
        m_pList->SetAttribute(pstrName, pstrValue);
    } else {
        CVerticalLayoutUI::SetAttribute(pstrName, pstrValue);
    }
}

// ---- list elements ----

LPCTSTR CListElementUI::GetClass() const {
    return L"ListElementUI";
}

void* CListElementUI::GetInterface(LPCTSTR pstrName) {
    if (pstrName && std::wcscmp(pstrName, L"ListItem") == 0)
        return static_cast<IListItemUI*>(this);
    if (pstrName && std::wcscmp(pstrName, L"ListElement") == 0)
        return static_cast<CListElementUI*>(this);
    return CControlUI::GetInterface(pstrName);
}

UINT CListElementUI::GetControlFlags() const {
    return UIFLAG_WANTRETURN;
}

void CListElementUI::SetOwner(CControlUI* pOwner) {
    m_pOwner = ListOwnerOf(pOwner);
}

bool CListElementUI::Select(bool bSelect) {
    return SelectRow(this, m_bSelected, m_pOwner, m_iIndex, bSelect);
}

void CListElementUI::SetVisible(bool bVisible) {
    CControlUI::SetVisible(bVisible);
    DeselectIfHidden(this, m_bSelected, m_pOwner);
}

void CListElementUI::SetEnabled(bool bEnable) {
    CControlUI::SetEnabled(bEnable);
    if (!IsEnabled())
        m_uButtonState = 0;
}

bool CListElementUI::Activate() {
    if (!CControlUI::Activate())
        return false;
    if (m_pManager)
        m_pManager->SendNotify(this, DUI_MSGTYPE_ITEMACTIVATE);
    return true;
}

void CListElementUI::DoEvent(TEventUI& event) {
    if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
        if (m_pOwner)
            m_pOwner->DoEvent(event);
        else
            CControlUI::DoEvent(event);
        return;
    }
    if (event.Type == UIEVENT_DBLCLICK && IsEnabled()) {
        Activate();
        return;
    }
    if (event.Type == UIEVENT_KEYDOWN && IsEnabled() && event.chKey == win::VK_RETURN) {
        Activate();
        return;
    }
    if (m_pOwner)
        m_pOwner->DoEvent(event);
    else
        CControlUI::DoEvent(event);
}

void CListElementUI::DrawItemBk(HDC hDC, const RECT& rcItem) {
    PaintRowBackground(hDC, m_pManager, rcItem, m_pOwner ? m_pOwner->GetListInfo() : nullptr,
                       m_iIndex, IsEnabled(), m_bSelected, (m_uButtonState & UISTATE_HOT) != 0);
}

LPCTSTR CListLabelElementUI::GetClass() const {
    return L"ListLabelElementUI";
}

void* CListLabelElementUI::GetInterface(LPCTSTR pstrName) {
    if (pstrName && std::wcscmp(pstrName, L"ListLabelElement") == 0)
        return this;
    return CListElementUI::GetInterface(pstrName);
}

void CListLabelElementUI::DoEvent(TEventUI& event) {
    if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
        CListElementUI::DoEvent(event);
        return;
    }
    if (HandleRowMouse(this, this, m_uButtonState, event))
        return;
    CListElementUI::DoEvent(event);
}

SIZE CListLabelElementUI::EstimateSize(SIZE szAvailable) {
    if (!m_pOwner)
        return CControlUI::EstimateSize(szAvailable);
    SIZE size = m_cxyFixed;
    if (size.cy == 0 && m_pManager) {
        size.cy = m_pManager->GetFontInfo(m_pOwner->GetListInfo()->nFont)->tmHeight + 10;
    }
    return size;
}

void CListLabelElementUI::DoPaint(HDC hDC, const RECT& rcPaint) {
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
    if (pstrName && std::wcscmp(pstrName, L"ListItem") == 0)
        return static_cast<IListItemUI*>(this);
    if (pstrName && std::wcscmp(pstrName, L"ListContainerElement") == 0)
        return static_cast<CListContainerElementUI*>(this);
    return CContainerUI::GetInterface(pstrName);
}

UINT CListContainerElementUI::GetControlFlags() const {
    return UIFLAG_WANTRETURN;
}

void CListContainerElementUI::SetOwner(CControlUI* pOwner) {
    m_pOwner = ListOwnerOf(pOwner);
}

bool CListContainerElementUI::Select(bool bSelect) {
    return SelectRow(this, m_bSelected, m_pOwner, m_iIndex, bSelect);
}

void CListContainerElementUI::SetVisible(bool bVisible) {
    CContainerUI::SetVisible(bVisible);
    DeselectIfHidden(this, m_bSelected, m_pOwner);
}

void CListContainerElementUI::SetEnabled(bool bEnable) {
    CControlUI::SetEnabled(bEnable);
    if (!IsEnabled())
        m_uButtonState = 0;
}

bool CListContainerElementUI::Activate() {
    if (!CContainerUI::Activate())
        return false;
    if (m_pManager)
        m_pManager->SendNotify(this, DUI_MSGTYPE_ITEMACTIVATE);
    return true;
}

void CListContainerElementUI::DoEvent(TEventUI& event) {
    if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
        if (m_pOwner)
            m_pOwner->DoEvent(event);
        else
            CContainerUI::DoEvent(event);
        return;
    }
    switch (event.Type) {
        case UIEVENT_DBLCLICK:
            if (IsEnabled())
                Activate();
            return;
        case UIEVENT_KEYDOWN:
            if (IsEnabled() && event.chKey == win::VK_RETURN) {
                Activate();
                return;
            }
            break;
        default:
            break;
    }
    if (HandleRowMouse(this, this, m_uButtonState, event))
        return;
    if (m_pOwner)
        m_pOwner->DoEvent(event);
    else
        CContainerUI::DoEvent(event);
}

void CListContainerElementUI::DoPaint(HDC hDC, const RECT& rcPaint) {
    RECT paint;
    if (!win::IntersectRect(&paint, &rcPaint, &m_rcItem))
        return;
    DrawItemBk(hDC, m_rcItem);
    CContainerUI::DoPaint(hDC, rcPaint);
}

void CListContainerElementUI::DrawItemText(HDC, const RECT&) {}

void CListContainerElementUI::DrawItemBk(HDC hDC, const RECT& rcItem) {
    PaintRowBackground(hDC, m_pManager, rcItem, m_pOwner ? m_pOwner->GetListInfo() : nullptr,
                       m_iIndex, IsEnabled(), m_bSelected, (m_uButtonState & UISTATE_HOT) != 0);
}

}  // namespace DuiLib
