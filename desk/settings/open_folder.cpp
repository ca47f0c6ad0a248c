/*
 * Only a folder that passes the download-folder check reaches the desktop opener; kNoOpener from
 * the opener also gives false.
 */
#include "desk/settings/open_folder.h"

#include "common/sysutil/download_folder.h"

bool OpenFolderInFileManager(const std::wstring& folder, mirel::OpenDone done) {
    if (!IsSavableDownloadFolder(folder)) {
        return false;
    }
    return mirel::OpenOnDesktop(folder, mirel::OpenKind::kFolder, std::move(done)) !=
           mirel::OpenRequest::kNoOpener;
}
