#include "common/settings/settings_file.h"

#include "common/sysutil/app_folders.h"
#include "platform/win/folders.h"
#include "platform/win/profile.h"

std::wstring SettingsFilePath() {
    return win::GetUserConfigFolder() + L"/Mirel/config.ini";
}

std::wstring ReadVersionString() {
    std::wstring version = win::GetPrivateProfileString(L"version", L"version", L"",
                                                        ProgramConfigFile(L"clientversion.ini"));
    if (version.size() > 259) {
        version.resize(259);
    }
    return version;
}
