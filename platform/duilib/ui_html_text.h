#pragma once

// The kit's text mark-up taken apart into plain text and pango attributes:
// <b>, <i>, <u>, <c #AARRGGBB> (colour),
// <f n> (skin font n), <a [link]> (a link, underlined in the link colour),
// <n> (new line), <p> (paragraph), <x n> (n pixels of space); "{" and "}"
// work as "<" and ">"; <s> and <r> are taken out without a look of their
// own. A tag that is not one of these stays in the text.
//
// Marked-up text may come from outside (a service's reply), so what one
// text can make is bounded whatever it asks for: the source read, its text,
// its spacing, its looks and the tags open at once. Past a bound the text
// is cut, or a tag is taken out without its look.

#include <pango/pango.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/duilib/ui_manager.h"

namespace DuiLib {

// Characters of a text's source read, mark-up included; the rest is not
// looked at. Far more than the text below, whatever its looks.
constexpr std::size_t kMaxHtmlSourceChars = 65536;
// Characters of one text after its tags are taken out, spacing included;
// a control shows far fewer, and pango's cost grows with them.
constexpr std::size_t kMaxHtmlTextChars = 8192;
// Pixels of all the <x n> of one text together: wider than any window.
constexpr int kMaxHtmlSpacePixels = 2048;
// Looks (attributes: bold, colour, font, underline, link) of one text.
constexpr std::size_t kMaxHtmlRuns = 64;
// Tags open at once; a deeper one is taken out without its look.
constexpr std::size_t kMaxHtmlOpenTags = 32;

struct PangoAttrListDeleter {
    void operator()(PangoAttrList* list) const { pango_attr_list_unref(list); }
};
using PangoAttrListPtr = std::unique_ptr<PangoAttrList, PangoAttrListDeleter>;

struct HtmlText {
    std::string text;                             // UTF-8
    PangoAttrListPtr attrs;                       // the looks, by byte range of text
    std::vector<std::pair<int, int>> link_spans;  // byte ranges of the links
    std::vector<CDuiString> links;                // the link of each, as written
    std::size_t chars = 0;                        // characters of text
    std::size_t runs = 0;                         // attributes in attrs
    bool cut = false;                             // the text went past its bound
};

// Fonts come from the manager (its default without one); links take the
// link colour. At most kMaxHtmlTextChars characters of text.
HtmlText ParseHtmlText(CPaintManagerUI* pm, std::wstring_view src, DWORD link_color);
// The same with at most max_chars characters (and never more than
// kMaxHtmlTextChars): what the control drawing it can show.
HtmlText ParseHtmlText(CPaintManagerUI* pm, std::wstring_view src, DWORD link_color,
                       std::size_t max_chars);

// Text that the mark-up shows as it stands: a word joiner (U+2060, drawn as
// nothing) after each "<" and "{" keeps them from opening a tag. For text
// from outside placed into marked-up text.
std::wstring EscapeHtmlText(const std::wstring& plain);

}  // namespace DuiLib
