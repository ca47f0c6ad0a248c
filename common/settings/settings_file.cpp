#include "common/settings/settings_file.h"

#include <sys/stat.h>

#include <cerrno>

#include "common/logger/logger.h"
#include "common/settings/autorun.h"
#include "common/sysutil/app_folders.h"
#include "platform/win/files.h"
#include "platform/win/profile.h"

namespace {

// The folder of a file, made private to the user when it is new: the
// settings tell what the user does.
bool MakePrivateFolderOf(const std::wstring& path) {
    const size_t slash = path.rfind(L'/');
    if (slash == std::wstring::npos || slash == 0) {
        return true;
    }
    const std::wstring folder = path.substr(0, slash);
    const size_t parent = folder.rfind(L'/');
    if (parent != std::wstring::npos && parent > 0 &&
        !win::CreateDirectoryTree(folder.substr(0, parent))) {
        return false;
    }
    std::string target = win::ToSystemPath(folder);
    if (mkdir(target.c_str(), 0700) == 0 || errno == EEXIST) {
        return true;
    }
    win::SetLastError(win::ErrorFromErrno(errno));
    return false;
}

}  // namespace

SettingsValues ReadSettingsValues(const std::wstring& path) {
    SettingsValues values;
    values.autorun = IsAutoRunSet() ? 1 : 0;
    values.close_type = win::GetPrivateProfileInt(L"CloseButtonSetting", L"Type", 0, path);
    values.update_hint = win::GetPrivateProfileInt(L"UpdateSettings", L"UpdateHint", 0, path);
    values.first_run = win::GetPrivateProfileInt(L"FirstRun", L"FirstTime", 0, path);
    return values;
}

bool WriteSettingsValue(const wchar_t* section, const wchar_t* key, const std::wstring& value,
                        const std::wstring& path) {
    if (MakePrivateFolderOf(path) &&
        win::WritePrivateProfileString(section, key, value.c_str(), path)) {
        return true;
    }
    LogError(GetLogger(L"MirelDesk"), L"[%ls] %ls cannot be written to %ls (error %u)", section,
             key, path.c_str(), static_cast<unsigned>(win::GetLastError()));
    return false;
}

std::wstring ReadVersionString() {
    std::wstring version = win::GetPrivateProfileString(L"version", L"version", L"",
                                                        ProgramConfigFile(L"clientversion.ini"));
    if (version.size() > 259) {
        version.resize(259);
    }
    return version;
}
