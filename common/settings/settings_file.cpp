/*
 * Finds the user's settings file, clears what killed writes left in the folders of given files,
 * and reads the installed client version. The cleanup gathers each distinct parent folder, then
 * logs every name win::RemoveStaleTempFiles reports removed.
 */
#include "common/settings/settings_file.h"

#include <set>

#include "common/logger/logger.h"
#include "common/sysutil/app_folders.h"
#include "platform/win/files.h"
#include "platform/win/folders.h"
#include "platform/win/profile.h"

std::wstring SettingsFilePath() {
    return win::GetUserConfigFolder() + L"/Mirel/config.ini";
}

void RemoveLeftoversOfKilledWrites(const std::vector<std::wstring>& files) {
    // A set, so a folder shared by several files is scanned once.
    std::set<std::wstring> folders;
    for (const std::wstring& file : files) {
        const std::wstring::size_type slash = file.rfind(L'/');
        // A path with no slash, or whose only slash comes first, as in "/x", adds no folder.
        if (slash != std::wstring::npos && slash > 0) {
            folders.insert(file.substr(0, slash));
        }
    }
    for (const std::wstring& folder : folders) {
        for (const std::string& name : win::RemoveStaleTempFiles(folder)) {
            LogInfo(GetLogger(L"MirelDesk"), L"leftover %ls/%s of a killed write removed",
                    folder.c_str(), name.c_str());
        }
    }
}

std::wstring ReadVersionString() {
    std::wstring version = win::GetPrivateProfileString(L"version", L"version", L"",
                                                        ProgramConfigFile(L"clientversion.ini"));
    // A longer value is cut, so a 401-character version comes back as its first 259 characters.
    if (version.size() > 259) {
        version.resize(259);
    }
    return version;
}
