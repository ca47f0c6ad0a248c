/*
 * Maps the wide-path folder helpers onto POSIX calls: each one turns the path into the system's
 * bytes, trims trailing slashes where a folder is made or walked, and passes it to a byte-string
 * helper.
 */
#include "common/sysutil/folder_utils.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "platform/win/files.h"

namespace {

// stat follows links, so a link to a folder counts as a folder.
bool IsSystemFolder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string WithoutTrailingSlashes(std::string path) {
    // Stops at one character, so "/" stays the root; "/a//" gives "/a".
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

bool CreateSystemFolderPath(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    if (IsSystemFolder(path)) {
        return true;
    }
    const std::string::size_type slash = path.rfind('/');
    // Parents first: "/a/b/c" makes "/a/b", and through it "/a", before "c"; a slash at position 0
    // leaves the root alone.
    if (slash != std::string::npos && slash > 0 && !CreateSystemFolderPath(path.substr(0, slash))) {
        return false;
    }
    // Another thread or program may make it between the test and here.
    return mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && IsSystemFolder(path));
}

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

void DeleteSystemFilesRecursive(const std::string& folder) {
    // A folder that cannot be opened deletes nothing.
    std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
    if (!dir) {
        return;
    }
    while (const dirent* entry = readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        const std::string path = folder + "/" + name;
        struct stat info;
        // lstat does not follow links: a link to a folder is unlinked below, never entered.
        if (lstat(path.c_str(), &info) != 0) {
            continue;
        }
        if (!S_ISDIR(info.st_mode)) {
            unlink(path.c_str());
        } else if (name[0] != '.') {
            DeleteSystemFilesRecursive(path);
        }
    }
}

}  // namespace

bool IsFolder(const std::wstring& path) {
    return !path.empty() && IsSystemFolder(win::ToSystemPath(path));
}

bool CreateFolderPath(const std::wstring& path) {
    return CreateSystemFolderPath(WithoutTrailingSlashes(win::ToSystemPath(path)));
}

bool EnsureFolder(const std::wstring& path) {
    const std::string system = WithoutTrailingSlashes(win::ToSystemPath(path));
    if (system.empty()) {
        return false;
    }
    struct stat info;
    if (stat(system.c_str(), &info) == 0) {
        return S_ISDIR(info.st_mode);
    }
    // No parents are made here: a missing parent makes mkdir fail and the answer false.
    return mkdir(system.c_str(), 0777) == 0 || (errno == EEXIST && IsSystemFolder(system));
}

void DeleteFilesRecursive(const std::wstring& folder) {
    const std::string system = WithoutTrailingSlashes(win::ToSystemPath(folder));
    if (!system.empty()) {
        DeleteSystemFilesRecursive(system);
    }
}

bool ListContains(const std::vector<std::string>& list, const std::string& text) {
    return std::find(list.begin(), list.end(), text) != list.end();
}
