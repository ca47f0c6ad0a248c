#include "common/settings/settings_file.h"

#include "common/logger/logger.h"
#include "common/sysutil/app_folders.h"
#include "platform/win/files.h"
#include "platform/win/folders.h"
#include "platform/win/profile.h"

std::wstring SettingsFilePath() {
    return win::GetUserConfigFolder() + L"/Mirel/config.ini";
}

void RemoveSettingsLeftovers() {
    const std::wstring file = SettingsFilePath();
    const std::wstring folder = file.substr(0, file.rfind(L'/'));
    for (const std::string& name : win::RemoveStaleTempFiles(folder)) {
        LogInfo(GetLogger(L"MirelDesk"), L"leftover %ls/%s of a killed settings write removed",
                folder.c_str(), name.c_str());
    }
}

std::wstring ReadVersionString() {
    std::wstring version = win::GetPrivateProfileString(L"version", L"version", L"",
                                                        ProgramConfigFile(L"clientversion.ini"));
    if (version.size() > 259) {
        version.resize(259);
    }
    return version;
}
