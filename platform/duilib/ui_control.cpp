/*
 * Implements the base control: where it sits (position, fixed, min and max sizes, padding,
 * floating offset), how it looks (colors, background image, borders, rounded corners) and its
 * visible, enabled and focus state. Setters that change layout call NeedParentUpdate so the parent
 * lays out again, and setters that change only looks call Invalidate, which asks the paint manager
 * to repaint the part that shows. Skin text reaches the setters through ApplyAttributeList, then
 * SetAttribute. DoPaint draws in a fixed order (background color, background image, status image,
 * text, then border), and subclasses fill the empty hooks. Events that DoEvent does not handle go
 * up to the parent, and observers are told of pointer enter, pointer leave and destruction.
 */
#include "platform/duilib/ui_control.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "platform/duilib/ui_parse.h"
#include "platform/duilib/ui_render.h"
#include "platform/win/ui/cursor.h"
#include "platform/win/ui/paint.h"

namespace DuiLib {

namespace {

// The length attributes ("width", "minheight", ...) of a control.
void SetLength(CControlUI* control, const std::wstring& name, int length) {
    // Each setter rejects negative lengths, so a negative value leaves the old length in place;
    // names outside the six are ignored.
    if (name == L"width")
        control->SetFixedWidth(length);
    else if (name == L"height")
        control->SetFixedHeight(length);
    else if (name == L"minwidth")
        control->SetMinWidth(length);
    else if (name == L"minheight")
        control->SetMinHeight(length);
    else if (name == L"maxwidth")
        control->SetMaxWidth(length);
    else if (name == L"maxheight")
        control->SetMaxHeight(length);
}

}  // namespace

CControlUI::CControlUI() = default;

// Calls tell for each registered observer, and does nothing until the first AddObserver has
// created the list.
template <class Tell>
void CControlUI::ForEachObserver(Tell tell) {
    if (!m_pObservers)
        return;
    // A copy, each still looked for before it is told: an observer may add
    // or remove observers while it is told.
    const std::vector<IControlObserver*> observers = *m_pObservers;
    for (IControlObserver* observer : observers) {
        // An observer that an earlier observer removed in this round is skipped; one added during
        // the round is not in the copy, so it is told only from the next round on.
        if (std::find(m_pObservers->begin(), m_pObservers->end(), observer) != m_pObservers->end())
            tell(observer);
    }
}

// The manager forgets this control before observers hear of it; by then the destructors of derived
// classes have already run, so observers see only the base part.
CControlUI::~CControlUI() {
    if (m_pManager)
        m_pManager->ForgetControl(this);
    ForEachObserver([this](IControlObserver* observer) { observer->OnControlGone(this); });
}

// A null observer is ignored, and duplicates are not added, so each observer is told once per
// event.
void CControlUI::AddObserver(IControlObserver* observer) {
    if (!observer)
        return;
    if (!m_pObservers)
        m_pObservers = std::make_unique<std::vector<IControlObserver*>>();
    if (std::find(m_pObservers->begin(), m_pObservers->end(), observer) == m_pObservers->end())
        m_pObservers->push_back(observer);
}

// Removes every entry equal to the observer; an unknown or null observer, or a list never created,
// leaves things as they are.
void CControlUI::RemoveObserver(IControlObserver* observer) {
    if (m_pObservers) {
        m_pObservers->erase(std::remove(m_pObservers->begin(), m_pObservers->end(), observer),
                            m_pObservers->end());
    }
}

void CControlUI::NotifyPointer(bool inside) {
    ForEachObserver([this, inside](IControlObserver* observer) {
        if (inside)
            observer->OnPointerEnter(this);
        else
            observer->OnPointerLeave(this);
    });
}

CDuiString CControlUI::GetName() const {
    return m_sName;
}

// The old name is passed along so the manager can drop the entry under it and register the new
// one; this runs even when the name is unchanged.
void CControlUI::SetName(LPCTSTR pstrName) {
    CDuiString old = m_sName;
    m_sName = pstrName;
    if (m_pManager)
        m_pManager->RenameControl(this, old.c_str(), m_sName.c_str());
}

LPCTSTR CControlUI::GetClass() const {
    return L"ControlUI";
}

void* CControlUI::GetInterface(LPCTSTR pstrName) {
    if (IsInterface(pstrName, L"Control"))
        return this;
    return nullptr;
}

UINT CControlUI::GetControlFlags() const {
    return 0;
}

// Succeeds only when the control is both visible and enabled.
bool CControlUI::Activate() {
    return IsVisible() && IsEnabled();
}

CPaintManagerUI* CControlUI::GetManager() const {
    return m_pManager;
}

// Moving to another manager unregisters from the old one first. Init runs only when bInit is set
// and a parent is given, so a control attached with no parent is not initialized here.
void CControlUI::SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit) {
    if (m_pManager && m_pManager != pManager)
        m_pManager->ForgetControl(this);
    m_pManager = pManager;
    m_pParent = pParent;
    if (bInit && m_pParent)
        Init();
}

CControlUI* CControlUI::GetParent() const {
    return m_pParent;
}

CDuiString CControlUI::GetText() const {
    return m_sText;
}

// An unchanged text causes no repaint.
void CControlUI::SetText(LPCTSTR pstrText) {
    CDuiString text = pstrText;
    if (m_sText == text)
        return;
    m_sText = text;
    Invalidate();
}

void CControlUI::SetBkColor(DWORD dwBackColor) {
    if (m_dwBackColor == dwBackColor)
        return;
    m_dwBackColor = dwBackColor;
    Invalidate();
}

// Unlike SetBkColor, this and SetBkColor3 repaint even when the value is unchanged.
void CControlUI::SetBkColor2(DWORD dwBackColor) {
    m_dwBackColor2 = dwBackColor;
    Invalidate();
}

void CControlUI::SetBkColor3(DWORD dwBackColor) {
    m_dwBackColor3 = dwBackColor;
    Invalidate();
}

LPCTSTR CControlUI::GetBkImage() {
    return m_sBkImage.c_str();
}

void CControlUI::SetBkImage(LPCTSTR pStrImage) {
    if (m_sBkImage == CDuiString(pStrImage))
        return;
    m_sBkImage = pStrImage;
    Invalidate();
}

void CControlUI::SetFocusBorderColor(DWORD dwBorderColor) {
    m_dwFocusBorderColor = dwBorderColor;
    Invalidate();
}

void CControlUI::SetBorderRound(SIZE cxyRound) {
    m_cxyBorderRound = cxyRound;
    Invalidate();
}

// Draws within m_rcItem, clipped to m_rcPaint, which DoPaint sets, so the clip is only current
// during a paint.
bool CControlUI::DrawImage(HDC hDC, LPCTSTR pStrImage, LPCTSTR pStrModify) {
    return CRenderEngine::DrawImageString(hDC, m_pManager, m_rcItem, m_rcPaint, pStrImage,
                                          pStrModify);
}

void CControlUI::SetBorderColor(DWORD dwBorderColor) {
    if (m_dwBorderColor == dwBorderColor)
        return;
    m_dwBorderColor = dwBorderColor;
    Invalidate();
}

void CControlUI::SetBorderSize(RECT rc) {
    m_rcBorderSize = rc;
    Invalidate();
}

void CControlUI::SetBorderSize(int iSize) {
    SetBorderSize(RECT{iSize, iSize, iSize, iSize});
}

const RECT& CControlUI::GetPos() const {
    return m_rcItem;
}

// Width and height are clamped to at least zero, e.g. {10,0,5,20} becomes {10,0,10,20}. The same
// rect is ignored unless an update is pending.
void CControlUI::SetPos(RECT rc, bool bNeedInvalidate) {
    if (rc.right < rc.left)
        rc.right = rc.left;
    if (rc.bottom < rc.top)
        rc.bottom = rc.top;
    RECT old = m_rcItem;
    if (win::EqualRect(&old, &rc) && !m_bUpdateNeeded)
        return;
    bool sized = (old.right - old.left) != (rc.right - rc.left) ||
                 (old.bottom - old.top) != (rc.bottom - rc.top);
    m_rcItem = rc;
    m_bUpdateNeeded = false;
    // Example: with the parent's left at 100 and rc.left at 130, m_cXY.cx becomes 30, so the next
    // layout puts the control at the same offset and size.
    if (m_bFloat && m_pParent) {
        // A floating control keeps the place it was given across layouts.
        const RECT& parent = m_pParent->GetPos();
        m_cXY = SIZE{rc.left - parent.left, rc.top - parent.top};
        m_cxyFixed = SIZE{rc.right - rc.left, rc.bottom - rc.top};
    }
    if (!m_pManager)
        return;
    // The union of the old and new rects is repainted, so the area that was left is cleared as
    // well as the new one drawn.
    if (bNeedInvalidate) {
        RECT both = old;
        win::UnionRect(&both, &old, &rc);
        m_pManager->Invalidate(both);
    }
    // Only named controls get this, and only when the width or height changed; a plain move sends
    // nothing.
    if (sized && !m_sName.empty()) {
        // Delivered after the layout, so handlers see a finished window.
        m_pManager->SendNotify(this, DUI_MSGTYPE_SIZECHANGED, 0, 0, true);
    }
}

int CControlUI::GetWidth() const {
    return m_rcItem.right - m_rcItem.left;
}
int CControlUI::GetHeight() const {
    return m_rcItem.bottom - m_rcItem.top;
}
int CControlUI::GetX() const {
    return m_rcItem.left;
}
int CControlUI::GetY() const {
    return m_rcItem.top;
}
RECT CControlUI::GetPadding() const {
    return m_rcPadding;
}

void CControlUI::SetPadding(RECT rcPadding) {
    m_rcPadding = rcPadding;
    NeedParentUpdate();
}

SIZE CControlUI::GetFixedXY() const {
    return m_cXY;
}

// The offset matters only while floating, so for other controls it is stored without a relayout.
void CControlUI::SetFixedXY(SIZE szXY) {
    m_cXY = szXY;
    if (!m_bFloat)
        return;
    NeedParentUpdate();
}

int CControlUI::GetFixedWidth() const {
    return m_cxyFixed.cx;
}

// Negative widths are ignored. The min and max setters below follow the same rule and do not check
// values against each other or against the fixed size.
void CControlUI::SetFixedWidth(int cx) {
    if (cx < 0)
        return;
    m_cxyFixed.cx = cx;
    NeedParentUpdate();
}

int CControlUI::GetFixedHeight() const {
    return m_cxyFixed.cy;
}

void CControlUI::SetFixedHeight(int cy) {
    if (cy < 0)
        return;
    m_cxyFixed.cy = cy;
    NeedParentUpdate();
}

int CControlUI::GetMinWidth() const {
    return m_cxyMin.cx;
}
void CControlUI::SetMinWidth(int cx) {
    if (cx < 0)
        return;
    m_cxyMin.cx = cx;
    NeedParentUpdate();
}
int CControlUI::GetMaxWidth() const {
    return m_cxyMax.cx;
}
void CControlUI::SetMaxWidth(int cx) {
    if (cx < 0)
        return;
    m_cxyMax.cx = cx;
    NeedParentUpdate();
}
int CControlUI::GetMinHeight() const {
    return m_cxyMin.cy;
}
void CControlUI::SetMinHeight(int cy) {
    if (cy < 0)
        return;
    m_cxyMin.cy = cy;
    NeedParentUpdate();
}
int CControlUI::GetMaxHeight() const {
    return m_cxyMax.cy;
}
void CControlUI::SetMaxHeight(int cy) {
    if (cy < 0)
        return;
    m_cxyMax.cy = cy;
    NeedParentUpdate();
}

CDuiString CControlUI::GetToolTip() const {
    return m_sToolTip;
}
// The sequence "<n>" becomes a line break; nothing is repainted, since the tip is not part of the
// painted control.
void CControlUI::SetToolTip(LPCTSTR pstrText) {
    CDuiString tip = pstrText;
    tip.Replace(L"<n>", L"\n");
    m_sToolTip = tip;
}

// Both the control's own flag and the flag its container sets through SetInternVisible must be on.
bool CControlUI::IsVisible() const {
    return m_bVisible && m_bInternVisible;
}

// The focus flag is cleared whether the control is shown or hidden. A hidden control that held the
// manager's focus gives it up. A relayout follows only when the effective visibility changed, so
// toggling a control whose container hid it does not relayout.
void CControlUI::SetVisible(bool bVisible) {
    if (m_bVisible == bVisible)
        return;
    bool was = IsVisible();
    m_bVisible = bVisible;
    if (m_bFocused)
        m_bFocused = false;
    if (!bVisible && m_pManager && m_pManager->GetFocus() == this)
        m_pManager->SetFocus(nullptr);
    if (IsVisible() != was)
        NeedParentUpdate();
}

// Neither relays out nor repaints; only the manager's focus is dropped when hiding.
void CControlUI::SetInternVisible(bool bVisible) {
    m_bInternVisible = bVisible;
    if (!bVisible && m_pManager && m_pManager->GetFocus() == this)
        m_pManager->SetFocus(nullptr);
}

bool CControlUI::IsEnabled() const {
    return m_bEnabled;
}

void CControlUI::SetEnabled(bool bEnable) {
    if (m_bEnabled == bEnable)
        return;
    m_bEnabled = bEnable;
    Invalidate();
}

bool CControlUI::IsMouseEnabled() const {
    return m_bMouseEnabled;
}
// These flags are stored with no repaint and no relayout.
void CControlUI::SetMouseEnabled(bool bEnabled) {
    m_bMouseEnabled = bEnabled;
}
bool CControlUI::IsKeyboardEnabled() const {
    return m_bKeyboardEnabled;
}
void CControlUI::SetKeyboardEnabled(bool bEnabled) {
    m_bKeyboardEnabled = bEnabled;
}
bool CControlUI::IsFocused() const {
    return m_bFocused;
}

void CControlUI::SetFocus() {
    if (m_pManager)
        m_pManager->SetFocus(this);
}

bool CControlUI::IsFloat() const {
    return m_bFloat;
}

void CControlUI::SetFloat(bool bFloat) {
    if (m_bFloat == bFloat)
        return;
    m_bFloat = bFloat;
    NeedParentUpdate();
}

// Each flag in uFlags is a filter. With UIFIND_HITTEST, pData must point to a POINT, and a control
// with the mouse off is never hit. UIFIND_UPDATETEST passes only controls with a layout pending.
// Proc decides the final result.
CControlUI* CControlUI::FindControl(FINDCONTROLPROC Proc, void* pData, UINT uFlags) {
    if ((uFlags & UIFIND_VISIBLE) && !IsVisible())
        return nullptr;
    if ((uFlags & UIFIND_ENABLED) && !IsEnabled())
        return nullptr;
    if ((uFlags & UIFIND_HITTEST) &&
        (!m_bMouseEnabled || !win::PtInRect(&m_rcItem, *static_cast<POINT*>(pData)))) {
        return nullptr;
    }
    if ((uFlags & UIFIND_UPDATETEST) && !m_bUpdateNeeded)
        return nullptr;
    return Proc(this, pData);
}

// Clips to each ancestor in turn, e.g. item {0,0,100,100} inside parent {50,50,200,200} gives
// {50,50,100,100}; if any ancestor does not overlap, nothing is repainted.
void CControlUI::Invalidate() {
    if (!IsVisible() || !m_pManager)
        return;
    RECT invalid = m_rcItem;
    // Only the part inside every parent shows.
    for (CControlUI* parent = m_pParent; parent; parent = parent->GetParent()) {
        RECT bounds = parent->GetPos();
        if (!win::IntersectRect(&invalid, &invalid, &bounds))
            return;
    }
    m_pManager->Invalidate(invalid);
}

// A hidden control does not mark itself for an update.
void CControlUI::NeedUpdate() {
    if (!IsVisible())
        return;
    m_bUpdateNeeded = true;
    Invalidate();
    if (m_pManager)
        m_pManager->NeedUpdate();
}

// A change of size or place moves siblings, so the parent lays out again; a control with no parent
// marks itself. The manager is told in any case, even when the parent, being hidden, skipped its
// own mark.
void CControlUI::NeedParentUpdate() {
    if (m_pParent) {
        m_pParent->NeedUpdate();
        m_pParent->Invalidate();
    } else {
        NeedUpdate();
    }
    if (m_pManager)
        m_pManager->NeedUpdate();
}

void CControlUI::Init() {
    DoInit();
}
void CControlUI::DoInit() {}

void CControlUI::Event(TEventUI& event) {
    DoEvent(event);
}

// Set-cursor events always end here with the arrow. Focus and timer events are consumed; a context
// menu is consumed only when the menu is on and a manager exists, and everything else goes to the
// parent.
void CControlUI::DoEvent(TEventUI& event) {
    if (ShowCursorFor(event, win::IDC_ARROW))
        return;
    if (event.Type == UIEVENT_SETFOCUS) {
        m_bFocused = true;
        Invalidate();
        return;
    }
    if (event.Type == UIEVENT_KILLFOCUS) {
        m_bFocused = false;
        Invalidate();
        return;
    }
    if (event.Type == UIEVENT_TIMER) {
        if (m_pManager)
            m_pManager->SendNotify(this, DUI_MSGTYPE_TIMER, event.wParam, event.lParam);
        return;
    }
    if (event.Type == UIEVENT_CONTEXTMENU) {
        if (IsContextMenuUsed() && m_pManager) {
            m_pManager->SendNotify(this, DUI_MSGTYPE_MENU, event.wParam, event.lParam);
            return;
        }
    }
    if (m_pParent)
        m_pParent->DoEvent(event);
}

void CControlUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
    // A null name or value is treated as an empty string.
    std::wstring name = pstrName ? pstrName : L"";
    LPCTSTR value = pstrValue ? pstrValue : L"";
    if (name == L"pos") {
        // Example: "10,5,60,25" gives offset (10,5), width 50 and height 20. A negative left or
        // top takes the right or bottom as the offset instead, and a negative difference is
        // rejected by the size setters.
        if (std::optional<RECT> rc = RectAttribute(this, pstrName, value)) {
            SetFixedXY(
                SIZE{rc->left >= 0 ? rc->left : rc->right, rc->top >= 0 ? rc->top : rc->bottom});
            SetFixedWidth(rc->right - rc->left);
            SetFixedHeight(rc->bottom - rc->top);
        }
    } else if (name == L"padding") {
        if (std::optional<RECT> rc = RectAttribute(this, pstrName, value))
            SetPadding(*rc);
    } else if (name == L"bkcolor" || name == L"bkcolor1") {
        if (std::optional<DWORD> color = ColorAttribute(this, pstrName, value))
            SetBkColor(*color);
    } else if (name == L"bkcolor2") {
        if (std::optional<DWORD> color = ColorAttribute(this, pstrName, value))
            SetBkColor2(*color);
    } else if (name == L"bkcolor3") {
        if (std::optional<DWORD> color = ColorAttribute(this, pstrName, value))
            SetBkColor3(*color);
    } else if (name == L"bordercolor") {
        if (std::optional<DWORD> color = ColorAttribute(this, pstrName, value))
            SetBorderColor(*color);
    } else if (name == L"focusbordercolor") {
        if (std::optional<DWORD> color = ColorAttribute(this, pstrName, value))
            SetFocusBorderColor(*color);
    } else if (name == L"bordersize") {
        // A value with a comma sets the four sides apart, otherwise one value is used for all of
        // them.
        if (std::wcschr(value, L',')) {
            if (std::optional<RECT> rc = RectAttribute(this, pstrName, value))
                SetBorderSize(*rc);
        } else if (std::optional<int> size = IntAttribute(this, pstrName, value, 0)) {
            SetBorderSize(*size);
        }
    } else if (name == L"leftbordersize" || name == L"topbordersize" ||
               name == L"rightbordersize" || name == L"bottombordersize") {
        if (std::optional<int> size = IntAttribute(this, pstrName, value, 0)) {
            RECT border = m_rcBorderSize;
            // The side is chosen by the first letter of the name; the other sides keep their
            // widths.
            LONG* side = name[0] == L'l'   ? &border.left
                         : name[0] == L't' ? &border.top
                         : name[0] == L'r' ? &border.right
                                           : &border.bottom;
            *side = *size;
            SetBorderSize(border);
        }
    } else if (name == L"borderround") {
        if (std::optional<SIZE> round = SizeAttribute(this, pstrName, value))
            SetBorderRound(*round);
    } else if (name == L"bkimage") {
        SetBkImage(PictureAttribute(this, pstrName, value));
    } else if (name == L"width" || name == L"height" || name == L"minwidth" ||
               name == L"minheight" || name == L"maxwidth" || name == L"maxheight") {
        if (std::optional<int> length = IntAttribute(this, pstrName, value, 0))
            SetLength(this, name, *length);
    } else if (name == L"name") {
        SetName(value);
    } else if (name == L"text") {
        SetText(value);
    } else if (name == L"tooltip") {
        SetToolTip(value);
    } else if (name == L"userdata") {
        SetUserData(value);
    } else if (SetBoolAttribute(this, pstrName, value,
                                {{L"enabled", &CControlUI::SetEnabled},
                                 {L"mouse", &CControlUI::SetMouseEnabled},
                                 {L"keyboard", &CControlUI::SetKeyboardEnabled},
                                 {L"visible", &CControlUI::SetVisible},
                                 {L"float", &CControlUI::SetFloat},
                                 {L"menu", &CControlUI::SetContextMenuUsed}})) {
        return;
    } else if (name == L"shortcut") {
        // Only the first character counts; an empty value sets the null character.
        SetShortcut(value[0]);
    } else if (name == L"virtualwnd") {
        SetVirtualWnd(value);
    } else {
        UnknownAttribute(this, pstrName, value);
    }
}

// Reads pairs of the form name="value", e.g. width="30" text="a b" calls SetAttribute twice.
// Parsing stops at the first malformed pair, but earlier pairs stay applied. A value cannot hold a
// double quote, because the next quote closes it. Leading spaces, tabs and newlines are skipped,
// but only spaces are trimmed from the end of a name.
CControlUI* CControlUI::ApplyAttributeList(LPCTSTR pstrList) {
    std::wstring list = pstrList ? pstrList : L"";
    size_t i = 0;
    while (i < list.size()) {
        while (i < list.size() && (list[i] == L' ' || list[i] == L'\t' || list[i] == L'\n')) ++i;
        size_t eq = list.find(L'=', i);
        if (eq == std::wstring::npos)
            break;
        std::wstring name = list.substr(i, eq - i);
        while (!name.empty() && name.back() == L' ') name.pop_back();
        i = eq + 1;
        while (i < list.size() && list[i] == L' ') ++i;
        if (i >= list.size() || list[i] != L'"')
            break;
        size_t close = list.find(L'"', i + 1);
        if (close == std::wstring::npos)
            break;
        std::wstring value = list.substr(i + 1, close - i - 1);
        i = close + 1;
        SetAttribute(name.c_str(), value.c_str());
    }
    return this;
}

// Returns the fixed size, whatever room is offered.
SIZE CControlUI::EstimateSize(SIZE) {
    return m_cxyFixed;
}

void CControlUI::DoPaint(HDC hDC, const RECT& rcPaint) {
    // m_rcPaint becomes the overlap of the paint area and the control; with no overlap nothing is
    // drawn.
    if (!win::IntersectRect(&m_rcPaint, &rcPaint, &m_rcItem))
        return;
    cairo_t* cr = win::GetCairo(hDC);
    bool round = cr && m_cxyBorderRound.cx > 0 && m_cxyBorderRound.cy > 0;
    if (round) {
        cairo_save(cr);
        double x = m_rcItem.left, y = m_rcItem.top;
        double w = m_rcItem.right - m_rcItem.left, h = m_rcItem.bottom - m_rcItem.top;
        // Each radius is half the border round, capped at half the size, e.g. a round of 40 on a
        // 30-wide control gives min(20, 15) = 15.
        double rx = std::min(m_cxyBorderRound.cx / 2.0, w / 2),
               ry = std::min(m_cxyBorderRound.cy / 2.0, h / 2);
        cairo_new_path(cr);
        AppendRoundRectPath(cr, x, y, w, h, rx, ry);
        cairo_clip(cr);
    }
    PaintBkColor(hDC);
    PaintBkImage(hDC);
    PaintStatusImage(hDC);
    PaintText(hDC);
    if (round)
        cairo_restore(cr);
    // The border is drawn after the clip is restored, so the rounded clip never cuts it.
    PaintBorder(hDC);
}

void CControlUI::PaintBkColor(HDC hDC) {
    // A color of 0 means no background. A gradient covers the whole m_rcItem, a solid color only
    // m_rcPaint; the third color is not used here.
    if (m_dwBackColor == 0)
        return;
    if (m_dwBackColor2 != 0) {
        CRenderEngine::DrawGradient(hDC, m_rcItem, m_dwBackColor, m_dwBackColor2, true, 16);
        return;
    }
    CRenderEngine::DrawColor(hDC, m_rcPaint, m_dwBackColor);
}

void CControlUI::PaintBkImage(HDC hDC) {
    if (m_sBkImage.empty())
        return;
    // An image that fails to draw is cleared, so later paints do not try it again.
    if (!DrawImage(hDC, m_sBkImage.c_str()))
        m_sBkImage.clear();
}

void CControlUI::PaintStatusImage(HDC) {}

bool CControlUI::ShowCursorFor(const TEventUI& event, const wchar_t* cursor) {
    if (event.Type != UIEVENT_SETCURSOR)
        return false;
    win::SetCursor(win::LoadCursorW(nullptr, cursor));
    return true;
}

// Enter sets the hot bit only when enabled, and leave clears it; both count as handled even when
// nothing changed.
bool CControlUI::TrackHot(const TEventUI& event, UINT& uState) {
    if (event.Type == UIEVENT_MOUSEENTER) {
        if (IsEnabled()) {
            uState |= UISTATE_HOT;
            Invalidate();
        }
        return true;
    }
    if (event.Type == UIEVENT_MOUSELEAVE) {
        if (uState & UISTATE_HOT) {
            uState &= ~UISTATE_HOT;
            Invalidate();
        }
        return true;
    }
    return false;
}

// Sets or clears only the focused and disabled bits to match the current state, and keeps all
// other bits.
UINT CControlUI::WithFocusAndEnabled(UINT uState) const {
    if (IsFocused())
        uState |= UISTATE_FOCUSED;
    else
        uState &= ~UISTATE_FOCUSED;
    if (!IsEnabled())
        uState |= UISTATE_DISABLED;
    else
        uState &= ~UISTATE_DISABLED;
    return uState;
}

bool CControlUI::DrawStateImage(HDC hDC, UINT uState, std::initializer_list<StateImage> choices,
                                CDuiString& normal) {
    // Only the first choice whose state bit is set and whose image is not empty is tried. If it
    // fails it is cleared, and drawing falls back to normal, not to later choices; a normal image
    // that fails is cleared too.
    for (const StateImage& c : choices) {
        if (!(uState & c.state) || c.image->empty())
            continue;
        if (DrawImage(hDC, c.image->c_str()))
            return true;
        c.image->clear();
        break;
    }
    if (normal.empty())
        return false;
    if (DrawImage(hDC, normal.c_str()))
        return true;
    normal.clear();
    return false;
}
void CControlUI::PaintText(HDC) {}

void CControlUI::PaintBorder(HDC hDC) {
    // The focus color wins only while focused and nonzero.
    DWORD color = (m_bFocused && m_dwFocusBorderColor) ? m_dwFocusBorderColor : m_dwBorderColor;
    if (color == 0)
        return;
    const RECT& b = m_rcBorderSize;
    // With rounded corners only the left width is used, at least 1.
    if (m_cxyBorderRound.cx > 0 || m_cxyBorderRound.cy > 0) {
        CRenderEngine::DrawRoundRect(hDC, m_rcItem, m_cxyBorderRound.cx, m_cxyBorderRound.cy,
                                     std::max<int>(1, b.left), color);
        return;
    }
    if (b.left == b.top && b.left == b.right && b.left == b.bottom) {
        if (b.left > 0)
            CRenderEngine::DrawRect(hDC, m_rcItem, b.left, color);
        return;
    }
    // Uneven sides are filled as strips inside the item, e.g. a left size of 2 on {0,0,100,50}
    // fills {0,0,2,50}; the corners are covered twice.
    const RECT& r = m_rcItem;
    if (b.left > 0)
        CRenderEngine::DrawColor(hDC, RECT{r.left, r.top, r.left + b.left, r.bottom}, color);
    if (b.top > 0)
        CRenderEngine::DrawColor(hDC, RECT{r.left, r.top, r.right, r.top + b.top}, color);
    if (b.right > 0)
        CRenderEngine::DrawColor(hDC, RECT{r.right - b.right, r.top, r.right, r.bottom}, color);
    if (b.bottom > 0)
        CRenderEngine::DrawColor(hDC, RECT{r.left, r.bottom - b.bottom, r.right, r.bottom}, color);
}

void CControlUI::DoPostPaint(HDC, const RECT&) {}

}  // namespace DuiLib
