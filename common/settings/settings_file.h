#pragma once

// Where the settings files are. The user's settings (read and written as
// UserSettings, user_settings.h) are in the user's configuration folder: the
// programs' folder is shared by every user and may not be writable. The
// installation ships the defaults of "restore defaults"
// (config/configdefault.ini, read as UserSettings too) and the client
// version (config/clientversion.ini) in the program folder, read only.

#include <cstdint>
#include <string>

#include "platform/win/files.h"

// The largest settings file the settings reader reads; MirelUni reads the
// download folder of no larger one.
inline constexpr std::uint64_t kSettingsFileLimit = win::kReadWholeFileLimit;

// "config.ini" in the "Mirel" folder of the user's configuration folder
// ($XDG_CONFIG_HOME/Mirel/config.ini), as the environment names it on each
// call. MirelUni removes it with that folder.
std::wstring SettingsFilePath();

// [version] version of config/clientversion.ini (at most 259 characters;
// empty when there is none).
std::wstring ReadVersionString();
