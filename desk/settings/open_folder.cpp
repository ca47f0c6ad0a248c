#include "desk/settings/open_folder.h"

#include "common/sysutil/desktop_opener.h"
#include "common/sysutil/download_folder.h"

bool OpenFolderInFileManager(const std::wstring& folder) {
    if (!IsSavableDownloadFolder(folder)) {
        return false;
    }
    return mirel::OpenOnDesktop(folder, mirel::OpenKind::kFolder) != mirel::OpenRequest::kNoOpener;
}
