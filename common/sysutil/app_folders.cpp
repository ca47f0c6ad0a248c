/*
 * Builds the product's folder and file paths from the platform's folders and creates the ones that
 * must exist, keeping the settings and session folders private.
 */
#include "common/sysutil/app_folders.h"

#include "platform/win/files.h"
#include "platform/win/folders.h"

void InitAppDataDir() {
    win::CreateDirectoryTree(win::GetLocalAppDataFolder());
}

std::wstring GetAppDataDir() {
    return win::GetLocalAppDataFolder() + L"/Mirel";
}

bool FolderExists(std::wstring path) {
    // An empty path or one with a trailing "/" is rejected before any lookup.
    if (path.empty() || path.back() == L'/') {
        return false;
    }
    win::DWORD attributes = win::GetFileAttributes(path);
    return attributes != win::INVALID_FILE_ATTRIBUTES &&
           (attributes & win::FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool CreateFolder(std::wstring path) {
    return win::CreateDirectory(path);
}

bool PrepareSettingsFolder() {
    return win::CreatePrivateDirectoryTree(win::GetUserConfigFolder() + L"/Mirel");
}

std::wstring SessionFilePath() {
    return win::GetLocalAppDataFolder() + L"/Mirel/main/userinfo/Temp/FileInfoTemp.ini";
}

bool PrepareSessionFile() {
    const std::wstring path = SessionFilePath();
    // The file is narrowed to its owner only after its folder chain exists; either step failing
    // gives false.
    return win::CreatePrivateDirectoryTree(path.substr(0, path.rfind(L'/'))) &&
           win::MakeOwnerOnlyFile(path);
}

std::wstring ProgramConfigFile(const std::wstring& name) {
    return win::GetModuleFolder() + L"/config/" + name;
}
