/*
 * Writes both path helpers once as templates over the character type. Join strips leading slashes
 * from the name and appends it to the folder after TrailingSeparator has left that folder with
 * exactly one trailing slash.
 */
#include "common/sysutil/path_join.h"

namespace mirel {

namespace {

template <typename Char>
std::basic_string<Char> TrailingSeparator(std::basic_string_view<Char> folder) {
    const Char slash = static_cast<Char>('/');
    std::basic_string<Char> out(folder);
    if (out.empty()) {
        return out;
    }
    // Folds a run of trailing slashes into one: "/a///" becomes "/a/", and "//" becomes "/".
    while (out.size() > 1 && out.back() == slash && out[out.size() - 2] == slash) {
        out.pop_back();
    }
    if (out.back() != slash) {
        out.push_back(slash);
    }
    return out;
}

template <typename Char>
std::basic_string<Char> Join(std::basic_string_view<Char> folder,
                             std::basic_string_view<Char> name) {
    const Char slash = static_cast<Char>('/');
    if (folder.empty()) {
        return std::basic_string<Char>(name);
    }
    // Joining "/a/" and "//x" gives "/a/x"; a name made only of slashes gives the folder with its
    // one slash.
    while (!name.empty() && name.front() == slash) {
        name.remove_prefix(1);
    }
    return TrailingSeparator(folder) + std::basic_string<Char>(name);
}

}  // namespace

std::string WithTrailingSeparator(std::string_view folder) {
    return TrailingSeparator(folder);
}

std::wstring WithTrailingSeparator(std::wstring_view folder) {
    return TrailingSeparator(folder);
}

std::string JoinPath(std::string_view folder, std::string_view name) {
    return Join(folder, name);
}

std::wstring JoinPath(std::wstring_view folder, std::wstring_view name) {
    return Join(folder, name);
}

}  // namespace mirel
