#pragma once

#include <mutex>
#include <string>

#include "platform/win/last_error.h"

// The named file logger. Every name has its own file
// "<local app data>/Mirel/crashdump/MRlog/<name>.log", UTF-16LE with a
// byte-order mark, one line "YYYY-MM-DD hh:mm:ss [LEVEL] - message\r\n" per
// call in local time; a file grown past 2 MiB is moved to "<name>.0.log".
//
// Logging never changes the caller's last-error code (nor errno), never
// throws, and loses at most the line concerned when the file cannot be
// written. Lines from several threads and processes never mix: each line is
// appended in one write under an exclusive lock on the file.
//
// Formats are wide printf formats as the C library reads them on Linux: a
// wide string argument needs "%ls"; a plain "%s" expects a narrow string.

// Saves the thread's last-error code and errno; Restore puts them back, and
// the destructor does so on every way out of a call.
class LastErrorKeeper {
public:
    LastErrorKeeper();
    ~LastErrorKeeper();
    LastErrorKeeper(const LastErrorKeeper&) = delete;
    LastErrorKeeper& operator=(const LastErrorKeeper&) = delete;

    void Restore();

private:
    win::DWORD m_SavedError;
    int m_SavedErrno;
};

// One log file. Made once per name by GetLogger and never deleted.
class CLogger {
public:
    // Makes the log folders when missing and the file's path.
    explicit CLogger(const wchar_t* name);
    CLogger(const CLogger&) = delete;
    CLogger& operator=(const CLogger&) = delete;

    // Appends one line; level is one of " INFO", " WARN", "ERROR".
    void WriteLine(const wchar_t* level, const wchar_t* message);
    // Moves a file grown past 2 MiB aside to "<name>.0.log".
    void RotateIfNeeded();

    int m_Level;      // threshold: 1, all three levels are written
    int m_ByteCount;  // the file's size when last seen by this logger
    std::wstring m_Path;

private:
    class LockedFile;

    // The log file opened for appending and locked; the lock is on the file
    // that the path names at the moment the lock is held.
    bool OpenLocked(LockedFile* file);
    // Under the lock: measures the file and rotates it when it is too big.
    bool RotateLocked(LockedFile* file);

    std::wstring m_Folder;
    std::mutex m_WriteLock;  // one writer of this logger at a time
};

// The logger of the name (exact, case-sensitive match), made on first use.
// A null or empty name, or one of 260 characters or more, gives the logger
// "unknown". Never null.
CLogger* GetLogger(const wchar_t* name);

void LogInfo(CLogger* logger, const wchar_t* format, ...);
void LogWarn(CLogger* logger, const wchar_t* format, ...);
void LogError(CLogger* logger, const wchar_t* format, ...);
