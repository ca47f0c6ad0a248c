/*
 * Opens a folder only when IsSavableDownloadFolder accepts it, and returns false without starting
 * anything otherwise.
 */
#include "desk/app/settings/open_folder.h"

#include "desk/app/sysutil/download_folder.h"
#include "platform/win/spawn.h"

bool OpenFolderInFileManager(const std::wstring& folder) {
    if (!IsSavableDownloadFolder(folder)) {
        return false;
    }
    return win::OpenWithDesktop(folder);
}
