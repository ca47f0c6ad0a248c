#pragma once

#include <string>
#include <string_view>

// Conversions between wide text and the two narrow encodings the programs
// use: UTF-8 (service, pages, files of this build) and the Windows "ANSI code
// page", which is GBK (code page 936) on the systems the stores and prompts
// were written for. GBK goes through iconv here and nowhere else, UTF-8
// through the one codec of utf8.h; the process-wide C locale is never
// touched.
//
// The results follow Windows' converters called without flags: bad input
// never fails. An invalid UTF-8 or GBK sequence becomes U+FFFD, a character
// that GBK cannot hold becomes '?', and a wide value that is no Unicode
// scalar value (a lone surrogate, above U+10FFFF) becomes U+FFFD. A valid
// surrogate pair inside the wide text counts as the one character it encodes.
// Embedded zero characters are converted like any other; callers that want
// C-string semantics cut the text first.
//
// All functions are thread-safe: each thread keeps its own converters.
namespace win {

enum class CodePage { Utf8, Ansi };

// *lossy (when given) becomes true when any input sequence was invalid.
std::wstring MultiByteToWide(CodePage page, std::string_view text, bool* lossy = nullptr);

// *lossy (when given) becomes true when any character was replaced.
std::string WideToMultiByte(CodePage page, std::wstring_view text, bool* lossy = nullptr);

// Like WideToMultiByte, but the result ends before the first character that
// the code page cannot hold (the C library's wcstombs behaviour).
std::string WideToMultiByteUntilUnmappable(CodePage page, std::wstring_view text);

// The text as UTF-16LE bytes, without byte-order mark, for files defined as
// UTF-16 (wchar_t is 32-bit here). Characters above U+FFFF become surrogate
// pairs; values above U+10FFFF become U+FFFD.
std::string WideToUtf16Le(std::wstring_view text);

}  // namespace win
