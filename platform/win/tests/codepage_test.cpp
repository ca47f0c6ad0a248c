/*
 * Checks the conversions between code-page bytes and wide text in both directions, mostly as
 * tables of cases run through one loop, each with its expected output and whether anything had to
 * be replaced. Further tests cover stopping at the first character a page cannot hold, long text,
 * UTF-16 little-endian output and conversions running on many threads at once. The last test
 * checks that UTF-8 is cut only at a character boundary.
 */
#include "platform/win/codepage.h"
#include "platform/win/utf8.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using win::CodePage;

// One decoding row: the bytes in the given page, the wide text they must give, and whether any
// replacement was made; `what` labels the row in failure messages.
struct DecodeCase {
    const char* what;
    CodePage page;
    std::string bytes;
    std::wstring text;
    bool lossy;
};

// The rows pin down the replacement counts: a cut multi-byte sequence gives one U+FFFD, while each
// byte of an overlong form, an encoded surrogate or a value above U+10FFFF gives its own.
TEST(CodePage, DecodesAndReplacesBadSequences) {
    const DecodeCase cases[] = {
        {"utf-8 chinese", CodePage::Utf8, "\xE8\xAF\xAD\xE6\x96\x87", L"语文", false},
        {"utf-8 empty", CodePage::Utf8, "", L"", false},
        {"utf-8 astral", CodePage::Utf8, "\xF0\x9F\x98\x80", L"\U0001F600", false},
        {"utf-8 embedded zero kept", CodePage::Utf8, std::string("a\0b", 3),
         std::wstring(L"a\0b", 3), false},
        {"utf-8 lone continuation", CodePage::Utf8, "a\x80z", L"a\xFFFDz", true},
        {"utf-8 cut sequence is one replacement", CodePage::Utf8, "a\xE8\xAFz", L"a\xFFFDz", true},
        {"utf-8 cut at the end", CodePage::Utf8, "ab\xE8\xAF", L"ab\xFFFD", true},
        {"utf-8 overlong", CodePage::Utf8, "\xC0\xAF", L"\xFFFD\xFFFD", true},
        {"utf-8 encoded surrogate", CodePage::Utf8, "\xED\xA0\x80", L"\xFFFD\xFFFD\xFFFD", true},
        {"utf-8 latin-1 byte", CodePage::Utf8, "caf\xE9", L"caf\xFFFD", true},
        {"utf-8 beyond U+10FFFF", CodePage::Utf8, "\xF5\xBB\x87\x87u", L"\xFFFD\xFFFD\xFFFD\xFFFDu",
         true},
        {"utf-8 above U+10FFFF after F4", CodePage::Utf8, "\xF4\x90\x80\x80",
         L"\xFFFD\xFFFD\xFFFD\xFFFD", true},
        {"gbk chinese", CodePage::Ansi, "\xD3\xEF\xCE\xC4", L"语文", false},
        {"gbk euro", CodePage::Ansi, "\x80", L"\x20AC", false},
        {"gbk lone lead byte at end", CodePage::Ansi, "a\xD3", L"a\xFFFD", true},
        {"gbk bad trail byte", CodePage::Ansi, "\xD3\x20z", L"\xFFFD z", true},
        {"gbk 0xFF", CodePage::Ansi,
         "\xFF"
         "a",
         L"\xFFFD"
         L"a",
         true},
    };
    for (const DecodeCase& c : cases) {
        // The flag starts as the opposite of the expected value, so the check below passes only if
        // the conversion writes it every time, false included.
        bool lossy = !c.lossy;
        EXPECT_EQ(win::MultiByteToWide(c.page, c.bytes, &lossy), c.text) << c.what;
        EXPECT_EQ(lossy, c.lossy) << c.what;
    }
}

struct EncodeCase {
    const char* what;
    CodePage page;
    std::wstring text;
    std::string bytes;
    bool lossy;
};

// UTF-8 writes the replacement character's bytes for what it cannot hold, while the Ansi page
// writes one '?' per character, one for a whole surrogate-pair character too.
TEST(CodePage, EncodesAndReplacesWhatCannotBeHeld) {
    const EncodeCase cases[] = {
        {"utf-8 chinese", CodePage::Utf8, L"语文", "\xE8\xAF\xAD\xE6\x96\x87", false},
        {"utf-8 astral", CodePage::Utf8, L"\U0001F600", "\xF0\x9F\x98\x80", false},
        {"utf-8 surrogate pair joined", CodePage::Utf8, L"\xD83D\xDE00", "\xF0\x9F\x98\x80", false},
        {"utf-8 lone surrogate", CodePage::Utf8, L"a\xD800z", "a\xEF\xBF\xBDz", true},
        {"utf-8 beyond unicode", CodePage::Utf8, std::wstring(1, static_cast<wchar_t>(0x110000)),
         "\xEF\xBF\xBD", true},
        {"gbk chinese", CodePage::Ansi, L"语文", "\xD3\xEF\xCE\xC4", false},
        {"gbk unmappable", CodePage::Ansi, L"a\U0001F600b\x0E01", "a?b?", true},
        {"gbk embedded zero", CodePage::Ansi, std::wstring(L"a\0b", 3), std::string("a\0b", 3),
         false},
    };
    for (const EncodeCase& c : cases) {
        // Starts opposite to the expected value for the same reason as in the decoding loop.
        bool lossy = !c.lossy;
        EXPECT_EQ(win::WideToMultiByte(c.page, c.text, &lossy), c.bytes) << c.what;
        EXPECT_EQ(lossy, c.lossy) << c.what;
    }
}

TEST(CodePage, StopsAtTheFirstUnmappableCharacter) {
    // Everything from the first unmappable character on is dropped, including the mappable "文"
    // after it.
    EXPECT_EQ(win::WideToMultiByteUntilUnmappable(CodePage::Ansi, L"语\U0001F600文"), "\xD3\xEF");
    EXPECT_EQ(win::WideToMultiByteUntilUnmappable(CodePage::Ansi, L"语文"), "\xD3\xEF\xCE\xC4");
}

TEST(CodePage, LongTextCrossesTheConversionBuffer) {
    std::wstring text;
    for (int i = 0; i < 5000; ++i) {
        text += L"语a\U0001F600";
    }
    std::string utf8 = win::WideToMultiByte(CodePage::Utf8, text);
    // Each repetition is 8 UTF-8 bytes: 3 for 语, 1 for 'a' and 4 for the astral character, so 5000
    // give 40000.
    EXPECT_EQ(utf8.size(), 5000u * 8);
    EXPECT_EQ(win::MultiByteToWide(CodePage::Utf8, utf8), text);
    bool lossy = false;
    std::string gbk = win::WideToMultiByte(CodePage::Ansi, text, &lossy);
    EXPECT_TRUE(lossy);
    // Each repetition is 4 Ansi bytes: 2 for 语 (as the "gbk chinese" row shows), 1 for 'a' and one
    // '?' for the astral character.
    EXPECT_EQ(gbk.size(), 5000u * 4);
}

TEST(CodePage, Utf16LittleEndian) {
    // Two bytes per UTF-16 unit, low byte first; an astral character becomes a surrogate pair of
    // four bytes, and a value beyond Unicode becomes a single replacement unit.
    EXPECT_EQ(win::WideToUtf16Le(L"A语"), std::string("A\0\xED\x8B", 4));
    EXPECT_EQ(win::WideToUtf16Le(L"\U0001F600"), std::string("\x3D\xD8\x00\xDE", 4));
    EXPECT_EQ(win::WideToUtf16Le(std::wstring(1, static_cast<wchar_t>(0x110000))), "\xFD\xFF");
}

// Eight threads, alternating between the two pages, each round-trip 2000 different strings. Each
// thread counts only into its own slot, and the slots are read only after every join.
TEST(CodePage, ThreadsConvertIndependently) {
    std::vector<std::thread> threads;
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &failures] {
            CodePage page = t % 2 ? CodePage::Ansi : CodePage::Utf8;
            for (int i = 0; i < 2000; ++i) {
                std::wstring text = L"语文" + std::to_wstring(i);
                if (win::MultiByteToWide(page, win::WideToMultiByte(page, text)) != text) {
                    ++failures[t];
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int count : failures) {
        EXPECT_EQ(count, 0);
    }
}

}  // namespace

// CutAtCharacter keeps the longest prefix of at most `max` bytes that ends on a character
// boundary: with max 5 the second 3-byte character would end at byte 6, so only the first 3 bytes
// stay, and max 2 keeps nothing.
TEST(CodePage, CutsUtf8OnlyWhereACharacterEnds) {
    using win::utf8::CutAtCharacter;
    const std::string chinese = "\xE4\xB8\xAD\xE6\x96\x87";  // two characters of 3 bytes
    struct Case {
        std::string text;
        std::size_t max;
        std::string kept;
    } cases[] = {
        {"abc", 255, "abc"},
        {chinese, 6, chinese},
        {chinese, 5, "\xE4\xB8\xAD"},
        {chinese, 3, "\xE4\xB8\xAD"},
        {chinese, 2, ""},
        {"a\xF0\x9F\x98\x80", 4, "a"},
        // An ill-formed byte is a character of its own.
        {"ab\xFF\xE4\xB8\xAD", 4, "ab\xFF"},
        {std::string(254, 'x') + chinese, 255, std::string(254, 'x')},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CutAtCharacter(c.text, c.max), c.kept) << c.text << " " << c.max;
    }
}
