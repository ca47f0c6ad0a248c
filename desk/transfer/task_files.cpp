#include "desk/transfer/task_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

// The task's mark on the files it makes: its address.
constexpr char kMarkName[] = "user.mirel.download";

// A file system without extended attributes takes no mark: the file is
// still the task's in this run (DownloadTaskInfo::madeFile), though a later
// run can never prove it the task's.
void Mark(int fd, const DownloadTaskInfo& task) {
    fsetxattr(fd, kMarkName, task.url.data(), task.url.size(), 0);
}

void Remember(int fd, DownloadTaskInfo& task) {
    struct stat info;
    if (fstat(fd, &info) == 0) {
        task.madeFile =
            FileIdentity{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
    }
}

bool IsPlainFileOfTheUser(const struct stat& info) {
    return S_ISREG(info.st_mode) && info.st_uid == geteuid();
}

bool CarriesMark(const std::string& path, const DownloadTaskInfo& task) {
    if (task.url.empty()) {
        return false;
    }
    std::vector<char> mark(task.url.size() + 1);
    const ssize_t size = lgetxattr(path.c_str(), kMarkName, mark.data(), mark.size());
    return size == static_cast<ssize_t>(task.url.size()) &&
           std::string(mark.data(), static_cast<size_t>(size)) == task.url;
}

// The one proof that a file at `path` is the task's: a plain file of the
// user's that is the file the task made in this run, or carries its mark.
bool IsTaskFile(const std::string& path, const DownloadTaskInfo& task, struct stat* info) {
    if (lstat(path.c_str(), info) != 0 || !IsPlainFileOfTheUser(*info)) {
        return false;
    }
    const FileIdentity found{static_cast<uint64_t>(info->st_dev),
                             static_cast<uint64_t>(info->st_ino)};
    return (task.madeFile.Known() && task.madeFile == found) || CarriesMark(path, task);
}

// Closes the descriptor, keeping errno of what went before.
void CloseKeepingErrno(int fd) {
    const int error = errno;
    close(fd);
    errno = error;
}

}  // namespace

PartialFile MakePartialFile(DownloadTaskInfo& task) {
    const int fd = open(PartialPath(task).c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        return errno == EEXIST ? PartialFile::kTaken : PartialFile::kFailed;
    }
    Mark(fd, task);
    Remember(fd, task);
    return close(fd) == 0 ? PartialFile::kMade : PartialFile::kFailed;
}

UnnamedPartialFile::~UnnamedPartialFile() {
    if (m_Fd >= 0) {
        close(m_Fd);
    }
}

PartialFile UnnamedPartialFile::MakeIn(const DownloadTaskInfo& task) {
    m_Fd = open(task.dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
    if (m_Fd >= 0) {
        Mark(m_Fd, task);
        return PartialFile::kMade;
    }
    return errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL ? PartialFile::kMade
                                                                     : PartialFile::kFailed;
}

PartialFile UnnamedPartialFile::Name(DownloadTaskInfo& task) {
    if (m_Fd >= 0) {
        const std::string self = "/proc/self/fd/" + std::to_string(m_Fd);
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, PartialPath(task).c_str(),
                   AT_SYMLINK_FOLLOW) == 0) {
            Remember(m_Fd, task);
            return PartialFile::kMade;
        }
        if (errno == EEXIST) {
            return PartialFile::kTaken;
        }
        // No /proc to link through: the file is made by name, as where
        // there are no unnamed files.
    }
    return MakePartialFile(task);
}

bool FileAtTaskName(const DownloadTaskInfo& task) {
    struct stat info;
    return lstat(task.FullPath().c_str(), &info) == 0;
}

bool IsTaskDownload(const DownloadTaskInfo& task) {
    struct stat info;
    return IsTaskFile(task.FullPath(), task, &info);
}

bool IsTaskPartialFile(const DownloadTaskInfo& task) {
    struct stat info;
    return IsTaskFile(PartialPath(task), task, &info) && info.st_nlink == 1;
}

bool PartialFileInTheWay(const DownloadTaskInfo& task) {
    struct stat info;
    return lstat(PartialPath(task).c_str(), &info) == 0 && !IsTaskPartialFile(task);
}

bool EmptyPartialFile(const DownloadTaskInfo& task) {
    // Opened first and looked at through the descriptor: opening with
    // O_TRUNC would empty whatever stands there, and a pipe without a
    // reader would wait for ever.
    const std::string path = PartialPath(task);
    const int fd = open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat opened;
    struct stat named;
    const bool own = fstat(fd, &opened) == 0 && IsTaskFile(path, task, &named) &&
                     named.st_nlink == 1 && named.st_dev == opened.st_dev &&
                     named.st_ino == opened.st_ino;
    if (!own) {
        errno = EPERM;
    }
    const bool emptied = own && ftruncate(fd, 0) == 0;
    CloseKeepingErrno(fd);
    return emptied;
}

void RemoveEmptyPartialFile(const DownloadTaskInfo& task) {
    struct stat info;
    if (IsTaskFile(PartialPath(task), task, &info) && info.st_size == 0) {
        ::unlink(PartialPath(task).c_str());
    }
}

PartialRemoval RemovePartialFile(const DownloadTaskInfo& task) {
    const std::string path = PartialPath(task);
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) {
        return PartialRemoval::kGone;
    }
    if (!IsTaskFile(path, task, &info)) {
        return PartialRemoval::kKept;
    }
    return ::unlink(path.c_str()) == 0 || errno == ENOENT ? PartialRemoval::kGone
                                                          : PartialRemoval::kFailed;
}
