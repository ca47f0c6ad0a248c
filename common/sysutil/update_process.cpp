#include "common/sysutil/update_process.h"

#include <vector>

#include "platform/win/files.h"
#include "platform/win/folders.h"
#include "platform/win/process.h"

// Runs in the main window's start, before it shows: only the executable
// links are read, not every process's whole entry.
int KillUpdateProcesses() {
    const std::wstring folder = win::GetModuleFolder();
    if (folder.empty()) {
        return 1;
    }
    const std::wstring updater = folder + L"/" + kUpdateProgramName;
    std::vector<win::DWORD> pids;
    if (!win::GetProcessIdsOfExecutable(win::ToSystemPath(updater), &pids)) {
        return 1;
    }
    bool failed = false;
    for (const win::DWORD pid : pids) {
        if (pid == win::GetCurrentProcessId()) {
            continue;
        }
        if (TerminateProcessById(pid) == win::ERROR_SUCCESS) {
            return 1;
        }
        failed = true;
    }
    return failed ? 0 : 1;
}

win::DWORD TerminateProcessById(win::DWORD id) {
    if (id == 0) {
        return win::ERROR_INVALID_PARAMETER;
    }
    win::SetLastError(win::ERROR_SUCCESS);
    if (win::KillProcess(id)) {
        return win::ERROR_SUCCESS;
    }
    win::DWORD error = win::GetLastError();
    // The process has ended already: what was asked for is done.
    return error == win::ERROR_INVALID_PARAMETER ? win::ERROR_SUCCESS : error;
}
