/*
 * Turns the test service's JSON list of captured requests into CapturedRequest values, decoding
 * each body from Base64. Headers are looked up by case-insensitive name. Text that does not parse
 * as JSON yields an empty list.
 */
#include "common/net/tests/captured.h"

#include <json/json.h>
#include <strings.h>

#include <memory>

namespace mirel::test {

namespace {

// Characters outside the alphabet, including '=' padding and line breaks, are skipped. Six bits
// are gathered per digit, and a byte is emitted once eight are held. For example, "TWE=" gives 'M'
// after T(19) and W(22), then 'a' after E(4), and the 2 leftover bits are dropped.
std::string DecodeBase64(const std::string& text) {
    std::string out;
    unsigned value = 0;
    int bits = 0;
    for (char c : text) {
        int digit;
        if (c >= 'A' && c <= 'Z') {
            digit = c - 'A';
        } else if (c >= 'a' && c <= 'z') {
            digit = c - 'a' + 26;
        } else if (c >= '0' && c <= '9') {
            digit = c - '0' + 52;
        } else if (c == '+') {
            digit = 62;
        } else if (c == '/') {
            digit = 63;
        } else {
            continue;
        }
        // Bits shifted past the top of the unsigned value are lost harmlessly, because only the
        // low bits+8 bits are read.
        value = (value << 6) | static_cast<unsigned>(digit);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((value >> bits) & 0xFF);
        }
    }
    return out;
}

}  // namespace

std::string CapturedRequest::Header(const std::string& name) const {
    // With repeated headers, the one captured first wins.
    for (const auto& [key, value] : headers) {
        if (strcasecmp(key.c_str(), name.c_str()) == 0) {
            return value;
        }
    }
    return {};
}

bool CapturedRequest::HasHeader(const std::string& name) const {
    for (const auto& header : headers) {
        if (strcasecmp(header.first.c_str(), name.c_str()) == 0) {
            return true;
        }
    }
    return false;
}

std::vector<CapturedRequest> Captured(TestService& service) {
    return ParseCaptured(service.Requests());
}

std::vector<CapturedRequest> ParseCaptured(const std::string& text) {
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    std::vector<CapturedRequest> requests;
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors)) {
        return requests;
    }
    // Each item holds method, path, headers as [name, value] pairs, and a Base64 body. jsoncpp
    // reads a missing member as "".
    for (const auto& item : root) {
        CapturedRequest request;
        request.method = item["method"].asString();
        request.path = item["path"].asString();
        // Pairs keep the capture order, and repeated names all stay.
        for (const auto& header : item["headers"]) {
            request.headers.emplace_back(header[0].asString(), header[1].asString());
        }
        request.body = DecodeBase64(item["body"].asString());
        requests.push_back(std::move(request));
    }
    return requests;
}

}  // namespace mirel::test
