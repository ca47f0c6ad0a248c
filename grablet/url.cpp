#include "grablet/url.h"

#include "grablet/codepage.h"

namespace grablet {

SplitUrlResult SplitUrl(const std::string& url) {
    static const std::string kScheme = "http://";
    std::string working = url;
    if (auto scheme = working.find(kScheme); scheme != std::string::npos) {
        working = working.substr(scheme + kScheme.size());
    }
    auto slash = working.find('/');
    SplitUrlResult result;
    result.host = working.substr(0, slash);
    std::string rest = slash == std::string::npos ? working : working.substr(slash + 1);
    std::string folder = rest.substr(0, rest.rfind('/'));
    result.base_url = kScheme + result.host + "/" + folder + "/";
    return result;
}

std::string AnsiToUtf8(const char* text, size_t length) {
    std::string out;
    out.reserve(length * 3);
    for (size_t i = 0; i < length;) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            out += static_cast<char>(byte);
            ++i;
            continue;
        }
        char16_t unit = u'\uFFFD';
        if (i + 1 < length) {
            if (!GbkPairToUtf16(byte, static_cast<unsigned char>(text[i + 1]), &unit)) {
                unit = u'\uFFFD';
            }
        }
        out += static_cast<char>(0xE0 | (unit >> 12));
        out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (unit & 0x3F));
        i += 2;
    }
    return out;
}

std::string GetFileExtension(const std::string& path) {
    std::string component = path.substr(path.rfind('/') + 1);
    auto dot = component.rfind('.');
    return dot == std::string::npos ? component : component.substr(dot + 1);
}

bool HasControlCharacters(const std::string& text) {
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            return true;
        }
    }
    return false;
}

}  // namespace grablet
