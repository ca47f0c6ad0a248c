#pragma once

// Other programs the uninstaller starts: the desktop's cache tools and the
// desktop's opener. Each is found in the folders of PATH
// (win::FindProgramOnPath) and started with an argument vector, never
// through a shell.

#include <string>
#include <vector>

namespace mirel::uninstall {

// Runs the program to its end, its output discarded; its exit code, -1 when
// it could not run or ended by a signal.
int RunProgramToEnd(const std::wstring& path, const std::vector<std::wstring>& arguments);

// Opens the address in the user's web browser through the desktop's opener
// (xdg-open); false when there is no opener or it cannot be started.
bool OpenInBrowser(const std::wstring& address);

}  // namespace mirel::uninstall
