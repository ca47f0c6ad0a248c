/*
 * Provides the file-system steps of a run for its temporary file. Sizes and existence checks use
 * lstat, so a link is judged as itself. OpenTemporaryFile opens or exclusively creates the file,
 * checks that the open descriptor is a regular file owned by the user, and records its device and
 * inode. RemoveCreatedFile compares against those to delete only that same, still-empty file.
 * CloseFile reports delayed write errors, and MoveToFinalName renames without replacing.
 */
#include "grablet/grbFile.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

int64_t grbFile::GetFileSize(const std::string& path) const {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return 0;
    }
    return static_cast<int64_t>(info.st_size);
}

bool grbFile::ExistsAsFile(const std::string& path) const {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

FilePtr OpenTemporaryFile(const std::string& path, int64_t* size, CreatedFile* created) {
    constexpr int kFlags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    *created = CreatedFile{};
    int fd = open(path.c_str(), kFlags);
    // Only a missing name leads to creation. O_EXCL makes the create fail if another process made
    // the name in between, instead of opening that file.
    if (fd < 0 && errno == ENOENT) {
        fd = open(path.c_str(), kFlags | O_CREAT | O_EXCL, 0644);
        created->created = fd >= 0;
    }
    if (fd < 0) {
        return nullptr;
    }
    struct stat info;
    // These checks use the opened descriptor, not the path, so they hold for the file actually
    // opened.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid()) {
        close(fd);
        return nullptr;
    }
    created->device = info.st_dev;
    created->inode = info.st_ino;
    // Once fdopen succeeds, the FILE owns fd, and the return at setvbuf failure closes it through
    // FilePtr.
    FilePtr file(fdopen(fd, "r+b"));
    if (!file) {
        close(fd);
        return nullptr;
    }
    // The body arrives in large blocks; a stream buffer would only copy
    // each of them once more and split its write in two.
    if (std::setvbuf(file.get(), nullptr, _IONBF, 0) != 0) {
        return nullptr;
    }
    *size = static_cast<int64_t>(info.st_size);
    return file;
}

void RemoveCreatedFile(const std::string& path, const CreatedFile& created) {
    struct stat info;
    if (!created.created || lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_dev != created.device || info.st_ino != created.inode || info.st_size != 0) {
        return;
    }
    unlink(path.c_str());
}

bool CloseFile(FilePtr& file) {
    if (!file) {
        return true;
    }
    // The flush result and error flag are read before fclose, and an fclose failure also counts,
    // so a write error that surfaces late still returns false.
    bool written = std::fflush(file.get()) == 0 && !std::ferror(file.get());
    return std::fclose(file.release()) == 0 && written;
}

bool MoveToFinalName(const std::string& temporary_path, const std::string& final_path) {
    if (renameat2(AT_FDCWD, temporary_path.c_str(), AT_FDCWD, final_path.c_str(),
                  RENAME_NOREPLACE) == 0) {
        return true;
    }
    // Only errors meaning the flag is unsupported fall back; EEXIST and others return false.
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    // A file system without no-replace renames: a hard link fails the same
    // way when the final name is taken.
    if (link(temporary_path.c_str(), final_path.c_str()) != 0) {
        return false;
    }
    // The data already has its final name, so a failed unlink still returns true.
    unlink(temporary_path.c_str());
    return true;
}
