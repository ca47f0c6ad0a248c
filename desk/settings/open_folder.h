#pragma once

#include <string>

// Opens the folder in the desktop's file manager through xdg-open, found on
// PATH (mirel::OpenOnDesktop); the folder reaches it as one argument, never
// through a shell. False when the folder does not exist or there is no
// opener.
bool OpenFolderInFileManager(const std::wstring& folder);
