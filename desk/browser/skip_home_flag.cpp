#include "desk/browser/skip_home_flag.h"

#include "desk/browser/bridge_log.h"
#include "common/sysutil/app_folders.h"
#include "platform/win/files.h"
#include "platform/win/profile.h"

bool ReadSkipHomeFlag() {
    return win::GetPrivateProfileInt(L"SetSkipHomeUrl", L"MSCTHtml", 0, SettingsFilePath()) == 1;
}

bool WriteSkipHomeFlag(bool skip) {
    const wchar_t* value = skip ? L"1" : L"0";
    if (PrepareSettingsFolder() &&
        win::WritePrivateProfileString(L"SetSkipHomeUrl", L"MSCTHtml", value, SettingsFilePath())) {
        return true;
    }
    BridgeLog(BridgeLogLevel::kWarn, "the skip-home choice could not be saved in %s (error %u)",
              win::ToSystemPath(SettingsFilePath()).c_str(),
              static_cast<unsigned>(win::GetLastError()));
    return false;
}
