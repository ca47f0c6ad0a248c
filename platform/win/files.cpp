/*
 * Puts Windows-style file calls on top of POSIX. Each call converts its wide path with
 * ToSystemPath, makes the system calls, and on failure sets the thread's last-error code.
 * PathError tells a missing folder on the way from a missing file. CopyFile and WriteFileAtomic
 * write through TempFile: it creates a uniquely named file beside the target, and Commit flushes
 * it, renames it into place and syncs the folder. RemoveStaleTempFiles removes such files through
 * RemoveOwnFiles once the process whose id is in the name has gone.
 */
#include "platform/win/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>

#include "platform/win/codepage.h"
#include "platform/win/unique_fd.h"

namespace win {

namespace {

// Shared by TempFile::Create, which writes names with this prefix, and TempFileOwner, which reads
// them back; the two must stay the same.
constexpr char kTempPrefix[] = ".~mirel.";

// A number as std::to_string writes it: no sign, no leading zero.
bool IsDecimal(std::string_view text) {
    // At most 10 digits, so stoull below cannot overflow. For example, "0" and "4096" pass, while
    // "007", "-1" and "" do not.
    return !text.empty() && text.size() <= 10 && (text[0] != '0' || text.size() == 1) &&
           text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The process id of a temporary file's name (".~mirel.<pid>.<n>"), or 0.
pid_t TempFileOwner(std::string_view name) {
    const std::string_view prefix = kTempPrefix;
    if (name.substr(0, prefix.size()) != prefix) {
        return 0;
    }
    name.remove_prefix(prefix.size());
    // Only the first dot splits the name. ".~mirel.1234.7" gives 1234, while ".~mirel.1234.7.tmp"
    // fails on "7.tmp" and gives 0.
    const std::string_view::size_type dot = name.find('.');
    if (dot == std::string_view::npos || !IsDecimal(name.substr(0, dot)) ||
        !IsDecimal(name.substr(dot + 1))) {
        return 0;
    }
    const unsigned long long pid = std::stoull(std::string(name.substr(0, dot)));
    // 0 and values above the largest positive pid_t mean there is no owner, and
    // RemoveStaleTempFiles then leaves the file alone.
    return pid == 0 || pid > 0x7FFFFFFF ? 0 : static_cast<pid_t>(pid);
}

// A process of the id may still write the file (EPERM: it runs as another
// user).
bool ProcessRuns(pid_t pid) {
    // This process counts as running without asking kill. kill with signal 0 only checks that the
    // process exists, so any other error, such as ESRCH, means the process has gone.
    return pid == getpid() || kill(pid, 0) == 0 || errno == EPERM;
}

std::string ParentOf(const std::string& path) {
    // Trailing slashes are skipped first. "a/b/" gives "a", "/a" gives "/", "a" gives "." and
    // "///" gives "/".
    std::string::size_type end = path.find_last_not_of('/');
    if (end == std::string::npos) {
        return "/";
    }
    std::string::size_type slash = path.rfind('/', end);
    if (slash == std::string::npos) {
        return ".";
    }
    std::string::size_type parentEnd = path.find_last_not_of('/', slash);
    return parentEnd == std::string::npos ? "/" : path.substr(0, parentEnd + 1);
}

bool IsFolder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Windows tells a missing file from a missing folder on the way to it.
DWORD PathError(int error, const std::string& path) {
    // Only ENOENT with a missing parent becomes ERROR_PATH_NOT_FOUND; every other case goes to
    // ErrorFromErrno.
    if (error == ENOENT && !IsFolder(ParentOf(path))) {
        return ERROR_PATH_NOT_FOUND;
    }
    return ErrorFromErrno(error);
}

bool FailForPath(int error, const std::string& path) {
    SetLastError(PathError(error, path));
    return false;
}

bool FailWith(DWORD code) {
    SetLastError(code);
    return false;
}

void SyncFolder(const std::string& folder) {
    // Makes a finished rename in this folder durable. An open or fsync that fails is ignored,
    // because the rename has already taken place.
    UniqueFd fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd) {
        fsync(fd.get());
    }
}

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        // write may take fewer bytes than asked, so the loop moves on by what was written; EINTR
        // repeats the same write.
        ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Reads fd to its end, handing each block to `sink`, which answers false
// (errno set) to stop. 0 when all was read, else errno.
template <typename Sink>
int ReadBlocks(int fd, Sink&& sink) {
    // 64 KiB on the stack. Each block is handed to the sink before the next read overwrites it.
    char buffer[65536];
    for (;;) {
        ssize_t got = read(fd, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return errno;
        }
        if (got == 0) {
            return 0;
        }
        if (!sink(buffer, static_cast<std::size_t>(got))) {
            // The sink must set errno before it answers false. ReadWholeFile's sink stops without
            // setting errno and reports through its own flag, which is checked before this result.
            return errno;
        }
    }
}

// A rename that never replaces an existing target; errno on failure.
int RenameNoReplace(const std::string& from, const std::string& to) {
    // RENAME_NOREPLACE checks and renames in one atomic step, so a target made in the meantime is
    // not overwritten.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    // Only these errors mean that the kernel or file system lacks the flag; any other error is the
    // real answer.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
        return errno;
    }
    // A file system without RENAME_NOREPLACE: a hard link fails on an
    // existing name just as atomically.
    if (link(from.c_str(), to.c_str()) == 0) {
        // Once the link exists the target names the file, and removing the source's name completes
        // the move.
        unlink(from.c_str());
        return 0;
    }
    if (errno == EEXIST) {
        return EEXIST;
    }
    struct stat info;
    // link can also fail for other reasons, for example when the source is a folder. An existing
    // target is reported here, and only when none is seen does the plain rename run.
    if (lstat(to.c_str(), &info) == 0) {
        return EEXIST;
    }
    return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// A new file beside the target that becomes the target on Commit and is
// removed when it is not committed.
class TempFile {
public:
    // Only the folder is kept here. path_ stays empty until Create succeeds, and an empty path_
    // tells the destructor that there is nothing to remove.
    explicit TempFile(const std::string& target) : folder_(ParentOf(target)) {}
    ~TempFile() {
        if (!path_.empty()) {
            // The descriptor is closed before the name is unlinked.
            fd_.reset();
            unlink(path_.c_str());
        }
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // errno on failure.
    int Create() {
        // Shared by every TempFile in the process, and the atomic increment gives each attempt its
        // own number; the pid keeps the names of different processes apart.
        static std::atomic<unsigned> counter{0};
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = folder_ + "/" + kTempPrefix + std::to_string(getpid()) + "." +
                               std::to_string(counter++);
            // O_EXCL fails with EEXIST on any existing name, including a link, so an existing file
            // is never reused and the next number is tried, up to 100 times. The umask narrows
            // 0666.
            fd_.reset(open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
            if (fd_) {
                path_ = name;
                return 0;
            }
            if (errno != EEXIST) {
                return errno;
            }
        }
        return EEXIST;
    }

    int fd() const { return fd_.get(); }

    // errno on failure; the temporary file is gone either way.
    int Commit(const std::string& target, bool replace) {
        // fsync comes first, so the data is on disk before the name points to it. release hands
        // the descriptor to close, so the destructor does not close it a second time.
        if (fsync(fd_.get()) != 0 || close(fd_.release()) != 0) {
            return errno;
        }
        int error = 0;
        if (replace) {
            error = rename(path_.c_str(), target.c_str()) == 0 ? 0 : errno;
        } else {
            error = RenameNoReplace(path_, target);
        }
        if (error != 0) {
            return error;
        }
        // Cleared on success so the destructor does not unlink the file that now carries the
        // target's name. On failure it stays set, and the destructor removes the temporary file.
        path_.clear();
        SyncFolder(folder_);
        return 0;
    }

private:
    std::string folder_;
    std::string path_;
    UniqueFd fd_;
};

}  // namespace

std::string ToSystemPath(std::wstring_view path) {
    // Zeros that end a buffer are its terminator, not part of the path.
    const std::wstring_view::size_type end = path.find_last_not_of(L'\0');
    // For example, L"a/b" followed by two zeros becomes L"a/b", and a path of zeros only becomes
    // empty.
    path = end == std::wstring_view::npos ? std::wstring_view() : path.substr(0, end + 1);
    // One inside would end the path early at the system's door: whatever
    // follows it (an extension, a folder) would silently be lost.
    if (path.find(L'\0') != std::wstring_view::npos) {
        return std::string();
    }
    return WideToMultiByte(CodePage::Utf8, path);
}

std::wstring FromSystemPath(std::string_view path) {
    return MultiByteToWide(CodePage::Utf8, path);
}

bool CreateDirectory(const std::wstring& path) {
    std::string target = ToSystemPath(path);
    if (target.empty()) {
        return FailWith(ERROR_PATH_NOT_FOUND);
    }
    if (mkdir(target.c_str(), 0777) != 0) {
        // ENOENT here means the parent folder is missing; the umask narrows mode 0777.
        return FailWith(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
    }
    return true;
}

bool CreateDirectoryTree(const std::wstring& path) {
    return CreateSystemDirectoryTree(ToSystemPath(path));
}

namespace {

bool MakeTree(const std::string& target, mode_t mode) {
    if (target.empty()) {
        return FailWith(ERROR_PATH_NOT_FOUND);
    }
    std::string::size_type pos = 0;
    while (pos != std::string::npos) {
        // Builds each prefix in turn. For "/a/b", the search starts after the leading slash,
        // giving "/a" and then "/a/b" (npos makes substr take the whole path, which also ends the
        // loop).
        pos = target.find('/', pos + 1);
        std::string part = target.substr(0, pos);
        // A doubled slash gives a prefix that ends in "/", and that folder was already made one
        // step earlier: "a//b" yields "a", skips "a/", then yields "a//b".
        if (part.empty() || part.back() == '/') {
            continue;
        }
        // EEXIST is passed over for every prefix, even one that is a file; the IsFolder check
        // below handles the last name.
        if (mkdir(part.c_str(), mode) != 0 && errno != EEXIST) {
            return FailWith(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
        }
    }
    // When the last name exists as something other than a folder, the call fails here with
    // ERROR_ALREADY_EXISTS.
    if (!IsFolder(target)) {
        return FailWith(ERROR_ALREADY_EXISTS);
    }
    return true;
}

}  // namespace

bool CreateSystemDirectoryTree(const std::string& target) {
    return MakeTree(target, 0777);
}

bool CreatePrivateDirectoryTree(const std::wstring& path) {
    const std::string target = ToSystemPath(path);
    // MakeTree applies 0700 only to the folders it creates; folders that already existed keep
    // their modes.
    if (!MakeTree(target, 0700)) {
        return false;
    }
    struct stat info;
    // Only the last folder is narrowed, and only when the user owns it. The 07777 mask also counts
    // the setuid, setgid and sticky bits, so any of them set causes a chmod to exactly 0700.
    if (stat(target.c_str(), &info) == 0 && info.st_uid == geteuid() &&
        (info.st_mode & 07777) != 0700 && chmod(target.c_str(), 0700) != 0) {
        return FailWith(ErrorFromErrno(errno));
    }
    return true;
}

bool MakeOwnerOnlyFile(const std::wstring& path) {
    const std::string target = ToSystemPath(path);
    if (target.empty()) {
        return FailWith(ERROR_PATH_NOT_FOUND);
    }
    // O_NOFOLLOW fails with ELOOP on a link in the last place, reported as EACCES. 0600 applies
    // only to a file this call creates, and without O_TRUNC the content is kept.
    UniqueFd fd(open(target.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd) {
        return FailForPath(errno == ELOOP ? EACCES : errno, target);
    }
    struct stat info;
    if (fstat(fd.get(), &info) != 0) {
        return FailWith(ErrorFromErrno(errno));
    }
    // fchmod changes the file that was opened, not whatever the name points to by then. Files of
    // other users are left as they are.
    if (info.st_uid == geteuid() && (info.st_mode & 07777) != 0600 && fchmod(fd.get(), 0600) != 0) {
        return FailWith(ErrorFromErrno(errno));
    }
    return true;
}

bool RemoveDirectory(const std::wstring& path) {
    std::string target = ToSystemPath(path);
    if (target.empty()) {
        return FailWith(ERROR_PATH_NOT_FOUND);
    }
    if (rmdir(target.c_str()) != 0) {
        // ENOTDIR with no folder at the path becomes ERROR_DIRECTORY; every other error goes
        // through PathError.
        return FailWith(errno == ENOTDIR && !IsFolder(target) ? ERROR_DIRECTORY
                                                              : PathError(errno, target));
    }
    return true;
}

bool PathFileExists(const std::wstring& path) {
    std::string target = ToSystemPath(path);
    struct stat info;
    if (target.empty()) {
        // A path that names nothing counts as a missing file here, where the other calls report a
        // missing path.
        return FailWith(ERROR_FILE_NOT_FOUND);
    }
    if (stat(target.c_str(), &info) != 0) {
        return FailForPath(errno, target);
    }
    return true;
}

bool DeleteFile(const std::wstring& path) {
    std::string target = ToSystemPath(path);
    if (target.empty()) {
        return FailWith(ERROR_PATH_NOT_FOUND);
    }
    if (unlink(target.c_str()) != 0) {
        return FailForPath(errno, target);
    }
    return true;
}

bool MoveFileEx(const std::wstring& from, const std::wstring& to, DWORD flags) {
    std::string source = ToSystemPath(from);
    std::string target = ToSystemPath(to);
    if (source.empty() || target.empty()) {
        return FailWith(ERROR_PATH_NOT_FOUND);
    }
    struct stat info;
    // lstat, so a source that is a link is moved as the link itself, and a missing source is
    // reported against its own path rather than the target's.
    if (lstat(source.c_str(), &info) != 0) {
        return FailForPath(errno, source);
    }
    int error = 0;
    if (flags & MOVEFILE_REPLACE_EXISTING) {
        error = rename(source.c_str(), target.c_str()) == 0 ? 0 : errno;
    } else {
        error = RenameNoReplace(source, target);
    }
    if (error != 0) {
        return FailForPath(error, target);
    }
    if (flags & MOVEFILE_WRITE_THROUGH) {
        // Both folders are synced, because the rename changed the entries of each.
        SyncFolder(ParentOf(target));
        SyncFolder(ParentOf(source));
    }
    return true;
}

bool CopyFile(const std::wstring& from, const std::wstring& to, bool failIfExists) {
    std::string source = ToSystemPath(from);
    std::string target = ToSystemPath(to);
    if (source.empty() || target.empty()) {
        return FailWith(ERROR_PATH_NOT_FOUND);
    }
    UniqueFd in(open(source.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info;
    if (!in) {
        return FailForPath(errno, source);
    }
    if (fstat(in.get(), &info) != 0) {
        return FailFromErrno(errno);
    }
    if (S_ISDIR(info.st_mode)) {
        return FailWith(ERROR_ACCESS_DENIED);
    }
    // This is only an early answer; the no-replace rename in Commit is what keeps a target that
    // appears in the meantime.
    if (failIfExists && access(target.c_str(), F_OK) == 0) {
        return FailWith(ERROR_FILE_EXISTS);
    }
    TempFile temp(target);
    // From here on, a failure leaves the partial copy to temp's destructor, which removes it.
    if (int error = temp.Create(); error != 0) {
        return FailForPath(error, target);
    }
    int error = ReadBlocks(in.get(), [&temp](const char* data, std::size_t size) {
        return WriteAll(temp.fd(), data, size);
    });
    if (error != 0) {
        return FailFromErrno(error);
    }
    // Copies the source's permission bits, setuid and setgid included, before the rename, so the
    // target does not appear with the temporary's mode; a failing fchmod is ignored.
    fchmod(temp.fd(), info.st_mode & 07777);
    // replace is the opposite of failIfExists, and the EEXIST from RenameNoReplace becomes
    // ERROR_FILE_EXISTS.
    if (int error = temp.Commit(target, !failIfExists); error != 0) {
        return FailWith(error == EEXIST ? ERROR_FILE_EXISTS : ErrorFromErrno(error));
    }
    return true;
}

bool GetFileAttributesEx(const std::wstring& path, FileAttributeData* data) {
    std::string target = ToSystemPath(path);
    if (target.empty()) {
        return FailWith(ERROR_PATH_NOT_FOUND);
    }
    struct stat info;
    if (stat(target.c_str(), &info) != 0) {
        return FailForPath(errno, target);
    }
    FileAttributeData result;
    // A file of mode 0444 gives READONLY (0x1), one of 0644 gives NORMAL (0x80), and a folder of
    // 0755 gives DIRECTORY (0x10) with size 0.
    if (S_ISDIR(info.st_mode)) {
        result.attributes = FILE_ATTRIBUTE_DIRECTORY;
    } else {
        result.size = static_cast<std::uint64_t>(info.st_size);
    }
    if (!(info.st_mode & S_IWUSR)) {
        result.attributes |= FILE_ATTRIBUTE_READONLY;
    }
    if (result.attributes == 0) {
        result.attributes = FILE_ATTRIBUTE_NORMAL;
    }
    result.lastWriteTime = static_cast<std::int64_t>(info.st_mtime);
    // With data null, the call only checks that the path exists.
    if (data) {
        *data = result;
    }
    return true;
}

DWORD GetFileAttributes(const std::wstring& path) {
    FileAttributeData data;
    return GetFileAttributesEx(path, &data) ? data.attributes : INVALID_FILE_ATTRIBUTES;
}

bool ReadWholeFile(const std::wstring& path, std::string* bytes, std::uint64_t maxBytes,
                   FileLinks links) {
    std::string source = ToSystemPath(path);
    if (source.empty()) {
        return FailWith(ERROR_PATH_NOT_FOUND);
    }
    // Without O_NONBLOCK, opening a pipe waits for a writer that may never
    // come; nothing but a regular file is read afterwards.
    int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (links == FileLinks::kRefuse) {
        flags |= O_NOFOLLOW;
    }
    UniqueFd fd(open(source.c_str(), flags));
    if (!fd) {
        // A link refused is ELOOP: ERROR_CANT_RESOLVE_FILENAME.
        return FailForPath(errno, source);
    }
    struct stat info;
    if (fstat(fd.get(), &info) != 0) {
        return FailFromErrno(errno);
    }
    if (S_ISDIR(info.st_mode)) {
        return FailWith(ERROR_ACCESS_DENIED);
    }
    // Pipes, sockets and devices stop here, before any read could wait on them.
    if (!S_ISREG(info.st_mode)) {
        return FailWith(ERROR_NOT_SUPPORTED);
    }
    // The size from fstat is only a first check: the file may grow while it is read, so the sink
    // counts again.
    if (static_cast<std::uint64_t>(info.st_size) > maxBytes) {
        return FailWith(ERROR_FILE_TOO_LARGE);
    }
    std::string content;
    // At most maxBytes after the check above.
    content.reserve(static_cast<std::size_t>(info.st_size));
    bool tooLarge = false;
    int error = ReadBlocks(fd.get(), [&](const char* data, std::size_t size) {
        // Written as a subtraction so that no sum can overflow, and content never holds more than
        // maxBytes. For example, with maxBytes 100 and 90 bytes held, a block of 20 stops the
        // read.
        if (size > maxBytes - content.size()) {
            tooLarge = true;
            return false;
        }
        content.append(data, size);
        return true;
    });
    // Checked before error, because the sink sets no errno when it stops.
    if (tooLarge) {
        return FailWith(ERROR_FILE_TOO_LARGE);
    }
    if (error != 0) {
        return FailFromErrno(error);
    }
    *bytes = std::move(content);
    return true;
}

bool WriteFileAtomic(const std::wstring& path, std::string_view bytes) {
    std::string target = ToSystemPath(path);
    if (target.empty()) {
        return FailWith(ERROR_PATH_NOT_FOUND);
    }
    struct stat info;
    // A link is resolved to its final file, so the rename replaces that file and the link stays.
    // If realpath fails, the link's own name is renamed over.
    if (lstat(target.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        std::unique_ptr<char, decltype(&free)> real(realpath(target.c_str(), nullptr), &free);
        if (real) {
            target = real.get();
        }
    }
    // stat follows links and gives the mode of the file that will be replaced.
    bool exists = stat(target.c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode)) {
        return FailWith(ERROR_ACCESS_DENIED);
    }
    // The temporary file goes into the resolved target's folder, so the rename stays within one
    // file system.
    TempFile temp(target);
    if (int error = temp.Create(); error != 0) {
        return FailForPath(error, target);
    }
    if (!WriteAll(temp.fd(), bytes.data(), bytes.size())) {
        return FailFromErrno(errno);
    }
    if (exists) {
        // A new file keeps the temporary file's mode, 0666 narrowed by the umask.
        fchmod(temp.fd(), info.st_mode & 07777);
    }
    if (int error = temp.Commit(target, true); error != 0) {
        return FailForPath(error, target);
    }
    return true;
}

std::vector<std::string> RemoveStaleTempFiles(const std::wstring& folder) {
    return RemoveOwnFiles(folder, FileSize::kAny, [](std::string_view name) {
        // A file is chosen only when its name carries a nonzero owner that is neither this process
        // nor any process that kill can find.
        const pid_t owner = TempFileOwner(name);
        return owner != 0 && !ProcessRuns(owner);
    });
}

std::vector<std::string> RemoveOwnFiles(const std::wstring& folder, FileSize size,
                                        const std::function<bool(std::string_view name)>& wanted) {
    std::vector<std::string> removed;
    const std::string path = ToSystemPath(folder);
    // A path that names nothing opens nothing and gives an empty list.
    UniqueFd dir(path.empty() ? -1 : open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir) {
        return removed;
    }
    // fdopendir takes over the descriptor it is given, so it gets a copy, and dir stays open for
    // fstatat and unlinkat in the same folder.
    const int listed = fcntl(dir.get(), F_DUPFD_CLOEXEC, 0);
    std::unique_ptr<DIR, int (*)(DIR*)> entries(listed < 0 ? nullptr : fdopendir(listed),
                                                &closedir);
    if (!entries) {
        // fdopendir failed without taking the copy, so the copy is closed here.
        if (listed >= 0) {
            close(listed);
        }
        return removed;
    }
    while (const dirent* entry = readdir(entries.get())) {
        struct stat info;
        // The name is tested first, then the entry itself without following links. Links, folders
        // (including "." and ".."), other users' files and, with kEmpty, files that hold any byte
        // are passed over.
        if (!wanted(entry->d_name) ||
            fstatat(dir.get(), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode) || info.st_uid != geteuid() ||
            (size == FileSize::kEmpty && info.st_size != 0)) {
            continue;
        }
        if (unlinkat(dir.get(), entry->d_name, 0) == 0) {
            // Only names that were actually unlinked are reported.
            removed.emplace_back(entry->d_name);
        }
    }
    return removed;
}

}  // namespace win
