#include "reader/document/document_key.h"

#include <string>

#include "platform/win/settings.h"

#ifndef MIREL_DOCUMENT_KEY_WORDS
#error "the build supplies MIREL_DOCUMENT_KEY_WORDS, the four words of the default document key"
#endif

namespace mirel::reader {

namespace {

constexpr char kDocumentKeySetting[] = "document_key";

void Wipe(void* data, std::size_t size) {
    volatile std::uint8_t* p = static_cast<volatile std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        p[i] = 0;
    }
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Made on the stack from the build's constants each time, so the program holds
// no stored copy of the key bytes.
void BuiltInKey(DocumentKey& key) {
    std::uint32_t words[4] = {MIREL_DOCUMENT_KEY_WORDS};
    for (std::size_t w = 0; w < 4; ++w) {
        for (std::size_t b = 0; b < 4; ++b) {
            key.bytes[4 * w + b] = static_cast<std::uint8_t>(words[w] >> (8 * b));
        }
    }
    Wipe(words, sizeof words);
}

}  // namespace

DocumentKey::~DocumentKey() {
    Wipe(bytes, sizeof bytes);
}

bool ParseDocumentKey(std::string_view hex, DocumentKey& key) {
    if (hex.size() != 2 * kDocumentKeyLength) {
        return false;
    }
    std::uint8_t parsed[kDocumentKeyLength];
    for (std::size_t i = 0; i < kDocumentKeyLength; ++i) {
        const int high = HexValue(hex[2 * i]);
        const int low = HexValue(hex[2 * i + 1]);
        if (high < 0 || low < 0) {
            Wipe(parsed, sizeof parsed);
            return false;
        }
        parsed[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    for (std::size_t i = 0; i < kDocumentKeyLength; ++i) {
        key.bytes[i] = parsed[i];
    }
    Wipe(parsed, sizeof parsed);
    return true;
}

bool GetDocumentKey(DocumentKey& key) {
    std::string setting = GetSetting(kDocumentKeySetting, "");
    if (setting.empty()) {
        BuiltInKey(key);
        return true;
    }
    const bool parsed = ParseDocumentKey(setting, key);
    Wipe(setting.data(), setting.size());
    return parsed;
}

}  // namespace mirel::reader
