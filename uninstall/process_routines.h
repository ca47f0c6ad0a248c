#pragma once

// Finding and ending the product's running programs. A program counts as
// the product's only when its executable is the one in the product's
// program folder (`productFolder`: canonical, no trailing "/", the system's
// bytes; empty matches no process): another program of the same name
// elsewhere is never touched.

#include <string>

#include "platform/win/last_error.h"

namespace mirel::uninstall {

// The product's programs, in the order they are checked and ended.
inline constexpr const wchar_t* kProductPrograms[] = {L"MirelReader", L"MirelDesk", L"Kickstand",
                                                      L"Update"};

// The id of a running process of the product's program of that name; 0
// when none runs.
win::DWORD FindProcessId(const std::string& productFolder, const std::wstring& name);

// True when any of the product's programs runs.
bool IsAnyProcessRunning(const std::string& productFolder);

// Ends every running process of the product's program of that name: 0 when
// each was ended, 1 when none runs or one could not be ended.
int KillProcessByName(const std::string& productFolder, const std::wstring& name);

// The product's programs that run, as "MirelReader（进程N）" joined by "、";
// empty when none runs.
std::wstring RunningProductPrograms(const std::string& productFolder);

// Waits up to five seconds until none of the product's programs runs; what
// still runs then, as RunningProductPrograms gives it.
std::wstring WaitForProductPrograms(const std::string& productFolder);

// Ends a process: 0 on success and for a process that has ended already;
// ERROR_INVALID_PARAMETER (87) for id 0; otherwise the reason it could not
// be ended, which is logged.
win::DWORD TerminateProcessById(win::DWORD id);

}  // namespace mirel::uninstall
