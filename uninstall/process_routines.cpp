#include "uninstall/process_routines.h"

#include <vector>

#include "common/sysutil/update_process.h"
#include "platform/win/files.h"
#include "platform/win/process.h"
#include "uninstall/uninstall_log.h"

namespace mirel::uninstall {

namespace {

// The product's processes of that name, in the process list's order.
std::vector<win::DWORD> ProductProcesses(const std::string& folder, const std::wstring& name) {
    std::vector<win::DWORD> ids;
    std::vector<win::ProcessEntry> processes;
    if (folder.empty() || !win::GetProcessList(&processes)) {
        return ids;
    }
    const std::string executable = folder + "/" + win::ToSystemPath(name);
    for (const win::ProcessEntry& process : processes) {
        if (process.exeSystemPath == executable && process.pid != win::GetCurrentProcessId()) {
            ids.push_back(process.pid);
        }
    }
    return ids;
}

}  // namespace

win::DWORD FindProcessId(const std::string& productFolder, const std::wstring& name) {
    std::vector<win::DWORD> ids = ProductProcesses(productFolder, name);
    return ids.empty() ? 0 : ids.front();
}

bool IsAnyProcessRunning(const std::string& productFolder) {
    for (const wchar_t* name : kProductPrograms) {
        if (FindProcessId(productFolder, name) != 0) {
            return true;
        }
    }
    return false;
}

int KillProcessByName(const std::string& productFolder, const std::wstring& name) {
    for (win::DWORD id : ProductProcesses(productFolder, name)) {
        if (TerminateProcessById(id) == win::ERROR_SUCCESS) {
            return 0;
        }
    }
    return 1;
}

win::DWORD TerminateProcessById(win::DWORD id) {
    win::DWORD result = ::TerminateProcessById(id);
    if (result != win::ERROR_SUCCESS && id != 0) {
        WriteLog(L"OpenProcess,ProcID:%d, dwRlt:%08X", static_cast<int>(id), result);
    }
    return result;
}

}  // namespace mirel::uninstall
