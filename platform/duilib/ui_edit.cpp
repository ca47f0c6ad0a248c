#include "platform/duilib/ui_edit.h"
#include "platform/duilib/ui_parse.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>

#include "platform/duilib/ui_render.h"
#include "platform/duilib/ui_text.h"
#include "platform/win/ui/cursor.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/native.h"

namespace DuiLib {

namespace {

std::string CssColor(DWORD argb) {
    char buf[16];
    std::snprintf(buf, sizeof(buf), "#%02x%02x%02x", (argb >> 16) & 0xFF, (argb >> 8) & 0xFF,
                  argb & 0xFF);
    return buf;
}

// Styles the native editor like the control under it: font, colours, no
// frame of its own.
void StyleNative(GtkWidget* widget, CPaintManagerUI* pm, int font, DWORD text, DWORD back) {
    TFontInfo* info = pm ? pm->GetFontInfo(font) : nullptr;
    std::string family = info ? ToUtf8(info->sFontName) : "sans-serif";
    int size = info ? info->iSize : 12;
    std::string css = "* { font-family: \"" + family +
                      "\", \"WenQuanYi Zen Hei\", sans-serif; font-size: " + std::to_string(size) +
                      "px; font-weight: " + (info && info->bBold ? "bold" : "normal") +
                      "; color: " + CssColor(text) + "; background: " + CssColor(back) +
                      "; border: none; box-shadow: none; outline: none; min-height: 0; padding: 0 "
                      "2px; margin: 0; }";
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(widget),
                                   GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
    g_object_unref(provider);
}

}  // namespace

CEditUI::CEditUI() {
    m_uTextStyle = DT_SINGLELINE | DT_VCENTER | DT_LEFT;
    m_rcTextPadding = RECT{4, 3, 4, 3};
    m_dwBackColor = 0xFFFFFFFF;
}

CEditUI::~CEditUI() {
    if (m_uEndSource)
        g_source_remove(m_uEndSource);
    if (m_pEntry) {
        g_signal_handlers_disconnect_by_data(m_pEntry, this);
        gtk_widget_destroy(m_pEntry);
        m_pEntry = nullptr;
    }
}

LPCTSTR CEditUI::GetClass() const {
    return L"EditUI";
}

void* CEditUI::GetInterface(LPCTSTR pstrName) {
    if (pstrName && std::wcscmp(pstrName, L"Edit") == 0)
        return this;
    return CLabelUI::GetInterface(pstrName);
}

UINT CEditUI::GetControlFlags() const {
    if (!IsEnabled())
        return CControlUI::GetControlFlags();
    return UIFLAG_SETCURSOR | UIFLAG_TABSTOP;
}

void CEditUI::SetEnabled(bool bEnable) {
    CControlUI::SetEnabled(bEnable);
    if (!IsEnabled()) {
        m_uButtonState = 0;
        EndNativeEdit();
    }
}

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

void CEditUI::SetText(LPCTSTR pstrText) {
    CDuiString text = Filter(CDuiString(pstrText));
    m_sText = text;
    m_nSelStart = m_nSelEnd = static_cast<long>(m_sText.size());
    if (m_pEntry && !m_bSyncing) {
        m_bSyncing = true;
        gtk_entry_set_text(GTK_ENTRY(m_pEntry), ToUtf8(m_sText).c_str());
        gtk_editable_set_position(GTK_EDITABLE(m_pEntry), -1);
        m_bSyncing = false;
    }
    Invalidate();
}

CDuiString CEditUI::GetText() const {
    return m_sText;
}

void CEditUI::SetMaxChar(UINT uMax) {
    m_uMaxChar = uMax;
    if (m_pEntry)
        gtk_entry_set_max_length(GTK_ENTRY(m_pEntry), static_cast<gint>(uMax));
}

void CEditUI::SetReadOnly(bool bReadOnly) {
    m_bReadOnly = bReadOnly;
    if (m_pEntry)
        gtk_editable_set_editable(GTK_EDITABLE(m_pEntry), !bReadOnly);
    Invalidate();
}

void CEditUI::SetPasswordMode(bool bPasswordMode) {
    m_bPasswordMode = bPasswordMode;
    if (m_pEntry)
        gtk_entry_set_visibility(GTK_ENTRY(m_pEntry), !bPasswordMode);
    Invalidate();
}

void CEditUI::SetPasswordChar(TCHAR cPasswordChar) {
    m_cPasswordChar = cPasswordChar;
    Invalidate();
}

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

void CEditUI::SetSel(long nStartChar, long nEndChar) {
    long length = static_cast<long>(m_sText.size());
    if (nStartChar < 0 || nStartChar > length)
        nStartChar = length;
    if (nEndChar < 0 || nEndChar > length)
        nEndChar = length;
    m_nSelStart = nStartChar;
    m_nSelEnd = nEndChar;
    if (m_pEntry)
        gtk_editable_select_region(GTK_EDITABLE(m_pEntry), nStartChar, nEndChar);
}

void CEditUI::SetSelAll() {
    SetSel(0, -1);
}

void CEditUI::SetReplaceSel(LPCTSTR lpszReplace) {
    long a = std::min(m_nSelStart, m_nSelEnd);
    long b = std::max(m_nSelStart, m_nSelEnd);
    CDuiString text = m_sText.substr(0, static_cast<size_t>(a)) + CDuiString(lpszReplace) +
                      m_sText.substr(static_cast<size_t>(b));
    long caret = a + static_cast<long>(CDuiString(lpszReplace).size());
    ApplyTextChange(Filter(text));
    m_nSelStart = m_nSelEnd = std::min(caret, static_cast<long>(m_sText.size()));
}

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
    if (m_pEntry && !m_bSyncing) {
        m_bSyncing = true;
        gtk_entry_set_text(GTK_ENTRY(m_pEntry), ToUtf8(m_sText).c_str());
        m_bSyncing = false;
    }
    Invalidate();
    if (m_pManager)
        m_pManager->SendNotify(this, DUI_MSGTYPE_TEXTCHANGED);
}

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
    if (m_sText.size() - static_cast<size_t>(b - a) >= m_uMaxChar)
        return;
    m_nSelStart = a;
    m_nSelEnd = b;
    SetReplaceSel(buf);
}

void CEditUI::StartNativeEdit() {
    if (m_pEntry || !m_pManager || win::IsHeadless() || !IsVisible() || !IsEnabled())
        return;
    HWND hwnd = m_pManager->GetPaintWindow();
    if (!win::GetNativeContainer(hwnd))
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
    if (m_uTextStyle & DT_RIGHT)
        gtk_entry_set_alignment(GTK_ENTRY(entry), 1.0f);
    DWORD text = m_dwTextColor ? m_dwTextColor : m_pManager->GetDefaultFontColor();
    StyleNative(entry, m_pManager, m_iFont, text, m_dwEditbkColor);
    m_bSyncing = true;
    gtk_entry_set_text(GTK_ENTRY(entry), ToUtf8(m_sText).c_str());
    m_bSyncing = false;
    g_signal_connect(entry, "changed", G_CALLBACK(OnEntryChanged), this);
    g_signal_connect(entry, "activate", G_CALLBACK(OnEntryActivate), this);
    g_signal_connect(entry, "key-press-event", G_CALLBACK(OnEntryKey), this);
    g_signal_connect(entry, "focus-out-event", G_CALLBACK(OnEntryFocusOut), this);
    m_pEntry = entry;
    win::AddNativeChild(hwnd, entry, EntryRect());
    gtk_widget_grab_focus(entry);
    gtk_editable_select_region(GTK_EDITABLE(entry), m_nSelStart, m_nSelEnd);
    Invalidate();
}

void CEditUI::EndNativeEdit() {
    if (!m_pEntry)
        return;
    GtkWidget* entry = m_pEntry;
    m_pEntry = nullptr;
    g_signal_handlers_disconnect_by_data(entry, this);
    CDuiString text = FromUtf8(gtk_entry_get_text(GTK_ENTRY(entry)));
    gint start = 0, end = 0;
    gtk_editable_get_selection_bounds(GTK_EDITABLE(entry), &start, &end);
    gint pos = gtk_editable_get_position(GTK_EDITABLE(entry));
    gtk_widget_destroy(entry);
    m_sText = text;
    m_nSelStart = m_nSelEnd = pos;
    (void)start;
    (void)end;
    Invalidate();
}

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

void CEditUI::OnEntryActivate(GtkWidget*, void* self) {
    auto* edit = static_cast<CEditUI*>(self);
    if (edit->m_pManager)
        edit->m_pManager->SendNotify(edit, DUI_MSGTYPE_RETURN);
}

int CEditUI::OnEntryKey(GtkWidget*, void* event, void* self) {
    auto* edit = static_cast<CEditUI*>(self);
    auto* key = static_cast<GdkEventKey*>(event);
    if (!edit->m_pManager)
        return FALSE;
    UINT vk = win::VirtualKeyFromGdk(key->keyval);
    if (!vk || vk == win::VK_RETURN)
        return FALSE;  // Enter is "return", from "activate"
    // The window's filters see the key first, as they would on Windows.
    LRESULT result = 0;
    HWND hwnd = edit->m_pManager->GetPaintWindow();
    bool alt = (key->state & GDK_MOD1_MASK) != 0;
    UINT msg = alt ? win::WM_SYSKEYDOWN : win::WM_KEYDOWN;
    if (CPaintManagerUI::RunPreFilters(hwnd, msg, vk, 1, result))
        return TRUE;
    if (alt && vk == win::VK_F4) {
        win::SendMessageW(hwnd, win::WM_SYSKEYDOWN, vk, 1 << 29);
        return TRUE;
    }
    if (vk == win::VK_TAB || vk == win::VK_ESCAPE)
        return TRUE;
    return FALSE;
}

int CEditUI::OnEndIdle(void* self) {
    auto* edit = static_cast<CEditUI*>(self);
    edit->m_uEndSource = 0;
    edit->EndNativeEdit();
    return FALSE;
}

int CEditUI::OnEntryFocusOut(GtkWidget*, void*, void* self) {
    // The window lost the keyboard: the entry goes (after this signal), the
    // control keeps the focus within its window.
    auto* edit = static_cast<CEditUI*>(self);
    if (!edit->m_uEndSource)
        edit->m_uEndSource = g_idle_add(reinterpret_cast<GSourceFunc>(OnEndIdle), edit);
    return FALSE;
}

void CEditUI::SetPos(RECT rc, bool bNeedInvalidate) {
    CControlUI::SetPos(rc, bNeedInvalidate);
    if (m_pEntry && m_pManager)
        win::MoveNativeChild(m_pManager->GetPaintWindow(), m_pEntry, EntryRect());
}

void CEditUI::SetVisible(bool bVisible) {
    CControlUI::SetVisible(bVisible);
    if (!IsVisible())
        EndNativeEdit();
}

void CEditUI::SetInternVisible(bool bVisible) {
    CControlUI::SetInternVisible(bVisible);
    if (!IsVisible())
        EndNativeEdit();
}

SIZE CEditUI::EstimateSize(SIZE szAvailable) {
    if (m_cxyFixed.cy == 0 && m_pManager) {
        return SIZE{m_cxyFixed.cx, m_pManager->GetFontInfo(m_iFont)->tmHeight + 8};
    }
    return CControlUI::EstimateSize(szAvailable);
}

void CEditUI::DoEvent(TEventUI& event) {
    if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
        if (m_pParent)
            m_pParent->DoEvent(event);
        else
            CLabelUI::DoEvent(event);
        return;
    }
    switch (event.Type) {
        case UIEVENT_SETCURSOR:
            if (IsEnabled()) {
                win::SetCursor(win::LoadCursorW(nullptr, win::IDC_IBEAM));
                return;
            }
            break;
        case UIEVENT_WINDOWSIZE:
            if (m_pEntry && m_pManager)
                win::MoveNativeChild(m_pManager->GetPaintWindow(), m_pEntry, EntryRect());
            return;
        case UIEVENT_SETFOCUS:
            m_bFocused = true;
            if (IsEnabled())
                StartNativeEdit();
            Invalidate();
            return;
        case UIEVENT_KILLFOCUS:
            m_bFocused = false;
            EndNativeEdit();
            Invalidate();
            return;
        case UIEVENT_BUTTONDOWN:
        case UIEVENT_DBLCLICK:
        case UIEVENT_RBUTTONDOWN:
            if (IsEnabled()) {
                if (m_bFocused && !m_pEntry)
                    StartNativeEdit();
                if (!m_pEntry)
                    m_nSelStart = m_nSelEnd = static_cast<long>(m_sText.size());
            }
            return;
        case UIEVENT_BUTTONUP:
        case UIEVENT_MOUSEMOVE:
            return;
        case UIEVENT_MOUSEENTER:
            if (IsEnabled()) {
                m_uButtonState |= UISTATE_HOT;
                Invalidate();
            }
            return;
        case UIEVENT_MOUSELEAVE:
            if (IsEnabled()) {
                m_uButtonState &= ~UISTATE_HOT;
                Invalidate();
            }
            return;
        case UIEVENT_CHAR:
            if (!IsEnabled())
                return;
            if (m_pEntry) {
                // Typed through the window (tests, other code): into the entry.
                if (event.chKey == L'\r') {
                    if (m_pManager)
                        m_pManager->SendNotify(this, DUI_MSGTYPE_RETURN);
                } else if (event.chKey >= 32 && !m_bReadOnly) {
                    std::string utf8 = ToUtf8(std::wstring(1, event.chKey));
                    gint pos = gtk_editable_get_position(GTK_EDITABLE(m_pEntry));
                    gtk_editable_insert_text(GTK_EDITABLE(m_pEntry), utf8.c_str(), -1, &pos);
                    gtk_editable_set_position(GTK_EDITABLE(m_pEntry), pos);
                } else if (event.chKey == 8 && !m_bReadOnly) {
                    gint pos = gtk_editable_get_position(GTK_EDITABLE(m_pEntry));
                    if (pos > 0)
                        gtk_editable_delete_text(GTK_EDITABLE(m_pEntry), pos - 1, pos);
                }
                return;
            }
            if (event.chKey == L'\r') {
                if (m_pManager)
                    m_pManager->SendNotify(this, DUI_MSGTYPE_RETURN);
                return;
            }
            InsertTyped(event.chKey);
            return;
        case UIEVENT_KEYDOWN:
            if (m_pEntry)
                return;
            switch (event.chKey) {
                case win::VK_LEFT:
                    m_nSelStart = m_nSelEnd = std::max(0L, m_nSelEnd - 1);
                    break;
                case win::VK_RIGHT:
                    m_nSelStart = m_nSelEnd =
                        std::min(static_cast<long>(m_sText.size()), m_nSelEnd + 1);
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
            return;
        default:
            break;
    }
    CLabelUI::DoEvent(event);
}

void CEditUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
    std::wstring name = pstrName ? pstrName : L"";
    if (name == L"readonly")
        SetReadOnly(ParseBool(pstrValue));
    else if (name == L"numberonly")
        SetNumberOnly(ParseBool(pstrValue));
    else if (name == L"password")
        SetPasswordMode(ParseBool(pstrValue));
    else if (name == L"passwordchar")
        SetPasswordChar(pstrValue && *pstrValue ? pstrValue[0] : L'*');
    else if (name == L"maxchar") {
        if (std::optional<int> chars = IntAttribute(this, pstrName, pstrValue, 0, INT_MAX))
            SetMaxChar(static_cast<UINT>(*chars));
    } else if (name == L"normalimage")
        SetNormalImage(PictureAttribute(this, pstrName, pstrValue));
    else if (name == L"hotimage")
        SetHotImage(PictureAttribute(this, pstrName, pstrValue));
    else if (name == L"focusedimage")
        SetFocusedImage(PictureAttribute(this, pstrName, pstrValue));
    else if (name == L"disabledimage")
        SetDisabledImage(PictureAttribute(this, pstrName, pstrValue));
    else if (name == L"nativebkcolor") {
        if (std::optional<DWORD> color = ColorAttribute(this, pstrName, pstrValue))
            SetNativeEditBkColor(*color);
    } else
        CLabelUI::SetAttribute(pstrName, pstrValue);
}

void CEditUI::PaintStatusImage(HDC hDC) {
    m_uButtonState = WithFocusAndEnabled(m_uButtonState);
    DrawStateImage(hDC, m_uButtonState,
                   {{UISTATE_DISABLED, &m_sDisabledImage},
                    {UISTATE_FOCUSED, &m_sFocusedImage},
                    {UISTATE_HOT, &m_sHotImage}},
                   m_sNormalImage);
}

void CEditUI::PaintText(HDC hDC) {
    if (m_pEntry || !m_pManager)
        return;  // the native entry shows the text
    DWORD color = m_dwTextColor ? m_dwTextColor : m_pManager->GetDefaultFontColor();
    if (!IsEnabled())
        color =
            m_dwDisabledTextColor ? m_dwDisabledTextColor : m_pManager->GetDefaultDisabledColor();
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
        CRenderEngine::DrawColor(hDC, RECT{x, top, x + 1, top + height}, 0xFF000000 | color);
    }
}

}  // namespace DuiLib
