#pragma once

#include <string_view>

namespace win {

// Debugger output: the text goes to standard error, in one write, only while
// the debug setting is on (mirel::IsDebugEnabled); otherwise nothing happens.
// Like Windows, no line break is added.
void OutputDebugString(std::wstring_view text);

}  // namespace win
