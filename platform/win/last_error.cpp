/*
 * Keeps a Windows-style last-error code per thread and translates POSIX errno values into those
 * codes, so ported code can report failures the Windows way. FailFromErrno combines the
 * translation and the store.
 */
#include "platform/win/last_error.h"

#include <cerrno>

namespace win {

namespace {
// thread_local gives each thread its own code, starting at ERROR_SUCCESS.
thread_local DWORD t_lastError = ERROR_SUCCESS;
}  // namespace

DWORD GetLastError() {
    return t_lastError;
}

void SetLastError(DWORD code) {
    t_lastError = code;
}

// Several errno values share one code (EACCES, EPERM and EISDIR all give ERROR_ACCESS_DENIED); 0
// maps to ERROR_SUCCESS and any value not listed to ERROR_GEN_FAILURE.
DWORD ErrorFromErrno(int error) {
    switch (error) {
        case 0:
            return ERROR_SUCCESS;
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EISDIR:
            return ERROR_ACCESS_DENIED;
        // A read-only file system is no missing permission: the user is
        // told what happened.
        case EROFS:
            return ERROR_WRITE_PROTECT;
        case EEXIST:
            return ERROR_ALREADY_EXISTS;
        case ENAMETOOLONG:
            return ERROR_FILENAME_EXCED_RANGE;
        case EINVAL:
        case ESRCH:
            return ERROR_INVALID_PARAMETER;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        case ENOSPC:
        case EDQUOT:
            return ERROR_DISK_FULL;
        case EMFILE:
        case ENFILE:
            return ERROR_TOO_MANY_OPEN_FILES;
        case EBADF:
            return ERROR_INVALID_HANDLE;
        case ENOTEMPTY:
            return ERROR_DIR_NOT_EMPTY;
        case EBUSY:
        case ETXTBSY:
            return ERROR_BUSY;
        case EXDEV:
            return ERROR_NOT_SAME_DEVICE;
        case ELOOP:
            return ERROR_CANT_RESOLVE_FILENAME;
        case ETIMEDOUT:
            return ERROR_TIMEOUT;
        case EPIPE:
            return ERROR_BROKEN_PIPE;
        case ENOSYS:
        case EOPNOTSUPP:
            return ERROR_NOT_SUPPORTED;
        case EFBIG:
            return ERROR_FILE_TOO_LARGE;
        case EMLINK:
            return ERROR_TOO_MANY_LINKS;
        case EILSEQ:
            return ERROR_NO_UNICODE_TRANSLATION;
        case EWOULDBLOCK:
            return ERROR_LOCK_VIOLATION;
        default:
            return ERROR_GEN_FAILURE;
    }
}

// Returns false so a failing call can end with "return FailFromErrno(errno);"; the code is stored
// only for the calling thread.
bool FailFromErrno(int error) {
    SetLastError(ErrorFromErrno(error));
    return false;
}

}  // namespace win
