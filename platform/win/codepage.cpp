#include "platform/win/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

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
    Iconv utf8ToWide{"WCHAR_T", "UTF-8"};
    Iconv wideToUtf8{"UTF-8", "WCHAR_T"};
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

// What a UTF-8 lead byte starts: the sequence's length (0 for a byte that
// starts none) and the range its second byte must be in, which excludes
// overlong forms, surrogates and values above U+10FFFF.
struct Utf8Lead {
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
};

Utf8Lead ReadLead(unsigned char lead) {
    if (lead < 0x80) {
        return {1, 0, 0};
    }
    if (InRange(lead, 0xC2, 0xDF)) {
        return {2, 0x80, 0xBF};
    }
    if (lead == 0xE0) {
        return {3, 0xA0, 0xBF};
    }
    if (InRange(lead, 0xE1, 0xEC) || InRange(lead, 0xEE, 0xEF)) {
        return {3, 0x80, 0xBF};
    }
    if (lead == 0xED) {
        return {3, 0x80, 0x9F};
    }
    if (lead == 0xF0) {
        return {4, 0x90, 0xBF};
    }
    if (InRange(lead, 0xF1, 0xF3)) {
        return {4, 0x80, 0xBF};
    }
    if (lead == 0xF4) {
        return {4, 0x80, 0x8F};
    }
    return {};
}

// How many bytes of a well-formed sequence start here (0: none). After the
// second byte only continuation bytes follow.
std::size_t WellFormedPrefix(const unsigned char* bytes, std::size_t size, Utf8Lead lead) {
    if (lead.length == 1) {
        return 1;
    }
    if (lead.length == 0 || size < 2 || !InRange(bytes[1], lead.low, lead.high)) {
        return 0;
    }
    std::size_t i = 2;
    while (i < lead.length && i < size && InRange(bytes[i], 0x80, 0xBF)) {
        ++i;
    }
    return i;
}

// The length of the leading run of well-formed UTF-8. iconv is given only
// such runs: glibc would take some ill-formed sequences (values above
// U+10FFFF) that Windows rejects.
std::size_t WellFormedUtf8Run(const unsigned char* bytes, std::size_t size) {
    std::size_t run = 0;
    while (run < size) {
        Utf8Lead lead = ReadLead(bytes[run]);
        if (WellFormedPrefix(bytes + run, size - run, lead) != lead.length || lead.length == 0) {
            break;
        }
        run += lead.length;
    }
    return run;
}

// Length of the maximal ill-formed subpart at the start of an invalid UTF-8
// sequence: one replacement character stands for all of it (Unicode's
// recommended practice, which current Windows follows).
std::size_t InvalidUtf8Length(const unsigned char* bytes, std::size_t size) {
    std::size_t prefix = WellFormedPrefix(bytes, size, ReadLead(bytes[0]));
    return prefix == 0 ? 1 : prefix;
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

std::string Encode(CodePage page, std::wstring_view text, OnUnmappable mode, bool* lossy) {
    bool replaced = false;
    std::wstring scalars = ToScalarValues(text, &replaced);
    std::string out;
    if (scalars.empty()) {
        if (lossy) {
            *lossy = replaced;
        }
        return out;
    }
    Iconv& converter = page == CodePage::Utf8 ? Converters().wideToUtf8 : Converters().wideToAnsi;
    iconv_t handle = converter.Get();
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
        // The next character cannot be written in this code page.
        replaced = true;
        if (mode == OnUnmappable::Stop) {
            break;
        }
        out += page == CodePage::Utf8 ? "\xEF\xBF\xBD" : std::string(1, kDefaultCharacter);
        in += sizeof(wchar_t);
        inLeft -= sizeof(wchar_t);
        ResetState(handle);
    }
    if (lossy) {
        *lossy = replaced;
    }
    return out;
}

}  // namespace

std::wstring MultiByteToWide(CodePage page, std::string_view text, bool* lossy) {
    std::wstring out;
    bool replaced = false;
    Iconv& converter = page == CodePage::Utf8 ? Converters().utf8ToWide : Converters().ansiToWide;
    iconv_t handle = text.empty() ? kNoConverter : converter.Get();
    out.reserve(text.size());
    // iconv's input pointer is not const-qualified, but it never writes.
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    wchar_t buffer[1024];
    while (inLeft > 0) {
        // The bytes iconv may take in one go: all of them for GBK, the next
        // well-formed run for UTF-8.
        auto* bytes = reinterpret_cast<const unsigned char*>(in);
        std::size_t run = page == CodePage::Utf8 ? WellFormedUtf8Run(bytes, inLeft) : inLeft;
        std::size_t runLeft = run;
        int error = 0;
        while (runLeft > 0) {
            char* outPtr = reinterpret_cast<char*>(buffer);
            std::size_t outLeft = sizeof(buffer);
            error = Convert(handle, &in, &runLeft, &outPtr, &outLeft);
            out.append(buffer,
                       static_cast<std::size_t>(reinterpret_cast<wchar_t*>(outPtr) - buffer));
            if (error != 0 && error != E2BIG) {
                break;
            }
        }
        inLeft -= run - runLeft;
        if (inLeft == 0) {
            break;
        }
        // A bad sequence (EILSEQ, EINVAL for one cut off by the end, or the
        // end of a well-formed run): one replacement character for its
        // bytes, then go on after them.
        bytes = reinterpret_cast<const unsigned char*>(in);
        std::size_t skip = page == CodePage::Utf8 ? InvalidUtf8Length(bytes, inLeft)
                                                  : InvalidAnsiLength(bytes, inLeft);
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

std::string WideToMultiByte(CodePage page, std::wstring_view text, bool* lossy) {
    return Encode(page, text, OnUnmappable::Replace, lossy);
}

std::string WideToMultiByteUntilUnmappable(CodePage page, std::wstring_view text) {
    return Encode(page, text, OnUnmappable::Stop, nullptr);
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
