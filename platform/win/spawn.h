#pragma once

#include <string>
#include <vector>

#include "platform/win/last_error.h"

// Starting another program, as the shell's "open" verb does for a program
// file on Windows. No shell is involved and the PATH is not searched: the
// program is named by its full path and the arguments reach it as they are.
namespace win {

// Starts the program with the arguments (argv[1] onwards). The child gets
// the caller's environment and none of its handles beyond the standard
// ones; it is reaped when it ends, so it never lingers as a zombie. False
// with the last-error code when it cannot be started (ERROR_FILE_NOT_FOUND
// for a missing program, ERROR_INVALID_PARAMETER for a relative path).
bool StartProgram(const std::wstring& path, const std::vector<std::wstring>& arguments,
                  DWORD* process_id = nullptr);
// The same with the path and arguments as the system's bytes, passed on
// exactly (a name that is not UTF-8 among them).
bool StartSystemProgram(const std::string& path, const std::vector<std::string>& arguments,
                        DWORD* process_id = nullptr);

// Runs the program (full path) to its end with its output discarded; its
// exit code, -1 when it could not run or ended by a signal.
int RunProgramToEnd(const std::wstring& path, const std::vector<std::wstring>& arguments);
int RunSystemProgramToEnd(const std::string& path, const std::vector<std::string>& arguments);

// The full path of the executable file of that name in the folders of PATH
// (absolute folders only: a relative one would depend on where the program
// stands); empty when there is none.
std::wstring FindProgramOnPath(const std::wstring& name);

// Hands the target (a file, a folder or a web address) to the desktop's
// opener, xdg-open from PATH, as its one argument: the desktop picks the
// program, and no shell reads the target. False when there is no opener or
// it cannot be started. Callers decide which targets may be opened.
bool OpenWithDesktop(const std::wstring& target);

}  // namespace win
