#include "platform/win/ini_document.h"

#include "platform/win/codepage.h"
#include "platform/win/utf8.h"

namespace win::ini {

namespace {

constexpr std::wstring_view kBlanks = L" \t\r\v\f";

std::wstring_view Trim(std::wstring_view text) {
    std::wstring_view::size_type first = text.find_first_not_of(kBlanks);
    if (first == std::wstring_view::npos) {
        return {};
    }
    std::wstring_view::size_type last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

wchar_t FoldAscii(wchar_t ch) {
    return ch >= L'A' && ch <= L'Z' ? ch - L'A' + L'a' : ch;
}

bool SameName(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) {
            return false;
        }
    }
    return true;
}

std::wstring_view Unquote(std::wstring_view value) {
    if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

bool HasLineBreak(std::wstring_view text) {
    return text.find_first_of(L"\r\n") != text.npos;
}

// A line is read as UTF-8, or as GBK (the ANSI code page the original files
// were written in) when it is no UTF-8. UTF-8 goes first: Chinese UTF-8
// text mostly reads as GBK too (as other characters), while GBK text is
// rarely valid UTF-8. Each line on its own, so a comment written by another
// editor does not change how the others read. nullopt when neither reads it
// whole.
std::optional<std::wstring> DecodeLine(std::string_view raw) {
    bool lossy = false;
    std::wstring text = MultiByteToWide(CodePage::Utf8, raw, &lossy);
    if (!lossy) {
        return text;
    }
    lossy = false;
    text = MultiByteToWide(CodePage::Ansi, raw, &lossy);
    if (!lossy) {
        return text;
    }
    return std::nullopt;
}

// The UTF-8 text of UTF-16 bytes after their mark; *whole becomes false
// when they are no whole UTF-16 (an odd byte at the end, a lone surrogate),
// whose places read as U+FFFD.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian, bool* whole) {
    std::wstring units;
    units.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        units += static_cast<wchar_t>(bigEndian ? first << 8 | second : second << 8 | first);
    }
    bool replaced = false;
    std::string text = utf8::Encode(units, &replaced);
    *whole = !replaced && bytes.size() % 2 == 0;
    return text;
}

// UTF-8 text (valid, as Serialize makes it from a whole UTF-16 file) as
// UTF-16 with its mark.
std::string Utf8ToUtf16(std::string_view text, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    auto put = [&](std::uint32_t unit) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    };
    for (wchar_t ch : utf8::Decode(text)) {
        auto value = static_cast<std::uint32_t>(ch);
        if (value >= 0x10000) {
            value -= 0x10000;
            put(0xD800 | (value >> 10));
            put(0xDC00 | (value & 0x3FF));
        } else {
            put(value);
        }
    }
    return bytes;
}

}  // namespace

bool IsWritableSection(std::wstring_view section) {
    return !HasLineBreak(section) && section.find(L']') == section.npos;
}

bool IsWritableKey(std::wstring_view key) {
    std::wstring_view trimmed = Trim(key);
    return !HasLineBreak(key) && key.find(L'=') == key.npos &&
           (trimmed.empty() || (trimmed.front() != L'[' && trimmed.front() != L';'));
}

bool IsWritableValue(std::wstring_view value) {
    return !HasLineBreak(value);
}

std::optional<std::wstring> ValueReadBackAsWritten(std::wstring_view value) {
    bool lossy = false;
    if (!IsWritableValue(value) || utf8::Decode(utf8::Encode(value, &lossy)) != value || lossy) {
        return std::nullopt;
    }
    if (Unquote(Trim(value)) == value) {
        return std::wstring(value);
    }
    return L"\"" + std::wstring(value) + L"\"";
}

Document::Line Document::ParseLine(std::wstring text) {
    Line line;
    std::wstring_view trimmed = Trim(text);
    if (!trimmed.empty() && trimmed.front() == L'[') {
        std::wstring_view::size_type close = trimmed.find(L']');
        if (close != std::wstring_view::npos) {
            line.kind = Kind::Section;
            line.name = Trim(trimmed.substr(1, close - 1));
        }
    } else if (!trimmed.empty() && trimmed.front() != L';') {
        std::wstring_view::size_type equals = trimmed.find(L'=');
        if (equals != std::wstring_view::npos) {
            line.kind = Kind::Entry;
            line.name = Trim(trimmed.substr(0, equals));
            line.value = Trim(trimmed.substr(equals + 1));
        }
    }
    line.text = std::move(text);
    return line;
}

Document Document::Parse(std::string_view bytes) {
    // A UTF-16 file (as some editors save it) reads as its text and is
    // written back in UTF-16; one that is no whole UTF-16 is a guess.
    const std::string_view mark = bytes.substr(0, 2);
    if (mark == "\xFF\xFE" || mark == "\xFE\xFF") {
        const bool bigEndian = mark == "\xFE\xFF";
        bool whole = true;
        Document document = Parse(Utf16ToUtf8(bytes.substr(2), bigEndian, &whole));
        document.encoding_ = bigEndian ? Encoding::kUtf16Big : Encoding::kUtf16Little;
        document.certain_ = document.certain_ && whole;
        return document;
    }
    Document document;
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        document.byteOrderMark_ = true;
        bytes.remove_prefix(3);
    }
    document.finalNewline_ = bytes.empty() || bytes.back() == '\n' || bytes.back() == '\r';
    // A line ends at a CR LF, a lone CR or a LF, as the system's own reader
    // reads it; each keeps its end, so what is not changed is written back
    // as it was. The first end sets the style of lines made since. Neither
    // byte is ever part of a character in UTF-8 or GBK.
    std::string_view::size_type firstEnd = bytes.find_first_of("\r\n");
    document.crlf_ =
        firstEnd != std::string_view::npos && bytes.substr(firstEnd, 2) == std::string_view("\r\n");
    std::string_view::size_type start = 0;
    while (start < bytes.size()) {
        std::string_view::size_type end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            end = bytes.size();
        }
        std::string_view raw = bytes.substr(start, end - start);
        std::string_view lineEnd = bytes.substr(end, bytes.substr(end, 2) == "\r\n" ? 2 : 1);
        std::optional<std::wstring> text = DecodeLine(raw);
        // A damaged line reads with U+FFFD for its bad bytes; what it means
        // is then a guess.
        Line line = ParseLine(text ? std::move(*text) : MultiByteToWide(CodePage::Utf8, raw));
        if (!text && line.kind != Kind::Other) {
            document.certain_ = false;
        }
        line.bytes = std::string(raw);
        line.end = std::string(lineEnd);
        document.lines_.push_back(std::move(line));
        start = end + lineEnd.size();
    }
    return document;
}

std::size_t Document::FindSection(std::wstring_view section) const {
    std::wstring_view name = Trim(section);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind == Kind::Section && SameName(lines_[i].name, name)) {
            return i;
        }
    }
    return lines_.size();
}

std::size_t Document::SectionEnd(std::size_t header) const {
    std::size_t i = header + 1;
    while (i < lines_.size() && lines_[i].kind != Kind::Section) {
        ++i;
    }
    return i;
}

std::size_t Document::FindKey(std::size_t header, std::wstring_view key) const {
    std::wstring_view name = Trim(key);
    std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        if (lines_[i].kind == Kind::Entry && SameName(lines_[i].name, name)) {
            return i;
        }
    }
    return lines_.size();
}

std::optional<std::wstring> Document::Get(std::wstring_view section, std::wstring_view key) const {
    std::size_t header = FindSection(section);
    if (header == lines_.size()) {
        return std::nullopt;
    }
    std::size_t entry = FindKey(header, key);
    if (entry == lines_.size()) {
        return std::nullopt;
    }
    return std::wstring(Unquote(lines_[entry].value));
}

std::vector<std::wstring> Document::SectionNames() const {
    std::vector<std::wstring> names;
    for (const Line& line : lines_) {
        if (line.kind == Kind::Section) {
            names.push_back(line.name);
        }
    }
    return names;
}

std::vector<std::wstring> Document::KeyNames(std::wstring_view section) const {
    std::vector<std::wstring> names;
    std::size_t header = FindSection(section);
    if (header == lines_.size()) {
        return names;
    }
    std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        if (lines_[i].kind == Kind::Entry) {
            names.push_back(lines_[i].name);
        }
    }
    return names;
}

bool Document::Set(std::wstring_view section, std::wstring_view key, std::wstring_view value) {
    std::wstring_view name = Trim(key);
    std::size_t header = FindSection(section);
    if (header == lines_.size()) {
        lines_.push_back(ParseLine(L"[" + std::wstring(Trim(section)) + L"]"));
        lines_.push_back(ParseLine(std::wstring(name) + L"=" + std::wstring(value)));
        finalNewline_ = true;
        return true;
    }
    std::size_t entry = FindKey(header, key);
    if (entry != lines_.size()) {
        // Keep the key as the file spells it.
        Line updated = ParseLine(lines_[entry].name + L"=" + std::wstring(value));
        if (updated.text == lines_[entry].text) {
            return false;
        }
        lines_[entry] = std::move(updated);
        finalNewline_ = true;
        return true;
    }
    // A new key goes after the section's last entry, before any blank lines
    // or comments that lead into the next section.
    std::size_t insertAt = header + 1;
    std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        if (lines_[i].kind == Kind::Entry) {
            insertAt = i + 1;
        }
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt),
                  ParseLine(std::wstring(name) + L"=" + std::wstring(value)));
    finalNewline_ = true;
    return true;
}

bool Document::DeleteKey(std::wstring_view section, std::wstring_view key) {
    std::size_t header = FindSection(section);
    if (header == lines_.size()) {
        return false;
    }
    std::size_t entry = FindKey(header, key);
    if (entry == lines_.size()) {
        return false;
    }
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(entry));
    finalNewline_ = true;
    return true;
}

bool Document::DeleteSection(std::wstring_view section) {
    bool changed = false;
    for (std::size_t header = FindSection(section); header != lines_.size();
         header = FindSection(section)) {
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(header),
                     lines_.begin() + static_cast<std::ptrdiff_t>(SectionEnd(header)));
        changed = true;
        finalNewline_ = true;
    }
    return changed;
}

std::string Document::Serialize() const {
    if (encoding_ != Encoding::kBytes) {
        return Utf8ToUtf16(SerializeBytes(), encoding_ == Encoding::kUtf16Big);
    }
    return SerializeBytes();
}

std::string Document::SerializeBytes() const {
    std::string bytes = byteOrderMark_ ? "\xEF\xBB\xBF" : "";
    const char* newline = crlf_ ? "\r\n" : "\n";
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        if (line.bytes) {
            bytes += *line.bytes;
        } else {
            bytes += WideToMultiByte(CodePage::Utf8, line.text);
        }
        if (!line.end.empty()) {
            bytes += line.end;
        } else if (i + 1 < lines_.size() || finalNewline_) {
            bytes += newline;
        }
    }
    return bytes;
}

}  // namespace win::ini
