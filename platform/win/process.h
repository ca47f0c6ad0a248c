#pragma once

#include <string>
#include <vector>

#include "platform/win/last_error.h"

// Processes as Windows' process snapshot shows them, read from /proc.
namespace win {

struct ProcessEntry {
    DWORD pid = 0;
    DWORD parentPid = 0;
    // The executable's file name; for a process whose executable cannot be
    // read (another user's, a kernel thread) the kernel's short name for it.
    std::wstring exeName;
    // The executable's full path, empty when it cannot be read. An
    // executable replaced or removed since the start still gives its path.
    std::wstring exePath;
    // The same path as the system's bytes, for exact comparisons.
    std::string exeSystemPath;
};

// The processes running now. False (with the last-error code) when /proc
// cannot be read; processes that end during the walk are left out.
bool GetProcessList(std::vector<ProcessEntry>* processes);

// The entry of one process, as the list would show it, without walking
// every process. False with ERROR_INVALID_PARAMETER when there is no such
// process.
bool GetProcessEntry(DWORD pid, ProcessEntry* process);

// The ids of the processes running `exe_system_path` (the system's bytes,
// compared exactly, as exeSystemPath), reading each process's executable
// link only: a cheap walk for a caller that asks for one program. False
// (with the last-error code) when /proc cannot be read.
bool GetProcessIdsOfExecutable(const std::string& exe_system_path, std::vector<DWORD>* pids);

DWORD GetCurrentProcessId();

// Ends a process at once (SIGKILL). Fails with ERROR_INVALID_PARAMETER when
// there is no such process (also for id 0), with ERROR_NOT_SUPPORTED for ids
// above INT_MAX, which no process can have and kill() cannot take, and with
// ERROR_ACCESS_DENIED when this process may not end it.
bool KillProcess(DWORD pid);

}  // namespace win
