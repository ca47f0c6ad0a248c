#pragma once

#include <string>

// Start-up: the local application-data folder is created when missing; its
// "Mirel" folder is not.
void InitAppDataDir();
// The product's per-user data folder: the local application-data folder
// followed by "/Mirel", as the environment names it on each call.
std::wstring GetAppDataDir();

// True for an existing folder. A path ending with "/" is never found.
bool FolderExists(std::wstring path);

// Creates the last folder of the path; false when it exists already or a
// folder above it is missing (see win::GetLastError).
bool CreateFolder(std::wstring path);

// Makes the "Mirel" folder of the user's configuration folder (mode 0700),
// where the settings file and the chosen region live, when it is missing;
// false when it cannot be made.
bool PrepareSettingsFolder();
// The per-user session file, "FileInfoTemp.ini" in "Mirel/main/userinfo/Temp"
// of the local application-data folder: the saved session key and the
// sign-in window's remembered values.
std::wstring SessionFilePath();
// The session file holds a secret: its folders are made when missing (mode
// 0700, the last one narrowed to it) and the file itself with mode 0600
// (an existing one narrowed to it). False when that fails; nothing should
// then be written into it.
bool PrepareSessionFile();

// A file the installation ships in the program folder's "config/" folder
// ("configdefault.ini", "clientversion.ini"): read only.
std::wstring ProgramConfigFile(const std::wstring& name);
