#pragma once

#include <string>
#include <string_view>

namespace mirel {

// A deployment setting, from the first place that has a non-empty value:
// 1. the environment variable "MIREL_<NAME>" (name in upper case);
// 2. key <name> of section [Mirel] in "config/mirel.ini" of the program
//    folder (the folder of the running executable);
// 3. the built-in default.
// Settings hold what a deployment may change without a rebuild: the service
// root, keys shared with the service, the debug switch, a CA file. Reading a
// setting leaves the thread's last-error code as it was.
std::string GetSetting(std::string_view name, std::string_view builtin);

// True when the debug setting is on: debug traces and verbose transfers are
// shown only then.
bool IsDebugEnabled();

}  // namespace mirel
