#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace mirel::reader {

constexpr std::size_t kDocumentKeyLength = 16;

// The AES-128 key documents are enciphered with. It is wiped when it goes, so
// no copy of the key outlives its use.
struct DocumentKey {
    DocumentKey() = default;
    ~DocumentKey();
    DocumentKey(const DocumentKey&) = delete;
    DocumentKey& operator=(const DocumentKey&) = delete;

    std::uint8_t bytes[kDocumentKeyLength] = {};
};

// Exactly 32 hexadecimal digits, the key's bytes in order. Anything else is
// refused (false, key untouched) rather than turned into some other key.
bool ParseDocumentKey(std::string_view hex, DocumentKey& key);

// The key of this deployment: the setting "document_key" (32 hexadecimal
// digits, see GetSetting) when it is set, otherwise the build's default, made
// here from four 32-bit words, each written in little-endian byte order. False
// when the setting is present but not a key. Nothing here logs the key.
bool GetDocumentKey(DocumentKey& key);

}  // namespace mirel::reader
