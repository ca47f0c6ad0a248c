/*
 * Button, option and check box controls built on the label. CButtonUI keeps pushed, captured and
 * hot bits in m_uButtonState, driven by mouse and key events. Its Activate sends the click
 * notification, and its painting picks the background colour, state image, fore image and text
 * colour from those bits. COptionUI adds a selected state and an optional group, registered with
 * the paint manager, in which selecting one option deselects the others; its selected images and
 * colours are painted ahead of the button's own. SetAttribute passes names down from the most
 * derived class to CLabelUI, and each level handles its own names.
 */
#include "platform/duilib/ui_button.h"

#include <cwchar>

#include "platform/duilib/ui_parse.h"
#include "platform/duilib/ui_render.h"
#include "platform/win/ui/cursor.h"

namespace DuiLib {

namespace {

// The state colours of buttons and options ("hotbkcolor", "selectedtextcolor", ...).
void SetStateColor(CButtonUI* button, const std::wstring& name, std::optional<DWORD> color) {
    // A colour that failed to parse leaves the current colour unchanged.
    if (!color)
        return;
    if (name == L"hotbkcolor")
        button->SetHotBkColor(*color);
    else if (name == L"hottextcolor")
        button->SetHotTextColor(*color);
    else if (name == L"pushedtextcolor")
        button->SetPushedTextColor(*color);
    else if (name == L"focusedtextcolor")
        button->SetFocusedTextColor(*color);
    else if (auto* option = static_cast<COptionUI*>(button->GetInterface(L"Option"))) {
        if (name == L"selectedtextcolor")
            option->SetSelectedTextColor(*color);
        else
            option->SetSelectedBkColor(*color);
    }
}

}  // namespace

// ---- CButtonUI ----

CButtonUI::CButtonUI() {
    // Button text defaults to a single line, centred both ways.
    m_uTextStyle = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
}

LPCTSTR CButtonUI::GetClass() const {
    return L"ButtonUI";
}

void* CButtonUI::GetInterface(LPCTSTR pstrName) {
    return IsInterface(pstrName, L"Button") ? this : CLabelUI::GetInterface(pstrName);
}

UINT CButtonUI::GetControlFlags() const {
    // The button is a tab stop only while keyboard input is enabled, and asks for the cursor only
    // while enabled.
    return (IsKeyboardEnabled() ? UIFLAG_TABSTOP : 0) | (IsEnabled() ? UIFLAG_SETCURSOR : 0);
}

bool CButtonUI::Activate() {
    // When the base Activate refuses, no click notification is sent.
    if (!CControlUI::Activate())
        return false;
    if (m_pManager)
        m_pManager->SendNotify(this, DUI_MSGTYPE_CLICK);
    return true;
}

void CButtonUI::SetEnabled(bool bEnable) {
    CControlUI::SetEnabled(bEnable);
    // Disabling clears every state bit, so a button disabled while pushed or hot does not stay
    // drawn that way.
    if (!IsEnabled())
        m_uButtonState = 0;
}

void CButtonUI::DoEvent(TEventUI& event) {
    // The shared handlers see the event first; when any of them returns true, the button does no
    // more with it.
    if (PassOnMouse(event) || TrackHot(event, m_uButtonState) ||
        ShowCursorFor(event, win::IDC_HAND)) {
        return;
    }
    switch (event.Type) {
        case UIEVENT_KEYDOWN:
            // Space or Return activates only while keyboard input is enabled; otherwise the key
            // goes on to the label.
            if (IsKeyboardEnabled() &&
                (event.chKey == win::VK_SPACE || event.chKey == win::VK_RETURN)) {
                Activate();
                return;
            }
            break;
        case UIEVENT_BUTTONDOWN:
        case UIEVENT_DBLCLICK:
            // A double click counts as a press. A press outside the button, or on a disabled one,
            // is still consumed here.
            if (win::PtInRect(&m_rcItem, event.ptMouse) && IsEnabled()) {
                m_uButtonState |= UISTATE_PUSHED | UISTATE_CAPTURED;
                Invalidate();
            }
            return;
        case UIEVENT_MOUSEMOVE:
            // While captured, the pushed bit follows the pointer: dragging out shows the button
            // released, and dragging back in shows it pushed again.
            if (m_uButtonState & UISTATE_CAPTURED) {
                if (win::PtInRect(&m_rcItem, event.ptMouse))
                    m_uButtonState |= UISTATE_PUSHED;
                else
                    m_uButtonState &= ~UISTATE_PUSHED;
                Invalidate();
            }
            return;
        case UIEVENT_BUTTONUP:
            if (m_uButtonState & UISTATE_CAPTURED) {
                bool inside = win::PtInRect(&m_rcItem, event.ptMouse) != FALSE;
                // Releasing outside the button clears the press without a click.
                m_uButtonState &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
                Invalidate();
                // Last: a click handler may end the window and this button.
                if (inside)
                    Activate();
            }
            return;
        case UIEVENT_CONTEXTMENU:
            // The menu notification carries the event's wParam and lParam unchanged.
            if (IsContextMenuUsed() && m_pManager) {
                m_pManager->SendNotify(this, DUI_MSGTYPE_MENU, event.wParam, event.lParam);
            }
            return;
        default:
            break;
    }
    CLabelUI::DoEvent(event);
}

LPCTSTR CButtonUI::GetNormalImage() {
    return m_sNormalImage.c_str();
}
void CButtonUI::SetNormalImage(LPCTSTR pStrImage) {
    m_sNormalImage = pStrImage;
    Invalidate();
}
LPCTSTR CButtonUI::GetHotImage() {
    return m_sHotImage.c_str();
}
void CButtonUI::SetHotImage(LPCTSTR pStrImage) {
    m_sHotImage = pStrImage;
    Invalidate();
}
LPCTSTR CButtonUI::GetPushedImage() {
    return m_sPushedImage.c_str();
}
void CButtonUI::SetPushedImage(LPCTSTR pStrImage) {
    m_sPushedImage = pStrImage;
    Invalidate();
}
LPCTSTR CButtonUI::GetFocusedImage() {
    return m_sFocusedImage.c_str();
}
void CButtonUI::SetFocusedImage(LPCTSTR pStrImage) {
    m_sFocusedImage = pStrImage;
    Invalidate();
}
LPCTSTR CButtonUI::GetDisabledImage() {
    return m_sDisabledImage.c_str();
}
void CButtonUI::SetDisabledImage(LPCTSTR pStrImage) {
    m_sDisabledImage = pStrImage;
    Invalidate();
}
LPCTSTR CButtonUI::GetForeImage() {
    return m_sForeImage.c_str();
}
void CButtonUI::SetForeImage(LPCTSTR pStrImage) {
    m_sForeImage = pStrImage;
    Invalidate();
}
LPCTSTR CButtonUI::GetHotForeImage() {
    return m_sHotForeImage.c_str();
}
void CButtonUI::SetHotForeImage(LPCTSTR pStrImage) {
    m_sHotForeImage = pStrImage;
    Invalidate();
}

// Unlike the image setters, the colour setters do not invalidate; a new colour shows at the next
// repaint.
void CButtonUI::SetHotBkColor(DWORD dwColor) {
    m_dwHotBkColor = dwColor;
}
void CButtonUI::SetHotTextColor(DWORD dwColor) {
    m_dwHotTextColor = dwColor;
}
void CButtonUI::SetPushedTextColor(DWORD dwColor) {
    m_dwPushedTextColor = dwColor;
}
void CButtonUI::SetFocusedTextColor(DWORD dwColor) {
    m_dwFocusedTextColor = dwColor;
}

SIZE CButtonUI::EstimateSize(SIZE szAvailable) {
    return CLabelUI::EstimateSize(szAvailable);
}

void CButtonUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
    std::wstring name = pstrName ? pstrName : L"";
    // Picture attributes are tried first; SetPictureAttribute returns true when it handled the
    // name.
    if (SetPictureAttribute(this, pstrName, pstrValue,
                            {{L"normalimage", &CButtonUI::SetNormalImage},
                             {L"hotimage", &CButtonUI::SetHotImage},
                             {L"pushedimage", &CButtonUI::SetPushedImage},
                             {L"focusedimage", &CButtonUI::SetFocusedImage},
                             {L"disabledimage", &CButtonUI::SetDisabledImage},
                             {L"foreimage", &CButtonUI::SetForeImage},
                             {L"hotforeimage", &CButtonUI::SetHotForeImage}}))
        return;
    if (name == L"hotbkcolor" || name == L"hottextcolor" || name == L"pushedtextcolor" ||
        name == L"focusedtextcolor")
        SetStateColor(this, name, ColorAttribute(this, pstrName, pstrValue));
    else
        CLabelUI::SetAttribute(pstrName, pstrValue);
}

void CButtonUI::PaintText(HDC hDC) {
    if (m_sText.empty() || !m_pManager)
        return;
    // The focus and enabled bits are refreshed in the stored state before the colour is chosen.
    m_uButtonState = WithFocusAndEnabled(m_uButtonState);
    DWORD color = m_dwTextColor;
    // The priority is pushed, then hot, then focused, and a colour of 0 counts as unset: pushed
    // and hot with no pushed colour gives the hot colour.
    if ((m_uButtonState & UISTATE_PUSHED) && m_dwPushedTextColor)
        color = m_dwPushedTextColor;
    else if ((m_uButtonState & UISTATE_HOT) && m_dwHotTextColor)
        color = m_dwHotTextColor;
    else if ((m_uButtonState & UISTATE_FOCUSED) && m_dwFocusedTextColor)
        color = m_dwFocusedTextColor;
    DrawLabelText(hDC, TextColorFor(color));
}

void CButtonUI::PaintStatusImage(HDC hDC) {
    m_uButtonState = WithFocusAndEnabled(m_uButtonState);

    // The hot background is painted under the state image.
    if ((m_uButtonState & UISTATE_HOT) && m_dwHotBkColor) {
        CRenderEngine::DrawColor(hDC, m_rcPaint, m_dwHotBkColor);
    }
    DrawStateImage(hDC, m_uButtonState,
                   {{UISTATE_DISABLED, &m_sDisabledImage},
                    {UISTATE_PUSHED, &m_sPushedImage},
                    {UISTATE_HOT, &m_sHotImage},
                    {UISTATE_FOCUSED, &m_sFocusedImage}},
                   m_sNormalImage);
    // The hot fore image replaces the plain one only while hot and only when it is set.
    const CDuiString& fore = ((m_uButtonState & UISTATE_HOT) && !m_sHotForeImage.empty())
                                 ? m_sHotForeImage
                                 : m_sForeImage;
    if (!fore.empty())
        DrawImage(hDC, fore.c_str());
}

// ---- COptionUI ----

COptionUI::~COptionUI() {
    // Leaving the group on destruction keeps the manager's group list from holding this option.
    if (!m_sGroupName.empty() && m_pManager)
        m_pManager->RemoveOptionGroup(m_sGroupName.c_str(), this);
}

LPCTSTR COptionUI::GetClass() const {
    return L"OptionUI";
}

void* COptionUI::GetInterface(LPCTSTR pstrName) {
    return IsInterface(pstrName, L"Option") ? this : CButtonUI::GetInterface(pstrName);
}

void COptionUI::SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit) {
    // The group is registered with the new manager as soon as there is one.
    CControlUI::SetManager(pManager, pParent, bInit);
    if (m_pManager && !m_sGroupName.empty())
        m_pManager->AddOptionGroup(m_sGroupName.c_str(), this);
}

LPCTSTR COptionUI::GetGroup() const {
    return m_sGroupName.c_str();
}

void COptionUI::SetGroup(LPCTSTR pStrGroupName) {
    CDuiString name = pStrGroupName;
    // Setting the same group again does nothing; otherwise the option leaves the old group before
    // joining the new one.
    if (name == m_sGroupName)
        return;
    if (!m_sGroupName.empty() && m_pManager)
        m_pManager->RemoveOptionGroup(m_sGroupName.c_str(), this);
    m_sGroupName = name;
    if (!m_sGroupName.empty() && m_pManager)
        m_pManager->AddOptionGroup(m_sGroupName.c_str(), this);
    Selected(m_bSelected);
}

bool COptionUI::IsSelected() const {
    return m_bSelected;
}

void COptionUI::Selected(bool bSelected, bool bTriggerEvent) {
    // An unchanged state sends no notification and repaints nothing.
    if (m_bSelected == bSelected)
        return;
    m_bSelected = bSelected;
    if (m_bSelected)
        m_uButtonState |= UISTATE_SELECTED;
    else
        m_uButtonState &= ~UISTATE_SELECTED;
    if (m_pManager) {
        if (!m_sGroupName.empty()) {
            if (m_bSelected) {
                if (CStdPtrArray* group = m_pManager->GetOptionGroup(m_sGroupName.c_str())) {
                    // The loop runs over a copy of the group, so changes made to the group during
                    // the loop do not affect it.
                    CStdPtrArray others = *group;
                    for (int i = 0; i < others.GetSize(); ++i) {
                        auto* option = static_cast<COptionUI*>(others.GetAt(i));
                        // A grouped option being deselected sends no notification of its own, so
                        // only the newly selected option reports, with wParam 1.
                        if (option != this)
                            option->Selected(false, bTriggerEvent);
                    }
                }
                if (bTriggerEvent)
                    m_pManager->SendNotify(this, DUI_MSGTYPE_SELECTCHANGED, 1, 0);
            }
        } else if (bTriggerEvent) {
            // An ungrouped option reports both changes, with wParam 1 for selected and 0 for
            // cleared.
            m_pManager->SendNotify(this, DUI_MSGTYPE_SELECTCHANGED, m_bSelected ? 1 : 0, 0);
        }
    }
    Invalidate();
}

bool COptionUI::Activate() {
    if (!CButtonUI::Activate())
        return false;
    // Clicking a grouped option that is already selected keeps it selected; an ungrouped option
    // toggles.
    if (!m_sGroupName.empty())
        Selected(true);
    else
        Selected(!m_bSelected);
    return true;
}

void COptionUI::SetEnabled(bool bEnable) {
    CControlUI::SetEnabled(bEnable);
    // Disabling keeps only the selected bit, so a selected option still paints as selected.
    if (!IsEnabled())
        m_uButtonState = m_bSelected ? UISTATE_SELECTED : 0;
}

LPCTSTR COptionUI::GetSelectedImage() {
    return m_sSelectedImage.c_str();
}
void COptionUI::SetSelectedImage(LPCTSTR pStrImage) {
    m_sSelectedImage = pStrImage;
    Invalidate();
}
LPCTSTR COptionUI::GetSelectedHotImage() {
    return m_sSelectedHotImage.c_str();
}
void COptionUI::SetSelectedHotImage(LPCTSTR pStrImage) {
    m_sSelectedHotImage = pStrImage;
    Invalidate();
}
void COptionUI::SetSelectedTextColor(DWORD dwTextColor) {
    m_dwSelectedTextColor = dwTextColor;
}
DWORD COptionUI::GetSelectedTextColor() {
    return m_dwSelectedTextColor;
}
void COptionUI::SetSelectedBkColor(DWORD dwBkColor) {
    m_dwSelectedBkColor = dwBkColor;
}
DWORD COptionUI::GetSelectBkColor() {
    return m_dwSelectedBkColor;
}
LPCTSTR COptionUI::GetForeImage() {
    return m_sForeImage.c_str();
}
void COptionUI::SetForeImage(LPCTSTR pStrImage) {
    m_sForeImage = pStrImage;
    Invalidate();
}

SIZE COptionUI::EstimateSize(SIZE szAvailable) {
    return CButtonUI::EstimateSize(szAvailable);
}

void COptionUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
    std::wstring name = pstrName ? pstrName : L"";
    if (name == L"group")
        SetGroup(pstrValue);
    else if (name == L"selected")
        Selected(ParseBool(pstrValue));
    else if (name == L"selectedtextcolor" || name == L"selectedbkcolor")
        SetStateColor(this, name, ColorAttribute(this, pstrName, pstrValue));
    else if (!SetPictureAttribute(this, pstrName, pstrValue,
                                  {{L"selectedimage", &COptionUI::SetSelectedImage},
                                   {L"selectedhotimage", &COptionUI::SetSelectedHotImage},
                                   {L"foreimage", &COptionUI::SetForeImage}}))
        CButtonUI::SetAttribute(pstrName, pstrValue);
}

void COptionUI::PaintStatusImage(HDC hDC) {
    if (m_bSelected) {
        if (m_dwSelectedBkColor)
            CRenderEngine::DrawColor(hDC, m_rcPaint, m_dwSelectedBkColor);
        CDuiString* image = ((m_uButtonState & UISTATE_HOT) && !m_sSelectedHotImage.empty())
                                ? &m_sSelectedHotImage
                                : &m_sSelectedImage;
        if (!image->empty()) {
            // When the selected image draws, the button's own state painting is skipped entirely.
            if (DrawImage(hDC, image->c_str())) {
                if (!m_sForeImage.empty())
                    DrawImage(hDC, m_sForeImage.c_str());
                return;
            }
            // An image that failed to draw is cleared, so later paints fall back to the button's
            // images without trying it again.
            image->clear();
        }
    }
    CButtonUI::PaintStatusImage(hDC);
    if (!m_sForeImage.empty())
        DrawImage(hDC, m_sForeImage.c_str());
}

void COptionUI::PaintText(HDC hDC) {
    // The selected colour replaces the base text colour only for this call, so the button's
    // pushed, hot and focused colours still take precedence over it.
    if (m_bSelected && m_dwSelectedTextColor) {
        DWORD saved = m_dwTextColor;
        m_dwTextColor = m_dwSelectedTextColor;
        CButtonUI::PaintText(hDC);
        m_dwTextColor = saved;
        return;
    }
    CButtonUI::PaintText(hDC);
}

LPCTSTR CCheckBoxUI::GetClass() const {
    return L"CheckBoxUI";
}

void* CCheckBoxUI::GetInterface(LPCTSTR pstrName) {
    // Anything other than CheckBox falls back to the option's chain, so a check box also answers
    // to Option and Button.
    return IsInterface(pstrName, L"CheckBox") ? this : COptionUI::GetInterface(pstrName);
}

}  // namespace DuiLib
