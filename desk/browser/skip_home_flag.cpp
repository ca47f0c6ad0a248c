#include "desk/browser/skip_home_flag.h"

#include "platform/win/folders.h"
#include "platform/win/profile.h"

int g_MsctSkipHome = 0;

bool ReadSkipHomeFlag() {
    const std::wstring path = win::GetModuleFolder() + L"/config/config.ini";
    return win::GetPrivateProfileInt(L"SetSkipHomeUrl", L"MSCTHtml", 0, path) == 1;
}
