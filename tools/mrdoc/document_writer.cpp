/*
 * Turns plain text into .mr document text: zero-pads it to whole AES blocks, enciphers them in
 * place, Base64-encodes the result and cuts it into newline-ended lines.
 */
#include "tools/mrdoc/document_writer.h"

#include <cstdint>
#include <vector>

#include "common/crypto/aes.h"
#include "common/crypto/base64.h"
#include "common/crypto/secure_wipe.h"

namespace mirel::mrdoc {

std::string EncodeDocument(std::string_view plain, const reader::DocumentKey& key,
                           std::size_t lineWidth) {
    std::vector<std::uint8_t> blocks(plain.begin(), plain.end());
    // Rounds up with zero bytes; e.g. 20 bytes become 32, while 32 and 0 stay as they are.
    blocks.resize((blocks.size() + kAesBlockSize - 1) / kAesBlockSize * kAesBlockSize, 0);
    AesContext context;
    // A 16-byte key is always taken, so every block is enciphered.
    AesSetKey(context, kAesModeEcb, reader::kDocumentKeyLength, key.bytes, nullptr);
    if (!blocks.empty()) {
        AesEncryptBlocks(context, blocks.data(), blocks.size() / kAesBlockSize);
    }
    // The key schedule is wiped once the blocks are done.
    SecureWipe(&context, sizeof context);
    std::string text;
    Base64Encode(blocks.data(), blocks.size(), text);
    if (text.empty()) {
        return text;
    }
    if (lineWidth == 0) {
        return text + "\n";
    }
    std::string lines;
    lines.reserve(text.size() + text.size() / lineWidth + 1);
    // e.g. 44 characters at width 20 give lines of 20, 20 and 4, each ending in a newline.
    for (std::size_t at = 0; at < text.size(); at += lineWidth) {
        lines.append(text, at, lineWidth);
        lines += '\n';
    }
    return lines;
}

}  // namespace mirel::mrdoc
