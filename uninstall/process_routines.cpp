/*
 * Finds the product's running programs by comparing each process's executable path with the
 * program's path inside the product folder, then reports or ends them. ProductProcesses reads a
 * fresh process list on every call and leaves out the calling process. FindProcessId,
 * IsAnyProcessRunning, KillProcessByName and RunningProductPrograms build on ProductProcesses.
 * WaitForProductPrograms polls RunningProductPrograms until nothing runs or time runs out.
 * TerminateProcessById wraps the global one and logs its failures.
 */
#include "uninstall/process_routines.h"

#include <chrono>
#include <thread>
#include <vector>

#include "common/sysutil/update_process.h"
#include "platform/win/files.h"
#include "platform/win/process.h"
#include "uninstall/uninstall_log.h"

namespace mirel::uninstall {

namespace {

// How often, 100 ms apart, the removal looks for programs that still run.
constexpr int kProgramEndChecks = 50;

// The product's processes of that name, in the process list's order.
std::vector<win::DWORD> ProductProcesses(const std::string& folder, const std::wstring& name) {
    std::vector<win::DWORD> ids;
    std::vector<win::ProcessEntry> processes;
    // With no folder, or no process list, the result is empty, so nothing matches.
    if (folder.empty() || !win::GetProcessList(&processes)) {
        return ids;
    }
    // For folder "/opt/m/lib/mirel" and L"MirelDesk" this is "/opt/m/lib/mirel/MirelDesk". The
    // comparison is exact on bytes, so a program of the same name elsewhere never matches.
    const std::string executable = folder + "/" + win::ToSystemPath(name);
    for (const win::ProcessEntry& process : processes) {
        // The calling process is never counted or ended.
        if (process.exeSystemPath == executable && process.pid != win::GetCurrentProcessId()) {
            ids.push_back(process.pid);
        }
    }
    return ids;
}

}  // namespace

win::DWORD FindProcessId(const std::string& productFolder, const std::wstring& name) {
    std::vector<win::DWORD> ids = ProductProcesses(productFolder, name);
    // Several matches give the first in list order; none gives 0.
    return ids.empty() ? 0 : ids.front();
}

bool IsAnyProcessRunning(const std::string& productFolder) {
    // Checks in kProductPrograms order and stops at the first program found running.
    for (const wchar_t* name : kProductPrograms) {
        if (FindProcessId(productFolder, name) != 0) {
            return true;
        }
    }
    return false;
}

int KillProcessByName(const std::string& productFolder, const std::wstring& name) {
    const std::vector<win::DWORD> ids = ProductProcesses(productFolder, name);
    // An empty list starts as false, so "none runs" returns 1.
    bool all = !ids.empty();
    for (win::DWORD id : ids) {
        // The call comes before `&& all`, so every process is still asked to end after an earlier
        // failure.
        all = TerminateProcessById(id) == win::ERROR_SUCCESS && all;
    }
    return all ? 0 : 1;
}

std::wstring RunningProductPrograms(const std::string& productFolder) {
    std::wstring running;
    for (const wchar_t* name : kProductPrograms) {
        for (win::DWORD id : ProductProcesses(productFolder, name)) {
            // The separator goes only between entries: readers 12 and 15 give
            // "MirelReader（进程12）、MirelReader（进程15）".
            running += (running.empty() ? L"" : L"、") + std::wstring(name) + L"（进程" +
                       std::to_wstring(id) + L"）";
        }
    }
    return running;
}

std::wstring WaitForProductPrograms(const std::string& productFolder) {
    // An ended process leaves the list at once; one that was asked to end
    // may take a moment.
    std::wstring running = RunningProductPrograms(productFolder);
    // At most kProgramEndChecks (50) checks 100 ms apart, about five seconds. The loop stops as
    // soon as the list is empty.
    for (int i = 0; i < kProgramEndChecks && !running.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        running = RunningProductPrograms(productFolder);
    }
    return running;
}

win::DWORD TerminateProcessById(win::DWORD id) {
    win::DWORD result = ::TerminateProcessById(id);
    // A failure for id 0 is returned but not logged. Any other failure is logged with its code in
    // hex.
    if (result != win::ERROR_SUCCESS && id != 0) {
        WriteLog(L"OpenProcess,ProcID:%d, dwRlt:%08X", static_cast<int>(id), result);
    }
    return result;
}

}  // namespace mirel::uninstall
