#pragma once

// Interim conversions until the shared ones of the system utilities land.
#include <cstddef>
#include <cstdint>
#include <string>

namespace mirel::interim {

std::string WideToUtf8(const std::wstring& text);
void Base64Encode(const std::uint8_t* bytes, std::size_t count, std::string& out);

}  // namespace mirel::interim
