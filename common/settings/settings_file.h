#pragma once

// Where the settings files are. The user's settings (read and written as
// UserSettings, user_settings.h) are in the user's configuration folder: the
// programs' folder is shared by every user and may not be writable. The
// installation ships the defaults of "restore defaults"
// (config/configdefault.ini, read as UserSettings too) and the client
// version (config/clientversion.ini) in the program folder, read only.

#include <cstdint>
#include <string>
#include <vector>

// The largest settings file the programs read (config.ini holds a few
// hundred bytes): one a start reads and parses at once in well under a
// second. A larger file is left alone, read as the defaults and never
// rewritten; MirelUni reads no more of it either.
inline constexpr std::uint64_t kMaxSettingsFileBytes = 1u << 20;

// "config.ini" in the "Mirel" folder of the user's configuration folder
// ($XDG_CONFIG_HOME/Mirel/config.ini), as the environment names it on each
// call. MirelUni removes it with that folder.
std::wstring SettingsFilePath();

// Removes what writes of earlier runs left beside the files when they were
// killed mid-write (win::RemoveStaleTempFiles in each file's folder), with a
// log line for each. Start-up calls it once, with the settings file and
// every store the program replaces in one step.
void RemoveLeftoversOfKilledWrites(const std::vector<std::wstring>& files);

// [version] version of config/clientversion.ini (at most 259 characters;
// empty when there is none).
std::wstring ReadVersionString();
