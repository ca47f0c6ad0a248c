#include "platform/tinyxml/xml_shape.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

namespace tinyxml {

namespace {

// A place in the text; none where TinyXML gives up (and parses no further).
using Place = std::optional<size_t>;

// How many bytes TinyXML takes for a character from its first byte, in
// UTF-8: whatever the bytes after it are.
int Utf8CharacterBytes(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 1;
}

// TinyXML's classes of bytes, with the C library's (so in the same locale).
bool IsWhite(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Letters: ASCII ones, and every byte from 127 up.
bool IsNameStart(char c) {
    const unsigned char byte = static_cast<unsigned char>(c);
    return byte >= 127 || std::isalpha(byte) || c == '_';
}

bool IsNameChar(char c) {
    const unsigned char byte = static_cast<unsigned char>(c);
    return byte >= 127 || std::isalnum(byte) || c == '_' || c == '-' || c == '.' || c == ':';
}

// The value of a digit of a character reference; -1 for no digit.
int DigitValue(char c, bool hex) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (hex && c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (hex && c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

struct NamedEntity {
    std::string_view text;
    char character;
};
constexpr NamedEntity kNamedEntities[] = {
    {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''},
};

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

class Reader {
public:
    Reader(std::string_view text, TiXmlEncoding encoding, Bounds bounds)
        : text_(text), data_(text.data()), size_(text.size()), bounds_(bounds) {
        shape_.encoding = encoding;
        for (size_t zero = text_.find('\0'); zero != std::string_view::npos;
             zero = text_.find('\0', zero + 1)) {
            zeros_.push_back(zero);
        }
    }

    // The document: its nodes up to the end of the text, or to where
    // TinyXML stops.
    Shape Read() {
        if (shape_.encoding == TIXML_ENCODING_UNKNOWN && StartsWith(0, kByteOrderMark)) {
            shape_.encoding = TIXML_ENCODING_UTF8;
        }
        size_t p = SkipWhite(0);
        bool stopped = false;
        while (At(p)) {
            // Text beside the nodes ends TinyXML's reading, without an error.
            if (At(p) != '<') {
                stopped = true;
                break;
            }
            // The first declaration chooses an unknown encoding for the
            // nodes after it.
            std::string named;
            const bool chooses =
                shape_.encoding == TIXML_ENCODING_UNKNOWN && StartsWith(p, "<?xml", true);
            const Place next = Node(p, 0, chooses ? &named : nullptr);
            if (chooses) {
                shape_.encoding = EncodingNamed(named);
            }
            if (!next) {
                stopped = true;
                break;
            }
            p = SkipWhite(*next);
        }
        shape_.whole = !stopped && p >= text_.size();
        return shape_;
    }

private:
    bool Utf8() const { return shape_.encoding == TIXML_ENCODING_UTF8; }

    // TinyXML reads a text that ends at a zero byte, but a character's first
    // byte steps it over the bytes after it, a zero byte among them; past the
    // end it finds zero bytes.
    char At(size_t at) const { return at < size_ ? data_[at] : '\0'; }

    // What a search from `at` byte by byte sees: the text up to the next
    // zero byte.
    std::string_view Searched(size_t at) const {
        const auto zero = std::lower_bound(zeros_.begin(), zeros_.end(), at);
        return text_.substr(0, zero == zeros_.end() ? text_.size() : *zero);
    }

    // Where `what` next starts from `at`, before a zero byte; none without.
    Place Find(size_t at, std::string_view what) const {
        const size_t found = Searched(at).find(what, at);
        return found == std::string_view::npos ? std::nullopt : Place(found);
    }

    char Lower(char c) const {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (Utf8() && byte >= 128) {
            return c;
        }
        return static_cast<char>(std::tolower(byte));
    }

    bool StartsWith(size_t at, std::string_view tag, bool ignore_case = false) const {
        if (!At(at)) {
            return false;
        }
        for (size_t i = 0; i < tag.size(); ++i) {
            const char c = At(at + i);
            if (!c || (ignore_case ? Lower(c) != Lower(tag[i]) : c != tag[i])) {
                return false;
            }
        }
        return true;
    }

    // Past white space, and in UTF-8 the three-byte marks TinyXML skips with
    // it.
    size_t SkipWhite(size_t p) const {
        for (;;) {
            if (Utf8() && (StartsWith(p, kByteOrderMark) || StartsWith(p, "\xEF\xBF\xBE") ||
                           StartsWith(p, "\xEF\xBF\xBF"))) {
                p += 3;
            } else if (At(p) && IsWhite(At(p))) {
                ++p;
            } else {
                return p;
            }
        }
    }

    // A character as TinyXML keeps it, for the one value the reading needs
    // (the encoding a declaration names).
    void AppendCharacter(unsigned long code, std::string* value) const {
        if (!Utf8()) {
            *value += static_cast<char>(code);
            return;
        }
        // TinyXML writes what it cannot encode as nothing at all, and
        // surrogates as if they were characters.
        int length = code < 0x80       ? 1
                     : code < 0x800    ? 2
                     : code < 0x10000  ? 3
                     : code < 0x200000 ? 4
                                       : 0;
        static const unsigned char kFirstByteMark[] = {0x00, 0x00, 0xC0, 0xE0, 0xF0};
        char bytes[4];
        for (int i = length - 1; i > 0; --i) {
            bytes[i] = static_cast<char>((code | 0x80) & 0xBF);
            code >>= 6;
        }
        if (length > 0) {
            bytes[0] = static_cast<char>(code | kFirstByteMark[length]);
        }
        value->append(bytes, static_cast<size_t>(length));
    }

    // A numeric reference runs to the next ";" wherever it is, when the
    // characters just before that ";" are digits after its "#" or "x".
    Place Entity(size_t p, std::string* value) const {
        if (At(p + 1) == '#' && At(p + 2)) {
            const bool hex = At(p + 2) == 'x';
            if (hex && !At(p + 3)) {
                return std::nullopt;
            }
            const Place semicolon = Find(p + (hex ? 3 : 2), ";");
            if (!semicolon) {
                return std::nullopt;
            }
            unsigned long code = 0;
            unsigned multiplier = 1;
            for (size_t q = *semicolon - 1; At(q) != (hex ? 'x' : '#'); --q) {
                const int digit = DigitValue(At(q), hex);
                if (digit < 0) {
                    return std::nullopt;
                }
                code += multiplier * static_cast<unsigned>(digit);
                multiplier *= hex ? 16 : 10;
            }
            if (value) {
                AppendCharacter(code, value);
            }
            return *semicolon + 1;
        }
        for (const NamedEntity& named : kNamedEntities) {
            if (StartsWith(p, named.text)) {
                if (value) {
                    *value += named.character;
                }
                return p + named.text.size();
            }
        }
        if (value) {
            *value += '&';
        }
        return p + 1;
    }

    Place Character(size_t p, std::string* value) const {
        const int bytes = Utf8() ? Utf8CharacterBytes(static_cast<unsigned char>(At(p))) : 1;
        if (bytes == 1) {
            if (At(p) == '&') {
                return Entity(p, value);
            }
            if (value) {
                *value += At(p);
            }
            return p + 1;
        }
        for (size_t i = 0; value && i < static_cast<size_t>(bytes) && At(p + i); ++i) {
            *value += At(p + i);
        }
        return p + static_cast<size_t>(bytes);
    }

    // A text up to `end` (one byte), past it; none when the text ends first
    // or right after it. Trimmed, white space is stepped over byte by byte.
    Place Text(size_t p, char end, bool trim, std::string* value) const {
        if (trim) {
            p = SkipWhite(p);
        }
        // Only the shape asked for: a byte that is none of these is one step.
        const PlainBytes& plain = Plain(end);
        bool white = false;
        for (;;) {
            if (!value) {
                while (p < size_ && plain[static_cast<unsigned char>(data_[p])]) {
                    ++p;
                }
            }
            if (!At(p) || At(p) == end) {
                break;
            }
            if (trim && IsWhite(At(p))) {
                white = true;
                ++p;
                continue;
            }
            if (white && value) {
                *value += ' ';
            }
            white = false;
            const Place next = Character(p, value);
            if (!next) {
                return std::nullopt;
            }
            p = *next;
        }
        if (!At(p)) {
            return std::nullopt;
        }
        ++p;
        return At(p) ? Place(p) : std::nullopt;
    }

    // The bytes a text steps over one by one, up to `end`: not the end, no
    // zero, no reference and, in UTF-8, no character's first byte.
    using PlainBytes = std::array<bool, 256>;
    const PlainBytes& Plain(char end) const {
        static const auto make = [](bool utf8, char stop) {
            PlainBytes plain{};
            for (int byte = 1; byte < 256; ++byte) {
                plain[byte] = byte != static_cast<unsigned char>(stop) && byte != '&' &&
                              (!utf8 || Utf8CharacterBytes(static_cast<unsigned char>(byte)) == 1);
            }
            return plain;
        };
        static const PlainBytes kTables[2][3] = {
            {make(false, '<'), make(false, '"'), make(false, '\'')},
            {make(true, '<'), make(true, '"'), make(true, '\'')},
        };
        return kTables[Utf8() ? 1 : 0][end == '<' ? 0 : end == '"' ? 1 : 2];
    }

    Place Name(size_t p) const {
        if (!IsNameStart(At(p))) {
            return std::nullopt;
        }
        while (At(p) && IsNameChar(At(p))) {
            ++p;
        }
        return p;
    }

    // name = "value", name = 'value' or name = value; *name is the name as
    // the text spells it.
    Place Attribute(size_t at, std::string_view* name, std::string* value) const {
        size_t p = SkipWhite(at);
        const Place name_end = Name(p);
        if (!name_end || !At(*name_end)) {
            return std::nullopt;
        }
        *name = text_.substr(p, *name_end - p);
        p = SkipWhite(*name_end);
        if (At(p) != '=') {
            return std::nullopt;
        }
        p = SkipWhite(p + 1);
        const char quote = At(p);
        if (quote == '"' || quote == '\'') {
            return Text(p + 1, quote, false, value);
        }
        if (!quote) {
            return std::nullopt;
        }
        while (At(p) && !IsWhite(At(p)) && At(p) != '/' && At(p) != '>') {
            if (At(p) == '"' || At(p) == '\'') {
                return std::nullopt;
            }
            if (value) {
                *value += At(p);
            }
            ++p;
        }
        return p;
    }

    // "<?xml", its version, encoding and standalone values, anything else
    // stepped over, up to ">". *encoding_name, when asked for, is the last
    // encoding value as TinyXML keeps it.
    Place Declaration(size_t at, std::string* encoding_name) const {
        size_t p = at + 5;
        while (At(p)) {
            if (At(p) == '>') {
                return p + 1;
            }
            p = SkipWhite(p);
            const bool encoding = StartsWith(p, "encoding", true);
            if (StartsWith(p, "version", true) || encoding || StartsWith(p, "standalone", true)) {
                std::string_view name;
                std::string* value = encoding ? encoding_name : nullptr;
                if (value) {
                    value->clear();
                }
                const Place next = Attribute(p, &name, value);
                if (!next) {
                    return std::nullopt;
                }
                p = *next;
            } else {
                while (At(p) && At(p) != '>' && !IsWhite(At(p))) {
                    ++p;
                }
            }
        }
        return std::nullopt;
    }

    // The encoding a declaration names, as TinyXML takes it for an unknown
    // one: UTF-8 for none and for a name starting "UTF-8" or "UTF8".
    TiXmlEncoding EncodingNamed(const std::string& name) const {
        const std::string_view named(name.c_str());
        auto starts = [&](std::string_view tag) {
            if (named.size() < tag.size()) {
                return false;
            }
            for (size_t i = 0; i < tag.size(); ++i) {
                if (Lower(named[i]) != Lower(tag[i])) {
                    return false;
                }
            }
            return true;
        };
        return named.empty() || starts("UTF-8") || starts("UTF8") ? TIXML_ENCODING_UTF8
                                                                  : TIXML_ENCODING_LEGACY;
    }

    // Runs to `end` byte by byte; at the zero byte that ends the search when
    // it is missing.
    size_t Past(size_t p, std::string_view end) const {
        const Place found = Find(p, end);
        return found ? *found + end.size() : Searched(p).size();
    }

    // The node at the "<" at `p`, in an element `depth` deep (0: the
    // document).
    Place Node(size_t p, int depth, std::string* encoding_name) {
        if (At(p) != '<') {
            return std::nullopt;
        }
        if (StartsWith(p, "<?xml", true)) {
            return Declaration(p, encoding_name);
        }
        if (StartsWith(p, "<!--")) {
            return Past(p + 4, "-->");
        }
        if (StartsWith(p, "<![CDATA[")) {
            const Place end = Find(p + 9, "]]>");
            if (!end) {
                return std::nullopt;
            }
            return At(*end + 3) ? Place(*end + 3) : std::nullopt;
        }
        if (StartsWith(p, "<!") || !IsNameStart(At(p + 1))) {
            // Unknown: to the next ">".
            return Past(p + 1, ">");
        }
        return Element(p, depth + 1);
    }

    // An element `depth` deep. The nesting is followed by recursion, which
    // ends one level past the bound.
    Place Element(size_t at, int depth) {
        if (depth > bounds_.depth) {
            shape_.fit = Fit::kTooDeep;
            return std::nullopt;
        }
        shape_.depth = std::max(shape_.depth, depth);
        size_t p = SkipWhite(at + 1);
        const Place name_end = Name(p);
        if (!name_end || !At(*name_end)) {
            return std::nullopt;
        }
        const std::string_view name = text_.substr(p, *name_end - p);
        p = *name_end;
        std::vector<std::string_view> attributes;
        for (;;) {
            p = SkipWhite(p);
            if (!At(p)) {
                return std::nullopt;
            }
            if (At(p) == '/') {
                return At(p + 1) == '>' ? Place(p + 2) : std::nullopt;
            }
            if (At(p) == '>') {
                const Place end_tag = Content(p + 1, depth);
                if (!end_tag || !StartsWith(*end_tag, "</") || !StartsWith(*end_tag + 2, name)) {
                    return std::nullopt;
                }
                p = SkipWhite(*end_tag + 2 + name.size());
                return At(p) == '>' ? Place(p + 1) : std::nullopt;
            }
            std::string_view attribute;
            const Place next = Attribute(p, &attribute, nullptr);
            // TinyXML refuses a name given twice on one element.
            if (!next || !At(*next) ||
                std::find(attributes.begin(), attributes.end(), attribute) != attributes.end()) {
                return std::nullopt;
            }
            attributes.push_back(attribute);
            const int count = static_cast<int>(attributes.size());
            if (count > bounds_.attributes) {
                shape_.fit = Fit::kTooManyAttributes;
                return std::nullopt;
            }
            shape_.attributes = std::max(shape_.attributes, count);
            p = *next;
        }
    }

    // What an element holds: text and nodes up to its end tag.
    Place Content(size_t at, int depth) {
        size_t p = SkipWhite(at);
        while (At(p)) {
            if (At(p) != '<') {
                const Place text = Text(p, '<', true, nullptr);
                if (!text) {
                    return std::nullopt;
                }
                p = *text - 1;  // back to the "<"
            } else if (StartsWith(p, "</")) {
                return p;
            } else {
                const Place next = Node(p, depth, nullptr);
                if (!next) {
                    return std::nullopt;
                }
                p = *next;
            }
            p = SkipWhite(p);
        }
        return std::nullopt;
    }

    std::string_view text_;
    const char* data_;  // text_'s, for the steps through it
    size_t size_;
    std::vector<size_t> zeros_;  // where the text holds a zero byte
    Bounds bounds_;
    Shape shape_;
};

}  // namespace

Shape ReadShape(std::string_view text, TiXmlEncoding encoding, Bounds bounds) {
    return Reader(text, encoding, bounds).Read();
}

}  // namespace tinyxml
