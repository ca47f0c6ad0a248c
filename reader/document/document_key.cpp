/*
 * Supplies the AES-128 document key. GetDocumentKey parses the setting's hex text, or builds the
 * default from the build's four words when the setting is empty. Each temporary that held key
 * material is wiped before it goes, and DocumentKey wipes its own bytes when destroyed.
 */
#include "reader/document/document_key.h"

#include <string>

#include "common/crypto/hex.h"
#include "common/crypto/secure_wipe.h"
#include "platform/win/settings.h"

#ifndef MIREL_DOCUMENT_KEY_WORDS
#error "the build supplies MIREL_DOCUMENT_KEY_WORDS, the four words of the default document key"
#endif

namespace mirel::reader {

namespace {

constexpr char kDocumentKeySetting[] = "document_key";

// Made on the stack from the build's constants each time, so the program holds
// no stored copy of the key bytes.
void BuiltInKey(DocumentKey& key) {
    std::uint32_t words[4] = {MIREL_DOCUMENT_KEY_WORDS};
    for (std::size_t w = 0; w < 4; ++w) {
        for (std::size_t b = 0; b < 4; ++b) {
            // Bytes go in little-endian order within each word: a word 0x11223344 yields bytes 44
            // 33 22 11 at positions 4w to 4w+3.
            key.bytes[4 * w + b] = static_cast<std::uint8_t>(words[w] >> (8 * b));
        }
    }
    SecureWipe(words, sizeof words);
}

}  // namespace

DocumentKey::~DocumentKey() {
    SecureWipe(bytes, sizeof bytes);
}

bool ParseDocumentKey(std::string_view hex, DocumentKey& key) {
    return HexToBytes(hex, key.bytes, kDocumentKeyLength);
}

bool GetDocumentKey(DocumentKey& key) {
    std::string setting = GetSetting(kDocumentKeySetting, "");
    if (setting.empty()) {
        BuiltInKey(key);
        return true;
    }
    const bool parsed = ParseDocumentKey(setting, key);
    // The setting's text holds the key in hex, so it is wiped whether or not it parsed.
    SecureWipe(setting.data(), setting.size());
    return parsed;
}

}  // namespace mirel::reader
