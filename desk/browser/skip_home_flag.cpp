#include "desk/browser/skip_home_flag.h"

#include "desk/app/sysutil/app_folders.h"
#include "platform/win/profile.h"

int g_MsctSkipHome = 0;

bool ReadSkipHomeFlag() {
    return win::GetPrivateProfileInt(L"SetSkipHomeUrl", L"MSCTHtml", 0, SettingsFilePath()) == 1;
}
