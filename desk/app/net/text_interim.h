#pragma once

// Interim conversions until the shared ones of the system utilities land.
#include <string>

namespace mirel::interim {

std::string WideToUtf8(const std::wstring& text);

}  // namespace mirel::interim
