#pragma once

#include <string>
#include <string_view>

namespace mirel {

// A deployment setting: the environment variable "MIREL_<NAME>" (name in upper
// case) wins; otherwise the built-in default. Settings hold what a deployment
// may change without a rebuild: the service root, keys shared with the
// service, the debug switch, a CA file.
std::string GetSetting(std::string_view name, std::string_view builtin);

// True when the debug setting is on: debug traces and verbose transfers are
// shown only then.
bool IsDebugEnabled();

}  // namespace mirel
