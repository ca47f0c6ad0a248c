#include "platform/duilib/skin_shape.h"

namespace DuiLib {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Where the text after `at` first holds `end`, just past it; the text's end
// when it never does.
size_t After(std::string_view text, size_t at, std::string_view end) {
    const size_t found = text.find(end, at);
    return found == std::string_view::npos ? text.size() : found + end.size();
}

struct Tag {
    size_t end = 0;  // just past its ">"
    int attributes = 0;
    bool empty = false;  // closed by "/>"
};

// A start tag from just after its "<": quoted values may hold ">".
Tag ReadStartTag(std::string_view text, size_t at) {
    Tag tag;
    char quote = 0;
    char last = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (quote) {
            quote = c == quote ? 0 : quote;
            continue;
        }
        if (c == '>') {
            tag.end = at + 1;
            tag.empty = last == '/';
            return tag;
        }
        if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '=') {
            ++tag.attributes;
        }
        last = IsSpace(c) ? last : c;
    }
    tag.end = text.size();
    return tag;
}

}  // namespace

SkinShape ReadSkinShape(std::string_view text) {
    int depth = 0;
    for (size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at)) {
        const std::string_view rest = text.substr(at);
        if (rest.rfind("<!--", 0) == 0) {
            at = After(text, at + 4, "-->");
        } else if (rest.rfind("<![CDATA[", 0) == 0) {
            at = After(text, at + 9, "]]>");
        } else if (rest.rfind("<?", 0) == 0 || rest.rfind("<!", 0) == 0) {
            at = After(text, at + 2, ">");
        } else if (rest.rfind("</", 0) == 0) {
            // Outside every element TinyXML takes an end tag for something
            // unknown and goes on: it ends no level there.
            depth = depth > 0 ? depth - 1 : 0;
            at = After(text, at + 2, ">");
        } else {
            const Tag tag = ReadStartTag(text, at + 1);
            if (tag.attributes > kMaxSkinAttributes) {
                return SkinShape::kTooManyAttributes;
            }
            if (!tag.empty && ++depth > kMaxSkinElementDepth) {
                return SkinShape::kTooDeep;
            }
            at = tag.end;
        }
    }
    return SkinShape::kFits;
}

}  // namespace DuiLib
