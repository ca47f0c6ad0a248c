/*
 * Implements a multi-line rich edit whose text is a wide string plus a sorted list of runs, each a
 * half-open character range with a Format. Edits pass through ReplaceSel and ReplaceRange, which
 * shift and split runs, and Normalise then joins equal neighbours; painting builds a pango layout
 * from the runs and can underline web addresses. While the control is focused and clicked, a GTK
 * text view takes the input; its buffer's change signal copies plain text back, and m_bSyncing
 * keeps the control's own writes to that buffer from coming back. TxSendMessage answers a small
 * set of rich edit messages, which the helpers at the end use to append formatted text.
 */
#include "platform/duilib/ui_richedit.h"
#include "platform/duilib/ui_parse.h"

#include <gtk/gtk.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>

#include "platform/duilib/ui_controls.h"
#include "platform/duilib/ui_html_text.h"
#include "platform/duilib/ui_native_editor.h"
#include "platform/duilib/ui_render.h"
#include "platform/duilib/ui_text.h"
#include "platform/win/ui/cursor.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/native.h"
#include "platform/win/ui/paint.h"

namespace DuiLib {

namespace {

// Byte offset in the UTF-8 form of the text for a character position.
int ByteOffset(const std::wstring& text, LONG pos) {
    // Sums the UTF-8 length of each character before pos, clamped to the text: "aé" with pos 2
    // gives 1 + 2 = 3. Each wchar_t is taken as one code point.
    int bytes = 0;
    for (LONG i = 0; i < pos && i < static_cast<LONG>(text.size()); ++i) {
        char buf[6];
        bytes += g_unichar_to_utf8(static_cast<gunichar>(text[static_cast<size_t>(i)]), buf);
    }
    return bytes;
}

bool UrlStartsAt(const std::wstring& text, size_t i) {
    for (const wchar_t* prefix : {L"http://", L"https://", L"www.", L"ftp://"}) {
        size_t n = std::wcslen(prefix);
        if (text.compare(i, n, prefix) == 0)
            return true;
    }
    return false;
}

}  // namespace

CRichEditUI::CRichEditUI() {
    m_dwBackColor = 0xFFFFFFFF;
    // Only the vertical scroll bar is enabled; BuildLayout wraps every line to the text width.
    EnableScrollBar(true, false);
}

LPCTSTR CRichEditUI::GetClass() const {
    return L"RichEditUI";
}

void* CRichEditUI::GetInterface(LPCTSTR pstrName) {
    return IsInterface(pstrName, L"RichEdit") ? static_cast<CRichEditUI*>(this)
                                              : CContainerUI::GetInterface(pstrName);
}

UINT CRichEditUI::GetControlFlags() const {
    // A disabled control takes the base flags, so it neither sets the cursor nor is a tab stop.
    if (!IsEnabled())
        return CControlUI::GetControlFlags();
    return UIFLAG_SETCURSOR | UIFLAG_TABSTOP;
}

CDuiString CRichEditUI::GetText() const {
    return m_sText;
}

void CRichEditUI::SetText(LPCTSTR pstrText) {
    CDuiString text = pstrText;
    // Text past m_iLimitText is cut off. The whole text becomes one run with the default Format,
    // so earlier formatting is dropped, and the caret goes to the end.
    if (static_cast<int>(text.size()) > m_iLimitText)
        text.resize(static_cast<size_t>(m_iLimitText));
    m_sText = text;
    m_runs.clear();
    if (!m_sText.empty())
        m_runs.push_back(Run{0, static_cast<LONG>(m_sText.size()), Format()});
    m_sel = CHARRANGE{static_cast<LONG>(m_sText.size()), static_cast<LONG>(m_sText.size())};
    ShowTextChange();
}

void CRichEditUI::SetReadOnly(bool bReadOnly) {
    m_bReadOnly = bReadOnly;
    // An open native view follows the flag at once.
    if (GtkWidget* view = NativeWidget())
        gtk_text_view_set_editable(GTK_TEXT_VIEW(view), !bReadOnly);
}

void CRichEditUI::SetFont(int index) {
    m_iFont = index;
    Invalidate();
}

void CRichEditUI::SetTextColor(DWORD dwTextColor) {
    m_dwTextColor = dwTextColor;
    Invalidate();
}

void CRichEditUI::SetAutoURLDetect(bool bAutoDetect) {
    m_bAutoUrl = bAutoDetect;
    Invalidate();
}

void CRichEditUI::SetTextPadding(RECT rc) {
    m_rcTextPadding = rc;
    Invalidate();
}

void CRichEditUI::SetSel(long nStartChar, long nEndChar) {
    LONG length = static_cast<LONG>(m_sText.size());
    // (-1, -1) and out-of-range ends mean the end of the text; (0, -1) all.
    if (nStartChar < 0 || nStartChar > length)
        nStartChar = length;
    if (nEndChar < 0 || nEndChar > length)
        nEndChar = length;
    // The ends are put in order, so (5, 2) selects from 2 to 5.
    m_sel = CHARRANGE{std::min<LONG>(nStartChar, nEndChar), std::max<LONG>(nStartChar, nEndChar)};
}

CRichEditUI::Format CRichEditUI::FormatAt(LONG pos) const {
    // Runs are half-open, so a position equal to a run's end belongs to the next run. A position
    // past the last run takes that run's format, so typing at the end continues it; with no runs
    // the default Format is returned.
    for (const Run& run : m_runs) {
        if (pos >= run.start && pos < run.end)
            return run.format;
    }
    if (!m_runs.empty() && pos >= m_runs.back().end)
        return m_runs.back().format;
    return Format();
}

// Drops empty or inverted runs and joins neighbours that touch and share a format: [0,3) bold and
// [3,5) bold become [0,5). The runs must already be sorted by start.
void CRichEditUI::Normalise() {
    std::vector<Run> merged;
    for (const Run& run : m_runs) {
        if (run.end <= run.start)
            continue;
        if (!merged.empty() && merged.back().end == run.start &&
            merged.back().format == run.format) {
            merged.back().end = run.end;
        } else {
            merged.push_back(run);
        }
    }
    m_runs.swap(merged);
}

// Runs before start stay; runs after end shift by added - removed; a run overlapping the range
// keeps only its parts outside it; the new text gets its own run. Example: run [0,10), replacing
// [2,4) with 5 characters, gives [0,2) and [7,13) plus the new [2,7); after sorting they are
// [0,2), [2,7), [7,13), merged where formats match.
void CRichEditUI::ReplaceRange(LONG start, LONG end, const CDuiString& text, const Format& format) {
    LONG removed = end - start;
    LONG added = static_cast<LONG>(text.size());
    std::vector<Run> runs;
    for (const Run& run : m_runs) {
        if (run.end <= start) {
            runs.push_back(run);
        } else if (run.start >= end) {
            runs.push_back(Run{run.start - removed + added, run.end - removed + added, run.format});
        } else {
            if (run.start < start)
                runs.push_back(Run{run.start, start, run.format});
            if (run.end > end)
                runs.push_back(Run{start + added, run.end - removed + added, run.format});
        }
    }
    if (added > 0)
        runs.push_back(Run{start, start + added, format});
    std::sort(runs.begin(), runs.end(),
              [](const Run& a, const Run& b) { return a.start < b.start; });
    // The runs are worked out on positions before the change, so the text is replaced only
    // afterwards; start and end must lie within the text.
    m_sText.replace(static_cast<size_t>(start), static_cast<size_t>(removed), text);
    m_runs.swap(runs);
    Normalise();
}

void CRichEditUI::ReplaceSel(LPCTSTR lpszNewText, bool) {
    CDuiString text = lpszNewText;
    // room is how many characters fit once the selection is removed: limit 10, text 8 and a
    // selection of 2 give room 4, so a 6-character insert is cut to 4. A negative room inserts
    // nothing.
    LONG room = static_cast<LONG>(m_iLimitText) -
                (static_cast<LONG>(m_sText.size()) - (m_sel.cpMax - m_sel.cpMin));
    if (room < static_cast<LONG>(text.size()))
        text.resize(static_cast<size_t>(std::max<LONG>(room, 0)));
    // Inserted text takes the format of the character before the selection, or of the first
    // character when the selection starts at 0.
    Format format = m_sel.cpMin > 0 ? FormatAt(m_sel.cpMin - 1) : FormatAt(m_sel.cpMin);
    ReplaceRange(m_sel.cpMin, m_sel.cpMax, text, format);
    m_sel.cpMin = m_sel.cpMax = m_sel.cpMin + static_cast<LONG>(text.size());
    ShowTextChange();
}

void CRichEditUI::AppendText(LPCTSTR pstrText) {
    // SetSel(-1, -1) puts the caret at the end, so the appended text continues the last run's
    // format.
    SetSel(-1, -1);
    ReplaceSel(pstrText);
}

bool CRichEditUI::SetSelectionCharFormat(const CHARFORMATW& cf) {
    LONG a = m_sel.cpMin, b = m_sel.cpMax;
    if (a >= b)
        return true;  // an empty selection formats nothing here
    // Each run touching [a, b) is split into an unchanged head, a reformatted middle and an
    // unchanged tail, and only fields whose CFM_ bit is set change. Run [0,10) with selection
    // [3,5) becomes [0,3), a changed [3,5), and [5,10).
    std::vector<Run> runs;
    for (const Run& run : m_runs) {
        LONG s = std::max(run.start, a), e = std::min(run.end, b);
        if (s >= e) {
            runs.push_back(run);
            continue;
        }
        if (run.start < s)
            runs.push_back(Run{run.start, s, run.format});
        Format f = run.format;
        if (cf.dwMask & CFM_FACE)
            f.face = cf.szFaceName;
        if (cf.dwMask & CFM_SIZE)
            f.heightTwips = cf.yHeight;
        if (cf.dwMask & CFM_COLOR) {
            // Setting the colour also sets or clears autoColor from CFE_AUTOCOLOR; while it is
            // set, BuildLayout gives the run no colour of its own.
            f.autoColor = (cf.dwEffects & CFE_AUTOCOLOR) != 0;
            f.color = cf.crTextColor;
        }
        if (cf.dwMask & CFM_BOLD)
            f.bold = (cf.dwEffects & CFE_BOLD) != 0;
        if (cf.dwMask & CFM_ITALIC)
            f.italic = (cf.dwEffects & CFE_ITALIC) != 0;
        if (cf.dwMask & CFM_UNDERLINE)
            f.underline = (cf.dwEffects & CFE_UNDERLINE) != 0;
        if (cf.dwMask & CFM_LINK)
            f.link = (cf.dwEffects & CFE_LINK) != 0;
        runs.push_back(Run{s, e, f});
        if (run.end > e)
            runs.push_back(Run{e, run.end, run.format});
    }
    m_runs.swap(runs);
    Normalise();
    Invalidate();
    return true;
}

void CRichEditUI::GetSelectionCharFormat(CHARFORMATW& cf) const {
    // Reports the format at the selection start only, not whether the whole selection shares it.
    Format f = FormatAt(m_sel.cpMin);
    cf.dwMask = CFM_FACE | CFM_SIZE | CFM_COLOR | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_LINK;
    cf.dwEffects = (f.autoColor ? CFE_AUTOCOLOR : 0) | (f.bold ? CFE_BOLD : 0) |
                   (f.italic ? CFE_ITALIC : 0) | (f.underline ? CFE_UNDERLINE : 0) |
                   (f.link ? CFE_LINK : 0);
    TFontInfo* font = m_pManager ? m_pManager->GetFontInfo(m_iFont) : nullptr;
    // With no height on the run, the font's pixel size times 15 gives twips: 12 px gives 180,
    // which is also the value used without a font.
    cf.yHeight =
        f.heightTwips ? f.heightTwips : (font ? font->iSize * 15 : 180);  // px * 72 / 96 * 20
    cf.crTextColor = f.color;
    CDuiString face = !f.face.empty() ? f.face : (font ? font->sFontName : CDuiString(L""));
    // Longer face names are cut to 31 characters and the last slot is set to zero, because wcsncpy
    // leaves a full copy unterminated.
    std::wcsncpy(cf.szFaceName, face.c_str(), 31);
    cf.szFaceName[31] = 0;
}

// Each known message is mapped onto the control's own methods; any other message sets *plresult to
// 0 and returns E_NOTIMPL. A null pointer in lparam makes a message do nothing.
HRESULT CRichEditUI::TxSendMessage(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT* plresult) {
    LRESULT result = 0;
    switch (msg) {
        case EM_EXSETSEL: {
            auto* range = reinterpret_cast<CHARRANGE*>(lparam);
            if (range)
                SetSel(range->cpMin, range->cpMax);
            // Returns the selection end after the range has been clamped.
            result = m_sel.cpMax;
            break;
        }
        case EM_EXGETSEL:
            if (auto* range = reinterpret_cast<CHARRANGE*>(lparam))
                *range = m_sel;
            break;
        case EM_REPLACESEL:
            ReplaceSel(reinterpret_cast<LPCTSTR>(lparam), wparam != 0);
            break;
        case EM_GETCHARFORMAT:
            if (auto* cf = reinterpret_cast<CHARFORMATW*>(lparam))
                GetSelectionCharFormat(*cf);
            break;
        case EM_SETCHARFORMAT: {
            auto* cf = reinterpret_cast<CHARFORMATW*>(lparam);
            if (!cf)
                break;
            // SCF_ALL formats the whole text through a temporary select-all, then restores the
            // selection.
            if (wparam & SCF_ALL) {
                CHARRANGE saved = m_sel;
                SetSel(0, -1);
                SetSelectionCharFormat(*cf);
                m_sel = saved;
            } else {
                SetSelectionCharFormat(*cf);
            }
            result = 1;
            break;
        }
        case EM_SETPARAFORMAT:
            if (auto* pf = reinterpret_cast<PARAFORMAT2*>(lparam);
                pf && (pf->dwMask & PFM_STARTINDENT)) {
                // Only the start indent is kept, as one value for the whole text; BuildLayout
                // turns it from twips into pixels.
                m_lStartIndent = pf->dxStartIndent;
                Invalidate();
            }
            result = 1;
            break;
        case EM_AUTOURLDETECT:
            SetAutoURLDetect(wparam != 0);
            break;
        case EM_SETREADONLY:
            SetReadOnly(wparam != 0);
            result = 1;
            break;
        case win::WM_SETTEXT:
            SetText(reinterpret_cast<LPCTSTR>(lparam));
            result = 1;
            break;
        case WM_GETTEXTLENGTH:
            result = static_cast<LRESULT>(m_sText.size());
            break;
        default:
            if (plresult)
                *plresult = 0;
            return E_NOTIMPL;
    }
    if (plresult)
        *plresult = result;
    return S_OK;
}

RECT CRichEditUI::TextRect() const {
    // The item less inset and padding, narrowed by the scroll bar's fixed width while the bar
    // shows.
    RECT rc{m_rcItem.left + m_rcInset.left + m_rcTextPadding.left,
            m_rcItem.top + m_rcInset.top + m_rcTextPadding.top,
            m_rcItem.right - m_rcInset.right - m_rcTextPadding.right,
            m_rcItem.bottom - m_rcInset.bottom - m_rcTextPadding.bottom};
    if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible())
        rc.right -= m_pVerticalScrollBar->GetFixedWidth();
    return rc;
}

glib::GObjectPtr<PangoLayout> CRichEditUI::BuildLayout(int width) {
    // CreateTextLayout supplies font and style; the text, wrapping, width and attributes set below
    // replace what it set. A width below 1 is raised to 1 pixel.
    auto owned = glib::GObjectPtr<PangoLayout>::Adopt(
        CRenderEngine::CreateTextLayout(m_pManager, L"", m_iFont, m_uTextStyle, width, false));
    PangoLayout* layout = owned.get();
    std::string utf8 = ToUtf8(m_sText);
    pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_width(layout, std::max(width, 1) * PANGO_SCALE);
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_NONE);
    // m_lStartIndent is in twips, so 300 twips give an indent of 20 px.
    pango_layout_set_indent(layout, static_cast<int>(m_lStartIndent / 15) * PANGO_SCALE);
    PangoAttrListPtr owned_attrs(pango_attr_list_new());
    PangoAttrList* attrs = owned_attrs.get();
    // Pango attributes use UTF-8 byte offsets, so character positions are converted first; the
    // list takes ownership of each attribute it is given.
    auto add = [&](PangoAttribute* attr, LONG s, LONG e) {
        attr->start_index = static_cast<guint>(ByteOffset(m_sText, s));
        attr->end_index = static_cast<guint>(ByteOffset(m_sText, e));
        pango_attr_list_insert(attrs, attr);
    };
    // Links use the manager's link colour; without a manager the fallback is opaque blue in
    // 0xAARRGGBB form.
    DWORD link = m_pManager ? m_pManager->GetDefaultLinkFontColor() : 0xFF0000FF;
    for (const Run& run : m_runs) {
        const Format& f = run.format;
        if (!f.face.empty())
            add(pango_attr_family_new((ToUtf8(f.face) + ",WenQuanYi Zen Hei,sans-serif").c_str()),
                run.start, run.end);
        if (f.heightTwips > 0)
            add(pango_attr_size_new_absolute(static_cast<int>(f.heightTwips / 15.0 * PANGO_SCALE)),
                run.start, run.end);
        if (!f.autoColor) {
            // Multiplying each 8-bit channel by 257 spreads it over pango's 16-bit range, so 0xFF
            // becomes 65535.
            add(pango_attr_foreground_new(win::GetRValue(f.color) * 257,
                                          win::GetGValue(f.color) * 257,
                                          win::GetBValue(f.color) * 257),
                run.start, run.end);
        }
        if (f.bold)
            add(pango_attr_weight_new(PANGO_WEIGHT_BOLD), run.start, run.end);
        if (f.italic)
            add(pango_attr_style_new(PANGO_STYLE_ITALIC), run.start, run.end);
        // A link is underlined whether or not its run is.
        if (f.underline || f.link)
            add(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), run.start, run.end);
        if (f.link)
            add(pango_attr_foreground_new(((link >> 16) & 0xFF) * 257, ((link >> 8) & 0xFF) * 257,
                                          (link & 0xFF) * 257),
                run.start, run.end);
    }
    if (m_bAutoUrl) {
        for (size_t i = 0; i < m_sText.size();) {
            if (UrlStartsAt(m_sText, i) &&
                (i == 0 || std::iswspace(m_sText[i - 1]) || m_sText[i - 1] > 0xFF)) {
                size_t e = i;
                while (e < m_sText.size() && !std::iswspace(m_sText[e]) && m_sText[e] <= 0xFF) ++e;
                add(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), static_cast<LONG>(i),
                    static_cast<LONG>(e));
                add(pango_attr_foreground_new(((link >> 16) & 0xFF) * 257,
                                              ((link >> 8) & 0xFF) * 257, (link & 0xFF) * 257),
                    static_cast<LONG>(i), static_cast<LONG>(e));
                i = e;
            } else {
                ++i;
            }
        }
    }
    // The layout takes its own reference to the list; owned_attrs drops this one on return.
    pango_layout_set_attributes(layout, attrs);
    return owned;
}

int CRichEditUI::GetTextHeight() {
    RECT rc = TextRect();
    int w = 0, h = 0;
    // Measures with a full layout at the text width, so the height counts wrapped lines.
    pango_layout_get_pixel_size(BuildLayout(rc.right - rc.left).get(), &w, &h);
    return h;
}

void CRichEditUI::UpdateScroll() {
    if (!m_pManager || win::IsRectEmpty(&m_rcItem))
        return;
    RECT rc = TextRect();
    // The vertical padding is added back, because the scroll area passed on is the item less its
    // inset only.
    int needed = GetTextHeight() + m_rcTextPadding.top + m_rcTextPadding.bottom;
    ProcessScrollBar(
        RECT{rc.left, m_rcItem.top + m_rcInset.top, rc.right, m_rcItem.bottom - m_rcInset.bottom},
        0, needed);
}

void CRichEditUI::SetPos(RECT rc, bool bNeedInvalidate) {
    CControlUI::SetPos(rc, bNeedInvalidate);
    UpdateScroll();
    // An open native view moves with the control.
    if (m_editor)
        m_editor->Move(TextRect());
}

void CRichEditUI::TypedChar(wchar_t ch) {
    if (m_bReadOnly)
        return;
    // Backspace with an empty selection first widens it one character to the left; at position 0
    // nothing happens.
    if (ch == 8) {
        if (m_sel.cpMin == m_sel.cpMax && m_sel.cpMin > 0)
            --m_sel.cpMin;
        if (m_sel.cpMin == m_sel.cpMax)
            return;
        ReplaceSel(L"");
    } else if (ch == L'\r') {
        // Without wantreturn, Enter only sends DUI_MSGTYPE_RETURN and inserts nothing.
        if (!m_bWantReturn) {
            if (m_pManager)
                m_pManager->SendNotify(this, DUI_MSGTYPE_RETURN);
            return;
        }
        ReplaceSel(L"\n");
    } else if (ch >= 32 || ch == L'\t') {
        wchar_t buf[2] = {ch, 0};
        ReplaceSel(buf);
    } else {
        return;
    }
    // Sent after every deletion or insertion, even an insert the limit has cut to nothing.
    if (m_pManager)
        m_pManager->SendNotify(this, DUI_MSGTYPE_TEXTCHANGED);
}

// Characters sent to the window (tests, other code) while the native view
// is open go into the view at its caret, as the view's own keys do; its
// buffer's change signal brings them into the control.
void CRichEditUI::TypedIntoView(wchar_t ch) {
    GtkWidget* view = NativeWidget();
    if (!view || m_bReadOnly)
        return;
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
    if (ch == 8) {
        GtkTextIter caret;
        gtk_text_buffer_get_iter_at_mark(buffer, &caret, gtk_text_buffer_get_insert(buffer));
        // Deleting through the buffer raises its change signal, which brings the new text into the
        // control.
        gtk_text_buffer_backspace(buffer, &caret, TRUE, TRUE);
        return;
    }
    if (ch == L'\r' && !m_bWantReturn) {
        if (m_pManager)
            m_pManager->SendNotify(this, DUI_MSGTYPE_RETURN);
        return;
    }
    if (ch < 32 && ch != L'\t' && ch != L'\r')
        return;
    // A wanted Enter goes into the view as a newline.
    const std::string utf8 = ch == L'\r' ? std::string("\n") : ToUtf8(std::wstring(1, ch));
    gtk_text_buffer_insert_at_cursor(buffer, utf8.c_str(), -1);
}

// Runs on every change of the view's buffer. Text past the limit is cut and written back with
// m_bSyncing set, so the signal that write raises is ignored. The control's text then becomes the
// buffer's plain text as one default run, so typing drops formatting, and the caret moves to the
// end.
void CRichEditUI::OnBufferChanged(void* buffer, void* self) {
    auto* edit = static_cast<CRichEditUI*>(self);
    if (edit->m_bSyncing)
        return;
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(GTK_TEXT_BUFFER(buffer), &start, &end);
    glib::GCharPtr text(gtk_text_buffer_get_text(GTK_TEXT_BUFFER(buffer), &start, &end, FALSE));
    CDuiString typed = FromUtf8(text.get());
    if (static_cast<int>(typed.size()) > edit->m_iLimitText) {
        typed.resize(static_cast<size_t>(edit->m_iLimitText));
        edit->m_bSyncing = true;
        std::string utf8 = ToUtf8(typed);
        gtk_text_buffer_set_text(GTK_TEXT_BUFFER(buffer), utf8.c_str(), -1);
        edit->m_bSyncing = false;
    }
    // Text that has not changed sends no notification.
    if (typed == edit->m_sText)
        return;
    edit->m_sText = typed;
    edit->m_runs.clear();
    if (!typed.empty())
        edit->m_runs.push_back(Run{0, static_cast<LONG>(typed.size()), Format()});
    edit->m_sel = CHARRANGE{static_cast<LONG>(typed.size()), static_cast<LONG>(typed.size())};
    if (edit->m_pManager)
        edit->m_pManager->SendNotify(edit, DUI_MSGTYPE_TEXTCHANGED);
}

void CRichEditUI::ShowTextChange() {
    // m_bSyncing keeps the view's own change signal from coming back here.
    GtkWidget* view = NativeWidget();
    if (view && !m_bSyncing) {
        m_bSyncing = true;
        std::string utf8 = ToUtf8(m_sText);
        gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), utf8.c_str(), -1);
        m_bSyncing = false;
    }
    UpdateScroll();
    Invalidate();
}

// Opens a view only once, and only for an editable, visible and enabled control whose manager can
// host a native editor.
void CRichEditUI::StartNativeEdit() {
    if (m_editor || m_bReadOnly || !IsVisible() || !IsEnabled() ||
        !CNativeEditor::Possible(m_pManager)) {
        return;
    }
    GtkWidget* view = gtk_text_view_new();
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), GTK_WRAP_WORD_CHAR);
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
    std::string utf8 = ToUtf8(m_sText);
    // The buffer is filled before the change handler is connected, so nothing reaches the control
    // here.
    m_bSyncing = true;
    gtk_text_buffer_set_text(buffer, utf8.c_str(), -1);
    m_bSyncing = false;
    // A text colour of 0 means the manager's default font colour, as in DoPaint.
    DWORD color = m_dwTextColor ? m_dwTextColor : m_pManager->GetDefaultFontColor();
    // Enter ends the input of a rich edit that wants no new lines.
    m_editor = std::make_unique<CNativeEditor>([this] { EndNativeEdit(); },
                                               [this](UINT vk, bool) {
                                                   if (vk != win::VK_RETURN || m_bWantReturn)
                                                       return false;
                                                   m_pManager->SendNotify(this, DUI_MSGTYPE_RETURN);
                                                   return true;
                                               });
    m_editor->Connect(buffer, "changed", G_CALLBACK(OnBufferChanged), this);
    // The view is placed over TextRect, and the caret is then put at the end of the text.
    m_editor->Start(m_pManager, view, m_iFont, color, "", TextRect());
    GtkTextIter end;
    gtk_text_buffer_get_end_iter(buffer, &end);
    gtk_text_buffer_place_cursor(buffer, &end);
    Invalidate();
}

// Dropping the editor removes the view; the control then rescrolls and repaints its own layout,
// which DoPaint skips while m_editor exists.
void CRichEditUI::EndNativeEdit() {
    if (!m_editor)
        return;
    m_editor.reset();
    UpdateScroll();
    Invalidate();
}

void CRichEditUI::DoEvent(TEventUI& event) {
    // Mouse forwarding, focus handling and the cursor come first; if any of them takes the event
    // it ends here.
    if (PassOnMouse(event) || EditWithFocus(event) ||
        ShowCursorFor(event, m_bReadOnly ? win::IDC_ARROW : win::IDC_IBEAM)) {
        return;
    }
    switch (event.Type) {
        case UIEVENT_BUTTONDOWN:
        case UIEVENT_DBLCLICK:
            // Only a click on a control that already has focus opens the native view.
            if (m_bFocused && !m_editor)
                StartNativeEdit();
            return;
        case UIEVENT_CHAR:
            // While the view is open, characters go into its buffer; otherwise the control edits
            // its own text.
            if (m_editor)
                TypedIntoView(event.chKey);
            else
                TypedChar(event.chKey);
            return;
        case UIEVENT_KEYDOWN:
            if (!m_editor && event.chKey == win::VK_RETURN)
                return;  // the character follows
            break;
        default:
            break;
    }
    CContainerUI::DoEvent(event);
}

void CRichEditUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
    std::wstring name = pstrName ? pstrName : L"";
    std::wstring value = pstrValue ? pstrValue : L"";
    // Boolean attributes come first, then the flags accepted and ignored, then text attributes
    // shared with other controls.
    if (SetBoolAttribute(this, pstrName, pstrValue,
                         {{L"readonly", &CRichEditUI::SetReadOnly},
                          {L"wantreturn", &CRichEditUI::SetWantReturn}}))
        return;
    if (name == L"multiline" || name == L"rich" || name == L"wanttab" ||
        name == L"wantctrlreturn" || name == L"autovscroll" || name == L"autohscroll" ||
        name == L"transparent") {
        // The rich edit is always multi-line and rich.
    } else if (SetTextAttribute(this, pstrName, pstrValue)) {
        return;
    } else if (name == L"maxchar") {
        // The limit changes only for a value IntAttribute accepts between 0 and INT_MAX.
        if (std::optional<int> chars = IntAttribute(this, pstrName, pstrValue, 0, INT_MAX))
            SetLimitText(*chars);
    } else if (name == L"text")
        SetText(pstrValue);
    else if (name == L"align") {
        // The horizontal flags are cleared and set again by substring, so "center" gives
        // DT_CENTER, a value with neither word aligns left, and one with both sets both.
        m_uTextStyle &= ~(DT_CENTER | DT_RIGHT);
        if (value.find(L"center") != std::wstring::npos)
            m_uTextStyle |= DT_CENTER;
        if (value.find(L"right") != std::wstring::npos)
            m_uTextStyle |= DT_RIGHT;
    } else
        CContainerUI::SetAttribute(pstrName, pstrValue);
}

void CRichEditUI::DoPaint(HDC hDC, const RECT& rcPaint) {
    RECT paint;
    if (!win::IntersectRect(&paint, &rcPaint, &m_rcItem))
        return;
    CControlUI::DoPaint(hDC, rcPaint);
    cairo_t* cr = win::GetCairo(hDC);
    // Text is drawn only while no native view covers it.
    if (cr && !m_editor && m_pManager && !m_sText.empty()) {
        RECT rc = TextRect();
        glib::GObjectPtr<PangoLayout> layout = BuildLayout(rc.right - rc.left);
        DWORD color = m_dwTextColor ? m_dwTextColor : m_pManager->GetDefaultFontColor();
        // A disabled control draws in the manager's disabled colour, whatever its own colour.
        if (!IsEnabled())
            color = m_pManager->GetDefaultDisabledColor();
        int scroll = m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible()
                         ? m_pVerticalScrollBar->GetScrollPos()
                         : 0;
        cairo_save(cr);
        // The clip spans the text columns but the full item height, so scrolled lines show under
        // the padding but not over the scroll bar.
        cairo_rectangle(cr, rc.left, m_rcItem.top, rc.right - rc.left,
                        m_rcItem.bottom - m_rcItem.top);
        cairo_clip(cr);
        // The colour for runs without their own; the alpha byte is not used.
        cairo_set_source_rgb(cr, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                             (color & 0xFF) / 255.0);
        // The layout moves up by the scroll position.
        cairo_move_to(cr, rc.left, rc.top - scroll);
        pango_cairo_update_layout(cr, layout.get());
        pango_cairo_show_layout(cr, layout.get());
        cairo_restore(cr);
    }
    if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible())
        m_pVerticalScrollBar->DoPaint(hDC, rcPaint);
}

// Returns 0 without services, otherwise the selection end the control reports.
LRESULT RichEditExSetSel(ITextServices* services, LONG start, LONG end) {
    if (!services)
        return 0;
    CHARRANGE range{start, end};
    LRESULT result = 0;
    services->TxSendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range), &result);
    return result;
}

bool RichEditSetCharFormat(ITextServices* services, const CharLook& look) {
    if (!services)
        return false;
    // cf is filled with the current format of the selection, so fields not set below keep their
    // values.
    CHARFORMATW cf;
    services->TxSendMessage(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf),
                            nullptr);
    if (look.face) {
        std::wcsncpy(cf.szFaceName, look.face, 31);
        cf.szFaceName[31] = 0;
        cf.dwMask |= CFM_FACE;
    }
    if (look.points > 0) {
        // Points to twips: 10 points give 200.
        cf.yHeight = look.points * 20;
        cf.dwMask |= CFM_SIZE;
    }
    cf.crTextColor = look.color;
    // Colour, bold, italic, underline and link are always written, so the look replaces them;
    // CFE_AUTOCOLOR is cleared so that the colour applies.
    cf.dwMask |= CFM_COLOR | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_LINK;
    cf.dwEffects &= ~(CFE_AUTOCOLOR | CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_LINK);
    cf.dwEffects |= (look.bold ? CFE_BOLD : 0) | (look.italic ? CFE_ITALIC : 0) |
                    (look.underline ? CFE_UNDERLINE : 0) | (look.link ? CFE_LINK : 0);
    LRESULT result = 0;
    services->TxSendMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf),
                            &result);
    // True when EM_SETCHARFORMAT reports success, which this control does for any non-null format.
    return result != 0;
}

// Inserts the text at the selection, selects the inserted characters to format them and set the
// start indent, then puts the caret after them. end is counted from the full length of text.
bool RichEditAppendText(ITextServices* services, const wchar_t* text, const CharLook& look,
                        LONG start_indent, bool can_undo) {
    if (!services || !text)
        return false;
    CHARRANGE sel;
    services->TxSendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&sel), nullptr);
    const LONG start = sel.cpMin;
    const LONG end = start + static_cast<LONG>(std::wcslen(text));
    services->TxSendMessage(EM_REPLACESEL, can_undo ? TRUE : FALSE, reinterpret_cast<LPARAM>(text),
                            nullptr);
    RichEditExSetSel(services, start, end);
    // The result reflects the formatting step only; the insert itself is not checked.
    bool formatted = RichEditSetCharFormat(services, look);
    PARAFORMAT2 pf;
    pf.dwMask = PFM_STARTINDENT;
    pf.dxStartIndent = start_indent;
    services->TxSendMessage(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf), nullptr);
    RichEditExSetSel(services, end, end);
    return formatted;
}

}  // namespace DuiLib
