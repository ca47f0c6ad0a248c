#include "platform/duilib/ui_html_text.h"

#include <algorithm>
#include <climits>
#include <cwchar>

#include "platform/duilib/ui_parse.h"
#include "platform/duilib/ui_render.h"

namespace DuiLib {

namespace {

void AddAttr(PangoAttrList* list, PangoAttribute* attr, size_t start, size_t end) {
    attr->start_index = static_cast<guint>(start);
    attr->end_index = static_cast<guint>(end);
    pango_attr_list_insert(list, attr);
}

}  // namespace

HtmlText ParseHtmlText(CPaintManagerUI* pm, const std::wstring& src, DWORD link_color) {
    HtmlText out;
    out.attrs.reset(pango_attr_list_new());
    struct Open {
        wchar_t tag;
        size_t start;
        DWORD color;
        int font;
        CDuiString link;
    };
    std::vector<Open> stack;
    size_t i = 0;
    while (i < src.size()) {
        wchar_t c = src[i];
        if ((c == L'<' || c == L'{') && i + 1 < src.size()) {
            wchar_t close = c == L'<' ? L'>' : L'}';
            size_t end = src.find(close, i + 1);
            if (end != std::wstring::npos) {
                std::wstring tag = src.substr(i + 1, end - i - 1);
                bool closing = !tag.empty() && tag[0] == L'/';
                std::wstring name = closing ? tag.substr(1) : tag;
                wchar_t key = name.empty() ? 0 : name[0];
                std::wstring arg = name.size() > 1 ? name.substr(1) : L"";
                while (!arg.empty() && arg[0] == L' ') arg.erase(0, 1);
                bool known = key && std::wcschr(L"bciufanpsxr", key) &&
                             (name.size() == 1 || name[1] == L' ');
                if (known) {
                    i = end + 1;
                    if (key == L'n' && !closing) {
                        out.text.push_back('\n');
                        continue;
                    }
                    if (key == L'p' && !closing) {
                        if (!out.text.empty())
                            out.text.push_back('\n');
                        continue;
                    }
                    if (key == L'x' && !closing) {
                        // A space of n pixels, a quarter of that in blanks; a
                        // number that does not read (or is too wide) is one.
                        int n = ReadInt(arg.c_str(), 0, kMaxCoordinate).value_or(0);
                        out.text.append(static_cast<size_t>(std::max(1, n / 4)), ' ');
                        continue;
                    }
                    if (!closing) {
                        Open open{key, out.text.size(), 0, -1, L""};
                        if (key == L'c')
                            open.color = ReadColor(arg.c_str()).value_or(0);
                        if (key == L'f')
                            open.font = ReadInt(arg.c_str(), -1, INT_MAX).value_or(-1);
                        if (key == L'a')
                            open.link = arg;
                        stack.push_back(open);
                        continue;
                    }
                    for (size_t k = stack.size(); k-- > 0;) {
                        if (stack[k].tag != key)
                            continue;
                        Open open = stack[k];
                        stack.erase(stack.begin() + static_cast<long>(k));
                        size_t s = open.start;
                        size_t e = out.text.size();
                        switch (key) {
                            case L'b':
                                AddAttr(out.attrs.get(), pango_attr_weight_new(PANGO_WEIGHT_BOLD),
                                        s, e);
                                break;
                            case L'i':
                                AddAttr(out.attrs.get(), pango_attr_style_new(PANGO_STYLE_ITALIC),
                                        s, e);
                                break;
                            case L'u':
                                AddAttr(out.attrs.get(),
                                        pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), s, e);
                                break;
                            case L'c':
                                AddAttr(out.attrs.get(),
                                        pango_attr_foreground_new(((open.color >> 16) & 0xFF) * 257,
                                                                  ((open.color >> 8) & 0xFF) * 257,
                                                                  (open.color & 0xFF) * 257),
                                        s, e);
                                break;
                            case L'f':
                                AddAttr(out.attrs.get(),
                                        pango_attr_font_desc_new(FontDescriptionOf(pm, open.font)),
                                        s, e);
                                break;
                            case L'a':
                                AddAttr(out.attrs.get(),
                                        pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), s, e);
                                AddAttr(out.attrs.get(),
                                        pango_attr_foreground_new(((link_color >> 16) & 0xFF) * 257,
                                                                  ((link_color >> 8) & 0xFF) * 257,
                                                                  (link_color & 0xFF) * 257),
                                        s, e);
                                out.link_spans.emplace_back(static_cast<int>(s),
                                                            static_cast<int>(e));
                                out.links.push_back(open.link);
                                break;
                            default:
                                break;
                        }
                        break;
                    }
                    continue;
                }
            }
        }
        char buf[6];
        int n = g_unichar_to_utf8(static_cast<gunichar>(c), buf);
        out.text.append(buf, static_cast<size_t>(n));
        ++i;
    }
    return out;
}

}  // namespace DuiLib
