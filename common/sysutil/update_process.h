#pragma once

#include "platform/win/last_error.h"

// The file name of the updater program in the program folder.
inline constexpr wchar_t kUpdateProgramName[] = L"Update";

// Ends the running updater of this installation: a process whose executable
// is the program folder's updater. Programs of the same name elsewhere are
// left alone. At most one is ended per call. 0 when an updater was found but
// none could be ended, else 1.
int KillUpdateProcesses();

// Ends a process (SIGKILL). 0 on success and for a process that no longer
// exists; ERROR_INVALID_PARAMETER (87) for id 0; else the system's reason
// (ERROR_ACCESS_DENIED when it may not be ended).
win::DWORD TerminateProcessById(win::DWORD id);
