#pragma once

#include <string>

// Conversions between the user interface's wide text and narrow text: UTF-8
// for the service, pages and JSON; the ANSI code page (GBK) for the stores,
// zip and FTP names and a few prompts. Each converts the text up to its first
// zero character. Bad input never fails: invalid sequences become U+FFFD,
// characters GBK cannot hold become '?' (except in WideToAnsiChs).

std::string WideToUtf8(std::wstring text);
std::wstring Utf8ToWide(std::string text);

std::string WideToAnsiString(std::wstring text);
std::wstring AnsiToWideString(std::string text);

// 1 after replacing out with the text in the ANSI code page; 0, out
// unchanged, for a null text.
int WideToAnsi(const wchar_t* text, std::string& out);

// The text in GBK up to the first character that GBK cannot hold (the C
// library's wide-to-multibyte conversion in the Chinese locale stops there).
std::string WideToAnsiChs(std::wstring text);
