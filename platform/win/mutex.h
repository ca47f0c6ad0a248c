#pragma once

// Named mutexes of the current user, with the meaning the programs give
// them: a name "exists" while any process of the user holds a handle to it,
// and CreateMutexW tells the first creator from later openers through
// ERROR_ALREADY_EXISTS. A handle goes away with its process, also when the
// process dies, so a crash never leaves a name taken.
//
// Built on flock(2) of files in a private per-user runtime folder
// ($XDG_RUNTIME_DIR/mirel-mutex, else /tmp/mirel-mutex-<uid>, mode 0700):
// every handle holds a shared lock on "<name>.lock"; a creator is one that
// could take that lock exclusively, tested under an exclusive lock on
// "<name>.guard" so that two starts never both see themselves first.
// Handles are not inherited by programs the process starts.

#include <string>

#include "platform/win/last_error.h"

namespace win {

inline constexpr DWORD ERROR_NOT_OWNER = 288;

// The handle of a named mutex (RAII: closing it, or the process ending,
// gives the name up).
class MutexHandle {
public:
    MutexHandle() = default;
    ~MutexHandle();
    MutexHandle(MutexHandle&& other) noexcept;
    MutexHandle& operator=(MutexHandle&& other) noexcept;
    MutexHandle(const MutexHandle&) = delete;
    MutexHandle& operator=(const MutexHandle&) = delete;

    bool IsValid() const { return fd_ >= 0; }
    explicit operator bool() const { return IsValid(); }
    // True while this handle owns the mutex (it created it owned and has not
    // released it).
    bool IsOwned() const { return owned_; }
    void Close();

private:
    friend MutexHandle CreateMutexW(const wchar_t* name, bool initial_owner);
    friend bool ReleaseMutex(MutexHandle& mutex);

    int fd_ = -1;
    bool owned_ = false;
};

// Creates the user's mutex of the name, or opens it when another handle
// exists. The last-error code tells which: ERROR_SUCCESS for a new mutex
// (owned when initial_owner is set), ERROR_ALREADY_EXISTS for an existing
// one (never owned then). Names are case-sensitive; an empty name, or one
// with "\" or a zero character, fails with ERROR_INVALID_NAME; a missing
// runtime folder with ERROR_PATH_NOT_FOUND. A failed call returns an
// invalid handle.
MutexHandle CreateMutexW(const wchar_t* name, bool initial_owner);

// Gives up ownership; the handle stays open. ERROR_NOT_OWNER when the handle
// does not own the mutex.
bool ReleaseMutex(MutexHandle& mutex);

// The folder holding the mutex files, or empty when no private one can be
// made.
std::string MutexFolder();

}  // namespace win
