/*
 * Tests paths given in the system's bytes. IsUnder compares text only. IsInPlace adds ResolvePath
 * (realpath), so that following the links must lead to the place the text names. IsPlainAbsolute
 * and IsUtf8Path check a path's form before it is used.
 */
#include "uninstall/path_checks.h"

#include <stdlib.h>

#include <memory>

#include "platform/win/utf8.h"

namespace mirel::uninstall {

std::string ResolvePath(const std::string& path) {
    // realpath with a null buffer allocates the result, which free releases. A null result (no
    // such path) becomes the empty string.
    std::unique_ptr<char, decltype(&free)> resolved(realpath(path.c_str(), nullptr), &free);
    return resolved ? std::string(resolved.get()) : std::string();
}

bool IsUnder(std::string_view path, std::string_view folder) {
    if (folder == "/") {
        // Under "/", every absolute path except "/" itself counts: "/a" is under it, "/" is not.
        return path.size() > 1 && path[0] == '/';
    }
    // The "/" after the folder's text keeps "/opt/mx" out of "/opt/m". For "/opt/m/x" the size is
    // 8 > 7, the prefix matches and path[6] is '/'.
    return path.size() > folder.size() + 1 && path.substr(0, folder.size()) == folder &&
           path[folder.size()] == '/';
}

bool IsInPlace(const std::string& path, const std::string& top) {
    if (!IsUnder(path, top)) {
        return false;
    }
    const std::string realTop = ResolvePath(top);
    const std::string real = ResolvePath(path);
    // For top "/opt/m" and path "/opt/m/lib" the rest is "/lib". A real top of "/" is replaced by
    // "" so the expected path is "/lib", not "//lib".
    const std::string rest = top == "/" ? path : path.substr(top.size());
    return !realTop.empty() && !real.empty() && real == (realTop == "/" ? "" : realTop) + rest;
}

bool IsPlainAbsolute(std::string_view path) {
    if (path == "/") {
        return true;
    }
    // An embedded NUL would cut the path short once it is handed to a system call.
    if (path.size() < 2 || path[0] != '/' || path.back() == '/' ||
        path.find('\0') != std::string_view::npos) {
        return false;
    }
    size_t start = 1;
    // Each part lies between two slashes or before the end. "/a//b" yields an empty part and
    // fails. After the last part, start is size + 1, which ends the loop.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

bool IsUtf8Path(std::string_view path) {
    bool replaced = false;
    // Only the flag matters; the decoded text is dropped.
    win::utf8::Decode(path, &replaced);
    return !replaced;
}

}  // namespace mirel::uninstall
