#pragma once

#include <string>

// Opens the folder in the desktop's file manager through xdg-open, found on
// PATH; the folder reaches it as one argument, never through a shell. False
// when the folder does not exist or no opener can be started.
bool OpenFolderInFileManager(const std::wstring& folder);
