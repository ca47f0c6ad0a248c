/*
 * CefString keeps its text as UTF-8; conversions to and from wide strings go through the
 * platform's UTF-8 helpers, and a null wide pointer gives an empty string.
 */
#include "platform/cef/cef_string.h"

#include "platform/win/utf8.h"

namespace cef_text {

std::string WideToUtf8(const std::wstring& wide) {
    return win::utf8::Encode(wide);
}

std::wstring Utf8ToWide(const std::string& utf8) {
    return win::utf8::Decode(utf8);
}

std::string MakeValidUtf8(const std::string& bytes) {
    return win::utf8::Sanitize(bytes);
}

}  // namespace cef_text

CefString::CefString(const wchar_t* wide)
    : utf8_(wide ? cef_text::WideToUtf8(std::wstring(wide)) : std::string()) {}

CefString::CefString(const std::wstring& wide) : utf8_(cef_text::WideToUtf8(wide)) {}

std::wstring CefString::ToWString() const {
    return cef_text::Utf8ToWide(utf8_);
}
