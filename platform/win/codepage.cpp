#include "platform/win/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "platform/win/utf8.h"

namespace win {

namespace {

constexpr wchar_t kReplacementCharacter = 0xFFFD;
constexpr char kDefaultCharacter = '?';
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// One iconv descriptor, opened on first use and closed with its owner.
class Iconv {
public:
    Iconv(const char* to, const char* from) : to_(to), from_(from) {}
    ~Iconv() {
        if (handle_ != kNoConverter) {
            iconv_close(handle_);
        }
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    // The descriptor in its initial shift state; kNoConverter when the
    // character set is missing from this system.
    iconv_t Get() {
        if (handle_ == kNoConverter) {
            handle_ = iconv_open(to_, from_);
        } else {
            iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        }
        return handle_;
    }

private:
    const char* to_;
    const char* from_;
    iconv_t handle_ = kNoConverter;
};

// Per-thread converters: iconv descriptors carry state and must not be shared.
struct ThreadConverters {
    Iconv ansiToWide{"WCHAR_T", "GBK"};
    Iconv wideToAnsi{"GBK", "WCHAR_T"};
};

ThreadConverters& Converters() {
    thread_local ThreadConverters converters;
    return converters;
}

// One iconv call: 0 when all input was converted, else errno (E2BIG when the
// output is full). Without a converter every character is unconvertible.
int Convert(iconv_t handle, char** in, std::size_t* inLeft, char** out, std::size_t* outLeft) {
    if (handle == kNoConverter) {
        return EILSEQ;
    }
    if (iconv(handle, in, inLeft, out, outLeft) == static_cast<std::size_t>(-1)) {
        return errno;
    }
    return 0;
}

void ResetState(iconv_t handle) {
    if (handle != kNoConverter) {
        iconv(handle, nullptr, nullptr, nullptr, nullptr);
    }
}

bool InRange(unsigned char byte, unsigned char low, unsigned char high) {
    return byte >= low && byte <= high;
}

// A GBK lead byte with a proper trail byte that maps to nothing stands for
// one character; any other bad byte stands alone.
std::size_t InvalidAnsiLength(const unsigned char* bytes, std::size_t size) {
    if (size >= 2 && InRange(bytes[0], 0x81, 0xFE) &&
        (InRange(bytes[1], 0x40, 0x7E) || InRange(bytes[1], 0x80, 0xFE))) {
        return 2;
    }
    return 1;
}

// The wide text as Unicode scalar values: surrogate pairs joined, anything
// that is not a scalar value replaced.
std::wstring ToScalarValues(std::wstring_view text, bool* replaced) {
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto unit = static_cast<std::uint32_t>(text[i]);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size()) {
            auto next = static_cast<std::uint32_t>(text[i + 1]);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                out += static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                ++i;
                continue;
            }
        }
        if ((unit >= 0xD800 && unit <= 0xDFFF) || unit > 0x10FFFF) {
            out += kReplacementCharacter;
            *replaced = true;
            continue;
        }
        out += text[i];
    }
    return out;
}

enum class OnUnmappable { Replace, Stop };

// Wide text to GBK: what GBK cannot hold becomes '?' or ends the text.
std::string EncodeAnsi(std::wstring_view text, OnUnmappable mode, bool* lossy) {
    bool replaced = false;
    std::wstring scalars = ToScalarValues(text, &replaced);
    std::string out;
    iconv_t handle = scalars.empty() ? kNoConverter : Converters().wideToAnsi.Get();
    auto* in = reinterpret_cast<char*>(scalars.data());
    std::size_t inLeft = scalars.size() * sizeof(wchar_t);
    char buffer[4096];
    while (inLeft > 0) {
        char* outPtr = buffer;
        std::size_t outLeft = sizeof(buffer);
        int error = Convert(handle, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
        if (error == 0 || error == E2BIG) {
            continue;
        }
        // The next character cannot be written in GBK.
        replaced = true;
        if (mode == OnUnmappable::Stop) {
            break;
        }
        out += kDefaultCharacter;
        in += sizeof(wchar_t);
        inLeft -= sizeof(wchar_t);
        ResetState(handle);
    }
    if (lossy) {
        *lossy = replaced;
    }
    return out;
}

// GBK to wide text: a bad sequence becomes one U+FFFD.
std::wstring DecodeAnsi(std::string_view text, bool* lossy) {
    std::wstring out;
    bool replaced = false;
    iconv_t handle = text.empty() ? kNoConverter : Converters().ansiToWide.Get();
    out.reserve(text.size());
    // iconv's input pointer is not const-qualified, but it never writes.
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    wchar_t buffer[1024];
    while (inLeft > 0) {
        char* outPtr = reinterpret_cast<char*>(buffer);
        std::size_t outLeft = sizeof(buffer);
        int error = Convert(handle, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<std::size_t>(reinterpret_cast<wchar_t*>(outPtr) - buffer));
        if (error == 0 || error == E2BIG) {
            continue;
        }
        // A bad sequence (EILSEQ, or EINVAL for one cut off by the end): one
        // replacement character for its bytes, then go on after them.
        std::size_t skip = InvalidAnsiLength(reinterpret_cast<const unsigned char*>(in), inLeft);
        out += kReplacementCharacter;
        replaced = true;
        in += skip;
        inLeft -= skip;
        ResetState(handle);
    }
    if (lossy) {
        *lossy = replaced;
    }
    return out;
}

}  // namespace

std::wstring MultiByteToWide(CodePage page, std::string_view text, bool* lossy) {
    return page == CodePage::Utf8 ? utf8::Decode(text, lossy) : DecodeAnsi(text, lossy);
}

std::string WideToMultiByte(CodePage page, std::wstring_view text, bool* lossy) {
    if (page == CodePage::Utf8) {
        return utf8::Encode(text, lossy);
    }
    return EncodeAnsi(text, OnUnmappable::Replace, lossy);
}

std::string WideToMultiByteUntilUnmappable(CodePage page, std::wstring_view text) {
    // UTF-8 holds every character (what is no character became U+FFFD).
    if (page == CodePage::Utf8) {
        return utf8::Encode(text);
    }
    return EncodeAnsi(text, OnUnmappable::Stop, nullptr);
}

std::string WideToUtf16Le(std::wstring_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    auto put = [&out](std::uint32_t unit) {
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>((unit >> 8) & 0xFF);
    };
    for (wchar_t ch : text) {
        auto value = static_cast<std::uint32_t>(ch);
        if (value > 0x10FFFF) {
            put(kReplacementCharacter);
        } else if (value >= 0x10000) {
            value -= 0x10000;
            put(0xD800 + (value >> 10));
            put(0xDC00 + (value & 0x3FF));
        } else {
            // Lone surrogates are kept as the code units they are, as
            // Windows writes a wide string.
            put(value);
        }
    }
    return out;
}

}  // namespace win
