/*
 * Checks http addresses and splits them into the host, port and base URL the downloader uses. It
 * also builds the Host field, turns GBK text into UTF-8, takes a path's extension and finds
 * control characters. SplitUrl refuses blanks and control characters before parsing. It takes host
 * and port only from mirel::ParseWebAddress, so the request goes where the parser read.
 */
#include "grablet/url.h"

#include "grablet/codepage.h"
#include "weburl/web_url.h"

namespace grablet {

bool SplitUrl(const std::string& url, SplitUrlResult* result) {
    // The request line carries the address as it was given, and the peer
    // (or a proxy before it) reads its host from there: a blank would end
    // the address early, a control character break the line apart.
    if (HasControlCharacters(url) || url.find(' ') != std::string::npos) {
        return false;
    }
    mirel::WebAddress address;
    // A host holding ':' is refused.
    if (!mirel::ParseWebAddress(url, address) || address.origin.scheme != "http" ||
        address.origin.host.find(':') != std::string::npos) {
        return false;
    }
    std::string rest = address.rest;
    if (!rest.empty() && rest.front() == '/') {
        rest.erase(0, 1);
    }
    const std::string folder = rest.substr(0, rest.rfind('/'));
    result->host = address.origin.host;
    result->port = address.origin.port;
    result->base_url = "http://" + mirel::AuthorityText(address.origin) + "/" + folder + "/";
    return true;
}

std::string HostField(const std::string& host, int port) {
    return mirel::AuthorityText(mirel::WebOrigin{"http", host, port});
}

std::string AnsiToUtf8(const char* text, size_t length) {
    std::string out;
    // Three output bytes per input byte is the most, reached by a lone last lead byte.
    out.reserve(length * 3);
    for (size_t i = 0; i < length;) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            out += static_cast<char>(byte);
            ++i;
            continue;
        }
        char16_t unit = u'\uFFFD';
        // A lead byte with no second byte becomes U+FFFD; i += 2 then ends the loop.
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
    // When there is no '/', npos + 1 wraps to 0 and the whole path is used. For example,
    // "d/a.tar.gz" gives "gz" and "README" gives "README".
    std::string component = path.substr(path.rfind('/') + 1);
    auto dot = component.rfind('.');
    return dot == std::string::npos ? component : component.substr(dot + 1);
}

bool HasControlCharacters(const std::string& text) {
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        // DEL counts; bytes of 0x80 and above do not.
        if (byte < 0x20 || byte == 0x7F) {
            return true;
        }
    }
    return false;
}

}  // namespace grablet
