#include "platform/duilib/ui_html_text.h"

#include <algorithm>
#include <climits>
#include <cwchar>

#include "platform/duilib/ui_parse.h"
#include "platform/duilib/ui_render.h"

namespace DuiLib {

namespace {

constexpr wchar_t kWordJoiner = L'\u2060';

PangoAttribute* ForegroundOf(DWORD color) {
    return pango_attr_foreground_new(((color >> 16) & 0xFF) * 257, ((color >> 8) & 0xFF) * 257,
                                     (color & 0xFF) * 257);
}

// One pass over the mark-up. Every bound is checked where the text, a look
// or an open tag is added, so no input makes more than the bounds allow; a
// tag is looked at where it stands, never copied out, and the closing
// character of each kind is searched for once per stretch, so the pass
// stays linear in the source.
class HtmlParser {
public:
    HtmlParser(CPaintManagerUI* pm, std::wstring_view src, DWORD link_color, std::size_t max_chars)
        : m_pm(pm),
          m_src(src.substr(0, kMaxHtmlSourceChars)),
          m_sourceCut(src.size() > kMaxHtmlSourceChars),
          m_linkColor(link_color),
          m_maxChars(std::min(max_chars, kMaxHtmlTextChars)) {
        m_out.attrs.reset(pango_attr_list_new());
    }

    HtmlText Run() {
        size_t i = 0;
        while (i < m_src.size() && !m_out.cut) {
            const wchar_t c = m_src[i];
            if ((c == L'<' || c == L'{') && i + 1 < m_src.size()) {
                const size_t end = NextClose(c == L'<' ? L'>' : L'}', i + 1);
                if (end != std::wstring_view::npos && Tag(m_src.substr(i + 1, end - i - 1))) {
                    i = end + 1;
                    continue;
                }
            }
            AddChar(c);
            ++i;
        }
        m_out.cut = m_out.cut || m_sourceCut;
        // A cut text keeps the looks of the tags it cut through.
        if (m_out.cut) {
            while (!m_open.empty()) {
                Open open = m_open.back();
                m_open.pop_back();
                AddLook(open, m_out.text.size());
            }
        }
        return std::move(m_out);
    }

private:
    struct Open {
        wchar_t tag;
        size_t start;
        DWORD color;
        int font;
        CDuiString link;
    };

    // The next closing character at or after `from`; each kind is searched
    // for once per stretch, so "<<<<..." without a ">" stays linear.
    size_t NextClose(wchar_t close, size_t from) {
        size_t& next = close == L'>' ? m_nextAngle : m_nextBrace;
        if (next != std::wstring_view::npos && next < from)
            next = m_src.find(close, from);
        return next;
    }

    bool Room() {
        if (m_out.chars < m_maxChars)
            return true;
        m_out.cut = true;
        return false;
    }

    void AddChar(wchar_t c) {
        if (!Room())
            return;
        char buf[6];
        int n = g_unichar_to_utf8(static_cast<gunichar>(c), buf);
        m_out.text.append(buf, static_cast<size_t>(n));
        ++m_out.chars;
    }

    void AddBlanks(size_t count) {
        for (; count > 0 && Room(); --count) {
            m_out.text.push_back(' ');
            ++m_out.chars;
        }
    }

    // False when the text between the brackets is not one of the tags,
    // which its first two characters tell.
    bool Tag(std::wstring_view tag) {
        const bool closing = !tag.empty() && tag[0] == L'/';
        const std::wstring_view name = closing ? tag.substr(1) : tag;
        const wchar_t key = name.empty() ? 0 : name[0];
        if (!key || !std::wcschr(L"bciufanpsxr", key) || (name.size() > 1 && name[1] != L' '))
            return false;
        std::wstring_view arg = name.substr(1);
        const size_t first = arg.find_first_not_of(L' ');
        arg.remove_prefix(first == std::wstring_view::npos ? arg.size() : first);
        if (closing) {
            Close(key);
        } else if (key == L'n') {
            AddChar(L'\n');
        } else if (key == L'p') {
            if (!m_out.text.empty())
                AddChar(L'\n');
        } else if (key == L'x') {
            Space(arg);
        } else if (m_open.size() < kMaxHtmlOpenTags) {
            Open open{key, m_out.text.size(), 0, -1, L""};
            if (key == L'c')
                open.color = ReadColor(std::wstring(arg).c_str()).value_or(0);
            if (key == L'f')
                open.font = ReadInt(std::wstring(arg).c_str(), -1, INT_MAX).value_or(-1);
            if (key == L'a')
                open.link = CDuiString(arg.data(), arg.size());
            m_open.push_back(open);
        }
        return true;
    }

    // A space of n pixels, a quarter of that in blanks; a number that does
    // not read (or is too wide) is one. All spaces of a text share one
    // width, past which each is a single blank.
    void Space(std::wstring_view arg) {
        const int asked = ReadInt(std::wstring(arg).c_str(), 0, kMaxCoordinate).value_or(0);
        const int pixels = std::min(asked, m_spaceLeft);
        m_spaceLeft -= pixels;
        AddBlanks(static_cast<size_t>(std::max(1, pixels / 4)));
    }

    void Close(wchar_t key) {
        for (size_t k = m_open.size(); k-- > 0;) {
            if (m_open[k].tag != key)
                continue;
            Open open = m_open[k];
            m_open.erase(m_open.begin() + static_cast<long>(k));
            AddLook(open, m_out.text.size());
            return;
        }
    }

    void Attr(PangoAttribute* attr, size_t start, size_t end) {
        attr->start_index = static_cast<guint>(start);
        attr->end_index = static_cast<guint>(end);
        pango_attr_list_insert(m_out.attrs.get(), attr);
        ++m_out.runs;
    }

    void AddLook(const Open& open, size_t end) {
        const size_t start = open.start;
        const size_t needed = open.tag == L'a' ? 2 : 1;
        if (m_out.runs + needed > kMaxHtmlRuns)
            return;
        switch (open.tag) {
            case L'b':
                Attr(pango_attr_weight_new(PANGO_WEIGHT_BOLD), start, end);
                break;
            case L'i':
                Attr(pango_attr_style_new(PANGO_STYLE_ITALIC), start, end);
                break;
            case L'u':
                Attr(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), start, end);
                break;
            case L'c':
                Attr(ForegroundOf(open.color), start, end);
                break;
            case L'f':
                Attr(pango_attr_font_desc_new(FontDescriptionOf(m_pm, open.font)), start, end);
                break;
            case L'a':
                Attr(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), start, end);
                Attr(ForegroundOf(m_linkColor), start, end);
                m_out.link_spans.emplace_back(static_cast<int>(start), static_cast<int>(end));
                m_out.links.push_back(open.link);
                break;
            default:
                break;
        }
    }

    CPaintManagerUI* m_pm;
    const std::wstring_view m_src;  // at most kMaxHtmlSourceChars
    const bool m_sourceCut;
    DWORD m_linkColor;
    size_t m_maxChars;
    HtmlText m_out;
    std::vector<Open> m_open;
    int m_spaceLeft = kMaxHtmlSpacePixels;
    size_t m_nextAngle = 0;
    size_t m_nextBrace = 0;
};

}  // namespace

HtmlText ParseHtmlText(CPaintManagerUI* pm, std::wstring_view src, DWORD link_color) {
    return ParseHtmlText(pm, src, link_color, kMaxHtmlTextChars);
}

HtmlText ParseHtmlText(CPaintManagerUI* pm, std::wstring_view src, DWORD link_color,
                       std::size_t max_chars) {
    return HtmlParser(pm, src, link_color, max_chars).Run();
}

std::wstring EscapeHtmlText(const std::wstring& plain) {
    std::wstring out;
    out.reserve(plain.size());
    for (wchar_t c : plain) {
        out.push_back(c);
        if (c == L'<' || c == L'{')
            out.push_back(kWordJoiner);
    }
    return out;
}

}  // namespace DuiLib
