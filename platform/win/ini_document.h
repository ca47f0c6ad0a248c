#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win::ini {

// A profile (INI) file held as its lines, so that a rewrite changes only the
// lines it must and keeps comments, blank lines and unknown lines as they
// were.
//
// Reading: "[name]" starts a section (text after "]" is ignored), "key=value"
// is an entry of the current section, a line starting with ";" is a comment,
// anything else is kept but means nothing. Names are trimmed and compared
// without regard to ASCII case; the first section and the first key of a
// name count. Values are trimmed, and one pair of surrounding double or
// single quotes is removed.
//
// Encoding, line by line: UTF-8 (with or without a byte-order mark), or GBK,
// the ANSI code page the original files were written in, for a line that is
// no UTF-8; so a GBK comment in a UTF-8 file, or a UTF-8 line in a GBK
// file, changes how no other line reads. A section or entry line that reads
// in neither makes the document uncertain (IsCertain): its bad bytes read as
// U+FFFD, and what it means is a guess.
//
// A file with a UTF-16 mark (FF FE or FE FF) reads as UTF-16 and is written
// back in UTF-16 with the same mark; one that is no whole UTF-16 (an odd
// byte, a lone surrogate) is uncertain.
//
// A rewrite keeps every line that was not changed byte for byte (invalid
// bytes included) and writes the changed and new ones in UTF-8. The
// byte-order mark and the file's line ends (CRLF or LF; LF for a new file)
// stay as they were.
class Document {
public:
    static Document Parse(std::string_view bytes);

    std::optional<std::wstring> Get(std::wstring_view section, std::wstring_view key) const;
    std::vector<std::wstring> SectionNames() const;
    std::vector<std::wstring> KeyNames(std::wstring_view section) const;

    // Each returns whether the document changed.
    bool Set(std::wstring_view section, std::wstring_view key, std::wstring_view value);
    bool DeleteKey(std::wstring_view section, std::wstring_view key);
    // Removes every section of the name with all its lines.
    bool DeleteSection(std::wstring_view section);

    std::string Serialize() const;

    // False when a section or entry line reads in no encoding for sure: the
    // file is then not one to rewrite.
    bool IsCertain() const { return certain_; }

private:
    enum class Kind { Other, Section, Entry };
    struct Line {
        std::wstring text;
        Kind kind = Kind::Other;
        std::wstring name;  // section name or key
        std::wstring value;
        // The line as the file held it; empty for a line made or changed
        // since, which is written from its text.
        std::optional<std::string> bytes;
        // The line's end as the file held it ("\r\n", "\n" or a lone "\r");
        // empty for a line made since, which ends as the file's lines do.
        std::string end;
    };

    // The file's text as bytes read line by line, or UTF-16 of either order.
    enum class Encoding { kBytes, kUtf16Little, kUtf16Big };

    static Line ParseLine(std::wstring text);
    // The lines as bytes, before a UTF-16 file's encoding.
    std::string SerializeBytes() const;
    // Index of the first section header of the name; lines_.size() when none.
    std::size_t FindSection(std::wstring_view section) const;
    // One past the last line of the section whose header is at index.
    std::size_t SectionEnd(std::size_t header) const;
    std::size_t FindKey(std::size_t header, std::wstring_view key) const;

    std::vector<Line> lines_;
    Encoding encoding_ = Encoding::kBytes;
    bool byteOrderMark_ = false;
    bool certain_ = true;
    bool crlf_ = false;
    bool finalNewline_ = true;
};

// True when the text can be written as a section name, key or value without
// changing the meaning of the file (no line breaks, no "]" in a section name,
// no "=" in a key, a key not starting like a section or a comment).
bool IsWritableSection(std::wstring_view section);
bool IsWritableKey(std::wstring_view key);
bool IsWritableValue(std::wstring_view value);

// What to write for a value so that the reading gives it back as it is:
// the value, or the value in double quotes when the reading would take
// something off it (blanks at either end, one pair of quotes around it).
// nullopt for a value no line holds: a line break, or a character that is
// no Unicode character (a lone surrogate, a surrogate pair, a value past
// U+10FFFF), which no encoding of the file keeps.
std::optional<std::wstring> ValueReadBackAsWritten(std::wstring_view value);

}  // namespace win::ini
