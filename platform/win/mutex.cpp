#include "platform/win/mutex.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/win/files.h"
#include "platform/win/folders.h"

namespace win {

namespace {

constexpr size_t kMaxFileNameBytes = 240;

// The name as a file name: letters, digits, "-" and "_" stay, every other
// byte of its UTF-8 form becomes "%XX", so names differing only in such
// characters never meet and no name can leave the folder.
bool FileNameOf(const wchar_t* name, std::string* out) {
    if (!name || !*name) {
        return false;
    }
    std::wstring wide(name);
    if (wide.find(L'\\') != std::wstring::npos) {
        return false;
    }
    std::string utf8 = ToSystemPath(wide);
    out->clear();
    for (unsigned char c : utf8) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_') {
            out->push_back(static_cast<char>(c));
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            out->append(escaped);
        }
    }
    return true;
}

int OpenLockFile(const std::string& path) {
    return open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

int FlockRetrying(int fd, int operation) {
    int result;
    do {
        result = flock(fd, operation);
    } while (result != 0 && errno == EINTR);
    return result;
}

}  // namespace

std::string MutexFolder() {
    return GetPrivateRuntimeFolder("mirel-mutex");
}

MutexHandle::~MutexHandle() {
    Close();
}

MutexHandle::MutexHandle(MutexHandle&& other) noexcept : fd_(other.fd_), owned_(other.owned_) {
    other.fd_ = -1;
    other.owned_ = false;
}

MutexHandle& MutexHandle::operator=(MutexHandle&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        owned_ = other.owned_;
        other.fd_ = -1;
        other.owned_ = false;
    }
    return *this;
}

void MutexHandle::Close() {
    if (fd_ >= 0) {
        close(fd_);  // drops the shared lock
    }
    fd_ = -1;
    owned_ = false;
}

MutexHandle CreateMutexW(const wchar_t* name, bool initial_owner) {
    MutexHandle handle;
    std::string file_name;
    if (!FileNameOf(name, &file_name)) {
        SetLastError(ERROR_INVALID_NAME);
        return handle;
    }
    if (file_name.size() > kMaxFileNameBytes) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return handle;
    }
    std::string folder = MutexFolder();
    if (folder.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return handle;
    }
    const std::string base = folder + "/" + file_name;

    // The guard makes "test for other handles, then join them" one step.
    int guard = OpenLockFile(base + ".guard");
    if (guard < 0) {
        FailFromErrno(errno);
        return handle;
    }
    if (FlockRetrying(guard, LOCK_EX) != 0) {
        int error = errno;
        close(guard);
        FailFromErrno(error);
        return handle;
    }
    int fd = OpenLockFile(base + ".lock");
    if (fd < 0) {
        int error = errno;
        close(guard);
        FailFromErrno(error);
        return handle;
    }
    bool created = FlockRetrying(fd, LOCK_EX | LOCK_NB) == 0;
    if (!created && errno != EWOULDBLOCK) {
        int error = errno;
        close(fd);
        close(guard);
        FailFromErrno(error);
        return handle;
    }
    // Every handle holds the lock shared. Under the guard nobody else is
    // converting, so the shared lock is granted at once.
    if (FlockRetrying(fd, LOCK_SH) != 0) {
        int error = errno;
        close(fd);
        close(guard);
        FailFromErrno(error);
        return handle;
    }
    close(guard);
    handle.fd_ = fd;
    handle.owned_ = created && initial_owner;
    SetLastError(created ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS);
    return handle;
}

bool ReleaseMutex(MutexHandle& mutex) {
    if (!mutex.IsValid()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (!mutex.owned_) {
        SetLastError(ERROR_NOT_OWNER);
        return false;
    }
    mutex.owned_ = false;
    return true;
}

}  // namespace win
