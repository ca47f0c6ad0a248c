#include "desk/settings/open_folder.h"

#include "desk/core/sysutil/desktop_opener.h"
#include "desk/core/sysutil/download_folder.h"

bool OpenFolderInFileManager(const std::wstring& folder) {
    if (!IsSavableDownloadFolder(folder)) {
        return false;
    }
    return mirel::OpenOnDesktop(folder, mirel::OpenKind::kFolder) != mirel::OpenRequest::kNoOpener;
}
