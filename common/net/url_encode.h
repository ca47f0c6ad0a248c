#pragma once

// Percent-encoding of the values that go into form bodies and query strings:
// every byte other than an ASCII letter, a digit, '-', '_', '.' and '~'
// becomes "%XX" (uppercase), so a name or code holding "&", "=", "+", "%"
// or any non-ASCII character reaches the service as it was typed.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace mirel {

std::string UrlEncode(std::string_view value);

// "name1=value1&name2=value2..." with every value percent-encoded (the
// names are the program's own constants and go as they are), written into
// one buffer reserved for it.
std::string FormBody(std::initializer_list<std::pair<std::string_view, std::string_view>> fields);

}  // namespace mirel

// A text as a query's value: percent-encoded UTF-8, so that a name holding
// "&", "=", "#" or any other character reaches the service as it is.
std::wstring QueryText(const std::wstring& text);
