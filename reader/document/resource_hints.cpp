#include "reader/document/resource_hints.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

namespace mirel::reader {

namespace {

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

bool IsAsciiAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The digit's value in the base, -1 for no digit of it.
int DigitValue(char c, int base) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    const char lower = AsciiLower(c);
    return base == 16 && lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// One "<link" tag as the engine's tokenizer reads it: where it ends (just
// after its ">", or the end of the text) and the values of its rel
// attributes, as written.
struct LinkTag {
    size_t end = std::string::npos;
    std::vector<std::string> rels;
};

// The attributes from `at` (just after the tag name) to the tag's end,
// state by state as the HTML tokenizer goes ("/" outside a value only ends
// an attribute's name).
LinkTag ReadLinkTag(std::string_view text, size_t at) {
    enum State { kBeforeName, kName, kAfterName, kBeforeValue, kQuoted, kUnquoted, kAfterQuoted };
    LinkTag tag;
    State state = kBeforeName;
    std::string name;
    std::string value;
    char quote = 0;
    // The attribute read so far is complete.
    auto finish = [&] {
        if (name == "rel") {
            tag.rels.push_back(value);
        }
        name.clear();
        value.clear();
    };
    for (size_t i = at; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '>' && state != kQuoted) {
            finish();
            tag.end = i + 1;
            return tag;
        }
        switch (state) {
            case kBeforeName:
            case kAfterName:
                if (IsSpace(c) || c == '/') {
                    state = c == '/' ? kBeforeName : state;
                } else if (state == kAfterName && c == '=') {
                    state = kBeforeValue;
                } else {
                    finish();
                    name = std::string(1, AsciiLower(c));
                    state = kName;
                }
                break;
            case kName:
                if (IsSpace(c)) {
                    state = kAfterName;
                } else if (c == '/') {
                    state = kBeforeName;
                } else if (c == '=') {
                    state = kBeforeValue;
                } else {
                    name += AsciiLower(c);
                }
                break;
            case kBeforeValue:
                if (c == '"' || c == '\'') {
                    quote = c;
                    state = kQuoted;
                } else if (!IsSpace(c)) {
                    value += c;
                    state = kUnquoted;
                }
                break;
            case kQuoted:
                if (c == quote) {
                    state = kAfterQuoted;
                } else {
                    value += c;
                }
                break;
            case kUnquoted:
                if (IsSpace(c)) {
                    state = kBeforeName;
                } else {
                    value += c;
                }
                break;
            case kAfterQuoted:
                state = kBeforeName;
                if (!IsSpace(c) && c != '/') {
                    --i;  // read again as the start of the next attribute
                }
                break;
        }
    }
    finish();  // the text ends inside the tag
    return tag;
}

// The value with its character references read: numeric ones and the few
// named ones a link's rel could need. Empty when a reference cannot be read
// for sure (an unknown name, or one without its ";").
std::optional<std::string> Decoded(std::string_view value) {
    static const std::pair<std::string_view, char> kNamed[] = {
        {"amp;", '&'},   {"lt;", '<'},   {"gt;", '>'},       {"quot;", '"'},
        {"apos;", '\''}, {"Tab;", '\t'}, {"NewLine;", '\n'}, {"nbsp;", '\x01'},
    };
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '&') {
            out += value[i];
            continue;
        }
        std::string_view rest = value.substr(i + 1);
        if (!rest.empty() && rest[0] == '#') {
            const bool hex = rest.size() > 1 && (rest[1] == 'x' || rest[1] == 'X');
            const size_t digits_at = hex ? 2 : 1;
            size_t end = digits_at;
            long code = 0;
            for (; end < rest.size(); ++end) {
                const int digit = DigitValue(rest[end], hex ? 16 : 10);
                if (digit < 0) {
                    break;
                }
                code = std::min(code * (hex ? 16 : 10) + digit, 0x110000L);
            }
            if (end == digits_at) {
                out += '&';
                continue;
            }
            // Beyond ASCII no letter of a hint's name: any such stands in.
            out += code > 0 && code < 0x80 ? static_cast<char>(code) : '\x01';
            i += end + (end < rest.size() && rest[end] == ';' ? 1 : 0);
            continue;
        }
        if (rest.empty() || !IsAsciiAlnum(rest[0])) {
            out += '&';
            continue;
        }
        bool known = false;
        for (const auto& [name, c] : kNamed) {
            if (rest.substr(0, name.size()) == name) {
                out += c;
                i += name.size();
                known = true;
                break;
            }
        }
        if (!known) {
            return std::nullopt;
        }
    }
    return out;
}

bool IsHintRel(const std::string& rel) {
    static const std::string_view kHints[] = {"preconnect", "dns-prefetch",  "prefetch",
                                              "preload",    "modulepreload", "prerender"};
    const std::optional<std::string> decoded = Decoded(rel);
    if (!decoded) {
        return true;
    }
    std::string token;
    for (size_t i = 0; i <= decoded->size(); ++i) {
        if (i < decoded->size() && !IsSpace((*decoded)[i])) {
            token += AsciiLower((*decoded)[i]);
            continue;
        }
        for (std::string_view hint : kHints) {
            if (token == hint) {
                return true;
            }
        }
        token.clear();
    }
    return false;
}

// Where the next "<link" tag may start (any case, followed by what ends a
// tag name), from `from` on; npos when there is none.
size_t FindLinkStart(std::string_view text, size_t from) {
    for (size_t at = text.find('<', from); at != std::string_view::npos;
         at = text.find('<', at + 1)) {
        static const std::string_view kName = "link";
        if (text.size() - at - 1 < kName.size()) {
            return std::string_view::npos;
        }
        bool same = true;
        for (size_t k = 0; k < kName.size(); ++k) {
            same = same && AsciiLower(text[at + 1 + k]) == kName[k];
        }
        const size_t after = at + 1 + kName.size();
        if (same && (after == text.size() || IsSpace(text[after]) || text[after] == '/' ||
                     text[after] == '>')) {
            return at;
        }
    }
    return std::string_view::npos;
}

// One "<link" of the text, read from its start as a tag, or found nested:
// inside the tag read before it (in an attribute, or after an unclosed one).
struct FoundLink {
    size_t start = 0;
    size_t end = 0;  // of the tag read; unused when nested
    bool hint = false;
    bool nested = false;
};

// Every "<link" of the text in one reading: a tag's own attributes are read
// once, so a "<link" inside them is marked nested rather than read again
// (reading each to its tag's end made text full of them quadratic).
std::vector<FoundLink> FindLinks(std::string_view text) {
    std::vector<FoundLink> links;
    size_t read_to = 0;
    for (size_t at = FindLinkStart(text, 0); at != std::string_view::npos;
         at = FindLinkStart(text, at + 1)) {
        FoundLink link;
        link.start = at;
        if (at < read_to) {
            link.nested = true;
            links.push_back(link);
            continue;
        }
        const LinkTag tag = ReadLinkTag(text, at + 5);
        link.end = tag.end == std::string::npos ? text.size() : tag.end;
        link.hint = std::any_of(tag.rels.begin(), tag.rels.end(), IsHintRel);
        read_to = link.end;
        links.push_back(link);
    }
    return links;
}

bool AnyToChange(const std::vector<FoundLink>& links) {
    return std::any_of(links.begin(), links.end(),
                       [](const FoundLink& link) { return link.hint || link.nested; });
}

// The page with its hints replaced by a blank and its nested links turned
// to text ("&lt;link", which reads back as "<link" inside a value and forms
// a tag nowhere).
std::string WithoutHints(const std::string& page, const std::vector<FoundLink>& links) {
    std::string kept;
    kept.reserve(page.size());
    size_t copied = 0;
    for (const FoundLink& link : links) {
        if (link.start < copied || (!link.hint && !link.nested)) {
            continue;  // inside a hint already taken out, or kept
        }
        kept.append(page, copied, link.start - copied);
        kept += link.hint ? " " : "&lt;";
        copied = link.hint ? link.end : link.start + 1;
    }
    kept.append(page, copied, std::string::npos);
    return kept;
}

}  // namespace

void RemoveResourceHints(std::string& page) {
    // A second reading finds nothing to change: a blank joins no tag (every
    // tag before a hint ended before it), and the text put for a nested link
    // changes no tag's bounds. It is read again all the same, so what is
    // kept is what a reading of it finds.
    for (std::vector<FoundLink> links = FindLinks(page); AnyToChange(links);
         links = FindLinks(page)) {
        page = WithoutHints(page, links);
    }
}

}  // namespace mirel::reader
