#include "uninstall/file_routines.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "platform/win/files.h"
#include "platform/win/folders.h"
#include "platform/win/unique_fd.h"
#include "uninstall/uninstall_log.h"

namespace mirel::uninstall {

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};
using DirPtr = std::unique_ptr<DIR, DirCloser>;

struct Entry {
    std::string name;
    bool folder = false;  // a real folder, not a link to one
};

bool IsDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// The entries of an open folder, read from a duplicate of its descriptor so
// that the caller's descriptor stays usable. False when it cannot be listed.
bool ListEntries(int folder, std::vector<Entry>* entries) {
    int copy = dup(folder);
    if (copy < 0) {
        return false;
    }
    DirPtr listing(fdopendir(copy));
    if (!listing) {
        close(copy);
        return false;
    }
    rewinddir(listing.get());
    errno = 0;
    while (dirent* item = readdir(listing.get())) {
        if (IsDotOrDotDot(item->d_name)) {
            continue;
        }
        struct stat info;
        if (fstatat(folder, item->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;  // gone meanwhile
        }
        entries->push_back(Entry{item->d_name, S_ISDIR(info.st_mode)});
        errno = 0;
    }
    return errno == 0;
}

std::wstring Wide(const std::string& path) {
    return win::FromSystemPath(path);
}

bool DeleteEntries(int folder, const std::string& path);

// Deletes the subfolder `name` of the open folder and everything in it.
// The subfolder is opened without following links, so a link put in its
// place meanwhile is never entered.
bool DeleteSubfolder(int parent, const std::string& name, const std::string& path) {
    win::UniqueFd folder(
        openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder) {
        WriteLog(L"[Failed] DeleteDirectory FindFirstFile strFindFolder=%ls", Wide(path).c_str());
        return false;
    }
    bool emptied = DeleteEntries(folder.get(), path);
    folder.reset();
    WriteLog(L"RemoveDirectory RemoveDirectory strPath=%ls", Wide(path).c_str());
    if (unlinkat(parent, name.c_str(), AT_REMOVEDIR) != 0) {
        WriteLog(L"[Failed] RemoveDirectory DeleteFile Failed strPath=%ls", Wide(path).c_str());
        return false;
    }
    return emptied;
}

bool DeleteEntries(int folder, const std::string& path) {
    std::vector<Entry> entries;
    if (!ListEntries(folder, &entries)) {
        WriteLog(L"[Failed] DeleteDirectory FindFirstFile strFindFolder=%ls", Wide(path).c_str());
        return false;
    }
    bool ok = true;
    for (const Entry& entry : entries) {
        const std::string full = path + "/" + entry.name;
        if (entry.folder) {
            ok = DeleteSubfolder(folder, entry.name, full) && ok;
            continue;
        }
        // Files and links alike: a link goes, what it names stays.
        WriteLog(L"DeleteDirectory DeleteFile strFindFolder=%ls", Wide(full).c_str());
        if (unlinkat(folder, entry.name.c_str(), 0) != 0 && errno != ENOENT) {
            WriteLog(L"[Failed] DeleteDirectory DeleteFile Failed strFindFolder=%ls",
                     Wide(full).c_str());
            return false;
        }
    }
    return ok;
}

std::wstring WithoutTrailingSlash(std::wstring path) {
    while (path.size() > 1 && path.back() == L'/') {
        path.pop_back();
    }
    return path;
}

// Copies one file over the target. A target that cannot be replaced is
// deleted, or else moved aside to the first free "<target>.bak<N>", and the
// copy is tried once more.
void CopyOneFile(const std::wstring& from, const std::wstring& to) {
    if (win::CopyFile(from, to, false) || !win::PathFileExists(to)) {
        return;
    }
    if (!win::DeleteFile(to)) {
        for (int i = 0; i < 100; ++i) {
            std::wstring aside = to + L".bak" + std::to_wstring(i);
            if (!win::PathFileExists(aside)) {
                win::MoveFileEx(to, aside, win::MOVEFILE_REPLACE_EXISTING);
                break;
            }
        }
    }
    win::CopyFile(from, to, false);
}

}  // namespace

bool GetTempDirectory(std::wstring* path) {
    std::wstring temp = win::GetTempPath();
    if (temp.empty() || !DirectoryExists(temp)) {
        return false;
    }
    *path = temp;
    return true;
}

bool CopyDirectory(const std::wstring& source, const std::wstring& target) {
    if (!DirectoryExists(target) && !CreateDirectoryPath(target)) {
        return false;
    }
    const std::string from = win::ToSystemPath(source);
    DirPtr listing(opendir(from.c_str()));
    if (!listing) {
        return false;
    }
    while (dirent* item = readdir(listing.get())) {
        if (IsDotOrDotDot(item->d_name)) {
            continue;
        }
        struct stat info;
        if (lstat((from + "/" + item->d_name).c_str(), &info) != 0) {
            continue;
        }
        const std::wstring name = win::FromSystemPath(item->d_name);
        if (S_ISREG(info.st_mode)) {
            CopyOneFile(source + L"/" + name, target + L"/" + name);
        } else if (S_ISDIR(info.st_mode) && item->d_name[0] != '.' &&
                   !CopyDirectory(source + L"/" + name, target + L"/" + name)) {
            return false;
        }
    }
    return true;
}

bool CreateDirectoryPath(std::wstring path) {
    path = WithoutTrailingSlash(std::move(path));
    if (path.size() <= 1) {
        return false;
    }
    if (DirectoryExists(path)) {
        return true;
    }
    std::wstring::size_type slash = path.rfind(L'/');
    if (slash == std::wstring::npos || slash == 0 || !CreateDirectoryPath(path.substr(0, slash))) {
        return false;
    }
    return win::CreateDirectory(path) || DirectoryExists(path);
}

bool DeleteDirectory(std::wstring path) {
    path = WithoutTrailingSlash(std::move(path));
    const std::string system = win::ToSystemPath(path);
    struct stat info;
    if (lstat(system.c_str(), &info) != 0) {
        if (errno == ENOENT) {
            return true;
        }
        WriteLog(L"[Failed] DeleteDirectory FindFirstFile strFindFolder=%ls", path.c_str());
        return false;
    }
    if (S_ISLNK(info.st_mode)) {
        WriteLog(L"DeleteDirectory DeleteFile strFindFolder=%ls", path.c_str());
        return unlink(system.c_str()) == 0;
    }
    win::UniqueFd folder(open(system.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder) {
        WriteLog(L"[Failed] DeleteDirectory FindFirstFile strFindFolder=%ls", path.c_str());
        return false;
    }
    bool emptied = DeleteEntries(folder.get(), system);
    folder.reset();
    WriteLog(L"RemoveDirectory RemoveDirectory strPath=%ls", path.c_str());
    if (rmdir(system.c_str()) != 0) {
        WriteLog(L"[Failed] RemoveDirectory DeleteFile Failed strPath=%ls", path.c_str());
        return false;
    }
    return emptied;
}

bool DirectoryExists(const std::wstring& path) {
    struct stat info;
    return stat(win::ToSystemPath(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace mirel::uninstall
