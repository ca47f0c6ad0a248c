#pragma once

#include <string>

#include "common/sysutil/desktop_opener.h"

// Opens the folder in the desktop's file manager (mirel::OpenOnDesktop); the
// folder reaches it as one argument, never through a shell. False when the
// folder does not exist or there is no opener; `done` is told later, on the
// opener's thread, whether the file manager opened it.
bool OpenFolderInFileManager(const std::wstring& folder, mirel::OpenDone done = {});
