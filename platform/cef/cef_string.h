#pragma once

// Text of the browser layer. The engine speaks UTF-8, the program's windows
// speak wide strings: a CefString keeps UTF-8 and converts to and from wide
// text (UTF-32 on Linux) on demand. Bytes that are not UTF-8 and wide
// characters that are not Unicode scalar values become U+FFFD, never lost
// silently in the middle of a string (the window layer's one codec,
// platform/win/utf8.h).

#include <ostream>
#include <string>

class CefString {
public:
    CefString() = default;
    CefString(const char* utf8) : utf8_(utf8 ? utf8 : "") {}
    CefString(const char* utf8, size_t length) : utf8_(utf8 ? std::string(utf8, length) : "") {}
    CefString(const std::string& utf8) : utf8_(utf8) {}
    CefString(std::string&& utf8) : utf8_(std::move(utf8)) {}
    CefString(const wchar_t* wide);
    CefString(const std::wstring& wide);

    bool empty() const { return utf8_.empty(); }
    void clear() { utf8_.clear(); }
    // Length in UTF-8 bytes.
    size_t size() const { return utf8_.size(); }

    std::string ToString() const { return utf8_; }
    std::wstring ToWString() const;
    const std::string& utf8() const { return utf8_; }
    const char* c_str() const { return utf8_.c_str(); }

    operator std::string() const { return utf8_; }
    operator std::wstring() const { return ToWString(); }

    int compare(const CefString& other) const { return utf8_.compare(other.utf8_); }
    friend bool operator==(const CefString& a, const CefString& b) { return a.utf8_ == b.utf8_; }
    friend bool operator!=(const CefString& a, const CefString& b) { return a.utf8_ != b.utf8_; }
    friend bool operator<(const CefString& a, const CefString& b) { return a.utf8_ < b.utf8_; }
    friend std::ostream& operator<<(std::ostream& out, const CefString& s) {
        return out << s.utf8_;
    }

private:
    std::string utf8_;
};

namespace cef_text {

// The conversions behind CefString, for the layer's own use.
std::string WideToUtf8(const std::wstring& wide);
std::wstring Utf8ToWide(const std::string& utf8);
// The text with every byte sequence that is not UTF-8 replaced by U+FFFD.
std::string MakeValidUtf8(const std::string& bytes);

}  // namespace cef_text
