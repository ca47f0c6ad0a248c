#include "platform/duilib/skin_shape.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

namespace DuiLib {

namespace {

// A place in the text; none where TinyXML gives up (and parses no further).
using Place = std::optional<size_t>;

// How many bytes TinyXML takes for a character from its first byte, in
// UTF-8: whatever the bytes after it are.
int CharacterBytes(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 1;
}

bool IsWhite(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// TinyXML's letters: ASCII letters, and every byte from 127 up.
bool IsNameStart(char c) {
    const unsigned char byte = static_cast<unsigned char>(c);
    return byte >= 127 || std::isalpha(byte) || c == '_';
}

bool IsNameChar(char c) {
    const unsigned char byte = static_cast<unsigned char>(c);
    return byte >= 127 || std::isalnum(byte) || c == '_' || c == '-' || c == '.' || c == ':';
}

bool IsHexDigit(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

char Lower(char c) {
    const unsigned char byte = static_cast<unsigned char>(c);
    return byte < 128 ? static_cast<char>(std::tolower(byte)) : c;
}

// The skin read the way TinyXML parses it (UTF-8, white space condensed),
// step for step: where TinyXML takes a character, an entity, a quoted
// value, a comment or an unknown tag, this takes the same bytes, so every
// element and attribute TinyXML meets is counted here, and reading stops
// only where TinyXML stops too. The nesting is followed by recursion, which
// ends one level past the bound.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {
        for (size_t zero = text_.find('\0'); zero != std::string_view::npos;
             zero = text_.find('\0', zero + 1))
            zeros_.push_back(zero);
    }

    SkinShape Read() {
        Place p = SkipWhite(0);
        while (p && At(*p) && shape_ == SkinShape::kFits) {
            p = Node(*p, 0);
            if (p)
                p = SkipWhite(*p);
        }
        return shape_;
    }

private:
    // TinyXML reads a text that ends at a zero byte, but a character's first
    // byte steps it over the bytes after it, a zero byte among them; past the
    // end it finds nothing more (the builder gives it zero bytes there).
    char At(size_t at) const { return at < text_.size() ? text_[at] : '\0'; }

    // Where a search from `at` byte by byte ends: at the next zero byte.
    std::string_view Searched(size_t at) const {
        const auto zero = std::lower_bound(zeros_.begin(), zeros_.end(), at);
        return text_.substr(0, zero == zeros_.end() ? text_.size() : *zero);
    }

    // Where `what` next starts from `at`, before a zero byte; none without.
    Place Find(size_t at, std::string_view what) const {
        const size_t found = Searched(at).find(what, at);
        return found == std::string_view::npos ? std::nullopt : Place(found);
    }

    bool StartsWith(size_t at, std::string_view tag, bool ignore_case = false) const {
        if (!At(at))
            return false;
        for (size_t i = 0; i < tag.size(); ++i) {
            const char c = At(at + i);
            if (!c || (ignore_case ? Lower(c) != Lower(tag[i]) : c != tag[i]))
                return false;
        }
        return true;
    }

    // White space and the three-byte marks TinyXML skips with it; none at the
    // end of the text.
    Place SkipWhite(size_t p) const {
        if (!At(p))
            return std::nullopt;
        for (;;) {
            if (StartsWith(p, "\xEF\xBB\xBF") || StartsWith(p, "\xEF\xBF\xBE") ||
                StartsWith(p, "\xEF\xBF\xBF")) {
                p += 3;
            } else if (IsWhite(At(p))) {
                ++p;
            } else {
                return p;
            }
        }
    }

    // A numeric reference runs to the next ";" wherever it is, when the
    // characters just before that ";" are digits after its "#" or "x".
    Place Entity(size_t p) const {
        if (At(p + 1) != '#' || !At(p + 2))
            return p + 1;  // a named one or a lone "&": no more than 6 bytes
        const bool hex = At(p + 2) == 'x';
        if (hex && !At(p + 3))
            return std::nullopt;
        const Place semicolon = Find(p + (hex ? 3 : 2), ";");
        if (!semicolon)
            return std::nullopt;
        for (size_t q = *semicolon - 1; At(q) != (hex ? 'x' : '#'); --q) {
            if (!(hex ? IsHexDigit(At(q)) : IsDigit(At(q))))
                return std::nullopt;
        }
        return *semicolon + 1;
    }

    Place Character(size_t p) const {
        const int bytes = CharacterBytes(static_cast<unsigned char>(At(p)));
        if (bytes == 1)
            return At(p) == '&' ? Entity(p) : Place(p + 1);
        return p + bytes;
    }

    // A text up to `end`, past it; none when the text ends first or right
    // after it. Only a named entity can be longer than its first byte among
    // the single-byte ones, and it holds no markup: stepping past its "&"
    // alone meets the same bytes.
    Place Text(Place p, std::string_view end, bool trim) const {
        if (trim)
            p = SkipWhite(*p);
        while (p && At(*p) && !StartsWith(*p, end)) {
            p = trim && IsWhite(At(*p)) ? Place(*p + 1) : Character(*p);
        }
        if (!p || !At(*p))
            return std::nullopt;
        *p += end.size();
        return At(*p) ? p : std::nullopt;
    }

    Place Name(size_t p) const {
        if (!IsNameStart(At(p)))
            return std::nullopt;
        while (At(p) && IsNameChar(At(p))) ++p;
        return p;
    }

    Place Attribute(size_t at) const {
        Place p = SkipWhite(at);
        if (p)
            p = Name(*p);
        if (p)
            p = SkipWhite(*p);
        if (!p || At(*p) != '=')
            return std::nullopt;
        p = SkipWhite(*p + 1);
        if (!p)
            return std::nullopt;
        const char quote = At(*p);
        if (quote == '"' || quote == '\'')
            return Text(*p + 1, std::string_view(&quote, 1), false);
        while (At(*p) && !IsWhite(At(*p)) && At(*p) != '/' && At(*p) != '>') {
            if (At(*p) == '"' || At(*p) == '\'')
                return std::nullopt;
            ++*p;
        }
        return p;
    }

    Place Declaration(size_t at) const {
        Place p = at + 5;
        while (p && At(*p)) {
            if (At(*p) == '>')
                return *p + 1;
            p = SkipWhite(*p);
            if (!p)
                return std::nullopt;
            if (StartsWith(*p, "version", true) || StartsWith(*p, "encoding", true) ||
                StartsWith(*p, "standalone", true)) {
                p = Attribute(*p);
            } else {
                while (At(*p) && At(*p) != '>' && !IsWhite(At(*p))) ++*p;
            }
        }
        return std::nullopt;
    }

    // Runs to `end` byte by byte; at the zero byte that ends the search when
    // it is missing.
    size_t Past(size_t p, std::string_view end) const {
        const Place found = Find(p, end);
        return found ? *found + end.size() : Searched(p).size();
    }

    // The node at the "<" at `p`, in an element `depth` deep.
    Place Node(size_t p, int depth) {
        if (At(p) != '<')
            return std::nullopt;
        if (StartsWith(p, "<?xml", true))
            return Declaration(p);
        if (StartsWith(p, "<!--"))
            return Past(p + 4, "-->");
        if (StartsWith(p, "<![CDATA[")) {
            const Place end = Find(p + 9, "]]>");
            if (!end)
                return std::nullopt;
            return At(*end + 3) ? Place(*end + 3) : std::nullopt;
        }
        if (StartsWith(p, "<!") || !IsNameStart(At(p + 1))) {
            // Unknown: to the next ">".
            return Past(p + 1, ">");
        }
        return Element(p, depth + 1);
    }

    Place Element(size_t at, int depth) {
        if (depth > kMaxSkinElementDepth) {
            shape_ = SkinShape::kTooDeep;
            return std::nullopt;
        }
        Place p = SkipWhite(at + 1);
        const Place name_start = p;
        if (p)
            p = Name(*p);
        if (!p || !At(*p))
            return std::nullopt;
        const std::string_view name = text_.substr(*name_start, *p - *name_start);
        int attributes = 0;
        while (p && At(*p)) {
            p = SkipWhite(*p);
            if (!p)
                return std::nullopt;
            if (At(*p) == '/')
                return At(*p + 1) == '>' ? Place(*p + 2) : std::nullopt;
            if (At(*p) == '>') {
                p = Content(*p + 1, depth);
                if (!p || !At(*p) || !StartsWith(*p, "</") || !StartsWith(*p + 2, name))
                    return std::nullopt;
                p = SkipWhite(*p + 2 + name.size());
                return p && At(*p) == '>' ? Place(*p + 1) : std::nullopt;
            }
            p = Attribute(*p);
            if (!p || !At(*p))
                return std::nullopt;
            if (++attributes > kMaxSkinAttributes) {
                shape_ = SkinShape::kTooManyAttributes;
                return std::nullopt;
            }
        }
        return p;
    }

    // What an element holds: text and nodes up to its end tag.
    Place Content(size_t at, int depth) {
        Place p = SkipWhite(at);
        while (p && At(*p)) {
            if (At(*p) != '<') {
                p = Text(*p, "<", true);
                if (!p)
                    return std::nullopt;
                --*p;  // back to the "<"
            } else if (StartsWith(*p, "</")) {
                return p;
            } else {
                p = Node(*p, depth);
            }
            if (p)
                p = SkipWhite(*p);
        }
        return p;
    }

    std::string_view text_;
    std::vector<size_t> zeros_;  // where the text holds a zero byte
    SkinShape shape_ = SkinShape::kFits;
};

}  // namespace

SkinShape ReadSkinShape(std::string_view text) {
    return Reader(text).Read();
}

}  // namespace DuiLib
