/*
 * Removes folder trees through open descriptors: DeleteDirectory opens the top folder without
 * following links, DeleteEntries lists it and unlinks entries relative to that descriptor, and
 * DeleteSubfolder descends with openat, so no step resolves a full path again. The keep list is
 * passed to every level and compared with the path built by joining names with "/".
 * CopyRegularFile writes a temporary file beside the target and renames it over; CopyOneFile
 * clears a target that will not be replaced, and CopyDirectory walks the source by path.
 * ReadRegularFile and WriteFileWhole bound reads and replace files whole.
 */
#include "uninstall/file_routines.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <vector>

#include "platform/win/files.h"
#include "platform/win/folders.h"
#include "platform/win/unique_fd.h"
#include "uninstall/path_checks.h"
#include "uninstall/uninstall_log.h"
#include "uninstall/uninstall_record.h"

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

// Only the exact names "." and ".."; "..x" and ".hidden" are real entries.
bool IsDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// The entries of an open folder, read from a duplicate of its descriptor so
// that the caller's descriptor stays usable. False when it cannot be listed.
bool ListEntries(int folder, std::vector<Entry>* entries) {
    // fdopendir takes over the descriptor it gets and closedir closes it, so a duplicate is handed
    // over instead.
    int copy = dup(folder);
    if (copy < 0) {
        return false;
    }
    DirPtr listing(fdopendir(copy));
    if (!listing) {
        // fdopendir failed, so the duplicate is still ours to close.
        close(copy);
        return false;
    }
    // The duplicate shares the caller's read position, which an earlier listing may have moved, so
    // the listing starts from the top.
    rewinddir(listing.get());
    // readdir returns null both at the end and on an error and sets errno only for the error, so
    // errno is cleared before each call.
    errno = 0;
    while (dirent* item = readdir(listing.get())) {
        if (IsDotOrDotDot(item->d_name)) {
            continue;
        }
        struct stat info;
        // Checked against the folder's own descriptor without following links, so a link to a
        // folder is listed as a plain entry.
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

// Exact string match only: "/a/b/" does not match a kept "/a/b".
bool IsKept(const std::string& path, const std::vector<std::string>& keep) {
    return std::find(keep.begin(), keep.end(), path) != keep.end();
}

// True when IsUnder places some kept path under this one, so this folder must stay to hold it.
bool HoldsKept(const std::string& path, const std::vector<std::string>& keep) {
    return std::any_of(keep.begin(), keep.end(),
                       [&path](const std::string& kept) { return IsUnder(kept, path); });
}

bool DeleteEntries(int folder, const std::string& path, const std::vector<std::string>& keep);

// Empties the open folder and removes it, unless it holds a kept path.
bool EmptyAndRemove(win::UniqueFd folder, const std::string& path,
                    const std::vector<std::string>& keep, const std::function<int()>& remove) {
    // Entries go first; the descriptor is then closed so only the removal of the now-empty folder
    // remains.
    bool emptied = DeleteEntries(folder.get(), path, keep);
    folder.reset();
    if (HoldsKept(path, keep)) {
        return emptied;
    }
    WriteLog(L"RemoveDirectory RemoveDirectory strPath=%ls", Wide(path).c_str());
    // rmdir by path at the top level, unlinkat against the parent descriptor below it.
    if (remove() != 0) {
        WriteLog(L"[Failed] RemoveDirectory DeleteFile Failed strPath=%ls", Wide(path).c_str());
        return false;
    }
    return emptied;
}

// Deletes the subfolder `name` of the open folder and everything in it.
// The subfolder is opened without following links, so a link put in its
// place meanwhile is never entered.
bool DeleteSubfolder(int parent, const std::string& name, const std::string& path,
                     const std::vector<std::string>& keep) {
    win::UniqueFd folder(
        openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder) {
        WriteLog(L"[Failed] DeleteDirectory FindFirstFile strFindFolder=%ls", Wide(path).c_str());
        return false;
    }
    // The removal goes through the parent's descriptor and the name, the same entry that was
    // opened.
    return EmptyAndRemove(std::move(folder), path, keep,
                          [&] { return unlinkat(parent, name.c_str(), AT_REMOVEDIR); });
}

bool DeleteEntries(int folder, const std::string& path, const std::vector<std::string>& keep) {
    std::vector<Entry> entries;
    if (!ListEntries(folder, &entries)) {
        WriteLog(L"[Failed] DeleteDirectory FindFirstFile strFindFolder=%ls", Wide(path).c_str());
        return false;
    }
    bool ok = true;
    for (const Entry& entry : entries) {
        const std::string full = path + "/" + entry.name;
        if (IsKept(full, keep)) {
            WriteLog(L"DeleteDirectory Kept strPath=%ls", Wide(full).c_str());
            continue;
        }
        if (entry.folder) {
            // The call comes before && ok, so later subfolders are still deleted after a failure;
            // a file that cannot be deleted instead stops this folder at once.
            ok = DeleteSubfolder(folder, entry.name, full, keep) && ok;
            continue;
        }
        // Files and links alike: a link goes, what it names stays.
        WriteLog(L"DeleteDirectory DeleteFile strFindFolder=%ls", Wide(full).c_str());
        // ENOENT means the entry went after it was listed, which counts as deleted.
        if (unlinkat(folder, entry.name.c_str(), 0) != 0 && errno != ENOENT) {
            WriteLog(L"[Failed] DeleteDirectory DeleteFile Failed strFindFolder=%ls",
                     Wide(full).c_str());
            return false;
        }
    }
    return ok;
}

// e.g. "/a/b//" becomes "/a/b"; "/" stays "/" and never becomes empty.
std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

bool CopyContent(int in, int out) {
    for (;;) {
        // A null offset makes sendfile read from and advance the source's own position, up to 1
        // MiB a call; short counts loop until 0 marks the end.
        ssize_t sent = sendfile(out, in, nullptr, 1 << 20);
        if (sent == 0) {
            return true;
        }
        if (sent < 0 && errno != EINTR) {
            return false;
        }
    }
}

}  // namespace

// A new file beside the target, renamed over it once complete.
bool CopyRegularFile(const std::string& from, const std::string& to) {
    // The source is opened without following a link and checked as regular on the open descriptor.
    win::UniqueFd in(open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info;
    if (!in || fstat(in.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    // The temporary file sits in the target's folder, so the rename stays on one file system;
    // mkostemp replaces the six Xs.
    std::string temp = to + ".part-XXXXXX";
    win::UniqueFd out(mkostemp(temp.data(), O_CLOEXEC));
    if (!out) {
        return false;
    }
    // The mode bits are copied since mkostemp creates the file with mode 0600.
    bool copied = CopyContent(in.get(), out.get()) && fchmod(out.get(), info.st_mode & 07777) == 0;
    // A write error can show up only at close; release keeps UniqueFd from closing the descriptor
    // again.
    copied = close(out.release()) == 0 && copied;
    if (!copied || rename(temp.c_str(), to.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    return true;
}

namespace {

bool Exists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// Copies one file over the target. A target that cannot be replaced is
// deleted, or else moved aside to the first free "<target>.bak<N>", and the
// copy is tried once more. True when the target is a whole copy.
bool CopyOneFile(const std::string& from, const std::string& to) {
    if (CopyRegularFile(from, to)) {
        return true;
    }
    // With no target in the way, the failure lies with the source or the folder, so there is no
    // second try.
    if (!Exists(to)) {
        return false;
    }
    // Otherwise the target goes aside to the first free name from .bak0 to .bak99; if all exist or
    // the rename fails, the retry meets the target as it was.
    if (unlink(to.c_str()) != 0) {
        for (int i = 0; i < 100; ++i) {
            std::string aside = to + ".bak" + std::to_string(i);
            if (!Exists(aside)) {
                rename(to.c_str(), aside.c_str());
                break;
            }
        }
    }
    return CopyRegularFile(from, to);
}

}  // namespace

bool GetTempDirectory(std::string* path) {
    std::string temp = win::GetTempSystemPath();
    // *path is left untouched on failure.
    if (temp.empty() || !DirectoryExists(temp)) {
        return false;
    }
    *path = temp;
    return true;
}

bool ListNames(const std::string& folder, std::vector<std::string>* names) {
    DirPtr listing(opendir(folder.c_str()));
    if (!listing) {
        return false;
    }
    while (const dirent* item = readdir(listing.get())) {
        if (!IsDotOrDotDot(item->d_name)) {
            names->push_back(item->d_name);
        }
    }
    return true;
}

bool CopyDirectory(const std::string& source, const std::string& target) {
    // The target is made before the source is opened, so a missing source leaves an empty target.
    if (!DirectoryExists(target) && !CreateDirectoryPath(target)) {
        return false;
    }
    DirPtr listing(opendir(source.c_str()));
    if (!listing) {
        return false;
    }
    while (dirent* item = readdir(listing.get())) {
        if (IsDotOrDotDot(item->d_name)) {
            continue;
        }
        const std::string from = source + "/" + item->d_name;
        const std::string to = target + "/" + item->d_name;
        struct stat info;
        // lstat does not follow links, so links, pipes, devices and sockets are none of the two
        // kinds and are skipped, as are entries gone meanwhile.
        if (lstat(from.c_str(), &info) != 0) {
            continue;
        }
        if (S_ISREG(info.st_mode)) {
            if (!CopyOneFile(from, to)) {
                return false;
            }
        } else if (S_ISDIR(info.st_mode) && item->d_name[0] != '.' && !CopyDirectory(from, to)) {
            return false;
        }
    }
    return true;
}

bool CreateDirectoryPath(std::string path) {
    // e.g. "/tmp/a/b/" becomes "/tmp/a/b"; when "/tmp" exists, the recursion makes "/tmp/a", then
    // "/tmp/a/b".
    path = WithoutTrailingSlash(std::move(path));
    if (path.size() <= 1) {
        return false;
    }
    if (DirectoryExists(path)) {
        return true;
    }
    std::string::size_type slash = path.rfind('/');
    // A path with no slash, or a missing folder right under "/" (slash at 0), gives false.
    if (slash == std::string::npos || slash == 0 || !CreateDirectoryPath(path.substr(0, slash))) {
        return false;
    }
    // A folder made meanwhile by another process also counts as success.
    return mkdir(path.c_str(), 0777) == 0 || DirectoryExists(path);
}

bool DeleteDirectory(std::string path, const std::vector<std::string>& keep) {
    path = WithoutTrailingSlash(std::move(path));
    // A kept top folder is left whole and counts as deleted.
    if (IsKept(path, keep)) {
        return true;
    }
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) {
            return true;
        }
        WriteLog(L"[Failed] DeleteDirectory FindFirstFile strFindFolder=%ls", Wide(path).c_str());
        return false;
    }
    if (S_ISLNK(info.st_mode)) {
        WriteLog(L"DeleteDirectory DeleteFile strFindFolder=%ls", Wide(path).c_str());
        return unlink(path.c_str()) == 0;
    }
    // O_NOFOLLOW makes the open fail when a link took the folder's place after the lstat.
    win::UniqueFd folder(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder) {
        WriteLog(L"[Failed] DeleteDirectory FindFirstFile strFindFolder=%ls", Wide(path).c_str());
        return false;
    }
    return EmptyAndRemove(std::move(folder), path, keep, [&] { return rmdir(path.c_str()); });
}

ReadResult ReadRegularFile(const std::string& path, size_t maxBytes, std::string* bytes) {
    // O_NONBLOCK keeps the open of a pipe with no writer from waiting; the file's type is then
    // checked on the descriptor.
    win::UniqueFd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd) {
        return errno == ENOENT || errno == ENOTDIR ? ReadResult::kMissing : ReadResult::kRefused;
    }
    struct stat info;
    // e.g. with maxBytes 100 a 100-byte file is read, a 101-byte one refused before any read.
    if (fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<unsigned long long>(info.st_size) > maxBytes) {
        return ReadResult::kRefused;
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        ssize_t got = read(fd.get(), buffer, sizeof buffer);
        if (got == 0) {
            break;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // A file that grows while it is read is held to the same bound.
        if (got < 0 || text.size() + static_cast<size_t>(got) > maxBytes) {
            return ReadResult::kRefused;
        }
        text.append(buffer, static_cast<size_t>(got));
    }
    *bytes = std::move(text);
    return ReadResult::kRead;
}

bool WriteFileWhole(const std::string& path, const std::string& text) {
    // O_TRUNC drops whatever an earlier failed run left in the temporary file.
    const std::string temp = path + kRecordTempSuffix;
    win::UniqueFd out(
        open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
    bool written = static_cast<bool>(out);
    for (size_t done = 0; written && done < text.size();) {
        ssize_t n = write(out.get(), text.data() + done, text.size() - done);
        // A write of 0 bytes ends the loop as a failure; EINTR retries without advancing.
        written = n > 0 || (n < 0 && errno == EINTR);
        done += n > 0 ? static_cast<size_t>(n) : 0;
    }
    // Synced before the rename, so the name never points at data not yet on disk.
    written = written && fsync(out.get()) == 0;
    out.reset();
    if (!written || rename(temp.c_str(), path.c_str()) != 0) {
        // errno is saved around unlink so the caller sees the failing call's error.
        const int error = errno;
        unlink(temp.c_str());
        errno = error;
        return false;
    }
    return true;
}

bool DirectoryExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace mirel::uninstall
