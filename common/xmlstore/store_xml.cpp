#include "common/xmlstore/store_xml.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>

#include "platform/tinyxml/xml_shape.h"
#include "platform/win/utf8.h"

namespace xml_store {

namespace {

// In UTF-8 no byte of a character beyond ASCII is markup, a quote or white
// space, and TinyXML never steps past the end of a valid one.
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

bool IsStoreText(std::string_view bytes, TiXmlEncoding encoding) {
    return encoding == TIXML_ENCODING_LEGACY ? bytes.find('\0') == std::string_view::npos
                                             : IsValidUtf8WithoutZero(bytes);
}

// Elements, texts and comments, a declaration only as the document's first
// node: nothing a store does not write.
bool IsStoreForm(const TiXmlNode& node) {
    for (const TiXmlNode* child = node.FirstChild(); child; child = child->NextSibling()) {
        switch (child->Type()) {
            case TiXmlNode::TINYXML_ELEMENT:
                if (!IsStoreForm(*child)) {
                    return false;
                }
                break;
            case TiXmlNode::TINYXML_COMMENT:
                break;
            case TiXmlNode::TINYXML_TEXT:
                if (child->ToText()->CDATA()) {
                    return false;
                }
                break;
            case TiXmlNode::TINYXML_DECLARATION:
                if (node.Type() != TiXmlNode::TINYXML_DOCUMENT || child != node.FirstChild()) {
                    return false;
                }
                break;
            default:
                return false;
        }
    }
    return true;
}

// A byte that is no part of a UTF-8 character is printed as the reference to
// U+DC80 + byte, a surrogate, which no text holds: TinyXML reads it as the
// surrogate's three bytes (ED B2 80 to ED B3 BF), which are the byte again.
constexpr char32_t kEscapedByteBase = 0xDC00;

std::string Unescaped(const std::string& value) {
    if (value.find('\xED') == std::string::npos) {
        return value;
    }
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(value[at]); };
        if (byte(i) == 0xED && i + 2 < value.size() &&
            (byte(i + 1) == 0xB2 || byte(i + 1) == 0xB3) && byte(i + 2) >= 0x80 &&
            byte(i + 2) <= 0xBF) {
            const char32_t code = 0xD000 | ((byte(i + 1) & 0x3Fu) << 6) | (byte(i + 2) & 0x3Fu);
            out += static_cast<char>(code - kEscapedByteBase);
            i += 2;
        } else {
            out += value[i];
        }
    }
    return out;
}

void UnescapeBytes(TiXmlNode* node) {
    for (TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
        if (TiXmlElement* element = child->ToElement()) {
            for (TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
                a->SetValue(Unescaped(a->ValueStr()));
            }
            UnescapeBytes(element);
        } else if (TiXmlText* text = child->ToText()) {
            text->SetValue(Unescaped(text->ValueStr()));
        } else if (TiXmlDeclaration* declaration = child->ToDeclaration()) {
            *declaration = TiXmlDeclaration(Unescaped(declaration->Version()),
                                            Unescaped(declaration->Encoding()),
                                            Unescaped(declaration->Standalone()));
        }
    }
}

}  // namespace

XmlParse ParseStoreXml(const std::string& bytes, TiXmlEncoding encoding, TiXmlDocument* doc) {
    doc->Clear();
    if (!IsStoreText(bytes, encoding)) {
        return XmlParse::kNotStoreXml;
    }
    const tinyxml::Shape shape =
        tinyxml::ReadShape(bytes, encoding, {kMaxStoreDepth, kMaxStoreAttributes});
    switch (shape.fit) {
        case tinyxml::Fit::kTooDeep:
            return XmlParse::kTooDeep;
        case tinyxml::Fit::kTooManyAttributes:
            return XmlParse::kTooManyAttributes;
        case tinyxml::Fit::kFits:
            break;
    }
    // What TinyXML would drop without an error (text after the root, an
    // unclosed CDATA) would be lost at the next write.
    if (!shape.whole) {
        return XmlParse::kNotStoreXml;
    }
    doc->Parse(bytes.c_str(), nullptr, encoding);
    if (doc->Error() || !IsStoreForm(*doc)) {
        doc->Clear();
        return XmlParse::kNotStoreXml;
    }
    if (shape.encoding == TIXML_ENCODING_UTF8) {
        UnescapeBytes(doc);
    }
    return XmlParse::kParsed;
}

namespace {

// Where a print goes: into a text, or only counted, and no further than a
// limit (past it, nothing more is kept and the printer stops).
class Output {
public:
    Output(std::string* text, std::size_t limit) : text_(text), limit_(limit) {}

    void Append(std::string_view bytes) {
        size_ += bytes.size();
        if (text_ && !Over()) {
            text_->append(bytes);
        }
    }
    void Append(char c) { Append(std::string_view(&c, 1)); }
    void Spaces(std::size_t count) {
        size_ += count;
        if (text_ && !Over()) {
            text_->append(count, ' ');
        }
    }
    bool Over() const { return size_ > limit_; }
    std::size_t Size() const { return size_; }

private:
    std::string* text_;
    std::size_t limit_;
    std::size_t size_ = 0;
};

void AppendReference(Output* out, char32_t code) {
    static const char kHex[] = "0123456789ABCDEF";
    char digits[8];
    std::size_t count = 0;
    do {
        digits[count++] = kHex[code & 0xF];
        code >>= 4;
    } while (code || count < 2);
    out->Append("&#x");
    while (count > 0) {
        out->Append(digits[--count]);
    }
    out->Append(';');
}

// A value as the stores write it: every character that is markup, a quote
// or a control character as a reference, and in a UTF-8 store every byte
// that is no part of a UTF-8 character as the reference to U+DC80 + byte,
// which the reading turns back into the byte (ParseStoreXml), so that any
// bytes (a folder's name from another system, a value TinyXML made of a
// reference to a surrogate) read back as they were. A store read byte by
// byte keeps its other bytes as they are, and reads a reference as its low
// byte. TinyXML's own printer writes a declaration's values as they are (a
// "&gt;" read from the file went back as ">") and copies a value's "&#x"
// through to the next ";" (an "&amp;#x&lt;;" read went back as "&#x<;"):
// both made a file the stores refuse at the next read.
bool IsMarkupOrQuote(char c) {
    return c == '&' || c == '<' || c == '>' || c == '"' || c == '\'';
}

// How much of the value's start is written as it is.
std::size_t PlainRun(std::string_view value, bool utf8) {
    std::size_t plain = 0;
    while (plain < value.size()) {
        const unsigned char byte = static_cast<unsigned char>(value[plain]);
        if (byte < 0x20 || IsMarkupOrQuote(value[plain])) {
            break;
        }
        if (byte < 0x80 || !utf8) {
            ++plain;
            continue;
        }
        const win::utf8::Decoded next = win::utf8::DecodeOne(value.substr(plain));
        if (!next.valid) {
            break;
        }
        plain += next.length;
    }
    return plain;
}

void AppendEscaped(Output* out, std::string_view value, bool utf8) {
    while (!value.empty() && !out->Over()) {
        const std::size_t plain = PlainRun(value, utf8);
        if (plain > 0) {
            out->Append(value.substr(0, plain));
            value.remove_prefix(plain);
            continue;
        }
        const unsigned char byte = static_cast<unsigned char>(value.front());
        switch (value.front()) {
            case '&':
                out->Append("&amp;");
                break;
            case '<':
                out->Append("&lt;");
                break;
            case '>':
                out->Append("&gt;");
                break;
            case '"':
                out->Append("&quot;");
                break;
            case '\'':
                out->Append("&apos;");
                break;
            default:
                // A control character, or a byte that is no part of a
                // UTF-8 character.
                AppendReference(out, byte < 0x20 ? byte : kEscapedByteBase + byte);
        }
        value.remove_prefix(1);
    }
}

// TinyXML's printer, layout and all (four spaces a level, an element with
// one text on one line), but with every value escaped as above. It stops
// once the output passes its limit.
class StorePrinter : public TiXmlVisitor {
public:
    StorePrinter(TiXmlEncoding encoding, Output* out)
        : utf8_(encoding != TIXML_ENCODING_LEGACY), out_(*out) {}

    bool VisitEnter(const TiXmlElement& element, const TiXmlAttribute* first) override {
        Indent();
        out_.Append('<');
        out_.Append(element.ValueStr());
        for (const TiXmlAttribute* attribute = first; attribute && !out_.Over();
             attribute = attribute->Next()) {
            out_.Append(' ');
            out_.Append(attribute->NameTStr());
            // TinyXML's choice of quote, kept so that the files stay as
            // they were written.
            const bool single = attribute->ValueStr().find('"') != std::string::npos;
            out_.Append(single ? "='" : "=\"");
            AppendEscaped(&out_, attribute->ValueStr(), utf8_);
            out_.Append(single ? '\'' : '"');
        }
        const TiXmlNode* child = element.FirstChild();
        if (!child) {
            out_.Append(" />");
            LineBreak();
        } else {
            out_.Append('>');
            const TiXmlText* text = child->ToText();
            simple_text_ = text && !text->CDATA() && element.LastChild() == child;
            if (!simple_text_) {
                LineBreak();
            }
        }
        ++depth_;
        return !out_.Over();
    }

    bool VisitExit(const TiXmlElement& element) override {
        --depth_;
        if (!element.FirstChild()) {
            return !out_.Over();
        }
        if (simple_text_) {
            simple_text_ = false;
        } else {
            Indent();
        }
        out_.Append("</");
        out_.Append(element.ValueStr());
        out_.Append('>');
        LineBreak();
        return !out_.Over();
    }

    bool Visit(const TiXmlDeclaration& declaration) override {
        Indent();
        out_.Append("<?xml ");
        const std::pair<const char*, const char*> values[] = {
            {"version", declaration.Version()},
            {"encoding", declaration.Encoding()},
            {"standalone", declaration.Standalone()},
        };
        for (const auto& [name, value] : values) {
            if (value && *value) {
                out_.Append(name);
                out_.Append("=\"");
                AppendEscaped(&out_, value, utf8_);
                out_.Append("\" ");
            }
        }
        out_.Append("?>");
        LineBreak();
        return !out_.Over();
    }

    bool Visit(const TiXmlText& text) override {
        if (text.CDATA()) {
            Indent();
            out_.Append("<![CDATA[");
            out_.Append(text.ValueStr());
            out_.Append("]]>");
            LineBreak();
        } else if (simple_text_) {
            AppendEscaped(&out_, text.ValueStr(), utf8_);
        } else {
            Indent();
            AppendEscaped(&out_, text.ValueStr(), utf8_);
            LineBreak();
        }
        return !out_.Over();
    }

    bool Visit(const TiXmlComment& comment) override {
        Indent();
        out_.Append("<!--");
        out_.Append(comment.ValueStr());
        out_.Append("-->");
        LineBreak();
        return !out_.Over();
    }

    bool Visit(const TiXmlUnknown& unknown) override {
        Indent();
        out_.Append('<');
        out_.Append(unknown.ValueStr());
        out_.Append('>');
        LineBreak();
        return !out_.Over();
    }

private:
    void Indent() { out_.Spaces(static_cast<std::size_t>(depth_) * 4); }
    void LineBreak() { out_.Append('\n'); }

    const bool utf8_;
    Output& out_;
    int depth_ = 0;
    bool simple_text_ = false;
};

// Prints into `text` (null: only counts) no further than `limit`; the size
// printed, past `limit` when it stopped there.
std::size_t Print(const TiXmlNode& node, TiXmlEncoding encoding, std::string* text,
                  std::size_t limit) {
    Output out(text, limit);
    StorePrinter printer(encoding, &out);
    node.Accept(&printer);
    return out.Size();
}

constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

}  // namespace

std::string PrintStore(const TiXmlNode& node, TiXmlEncoding encoding) {
    std::string text;
    Print(node, encoding, &text, kNoLimit);
    return text;
}

bool PrintStoreWithin(const TiXmlNode& node, TiXmlEncoding encoding, std::size_t max_bytes,
                      std::string* out) {
    out->clear();
    return Print(node, encoding, out, max_bytes) <= max_bytes;
}

std::size_t PrintedSize(const TiXmlNode& node, TiXmlEncoding encoding) {
    return Print(node, encoding, nullptr, kNoLimit);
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
