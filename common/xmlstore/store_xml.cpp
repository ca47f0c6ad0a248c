#include "common/xmlstore/store_xml.h"

#include <algorithm>
#include <utility>

#include "platform/win/utf8.h"

namespace xml_store {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// TinyXML's names: a letter, "_" or any byte of a character beyond ASCII,
// then letters, digits, "_", "-", "." and ":".
bool IsNameStart(char c) {
    const unsigned char byte = static_cast<unsigned char>(c);
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || byte == '_' ||
           byte >= 0x80;
}

bool IsNameChar(char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':';
}

// In UTF-8 no byte of a character beyond ASCII is "<", ">", a quote or
// white space, so stepping byte by byte meets markup exactly where TinyXML,
// stepping by character, does.
bool IsValidUtf8WithoutZero(std::string_view bytes) {
    while (!bytes.empty()) {
        const win::utf8::Decoded next = win::utf8::DecodeOne(bytes);
        if (!next.valid || next.value == 0) {
            return false;
        }
        bytes.remove_prefix(next.length);
    }
    return true;
}

class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    bool AtEnd() const { return at_ >= bytes_.size(); }
    char Peek(std::size_t ahead = 0) const {
        return at_ + ahead < bytes_.size() ? bytes_[at_ + ahead] : '\0';
    }
    bool StartsWith(std::string_view text) const { return bytes_.substr(at_, text.size()) == text; }
    void Skip(std::size_t count) { at_ += count; }
    void SkipSpace() {
        while (!AtEnd() && IsSpace(Peek())) {
            ++at_;
        }
    }
    // Moves past the next occurrence of `text`; false when there is none.
    bool SkipPast(std::string_view text) {
        const std::size_t found = bytes_.find(text, at_);
        if (found == std::string_view::npos) {
            return false;
        }
        at_ = found + text.size();
        return true;
    }
    bool Name() {
        if (!IsNameStart(Peek())) {
            return false;
        }
        while (!AtEnd() && IsNameChar(Peek())) {
            ++at_;
        }
        return true;
    }
    // name = "value" or name = 'value', the value without "<" or ">".
    bool Attribute() {
        if (!Name()) {
            return false;
        }
        SkipSpace();
        if (Peek() != '=') {
            return false;
        }
        ++at_;
        SkipSpace();
        const char quote = Peek();
        if (quote != '"' && quote != '\'') {
            return false;
        }
        const std::size_t end = bytes_.find(quote, at_ + 1);
        if (end == std::string_view::npos) {
            return false;
        }
        const std::string_view value = bytes_.substr(at_ + 1, end - at_ - 1);
        if (value.find_first_of("<>") != std::string_view::npos) {
            return false;
        }
        at_ = end + 1;
        return true;
    }
    // Text up to the next "<".
    std::string_view Text() {
        const std::size_t end = std::min(bytes_.find('<', at_), bytes_.size());
        const std::string_view text = bytes_.substr(at_, end - at_);
        at_ = end;
        return text;
    }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

bool IsBlank(std::string_view text) {
    for (char c : text) {
        if (!IsSpace(c)) {
            return false;
        }
    }
    return true;
}

// "<?xml" with quoted attributes and "?>", nothing else.
bool Declaration(Reader& in) {
    in.Skip(5);
    for (;;) {
        const bool spaced = IsSpace(in.Peek());
        in.SkipSpace();
        if (in.StartsWith("?>")) {
            in.Skip(2);
            return true;
        }
        if (!spaced || !in.Attribute()) {
            return false;
        }
    }
}

enum class Tag { kOpen, kEmpty, kBad, kTooManyAttributes };

// After "<": the name, attributes and ">" or "/>".
Tag StartTag(Reader& in) {
    in.Skip(1);
    if (!in.Name()) {
        return Tag::kBad;
    }
    for (int attributes = 0;; ++attributes) {
        const bool spaced = IsSpace(in.Peek());
        in.SkipSpace();
        if (in.StartsWith("/>")) {
            in.Skip(2);
            return Tag::kEmpty;
        }
        if (in.Peek() == '>') {
            in.Skip(1);
            return Tag::kOpen;
        }
        if (!spaced || !in.Attribute()) {
            return Tag::kBad;
        }
        if (attributes == kMaxStoreAttributes) {
            return Tag::kTooManyAttributes;
        }
    }
}

// After "</": the name and ">".
bool EndTag(Reader& in) {
    in.Skip(2);
    if (!in.Name()) {
        return false;
    }
    in.SkipSpace();
    if (in.Peek() != '>') {
        return false;
    }
    in.Skip(1);
    return true;
}

}  // namespace

int StoreXmlDepth(std::string_view bytes, int limit, TiXmlEncoding encoding) {
    const bool readable = encoding == TIXML_ENCODING_LEGACY
                              ? bytes.find('\0') == std::string_view::npos
                              : IsValidUtf8WithoutZero(bytes);
    if (!readable) {
        return kNotStoreXml;
    }
    Reader in(bytes);
    if (in.StartsWith("\xEF\xBB\xBF")) {
        in.Skip(3);
    }
    in.SkipSpace();
    if (in.StartsWith("<?xml") && IsSpace(in.Peek(5)) && !Declaration(in)) {
        return kNotStoreXml;
    }
    int depth = 0;
    int deepest = 0;
    for (;;) {
        const std::string_view text = in.Text();
        if (in.AtEnd()) {
            break;
        }
        // Beside the root TinyXML takes white space and more (U+FEFF) as
        // blank: text there is no store's.
        if (depth == 0 && !IsBlank(text)) {
            return kNotStoreXml;
        }
        if (in.StartsWith("<!--")) {
            in.Skip(4);
            if (!in.SkipPast("-->")) {
                return kNotStoreXml;
            }
        } else if (in.StartsWith("</")) {
            if (depth == 0 || !EndTag(in)) {
                return kNotStoreXml;
            }
            --depth;
        } else {
            const Tag tag = StartTag(in);
            if (tag == Tag::kBad) {
                return kNotStoreXml;
            }
            if (tag == Tag::kTooManyAttributes) {
                return kTooManyAttributes;
            }
            const int reached = depth + 1;
            if (tag == Tag::kOpen) {
                depth = reached;
            }
            if (reached > deepest) {
                deepest = reached;
                if (deepest > limit) {
                    return deepest;
                }
            }
        }
    }
    return depth == 0 ? deepest : kNotStoreXml;
}

XmlParse ParseStoreXml(const std::string& bytes, TiXmlEncoding encoding, TiXmlDocument* doc) {
    doc->Clear();
    const int depth = StoreXmlDepth(bytes, kMaxStoreDepth, encoding);
    if (depth == kNotStoreXml) {
        return XmlParse::kNotStoreXml;
    }
    if (depth == kTooManyAttributes) {
        return XmlParse::kTooManyAttributes;
    }
    if (depth > kMaxStoreDepth) {
        return XmlParse::kTooDeep;
    }
    doc->Parse(bytes.c_str(), nullptr, encoding);
    if (doc->Error()) {
        doc->Clear();
        return XmlParse::kNotStoreXml;
    }
    return XmlParse::kParsed;
}

namespace {

void AppendReference(std::string* out, unsigned char byte) {
    static const char kHex[] = "0123456789ABCDEF";
    *out += "&#x";
    *out += kHex[byte >> 4];
    *out += kHex[byte & 0xF];
    *out += ';';
}

// A value as the stores write it: every character that is markup, a quote
// or a control character as a reference, and in a UTF-8 store every byte
// that is no part of a UTF-8 character too (a reference there can stand for
// a surrogate, which TinyXML writes out as such; it reads back as the
// characters of those bytes), so that it reads back. A store read byte by
// byte keeps its other bytes as they are. TinyXML's own printer writes a declaration's values as
// they are (a "&gt;" read from the file went back as ">") and copies a value's
// "&#x" through to the next ";" (an "&amp;#x&lt;;" read went back as
// "&#x<;"): both made a file the stores refuse at the next read.
void AppendEscaped(std::string* out, std::string_view value, bool utf8) {
    while (!value.empty()) {
        const char c = value.front();
        const unsigned char byte = static_cast<unsigned char>(c);
        std::size_t length = 1;
        switch (c) {
            case '&':
                *out += "&amp;";
                break;
            case '<':
                *out += "&lt;";
                break;
            case '>':
                *out += "&gt;";
                break;
            case '"':
                *out += "&quot;";
                break;
            case '\'':
                *out += "&apos;";
                break;
            default:
                if (byte < 0x20) {
                    AppendReference(out, byte);
                } else if (byte < 0x80 || !utf8) {
                    *out += c;
                } else {
                    const win::utf8::Decoded next = win::utf8::DecodeOne(value);
                    if (next.valid) {
                        length = next.length;
                        out->append(value.substr(0, length));
                    } else {
                        AppendReference(out, byte);
                    }
                }
        }
        value.remove_prefix(length);
    }
}

// TinyXML's printer, layout and all (four spaces a level, an element with
// one text on one line), but with every value escaped as above.
class StorePrinter : public TiXmlVisitor {
public:
    explicit StorePrinter(TiXmlEncoding encoding) : utf8_(encoding != TIXML_ENCODING_LEGACY) {}

    const std::string& Str() const { return out_; }

    bool VisitEnter(const TiXmlElement& element, const TiXmlAttribute* first) override {
        Indent();
        out_ += '<';
        out_ += element.ValueStr();
        for (const TiXmlAttribute* attribute = first; attribute; attribute = attribute->Next()) {
            out_ += ' ';
            out_ += attribute->NameTStr();
            // TinyXML's choice of quote, kept so that the files stay as
            // they were written.
            const bool single = attribute->ValueStr().find('"') != std::string::npos;
            out_ += single ? "='" : "=\"";
            AppendEscaped(&out_, attribute->ValueStr(), utf8_);
            out_ += single ? '\'' : '"';
        }
        const TiXmlNode* child = element.FirstChild();
        if (!child) {
            out_ += " />";
            LineBreak();
        } else {
            out_ += '>';
            const TiXmlText* text = child->ToText();
            simple_text_ = text && !text->CDATA() && element.LastChild() == child;
            if (!simple_text_) {
                LineBreak();
            }
        }
        ++depth_;
        return true;
    }

    bool VisitExit(const TiXmlElement& element) override {
        --depth_;
        if (!element.FirstChild()) {
            return true;
        }
        if (simple_text_) {
            simple_text_ = false;
        } else {
            Indent();
        }
        out_ += "</";
        out_ += element.ValueStr();
        out_ += '>';
        LineBreak();
        return true;
    }

    bool Visit(const TiXmlDeclaration& declaration) override {
        Indent();
        out_ += "<?xml ";
        const std::pair<const char*, const char*> values[] = {
            {"version", declaration.Version()},
            {"encoding", declaration.Encoding()},
            {"standalone", declaration.Standalone()},
        };
        for (const auto& [name, value] : values) {
            if (value && *value) {
                out_ += name;
                out_ += "=\"";
                AppendEscaped(&out_, value, utf8_);
                out_ += "\" ";
            }
        }
        out_ += "?>";
        LineBreak();
        return true;
    }

    bool Visit(const TiXmlText& text) override {
        if (text.CDATA()) {
            Indent();
            out_ += "<![CDATA[" + text.ValueStr() + "]]>";
            LineBreak();
        } else if (simple_text_) {
            AppendEscaped(&out_, text.ValueStr(), utf8_);
        } else {
            Indent();
            AppendEscaped(&out_, text.ValueStr(), utf8_);
            LineBreak();
        }
        return true;
    }

    bool Visit(const TiXmlComment& comment) override {
        Indent();
        out_ += "<!--" + comment.ValueStr() + "-->";
        LineBreak();
        return true;
    }

    bool Visit(const TiXmlUnknown& unknown) override {
        Indent();
        out_ += "<" + unknown.ValueStr() + ">";
        LineBreak();
        return true;
    }

private:
    void Indent() { out_.append(static_cast<std::size_t>(depth_) * 4, ' '); }
    void LineBreak() { out_ += '\n'; }

    const bool utf8_;
    std::string out_;
    int depth_ = 0;
    bool simple_text_ = false;
};

}  // namespace

std::string PrintStore(const TiXmlNode& node, TiXmlEncoding encoding) {
    StorePrinter printer(encoding);
    node.Accept(&printer);
    return printer.Str();
}

std::size_t PrintedSize(const TiXmlNode& node) {
    return PrintStore(node).size();
}

std::size_t DropOldest(TiXmlDocument* doc, const std::vector<TiXmlElement*>& oldest_first,
                       std::size_t size, std::size_t max_bytes) {
    std::size_t dropped = 0;
    // An element printed alone is a little shorter than inside the document
    // (no indentation), so the size is checked again before it is trusted.
    while (size > max_bytes && dropped < oldest_first.size()) {
        TiXmlElement* element = oldest_first[dropped++];
        const std::size_t less = PrintedSize(*element);
        element->Parent()->RemoveChild(element);
        size = size > less ? size - less : 0;
        if (size <= max_bytes) {
            size = PrintedSize(*doc);
        }
    }
    return dropped;
}

}  // namespace xml_store
