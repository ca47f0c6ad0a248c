#pragma once

// The kit's text mark-up taken apart into plain text and pango attributes:
// <b>, <i>, <u>, <c #AARRGGBB> (colour),
// <f n> (skin font n), <a [link]> (a link, underlined in the link colour),
// <n> (new line), <p> (paragraph), <x n> (n pixels of space); "{" and "}"
// work as "<" and ">"; <s> and <r> are taken out without a look of their
// own. A tag that is not one of these stays in the text.

#include <pango/pango.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/duilib/ui_manager.h"

namespace DuiLib {

struct PangoAttrListDeleter {
    void operator()(PangoAttrList* list) const { pango_attr_list_unref(list); }
};
using PangoAttrListPtr = std::unique_ptr<PangoAttrList, PangoAttrListDeleter>;

struct HtmlText {
    std::string text;                             // UTF-8
    PangoAttrListPtr attrs;                       // the looks, by byte range of text
    std::vector<std::pair<int, int>> link_spans;  // byte ranges of the links
    std::vector<CDuiString> links;                // the link of each, as written
};

// Fonts come from the manager (its default without one); links take the
// link colour.
HtmlText ParseHtmlText(CPaintManagerUI* pm, const std::wstring& src, DWORD link_color);

}  // namespace DuiLib
