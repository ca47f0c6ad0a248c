#include "common/sysutil/update_process.h"

#include <vector>

#include "platform/win/folders.h"
#include "platform/win/process.h"

int KillUpdateProcesses() {
    std::vector<win::ProcessEntry> processes;
    if (!win::GetProcessList(&processes)) {
        return 1;
    }
    std::wstring folder = win::GetModuleFolder();
    if (folder.empty()) {
        return 1;
    }
    const std::wstring updater = folder + L"/" + kUpdateProgramName;
    bool failed = false;
    for (const win::ProcessEntry& process : processes) {
        if (process.exePath != updater || process.pid == win::GetCurrentProcessId()) {
            continue;
        }
        if (TerminateProcessById(process.pid) == win::ERROR_SUCCESS) {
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
