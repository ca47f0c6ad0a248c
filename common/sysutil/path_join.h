#pragma once

// The one place that decides how a folder and a name are joined: a folder
// the program stores (the download folder, the settings' folders, a chosen
// folder) ends with exactly one "/", and a name is appended to it without a
// doubled or missing separator. Texts stay as they are otherwise (UTF-8 or
// wide), so no code-page round trip can touch a character.

#include <string>
#include <string_view>

namespace mirel {

// The folder with one trailing "/" ("/" stays "/"; "" stays "": no folder is
// not the root).
std::string WithTrailingSeparator(std::string_view folder);
std::wstring WithTrailingSeparator(std::wstring_view folder);

// folder + "/" + name, with the separators between them folded into one;
// an empty folder gives the name alone.
std::string JoinPath(std::string_view folder, std::string_view name);
std::wstring JoinPath(std::wstring_view folder, std::wstring_view name);

}  // namespace mirel
