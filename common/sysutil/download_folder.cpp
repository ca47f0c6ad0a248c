#include "common/sysutil/download_folder.h"

#include <glib.h>

#include "common/sysutil/app_folders.h"
#include "common/sysutil/path_join.h"
#include "platform/win/files.h"

namespace {

std::wstring WithoutTrailingSeparators(std::wstring path) {
    while (path.size() > 1 && path.back() == L'/') {
        path.pop_back();
    }
    return path;
}

// The desktop's own download folder, when it names one that exists other
// than the bare home folder (where "no download folder" points).
std::wstring DesktopDownloadFolder() {
    const char* special = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    if (!special) {
        return L"";
    }
    std::wstring folder = WithoutTrailingSeparators(win::FromSystemPath(special));
    std::wstring home = WithoutTrailingSeparators(win::FromSystemPath(g_get_home_dir()));
    if (folder == home || !FolderExists(folder)) {
        return L"";
    }
    return folder;
}

}  // namespace

std::wstring DefaultDownloadFolder() {
    std::wstring folder = DesktopDownloadFolder();
    if (folder.empty()) {
        // The user's own files, never the per-user data folder, which the
        // uninstaller removes with the product.
        folder = mirel::JoinPath(win::FromSystemPath(g_get_home_dir()), L"Downloads");
        win::CreateDirectoryTree(folder);
    }
    return mirel::WithTrailingSeparator(folder);
}

bool IsSavableDownloadFolder(const std::wstring& text) {
    if (text.empty() || text.front() != L'/') {
        return false;
    }
    return FolderExists(WithoutTrailingSeparators(text));
}
