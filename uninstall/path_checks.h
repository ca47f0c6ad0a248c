#pragma once

// Path tests on the system's form of paths (bytes, "/" separated).

#include <string>
#include <string_view>

namespace mirel::uninstall {

// The path as the system resolves it (links followed, no "." or ".."
// parts); empty when it does not exist.
std::string ResolvePath(const std::string& path);

// True when `path` lies inside `folder` (not the folder itself); decided on
// the text, so both must be plain.
bool IsUnder(std::string_view path, std::string_view folder);

// True when `path`, a folder named by its text under `top`, is the very
// folder of that name there: its real path is `top`'s real path followed by
// the same rest, so no link on the way leads elsewhere. False when either
// cannot be resolved. The finishing menu entry's script holds the same
// rule in the shell's words (see uninstall_steps.cpp).
bool IsInPlace(const std::string& path, const std::string& top);

// An absolute path without ".", ".." or empty parts and without a trailing
// "/" ("/" itself is one).
bool IsPlainAbsolute(std::string_view path);

// True when the path reads as UTF-8 text as it is, so that it survives
// being handed on as text (to the window kit, to a message).
bool IsUtf8Path(std::string_view path);

}  // namespace mirel::uninstall
