#pragma once

// What the account side keeps in the per-user session file (SessionFilePath,
// owner-only): the name last typed into the sign-in window, and the saved
// session key that the next start signs in with. An older installation kept
// the name in "Temp/FileInfoTemp.ini" under the program folder; that file is
// moved to the new place when the new one is missing, and deleted once a new
// name is saved.

#include <string>

// Writes [UserInfo] username := name (making the file and its folders
// owner-only first) and deletes the older file. False when the name could
// not be written (a line break in it, or the file cannot be made).
bool SaveLoginUserName(const std::wstring& name);

// The remembered name when it has at least 6 characters, else "". Reads the
// older file (and moves it to the session file's place) while the session
// file does not exist yet.
std::wstring LoadSavedUserName();

// The saved session key ([Cookie] MyCookie, without the double quotes it was
// written with), or "" when there is none.
std::wstring ReadSavedSessionKey();

// The older installations' file under the program folder.
std::wstring LegacySessionFilePath();
