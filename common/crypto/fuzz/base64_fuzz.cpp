// Decodes arbitrary text as a document's Base64 layer, deciphers the result
// block by block as the reader does, and checks the decoder's promises.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/crypto/aes.h"
#include "common/crypto/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::uint8_t> decoded = mirel::Base64Decode(text);

    std::size_t end = text.find('\0');
    if (end == std::string_view::npos) {
        end = text.size();
    }
    if (decoded.size() > end / 4 * 3) {
        std::abort();
    }

    // Clean text of the decoded bytes decodes back to them.
    std::string encoded;
    mirel::Base64Encode(decoded.data(), decoded.size(), encoded);
    if (mirel::Base64Decode(encoded) != decoded) {
        std::abort();
    }

    // A partial last block is completed with zero bytes.
    static const std::uint8_t kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    mirel::AesContext context;
    if (!mirel::AesSetKey(context, mirel::kAesModeEcb, sizeof kKey, kKey, nullptr)) {
        std::abort();
    }
    std::vector<std::uint8_t> plain((decoded.size() + 15) / 16 * 16 + 1, 0);
    for (std::size_t offset = 0; offset < decoded.size(); offset += 16) {
        std::uint8_t block[16] = {};
        std::memcpy(block, decoded.data() + offset,
                    std::min<std::size_t>(16, decoded.size() - offset));
        if (!mirel::AesDecrypt(context, block)) {
            std::abort();
        }
        std::memcpy(plain.data() + offset, block, 16);
    }
    return 0;
}
