#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "reader/document/document_key.h"

namespace mirel::mrdoc {

// A .mr document of the plain text: the text padded with NUL bytes to whole
// 16-byte blocks, enciphered block by block with AES-128-ECB under the key,
// then Base64 in lines of lineWidth characters (0: one line), each ending in
// "\n".
std::string EncodeDocument(std::string_view plain, const reader::DocumentKey& key,
                           std::size_t lineWidth = 76);

}  // namespace mirel::mrdoc
