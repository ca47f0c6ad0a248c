/*
 * Implements a combo box that holds its entries as its own children but shows them in a separate
 * pop-up window. Activate creates a CComboWnd. On WM_CREATE that window moves every entry into its
 * own vertical layout under a private paint manager and copies the combo's fonts. When the pop-up
 * is destroyed, OnFinalMessage hands the entries back to the combo's manager, clears the combo's
 * window pointer and pushed flag, and deletes the window object. The combo itself paints only its
 * box, arrow and selected entry, and every selection change goes through SelectItem, which sends
 * an item-select notice.
 */
#include <algorithm>
#include <cwchar>

#include "platform/duilib/ui_list.h"
#include "platform/duilib/ui_parse.h"
#include "platform/duilib/ui_popup.h"
#include "platform/duilib/ui_render.h"
#include "platform/win/ui/cursor.h"
#include "platform/win/ui/paint.h"

namespace DuiLib {

// The drop-down list of a combo box: a pop-up window that borrows the
// combo's entries while it is open and gives them back when it closes. It
// closes when an entry is chosen, on Esc, and when it loses the activation.
class CComboWnd : public CPopupWnd, public INotifyUI {
public:
    // Does not own the combo. The combo's pointer back to this window is cleared in
    // OnFinalMessage.
    explicit CComboWnd(CComboUI* owner) : m_pOwner(owner) {}

    // Places the pop-up in screen coordinates just under the combo. Width is the drop-box width if
    // one is set, else the combo's width. Height starts at 2 and adds each visible entry's
    // estimated height, using 24 when an entry estimates 0 or less; a drop-box height, if set,
    // caps it. Example: three visible 30-pixel rows give 92, and a drop-box height of 80 cuts that
    // to 80.
    void Open() {
        CPaintManagerUI* pm = m_pOwner->GetManager();
        HWND parent = pm ? pm->GetPaintWindow() : nullptr;
        RECT combo = m_pOwner->GetPos();
        POINT origin{combo.left, combo.bottom};
        win::ClientToScreen(parent, &origin);
        SIZE box = m_pOwner->GetDropBoxSize();
        int width = box.cx > 0 ? box.cx : combo.right - combo.left;
        int content = 2;
        for (int i = 0; i < m_pOwner->GetCount(); ++i) {
            CControlUI* item = m_pOwner->GetItemAt(i);
            if (!item->IsVisible())
                continue;
            SIZE sz = item->EstimateSize(SIZE{width, 0});
            content += sz.cy > 0 ? sz.cy : 24;
        }
        int height = box.cy > 0 ? std::min(box.cy, static_cast<LONG>(content)) : content;
        RECT work;
        win::SystemParametersInfoW(win::SPI_GETWORKAREA, 0, &work, 0);
        int y = origin.y;
        // Only the work area's bottom is tested. When the list would run past it, the list is
        // placed so that its bottom meets the combo's top.
        if (y + height > work.bottom) {
            POINT top{combo.left, combo.top};
            win::ClientToScreen(parent, &top);
            y = top.y - height;  // no room below: open upwards
        }
        Create(parent, L"", win::WS_POPUP, win::WS_EX_TOOLWINDOW | win::WS_EX_TOPMOST, origin.x, y,
               width, height);
        // Focus on the pop-up is what lets its own key handling below receive the arrows, Esc and
        // Enter.
        win::ShowWindow(m_hWnd, win::SW_SHOW);
        win::SetFocus(m_hWnd);
    }

    HWND Handle() const { return m_hWnd; }

    // Registered on the private manager in WM_CREATE. An item click only marks that a choice was
    // made; the close waits until the button-up has been fully handled (see WM_LBUTTONUP).
    void Notify(TNotifyUI& msg) override {
        if (msg.sType == DUI_MSGTYPE_ITEMCLICK)
            m_bChosen = true;
    }

protected:
    LPCTSTR GetWindowClassName() const override { return L"ComboWnd"; }

    // Entries go back before the combo forgets the window, so none of them keeps m_pm, which dies
    // with this object, as its manager. The object deletes itself, so no pointer to it may be used
    // after the window is destroyed.
    void OnFinalMessage(HWND) override {
        GiveEntriesBack();
        if (m_pOwner) {
            m_pOwner->m_pWindow = nullptr;
            m_pOwner->m_uButtonState &= ~UISTATE_PUSHED;
            m_pOwner->Invalidate();
        }
        delete this;
    }

    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
        switch (uMsg) {
            case win::WM_CREATE: {
                // Order matters: the manager is bound to the window first, then the layout is
                // built, filled with the combo's entries, and attached as the root of m_pm.
                m_pm.Init(m_hWnd);
                m_pLayout = new CVerticalLayoutUI();
                // Auto-destroy is off because the entries belong to the combo. Removing them from
                // this layout must never delete them.
                m_pLayout->SetAutoDestroy(false);
                m_pLayout->EnableScrollBar();
                m_pLayout->SetBkColor(0xFFFFFFFF);
                m_pLayout->SetBorderColor(0xFFC0C4CC);
                m_pLayout->SetBorderSize(1);
                m_pLayout->SetInset(RECT{1, 1, 1, 1});
                // Applied after the defaults above, so the combo's dropbox attributes can replace
                // the white background, grey border and inset.
                m_pLayout->ApplyAttributeList(m_pOwner->GetDropBoxAttributeList().c_str());
                for (int i = 0; i < m_pOwner->GetCount(); ++i)
                    m_pLayout->Add(m_pOwner->GetItemAt(i));
                m_pm.AttachDialog(m_pLayout);
                m_pm.AddNotifier(this);
                // The fonts of the combo's window serve its list too.
                if (CPaintManagerUI* owner = m_pOwner->GetManager()) {
                    // Ids are tried up to 32 past the custom-font count. Any id whose info equals
                    // the default font's is skipped, and the default is set on its own below. The
                    // same ids are kept, so the entries' font numbers give the same fonts in the
                    // pop-up.
                    for (int id = 0; id < owner->GetCustomFontCount() + 32; ++id) {
                        TFontInfo* f = owner->GetFontInfo(id);
                        if (f != owner->GetDefaultFontInfo()) {
                            m_pm.AddFont(id, f->sFontName.c_str(), f->iSize, f->bBold,
                                         f->bUnderline, f->bItalic);
                        }
                    }
                    TFontInfo* d = owner->GetDefaultFontInfo();
                    m_pm.SetDefaultFont(d->sFontName.c_str(), d->iSize, d->bBold, d->bUnderline,
                                        d->bItalic);
                }
                // The scroll to the selected entry is posted rather than done now, so it runs
                // after creation has finished.
                if (m_pOwner->GetCurSel() >= 0) {
                    win::PostMessageW(m_hWnd, kEnsureVisible,
                                      static_cast<WPARAM>(m_pOwner->GetCurSel()), 0);
                }
                return 0;
            }
            // Scrolls down just far enough for the entry's bottom to meet the layout's bottom; an
            // entry already above that line changes nothing. Example: entry bottom 300, layout
            // bottom 220 and scroll position 0 give a new vertical position of 80.
            case kEnsureVisible: {
                CControlUI* item = m_pOwner->GetItemAt(static_cast<int>(wParam));
                if (item) {
                    RECT pos = item->GetPos();
                    RECT box = m_pLayout->GetPos();
                    if (pos.bottom > box.bottom) {
                        SIZE sp = m_pLayout->GetScrollPos();
                        m_pLayout->SetScrollPos(SIZE{sp.cx, sp.cy + pos.bottom - box.bottom});
                    }
                }
                return 0;
            }
            case win::WM_KEYDOWN:
                // Esc and Enter both only close the list. The selection stays as it is, since the
                // arrows already change it directly on the combo.
                if (wParam == win::VK_ESCAPE || wParam == win::VK_RETURN) {
                    Close();
                    return 0;
                }
                // Up and Down are passed to the combo as its own key-down event, so they move the
                // combo's selection while the list is open.
                if (wParam == win::VK_UP || wParam == win::VK_DOWN) {
                    TEventUI event = MakeEvent(UIEVENT_KEYDOWN, m_pOwner);
                    event.chKey = static_cast<wchar_t>(wParam);
                    m_pOwner->DoEvent(event);
                    return 0;
                }
                break;
            case win::WM_LBUTTONUP: {
                LRESULT result = 0;
                // The private manager handles the release first, and that is where an entry's
                // click notice reaches Notify. Only afterwards is the window closed, if an entry
                // was chosen.
                m_pm.MessageHandler(uMsg, wParam, lParam, result);
                if (m_bChosen)
                    Close();
                return 0;
            }
            default:
                break;
        }
        return CPopupWnd::HandleMessage(uMsg, wParam, lParam);
    }

private:
    // Private message used to defer the scroll to the selected entry; wParam carries that entry's
    // index.
    static constexpr UINT kEnsureVisible = win::WM_APP + 0x102;

    // Empties the layout without deleting anything, then gives each entry back the combo's
    // manager, with the combo as parent and bInit false.
    void GiveEntriesBack() {
        if (!m_pOwner)
            return;
        if (m_pLayout)
            m_pLayout->RemoveAll();  // not owned: nothing is deleted
        CPaintManagerUI* pm = m_pOwner->GetManager();
        for (int i = 0; i < m_pOwner->GetCount(); ++i) {
            m_pOwner->GetItemAt(i)->SetManager(pm, m_pOwner, false);
        }
    }

    CComboUI* m_pOwner;
    CVerticalLayoutUI* m_pLayout = nullptr;  // the root of m_pm
    bool m_bChosen = false;
};

// Defaults: a white box, a 1-pixel grey border, and 6 pixels of padding left and right of the
// list's entry text.
CComboUI::CComboUI() {
    m_ListInfo.rcTextPadding = RECT{6, 0, 6, 0};
    m_dwBackColor = 0xFFFFFFFF;
    m_dwBorderColor = 0xFFC0C4CC;
    m_rcBorderSize = RECT{1, 1, 1, 1};
}

CComboUI::~CComboUI() {
    // Destroying the pop-up hands the entries back while the combo still exists.
    CloseDropDown();
}

LPCTSTR CComboUI::GetClass() const {
    return L"ComboUI";
}

void* CComboUI::GetInterface(LPCTSTR pstrName) {
    if (IsInterface(pstrName, L"Combo"))
        return static_cast<CComboUI*>(this);
    return IsInterface(pstrName, L"IList") ? static_cast<IListOwnerUI*>(this)
                                           : CContainerUI::GetInterface(pstrName);
}

UINT CComboUI::GetControlFlags() const {
    // Always a tab stop; it asks for the cursor only while enabled, which is when DoEvent's hand
    // cursor applies.
    return UIFLAG_TABSTOP | (IsEnabled() ? UIFLAG_SETCURSOR : 0);
}

void CComboUI::DoInit() {}

// The combo's text is the selected entry's text. It is empty when nothing is selected or no entry
// exists at that index.
CDuiString CComboUI::GetText() const {
    if (m_iCurSel < 0)
        return CDuiString();
    CControlUI* item = const_cast<CComboUI*>(this)->GetItemAt(m_iCurSel);
    return item ? item->GetText() : CDuiString();
}

// Disabling clears every state flag and closes an open list; enabling touches neither.
void CComboUI::SetEnabled(bool bEnable) {
    CContainerUI::SetEnabled(bEnable);
    if (!IsEnabled()) {
        m_uButtonState = 0;
        CloseDropDown();
    }
}

// Asking for the current index again succeeds and sends nothing. Otherwise the repaint happens
// even when the move fails, and a successful move sends the new index as wParam and the previous
// one as lParam.
bool CComboUI::SelectItem(int iIndex, bool bTakeFocus) {
    if (iIndex == m_iCurSel)
        return true;
    int old = m_iCurSel;
    bool selected = MoveListSelection(*this, m_iCurSel, iIndex) != nullptr;
    Invalidate();
    if (!selected)
        return false;
    if (bTakeFocus)
        SetFocus();
    if (m_pManager)
        m_pManager->SendNotify(this, DUI_MSGTYPE_ITEMSELECT, static_cast<WPARAM>(m_iCurSel), old);
    return true;
}

bool CComboUI::SetItemIndex(CControlUI* pControl, int iIndex) {
    if (!CContainerUI::SetItemIndex(pControl, iIndex))
        return false;
    // Moving an entry changes positions, so every list row is indexed again.
    IndexListRows(*this);
    return true;
}

bool CComboUI::Add(CControlUI* pControl) {
    // CContainerUI::Add calls the base AddAt directly, so this class's AddAt, with its renumbering
    // and selection shift, never runs on an append. The owner and the index, which equals the
    // count before the append, are set here instead.
    if (IListItemUI* item = AsListItem(pControl)) {
        item->SetOwner(this);
        item->SetIndex(GetCount());
    }
    return CContainerUI::Add(pControl);
}

bool CComboUI::AddAt(CControlUI* pControl, int iIndex) {
    if (!CContainerUI::AddAt(pControl, iIndex))
        return false;
    if (IListItemUI* item = AsListItem(pControl))
        item->SetOwner(this);
    IndexListRows(*this);
    // m_iCurSel must follow the selected entry to its new place after the insert.
    m_iCurSel = SelectionAfterInsert(m_iCurSel, iIndex);
    return true;
}

bool CComboUI::Remove(CControlUI* pControl) {
    int index = GetItemIndex(pControl);
    return index >= 0 && RemoveAt(index);
}

bool CComboUI::RemoveAt(int iIndex) {
    // The list is closed first, so the pop-up never shows an entry that is about to be removed.
    CloseDropDown();
    if (!CContainerUI::RemoveAt(iIndex))
        return false;
    IndexListRows(*this);
    m_iCurSel = SelectionAfterRemove(m_iCurSel, iIndex);
    return true;
}

void CComboUI::RemoveAll() {
    CloseDropDown();
    // The selection is reset before the entries go, so the text and painting never look up an
    // index that no longer exists.
    m_iCurSel = -1;
    CContainerUI::RemoveAll();
}

// The drop-down notice is sent before opening, even when no window can be opened afterwards. While
// a list is open, a repeat call does nothing and reports success.
bool CComboUI::Activate() {
    if (!CControlUI::Activate())
        return false;
    if (m_pWindow)
        return true;
    if (m_pManager)
        m_pManager->SendNotify(this, DUI_MSGTYPE_DROPDOWN);
    if (!m_pManager || !m_pManager->GetPaintWindow())
        return false;
    m_pWindow = new CComboWnd(this);
    m_pWindow->Open();
    // m_pWindow is read again because a window destroyed during Open has already cleared it and
    // deleted itself. A window object left with no handle is deleted here.
    if (!m_pWindow || !m_pWindow->Handle()) {
        delete m_pWindow;
        m_pWindow = nullptr;
        return false;
    }
    return true;
}

HWND CComboUI::GetDropWindow() const {
    return m_pWindow ? m_pWindow->Handle() : nullptr;
}

// Only asks for the window to be destroyed. The pointer is cleared later by the window's own
// OnFinalMessage.
void CComboUI::CloseDropDown() {
    if (m_pWindow && m_pWindow->Handle())
        win::DestroyWindow(m_pWindow->Handle());
}

void CComboUI::SetTextPadding(RECT rc) {
    m_rcTextPadding = rc;
    Invalidate();
}

void CComboUI::SetNormalImage(LPCTSTR pStrImage) {
    m_sNormalImage = pStrImage;
    Invalidate();
}
void CComboUI::SetHotImage(LPCTSTR pStrImage) {
    m_sHotImage = pStrImage;
    Invalidate();
}
void CComboUI::SetPushedImage(LPCTSTR pStrImage) {
    m_sPushedImage = pStrImage;
    Invalidate();
}
void CComboUI::SetFocusedImage(LPCTSTR pStrImage) {
    m_sFocusedImage = pStrImage;
    Invalidate();
}
void CComboUI::SetDisabledImage(LPCTSTR pStrImage) {
    m_sDisabledImage = pStrImage;
    Invalidate();
}

SIZE CComboUI::EstimateSize(SIZE szAvailable) {
    // With no fixed height, the height is the list font's text height plus 12 and the width is the
    // fixed width. Example: a 16-pixel font gives 28.
    if (m_cxyFixed.cy == 0 && m_pManager) {
        return SIZE{m_cxyFixed.cx, m_pManager->GetFontInfo(m_ListInfo.nFont)->tmHeight + 12};
    }
    return CControlUI::EstimateSize(szAvailable);
}

void CComboUI::SetPos(RECT rc, bool bNeedInvalidate) {
    // The entries are laid out by the drop-down window, not in the combo.
    CControlUI::SetPos(rc, bNeedInvalidate);
}

void CComboUI::DoEvent(TEventUI& event) {
    // Mouse passing, hot tracking and the hand cursor are handled first; if any helper takes the
    // event, processing ends there.
    if (PassOnMouse(event) || TrackHot(event, m_uButtonState) ||
        ShowCursorFor(event, win::IDC_HAND)) {
        return;
    }
    switch (event.Type) {
        case UIEVENT_BUTTONDOWN:
        case UIEVENT_DBLCLICK:
            // Press and double-click both open the list. A press while it is open changes nothing.
            if (IsEnabled() && !m_pWindow) {
                m_uButtonState |= UISTATE_PUSHED;
                Activate();
            }
            return;
        case UIEVENT_BUTTONUP:
        // Release and move are swallowed, so the base class never acts on them.
        case UIEVENT_MOUSEMOVE:
            return;
        case UIEVENT_KEYDOWN:
            switch (event.chKey) {
                case win::VK_F4:
                    Activate();
                    return;
                case win::VK_UP:
                    // Up from -1 or 0 asks for 0. Down stops at the last entry; at the last entry
                    // it asks for the same index, so no notice is sent. With no entries and no
                    // selection, Down asks for -1, which is the current index.
                    SelectItem(std::max(0, m_iCurSel - 1));
                    return;
                case win::VK_DOWN:
                    SelectItem(std::min(GetCount() - 1, m_iCurSel + 1));
                    return;
                default:
                    break;
            }
            break;
        case UIEVENT_SCROLLWHEEL:
            // The wheel changes the selection only while the combo is enabled and focused. LOWORD
            // 1 means down and any other code means up.
            if (IsEnabled() && m_bFocused) {
                bool down = win::LOWORD(event.wParam) == 1;
                SelectItem(down ? std::min(GetCount() - 1, m_iCurSel + 1)
                                : std::max(0, m_iCurSel - 1));
                return;
            }
            break;
        default:
            break;
    }
    CControlUI::DoEvent(event);
}

void CComboUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
    std::wstring name = pstrName ? pstrName : L"";
    // The test order decides which handler wins: list-entry attributes first, then text padding,
    // pictures and the drop-box settings, with the container as the fallback.
    if (SetListInfoAttribute(m_ListInfo, pstrName, pstrValue, this)) {
        Invalidate();
    } else if (name == L"textpadding") {
        if (std::optional<RECT> rc = RectAttribute(this, pstrName, pstrValue))
            SetTextPadding(*rc);
    } else if (SetPictureAttribute(this, pstrName, pstrValue,
                                   {{L"normalimage", &CComboUI::SetNormalImage},
                                    {L"hotimage", &CComboUI::SetHotImage},
                                    {L"pushedimage", &CComboUI::SetPushedImage},
                                    {L"focusedimage", &CComboUI::SetFocusedImage},
                                    {L"disabledimage", &CComboUI::SetDisabledImage}})) {
        return;
    } else if (name == L"dropbox")
        SetDropBoxAttributeList(pstrValue);
    else if (name == L"dropboxsize") {
        if (std::optional<SIZE> size = SizeAttribute(this, pstrName, pstrValue))
            SetDropBoxSize(*size);
    } else
        CContainerUI::SetAttribute(pstrName, pstrValue);
}

void CComboUI::DoPaint(HDC hDC, const RECT& rcPaint) {
    CControlUI::DoPaint(hDC, rcPaint);
}

CControlUI* CComboUI::FindControl(FINDCONTROLPROC Proc, void* pData, UINT uFlags) {
    // A hit test stops at the combo itself, so clicks never reach the entries, which are not laid
    // out inside it. Other searches still walk the entries.
    if (uFlags & UIFIND_HITTEST)
        return CControlUI::FindControl(Proc, pData, uFlags);
    return CContainerUI::FindControl(Proc, pData, uFlags);
}

void CComboUI::PaintStatusImage(HDC hDC) {
    // Focus and enabled state are folded into the flags before drawing. If a state picture is
    // drawn, nothing else is painted.
    m_uButtonState = WithFocusAndEnabled(m_uButtonState);
    if (DrawStateImage(hDC, m_uButtonState,
                       {{UISTATE_DISABLED, &m_sDisabledImage},
                        {UISTATE_PUSHED, &m_sPushedImage},
                        {UISTATE_HOT, &m_sHotImage},
                        {UISTATE_FOCUSED, &m_sFocusedImage}},
                       m_sNormalImage))
        return;
    // Without pictures: a plain box with a small arrow.
    if (cairo_t* cr = win::GetCairo(hDC)) {
        // The arrow is a downward triangle 8 wide and 5 high, centred 12 pixels left of the right
        // edge. It is drawn at 40% alpha when disabled.
        double cx = m_rcItem.right - 12, cy = (m_rcItem.top + m_rcItem.bottom) / 2.0;
        cairo_save(cr);
        cairo_set_source_rgba(cr, 0.42, 0.45, 0.5, IsEnabled() ? 1.0 : 0.4);
        cairo_move_to(cr, cx - 4, cy - 2);
        cairo_line_to(cr, cx + 4, cy - 2);
        cairo_line_to(cr, cx, cy + 3);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    // A blue 1-pixel frame marks hot or focused while the combo is enabled.
    if ((m_uButtonState & (UISTATE_HOT | UISTATE_FOCUSED)) && IsEnabled()) {
        CRenderEngine::DrawRect(hDC, m_rcItem, 1, 0xFF409EFF);
    }
}

void CComboUI::PaintText(HDC hDC) {
    if (m_iCurSel < 0 || !m_pManager)
        return;
    CControlUI* control = GetItemAt(m_iCurSel);
    if (!control)
        return;
    IListItemUI* item = AsListItem(control);
    RECT rc{m_rcItem.left + m_rcTextPadding.left, m_rcItem.top + m_rcTextPadding.top,
            m_rcItem.right - m_rcTextPadding.right, m_rcItem.bottom - m_rcTextPadding.bottom};
    // List label entries are drawn as single-line text with the list's colour, font and horizontal
    // alignment, cut with an ellipsis.
    if (item && control->GetInterface(L"ListLabelElement")) {
        DWORD color = IsEnabled() ? m_ListInfo.dwTextColor : m_ListInfo.dwDisabledTextColor;
        CRenderEngine::DrawText(
            hDC, m_pManager, rc, control->GetText().c_str(), color, m_ListInfo.nFont,
            DT_SINGLELINE | DT_VCENTER | (m_ListInfo.uTextStyle & (DT_CENTER | DT_RIGHT)) |
                DT_END_ELLIPSIS);
    } else {
        // Any other entry paints itself in the padded box and is then put back at its old
        // position, so the pop-up's layout is left unchanged.
        RECT saved = control->GetPos();
        control->SetPos(rc, false);
        control->DoPaint(hDC, rc);
        control->SetPos(saved, false);
    }
}

}  // namespace DuiLib
