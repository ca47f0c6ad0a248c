#pragma once

// The settings file and its neighbours. The user's settings are
// SettingsFilePath() ($XDG_CONFIG_HOME/Mirel/config.ini); the installation
// ships the defaults of "restore defaults" (config/configdefault.ini) and the
// client version (config/clientversion.ini) in the program folder, read only.

#include <string>

// The settings of the settings window, as the file holds them.
struct SettingsValues {
    int autorun = 0;      // 1 when the autostart entry is set (never read from a file)
    int close_type = 0;   // [CloseButtonSetting] Type: 0 exit, other values hide to the tray
    int update_hint = 0;  // [UpdateSettings] UpdateHint
    int first_run = 0;    // [FirstRun] FirstTime
};

// The values of the file at `path` (missing keys take 0); the autorun mark
// from the autostart entry.
SettingsValues ReadSettingsValues(const std::wstring& path);

// Sets one key of the user's settings file at `path`, making its folder
// (mode 0700) first when missing. False, with a log line, when the file
// cannot be written; it is then unchanged.
bool WriteSettingsValue(const wchar_t* section, const wchar_t* key, const std::wstring& value,
                        const std::wstring& path);

// [version] version of config/clientversion.ini (at most 259 characters;
// empty when there is none).
std::wstring ReadVersionString();
