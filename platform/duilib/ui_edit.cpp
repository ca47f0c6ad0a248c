/*
 * Keeps an edit field's text, selection and input limits in the control and draws them itself, or
 * hosts a GTK entry through CNativeEditor while a focused field is clicked. m_sText is the copy
 * both paths share: SetText and ApplyTextChange push it into the entry, OnEntryChanged pulls the
 * entry's edits back, and EndNativeEdit copies the entry's final text and caret back before
 * dropping the editor. m_bSyncing marks the control's own writes to the entry so the "changed"
 * handler ignores them. Filter applies the number-only and length rules to caller text,
 * drawn-field typing and entry changes.
 */
#include "platform/duilib/ui_edit.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <cwctype>

#include "platform/duilib/ui_native_editor.h"
#include "platform/duilib/ui_parse.h"
#include "platform/duilib/ui_render.h"
#include "platform/duilib/ui_text.h"
#include "platform/win/ui/cursor.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/native.h"

namespace DuiLib {

// Defaults to one vertically centred, left-aligned line with 4 px side and 3 px top and bottom
// padding on an opaque white background.
CEditUI::CEditUI() {
    m_uTextStyle = DT_SINGLELINE | DT_VCENTER | DT_LEFT;
    m_rcTextPadding = RECT{4, 3, 4, 3};
    m_dwBackColor = 0xFFFFFFFF;
}

LPCTSTR CEditUI::GetClass() const {
    return L"EditUI";
}

void* CEditUI::GetInterface(LPCTSTR pstrName) {
    return IsInterface(pstrName, L"Edit") ? this : CLabelUI::GetInterface(pstrName);
}

// A disabled edit falls back to the base flags, so it gets neither the I-beam cursor nor a tab
// stop.
UINT CEditUI::GetControlFlags() const {
    if (!IsEnabled())
        return CControlUI::GetControlFlags();
    return UIFLAG_SETCURSOR | UIFLAG_TABSTOP;
}

// Disabling clears the hot and pushed state and ends any native edit, which first copies the typed
// text back into m_sText.
void CEditUI::SetEnabled(bool bEnable) {
    CControlUI::SetEnabled(bEnable);
    if (!IsEnabled()) {
        m_uButtonState = 0;
        EndNativeEdit();
    }
}

// Digits are checked before the length, so the limit counts only kept characters. With number-only
// set and a limit of 3, "a12b34" becomes "123". With a limit of zero nothing is kept.
CDuiString CEditUI::Filter(const CDuiString& text) const {
    CDuiString out;
    for (wchar_t c : text) {
        if (m_bNumberOnly && !(c >= L'0' && c <= L'9'))
            continue;
        if (out.size() >= m_uMaxChar)
            break;
        out.push_back(c);
    }
    return out;
}

// Sets the text without a TEXTCHANGED notification and collapses the selection to the end. The
// m_bSyncing guard keeps OnEntryChanged from treating this write as typing.
void CEditUI::SetText(LPCTSTR pstrText) {
    CDuiString text = Filter(CDuiString(pstrText));
    m_sText = text;
    m_nSelStart = m_nSelEnd = static_cast<long>(m_sText.size());
    GtkWidget* entry = GetNativeEntry();
    if (entry && !m_bSyncing) {
        m_bSyncing = true;
        gtk_entry_set_text(GTK_ENTRY(entry), ToUtf8(m_sText).c_str());
        // Position -1 puts the GTK cursor at the end, matching m_nSelStart and m_nSelEnd.
        gtk_editable_set_position(GTK_EDITABLE(entry), -1);
        m_bSyncing = false;
    }
    Invalidate();
}

CDuiString CEditUI::GetText() const {
    return m_sText;
}

// Existing text is not trimmed here; the new limit applies from the next change.
void CEditUI::SetMaxChar(UINT uMax) {
    m_uMaxChar = uMax;
    if (GtkWidget* entry = GetNativeEntry())
        gtk_entry_set_max_length(GTK_ENTRY(entry), static_cast<gint>(uMax));
}

void CEditUI::SetReadOnly(bool bReadOnly) {
    m_bReadOnly = bReadOnly;
    if (GtkWidget* entry = GetNativeEntry())
        gtk_editable_set_editable(GTK_EDITABLE(entry), !bReadOnly);
    Invalidate();
}

void CEditUI::SetPasswordMode(bool bPasswordMode) {
    m_bPasswordMode = bPasswordMode;
    if (GtkWidget* entry = GetNativeEntry())
        gtk_entry_set_visibility(GTK_ENTRY(entry), !bPasswordMode);
    Invalidate();
}

void CEditUI::SetPasswordChar(TCHAR cPasswordChar) {
    m_cPasswordChar = cPasswordChar;
    Invalidate();
}

// Neither the current text nor a running entry's input purpose is changed; the purpose is set on
// the next StartNativeEdit.
void CEditUI::SetNumberOnly(bool bNumberOnly) {
    m_bNumberOnly = bNumberOnly;
}

LPCTSTR CEditUI::GetNormalImage() {
    return m_sNormalImage.c_str();
}
void CEditUI::SetNormalImage(LPCTSTR pStrImage) {
    m_sNormalImage = pStrImage;
    Invalidate();
}
LPCTSTR CEditUI::GetHotImage() {
    return m_sHotImage.c_str();
}
void CEditUI::SetHotImage(LPCTSTR pStrImage) {
    m_sHotImage = pStrImage;
    Invalidate();
}
LPCTSTR CEditUI::GetFocusedImage() {
    return m_sFocusedImage.c_str();
}
void CEditUI::SetFocusedImage(LPCTSTR pStrImage) {
    m_sFocusedImage = pStrImage;
    Invalidate();
}
LPCTSTR CEditUI::GetDisabledImage() {
    return m_sDisabledImage.c_str();
}
void CEditUI::SetDisabledImage(LPCTSTR pStrImage) {
    m_sDisabledImage = pStrImage;
    Invalidate();
}
void CEditUI::SetNativeEditBkColor(DWORD dwBkColor) {
    m_dwEditbkColor = dwBkColor;
}

// Any out-of-range position, including -1, becomes the text length, and the start may lie after
// the end. For "abc", SetSel(1, 9) selects 1..3.
void CEditUI::SetSel(long nStartChar, long nEndChar) {
    long length = static_cast<long>(m_sText.size());
    if (nStartChar < 0 || nStartChar > length)
        nStartChar = length;
    if (nEndChar < 0 || nEndChar > length)
        nEndChar = length;
    m_nSelStart = nStartChar;
    m_nSelEnd = nEndChar;
    if (GtkWidget* entry = GetNativeEntry())
        gtk_editable_select_region(GTK_EDITABLE(entry), nStartChar, nEndChar);
}

void CEditUI::SetSelAll() {
    SetSel(0, -1);
}

// Splices the text between the two ordered ends, puts the caret after the inserted text and then
// filters the whole result. The caret is clamped because Filter may shorten the text: in "12345"
// with number-only, replacing 1..2 with "xy" gives "1345" and a caret of min(3, 4) = 3.
void CEditUI::SetReplaceSel(LPCTSTR lpszReplace) {
    long a = std::min(m_nSelStart, m_nSelEnd);
    long b = std::max(m_nSelStart, m_nSelEnd);
    CDuiString text = m_sText.substr(0, static_cast<size_t>(a)) + CDuiString(lpszReplace) +
                      m_sText.substr(static_cast<size_t>(b));
    long caret = a + static_cast<long>(CDuiString(lpszReplace).size());
    ApplyTextChange(Filter(text));
    m_nSelStart = m_nSelEnd = std::min(caret, static_cast<long>(m_sText.size()));
}

// The entry is the font height plus 6 (20 without a manager), clamped between 1 and the padded
// inner height, and centred in it. For a 30 px item with 3 px padding and a 16 px font, inner is
// 24, height 22, and the top sits 4 px below the item.
RECT CEditUI::EntryRect() const {
    RECT rc = m_rcItem;
    rc.left += m_rcTextPadding.left;
    rc.right -= m_rcTextPadding.right;
    int height = m_pManager ? m_pManager->GetFontInfo(m_iFont)->tmHeight + 6 : 20;
    int inner = (m_rcItem.bottom - m_rcItem.top) - m_rcTextPadding.top - m_rcTextPadding.bottom;
    height = std::min(std::max(height, 1), std::max(inner, 1));
    rc.top = m_rcItem.top + m_rcTextPadding.top + (inner - height) / 2;
    rc.bottom = rc.top + height;
    return rc;
}

// Text changed by typing or by a caller: one notification per change.
void CEditUI::ApplyTextChange(const CDuiString& text) {
    if (text == m_sText)
        return;
    m_sText = text;
    GtkWidget* entry = GetNativeEntry();
    if (entry && !m_bSyncing) {
        m_bSyncing = true;
        gtk_entry_set_text(GTK_ENTRY(entry), ToUtf8(m_sText).c_str());
        m_bSyncing = false;
    }
    Invalidate();
    if (m_pManager)
        m_pManager->SendNotify(this, DUI_MSGTYPE_TEXTCHANGED);
}

// Code 8 is backspace: it removes the selection, or the character before a collapsed caret, and
// does nothing at position 0. Other control characters and DEL are dropped.
void CEditUI::InsertTyped(wchar_t ch) {
    if (m_bReadOnly)
        return;
    if (ch == 8) {
        long a = std::min(m_nSelStart, m_nSelEnd);
        long b = std::max(m_nSelStart, m_nSelEnd);
        if (a == b && a > 0)
            --a;
        if (a == b)
            return;
        CDuiString text =
            m_sText.substr(0, static_cast<size_t>(a)) + m_sText.substr(static_cast<size_t>(b));
        ApplyTextChange(text);
        m_nSelStart = m_nSelEnd = a;
        return;
    }
    if (ch < 32 || ch == 127)
        return;
    if (m_bNumberOnly && !(ch >= L'0' && ch <= L'9'))
        return;
    wchar_t buf[2] = {ch, 0};
    long a = std::min(m_nSelStart, m_nSelEnd);
    long b = std::max(m_nSelStart, m_nSelEnd);
    // The limit counts the text left after the selection is removed. With a limit of 5, a
    // 5-character text and 2 selected, 3 < 5, so the key replaces the selection.
    if (m_sText.size() - static_cast<size_t>(b - a) >= m_uMaxChar)
        return;
    m_nSelStart = a;
    m_nSelEnd = b;
    SetReplaceSel(buf);
}

void CEditUI::StartNativeEdit() {
    // Only one editor at a time, and only for a visible, enabled control the manager can host an
    // entry for.
    if (m_editor || !IsVisible() || !IsEnabled() || !CNativeEditor::Possible(m_pManager))
        return;
    GtkWidget* entry = gtk_entry_new();
    gtk_entry_set_has_frame(GTK_ENTRY(entry), FALSE);
    gtk_entry_set_max_length(GTK_ENTRY(entry), static_cast<gint>(m_uMaxChar));
    gtk_entry_set_visibility(GTK_ENTRY(entry), !m_bPasswordMode);
    gtk_entry_set_invisible_char(GTK_ENTRY(entry), m_cPasswordChar);
    gtk_editable_set_editable(GTK_EDITABLE(entry), !m_bReadOnly);
    if (m_bNumberOnly)
        gtk_entry_set_input_purpose(GTK_ENTRY(entry), GTK_INPUT_PURPOSE_DIGITS);
    if (m_uTextStyle & DT_CENTER)
        gtk_entry_set_alignment(GTK_ENTRY(entry), 0.5f);
    // Checked after DT_CENTER, so right alignment wins if both bits are set.
    if (m_uTextStyle & DT_RIGHT)
        gtk_entry_set_alignment(GTK_ENTRY(entry), 1.0f);
    m_bSyncing = true;
    gtk_entry_set_text(GTK_ENTRY(entry), ToUtf8(m_sText).c_str());
    m_bSyncing = false;
    // No frame of its own: the control draws it.
    char back[64];
    // Only the low 24 bits are used; the alpha byte is dropped, as CSS hex takes RGB.
    std::snprintf(back, sizeof(back), "background: #%06x; ", m_dwEditbkColor & 0xFFFFFF);
    std::string css = std::string(back) +
                      "border: none; box-shadow: none; outline: none; min-height: 0; padding: 0 "
                      "2px; margin: 0;";
    // Enter is "return", from "activate"; Alt+F4 reaches the window, Tab and
    // Esc stay out of the entry.
    m_editor = std::make_unique<CNativeEditor>(
        [this] { EndNativeEdit(); },
        [this](UINT vk, bool alt) {
            // Alt+F4 is re-sent to the paint window as WM_SYSKEYDOWN with bit 29 set, the flag for
            // Alt held, so the window can close. A true result keeps Tab and Esc out of the entry.
            if (alt && vk == win::VK_F4) {
                win::SendMessageW(m_pManager->GetPaintWindow(), win::WM_SYSKEYDOWN, vk, 1 << 29);
                return true;
            }
            return vk == win::VK_TAB || vk == win::VK_ESCAPE;
        });
    m_editor->Connect(entry, "changed", G_CALLBACK(OnEntryChanged), this);
    m_editor->Connect(entry, "activate", G_CALLBACK(OnEntryActivate), this);
    m_editor->Start(m_pManager, entry, m_iFont, TextColorFor(m_dwTextColor), css, EntryRect());
    // Restores the control's selection in the fresh entry so the caret stays where the drawn field
    // had it.
    gtk_editable_select_region(GTK_EDITABLE(entry), m_nSelStart, m_nSelEnd);
    Invalidate();
}

// Does nothing without an entry. The text is copied as the entry holds it, with no TEXTCHANGED,
// since OnEntryChanged already reported each edit; the GTK cursor becomes a collapsed selection.
void CEditUI::EndNativeEdit() {
    GtkWidget* entry = GetNativeEntry();
    if (!entry)
        return;
    // What was typed stays with the control.
    m_sText = FromUtf8(gtk_entry_get_text(GTK_ENTRY(entry)));
    m_nSelStart = m_nSelEnd = gtk_editable_get_position(GTK_EDITABLE(entry));
    m_editor.reset();
    Invalidate();
}

// GTK callback; self is the control passed to Connect. Text the filter rejects is written back
// under m_bSyncing so this handler does not run again on its own write, and TEXTCHANGED goes out
// only when m_sText really changes.
void CEditUI::OnEntryChanged(GtkWidget* entry, void* self) {
    auto* edit = static_cast<CEditUI*>(self);
    if (edit->m_bSyncing)
        return;
    CDuiString typed = FromUtf8(gtk_entry_get_text(GTK_ENTRY(entry)));
    CDuiString clean = edit->Filter(typed);
    if (clean != typed) {
        // Refuse what a number-only edit cannot hold.
        edit->m_bSyncing = true;
        gtk_entry_set_text(GTK_ENTRY(entry), ToUtf8(clean).c_str());
        edit->m_bSyncing = false;
    }
    if (clean == edit->m_sText)
        return;
    edit->m_sText = clean;
    if (edit->m_pManager)
        edit->m_pManager->SendNotify(edit, DUI_MSGTYPE_TEXTCHANGED);
}

// Enter in the entry raises "activate", reported as a RETURN notification.
void CEditUI::OnEntryActivate(GtkWidget*, void* self) {
    auto* edit = static_cast<CEditUI*>(self);
    if (edit->m_pManager)
        edit->m_pManager->SendNotify(edit, DUI_MSGTYPE_RETURN);
}

// Moves a running entry with the control so it stays over the drawn frame.
void CEditUI::SetPos(RECT rc, bool bNeedInvalidate) {
    CControlUI::SetPos(rc, bNeedInvalidate);
    if (m_editor)
        m_editor->Move(EntryRect());
}

// Without a fixed height, the height is the font height plus 8 and the fixed width is kept.
SIZE CEditUI::EstimateSize(SIZE szAvailable) {
    if (m_cxyFixed.cy == 0 && m_pManager) {
        return SIZE{m_cxyFixed.cx, m_pManager->GetFontInfo(m_iFont)->tmHeight + 8};
    }
    return CControlUI::EstimateSize(szAvailable);
}

// Printable characters go in at the GTK cursor, and the entry's "changed" signal then runs them
// through OnEntryChanged and Filter. Backspace removes the character before the cursor, not a GTK
// selection.
void CEditUI::TypeIntoEntry(GtkWidget* entry, wchar_t ch) {
    if (ch == L'\r') {
        if (m_pManager)
            m_pManager->SendNotify(this, DUI_MSGTYPE_RETURN);
    } else if (ch >= 32 && !m_bReadOnly) {
        std::string utf8 = ToUtf8(std::wstring(1, ch));
        gint pos = gtk_editable_get_position(GTK_EDITABLE(entry));
        gtk_editable_insert_text(GTK_EDITABLE(entry), utf8.c_str(), -1, &pos);
        gtk_editable_set_position(GTK_EDITABLE(entry), pos);
    } else if (ch == 8 && !m_bReadOnly) {
        gint pos = gtk_editable_get_position(GTK_EDITABLE(entry));
        if (pos > 0)
            gtk_editable_delete_text(GTK_EDITABLE(entry), pos - 1, pos);
    }
}

// Enter raises RETURN on both paths; without an entry, the other characters go to InsertTyped.
void CEditUI::OnCharTyped(wchar_t ch) {
    if (GtkWidget* entry = GetNativeEntry()) {
        // Typed through the window (tests, other code): into the entry.
        TypeIntoEntry(entry, ch);
        return;
    }
    if (ch == L'\r') {
        if (m_pManager)
            m_pManager->SendNotify(this, DUI_MSGTYPE_RETURN);
        return;
    }
    InsertTyped(ch);
}

// The caret keys and Delete of the drawn field (no native entry).
void CEditUI::OnKeyDown(wchar_t key) {
    switch (key) {
        case win::VK_LEFT:
            m_nSelStart = m_nSelEnd = std::max(0L, m_nSelEnd - 1);
            break;
        case win::VK_RIGHT:
            m_nSelStart = m_nSelEnd = std::min(static_cast<long>(m_sText.size()), m_nSelEnd + 1);
            break;
        case win::VK_HOME:
            m_nSelStart = m_nSelEnd = 0;
            break;
        case win::VK_END:
            m_nSelStart = m_nSelEnd = static_cast<long>(m_sText.size());
            break;
        case win::VK_DELETE:
            if (!m_bReadOnly && m_nSelEnd < static_cast<long>(m_sText.size())) {
                if (m_nSelStart == m_nSelEnd)
                    ++m_nSelEnd;
                SetReplaceSel(L"");
            }
            break;
        default:
            break;
    }
    Invalidate();
}

// The shared helpers come first; any that handles the event ends it here.
void CEditUI::DoEvent(TEventUI& event) {
    if (PassOnMouse(event) || TrackHot(event, m_uButtonState) || EditWithFocus(event) ||
        (IsEnabled() && ShowCursorFor(event, win::IDC_IBEAM))) {
        return;
    }
    switch (event.Type) {
        case UIEVENT_WINDOWSIZE:
            if (m_editor)
                m_editor->Move(EntryRect());
            return;
        case UIEVENT_BUTTONDOWN:
        case UIEVENT_DBLCLICK:
        case UIEVENT_RBUTTONDOWN:
            if (IsEnabled()) {
                // The entry starts only for a control that is already focused. Without one, a
                // click puts the caret at the end of the text.
                if (m_bFocused && !GetNativeEntry())
                    StartNativeEdit();
                if (!GetNativeEntry())
                    m_nSelStart = m_nSelEnd = static_cast<long>(m_sText.size());
            }
            return;
        case UIEVENT_BUTTONUP:
        case UIEVENT_MOUSEMOVE:
            return;
        case UIEVENT_CHAR:
            if (IsEnabled())
                OnCharTyped(event.chKey);
            return;
        case UIEVENT_KEYDOWN:
            // With an entry running, GTK handles the keys, so the drawn field's caret keys are
            // skipped.
            if (!GetNativeEntry())
                OnKeyDown(event.chKey);
            return;
        default:
            break;
    }
    CLabelUI::DoEvent(event);
}

// The bool and picture tables are tried first. An empty "passwordchar" falls back to '*', and a
// "maxchar" or "nativebkcolor" value that does not parse changes nothing.
void CEditUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
    std::wstring name = pstrName ? pstrName : L"";
    if (SetBoolAttribute(this, pstrName, pstrValue,
                         {{L"readonly", &CEditUI::SetReadOnly},
                          {L"numberonly", &CEditUI::SetNumberOnly},
                          {L"password", &CEditUI::SetPasswordMode}}) ||
        SetPictureAttribute(this, pstrName, pstrValue,
                            {{L"normalimage", &CEditUI::SetNormalImage},
                             {L"hotimage", &CEditUI::SetHotImage},
                             {L"focusedimage", &CEditUI::SetFocusedImage},
                             {L"disabledimage", &CEditUI::SetDisabledImage}})) {
        return;
    }
    if (name == L"passwordchar")
        SetPasswordChar(pstrValue && *pstrValue ? pstrValue[0] : L'*');
    else if (name == L"maxchar") {
        if (std::optional<int> chars = IntAttribute(this, pstrName, pstrValue, 0, INT_MAX))
            SetMaxChar(static_cast<UINT>(*chars));
    } else if (name == L"nativebkcolor") {
        if (std::optional<DWORD> color = ColorAttribute(this, pstrName, pstrValue))
            SetNativeEditBkColor(*color);
    } else
        CLabelUI::SetAttribute(pstrName, pstrValue);
}

void CEditUI::PaintStatusImage(HDC hDC) {
    // The focused and enabled bits are refreshed on each paint, so the chosen image follows the
    // current state.
    m_uButtonState = WithFocusAndEnabled(m_uButtonState);
    DrawStateImage(hDC, m_uButtonState,
                   {{UISTATE_DISABLED, &m_sDisabledImage},
                    {UISTATE_FOCUSED, &m_sFocusedImage},
                    {UISTATE_HOT, &m_sHotImage}},
                   m_sNormalImage);
}

// In password mode every character becomes m_cPasswordChar. The caret is measured on that masked
// text up to m_nSelEnd, clamped to its length, so it lines up with what is drawn.
void CEditUI::PaintText(HDC hDC) {
    if (GetNativeEntry() || !m_pManager)
        return;  // the native entry shows the text
    DWORD color = TextColorFor(m_dwTextColor);
    CDuiString text = m_sText;
    if (m_bPasswordMode)
        text.assign(m_sText.size(), m_cPasswordChar);
    RECT rc{m_rcItem.left + m_rcTextPadding.left, m_rcItem.top + m_rcTextPadding.top,
            m_rcItem.right - m_rcTextPadding.right, m_rcItem.bottom - m_rcTextPadding.bottom};
    if (!text.empty()) {
        CRenderEngine::DrawText(hDC, m_pManager, rc, text.c_str(), color, m_iFont,
                                DT_SINGLELINE | m_uTextStyle);
    }
    if (IsFocused() && !m_bReadOnly) {
        // A caret where typing goes, for windows without a native entry.
        CDuiString before = text.substr(
            0, static_cast<size_t>(std::clamp(m_nSelEnd, 0L, static_cast<long>(text.size()))));
        SIZE size =
            CRenderEngine::GetTextSize(hDC, m_pManager, before.c_str(), m_iFont, DT_SINGLELINE);
        int x = rc.left + size.cx;
        int height = m_pManager->GetFontInfo(m_iFont)->tmHeight;
        int top = (rc.top + rc.bottom - height) / 2;
        // A 1 px caret of the font height, centred in the padded rect, with alpha forced opaque.
        CRenderEngine::DrawColor(hDC, RECT{x, top, x + 1, top + height}, 0xFF000000 | color);
    }
}

}  // namespace DuiLib
