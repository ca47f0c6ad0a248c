#include "uninstall/uninstall_steps.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <set>
#include <vector>

#include "platform/win/files.h"
#include "platform/win/folders.h"
#include "platform/win/spawn.h"
#include "platform/win/unique_fd.h"
#include "uninstall/file_routines.h"
#include "uninstall/path_checks.h"
#include "uninstall/uninstall_log.h"

namespace mirel::uninstall {

namespace {

std::mutex g_PlanMutex;
UninstallPlan g_Plan;

std::string Narrow(const std::wstring& path) {
    return win::ToSystemPath(path);
}

// Removes one recorded file. Its folder is resolved first and must still
// lie inside `base`, so a folder of the install replaced by a link to
// somewhere else never leads the deletion there; the file itself is removed
// without following it (a link goes, its target stays). A file that is gone
// counts as removed; a folder in its place is left.
bool RemoveRecordedFile(const std::wstring& file, const std::string& base) {
    const std::string path = Narrow(file);
    const std::string::size_type slash = path.rfind('/');
    const std::string name = path.substr(slash + 1);
    const std::string folder = ResolvePath(path.substr(0, slash));
    if (folder.empty()) {
        return true;
    }
    if (folder != base && !IsUnder(folder, base)) {
        WriteLog(L"[Failed] DeleteFile outside the install strPath=%ls", file.c_str());
        return false;
    }
    win::UniqueFd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info;
    if (!dir || fstatat(dir.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return !dir ? false : errno == ENOENT;
    }
    if (S_ISDIR(info.st_mode)) {
        return true;
    }
    WriteLog(L"DeleteFile strPath=%ls", file.c_str());
    if (unlinkat(dir.get(), name.c_str(), 0) != 0 && errno != ENOENT) {
        WriteLog(L"[Failed] DeleteFile Failed strPath=%ls", file.c_str());
        return false;
    }
    return true;
}

// Removes the folders between the files and `top` (exclusive) that are
// empty now, deepest first. Folders with anything left in them stay.
void RemoveEmptyFolders(const std::vector<std::wstring>& files, const std::string& top,
                        const std::string& base) {
    std::set<std::string> folders;
    for (const std::wstring& file : files) {
        std::string folder = Narrow(file);
        for (;;) {
            folder.resize(folder.rfind('/'));
            if (!IsUnder(folder, top)) {
                break;
            }
            folders.insert(folder);
        }
    }
    std::vector<std::string> deepestFirst(folders.begin(), folders.end());
    std::sort(deepestFirst.begin(), deepestFirst.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    for (const std::string& folder : deepestFirst) {
        std::string resolved = ResolvePath(folder);
        if (!resolved.empty() && IsUnder(resolved, base)) {
            rmdir(resolved.c_str());
        }
    }
}

bool DeleteIfPresent(const std::wstring& path) {
    if (!win::PathFileExists(path)) {
        return false;
    }
    WriteLog(L"DeleteFile strPath=%ls", path.c_str());
    return win::DeleteFile(path);
}

// The desktop's caches of the install's share folder forget what went.
void RefreshDesktopCaches(const std::wstring& share) {
    struct Tool {
        const wchar_t* name;
        std::vector<std::wstring> arguments;
        std::wstring folder;
    };
    const Tool tools[] = {
        {L"update-mime-database", {share + L"/mime"}, share + L"/mime"},
        {L"update-desktop-database", {L"-q", share + L"/applications"}, share + L"/applications"},
        {L"gtk-update-icon-cache",
         {L"-q", L"-t", L"-f", share + L"/icons/hicolor"},
         share + L"/icons/hicolor"},
    };
    for (const Tool& tool : tools) {
        if (!DirectoryExists(tool.folder)) {
            continue;
        }
        std::wstring program = win::FindProgramOnPath(tool.name);
        if (program.empty()) {
            WriteLog(L"[Failed] %ls not found", tool.name);
            continue;
        }
        int code = win::RunProgramToEnd(program, tool.arguments);
        if (code != 0) {
            WriteLog(L"[Failed] %ls %ls ended with %d", tool.name, tool.folder.c_str(), code);
        }
    }
}

}  // namespace

UninstallFlags& Flags() {
    static UninstallFlags flags;
    return flags;
}

void SetUninstallPlan(UninstallPlan plan) {
    std::lock_guard<std::mutex> lock(g_PlanMutex);
    g_Plan = std::move(plan);
}

UninstallPlan GetUninstallPlan() {
    std::lock_guard<std::mutex> lock(g_PlanMutex);
    return g_Plan;
}

bool GetInstallLocation(std::wstring* location) {
    UninstallPlan plan = GetUninstallPlan();
    if (plan.location.empty()) {
        return false;
    }
    *location = plan.location;
    return true;
}

std::wstring GetConfigFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config == '/') {
        return win::FromSystemPath(config);
    }
    const char* home = std::getenv("HOME");
    return home && *home == '/' ? win::FromSystemPath(home) + L"/.config" : L"";
}

int UninstallThreadProc(void*) {
    UninstallPlan plan = GetUninstallPlan();
    WriteLog(L"begin to uninstall path = %ls", plan.location.c_str());
    DeleteQueickLaunch();
    if (!plan.location.empty()) {
        RemoveProgramFiles(plan);
    }
    Flags().folderRemoved = 1;
    DeleteStartMenuFolders();
    DeleteDesktopShortcuts();
    DeleteUninstallKey();
    DeleteRunValue();
    DeleteUserFolders();
    Flags().allDone = 1;
    return 0;
}

void DeleteQueickLaunch() {
    const std::wstring data = win::GetLocalAppDataFolder();
    if (data.empty()) {
        return;
    }
    const std::wstring launchers = data + L"/applications";
    WriteLog(L"DeleteQueickLaunch 1 path=%ls", launchers.c_str());
    for (const wchar_t* entry : kDesktopEntries) {
        if (DeleteIfPresent(launchers + L"/" + entry)) {
            WriteLog(L"DeleteQueickLaunch 1 %ls", entry);
        }
    }
}

bool RemoveProgramFiles(const UninstallPlan& plan) {
    const std::string base = Narrow(plan.location);
    bool ok = true;
    for (const std::wstring& file : plan.programFiles) {
        ok = RemoveRecordedFile(file, base) && ok;
    }
    // The files are named under the recorded location, which may differ in
    // its links from the resolved one.
    RemoveEmptyFolders(plan.programFiles, Narrow(plan.recordedLocation), base);
    return ok;
}

void DeleteStartMenuFolders() {
    UninstallPlan plan = GetUninstallPlan();
    if (plan.share.empty()) {
        return;
    }
    const std::string share = Narrow(plan.share);
    for (const std::wstring& file : plan.desktopFiles) {
        RemoveRecordedFile(file, share);
    }
    RefreshDesktopCaches(plan.share);
}

void DeleteDesktopShortcuts() {
    const char* desktop = g_get_user_special_dir(G_USER_DIRECTORY_DESKTOP);
    if (!desktop || !*desktop) {
        return;
    }
    const std::wstring folder = win::FromSystemPath(desktop);
    for (const wchar_t* entry : kDesktopEntries) {
        DeleteIfPresent(folder + L"/" + entry);
    }
}

void DeleteUninstallKey() {
    UninstallPlan plan = GetUninstallPlan();
    if (plan.location.empty()) {
        return;
    }
    RemoveRecordedFile(plan.location + L"/" + kRecordFileName, Narrow(plan.location));
    if (rmdir(Narrow(plan.location).c_str()) == 0) {
        WriteLog(L"RemoveDirectory RemoveDirectory strPath=%ls", plan.location.c_str());
    }
}

void DeleteRunValue() {
    const std::wstring config = GetConfigFolder();
    if (!config.empty()) {
        DeleteIfPresent(config + L"/autostart/" + kAutostartEntry);
    }
}

void DeleteUserFolders() {
    const std::wstring data = win::GetLocalAppDataFolder();
    if (!data.empty()) {
        DeleteDirectory(data + L"/" + kUserFolderName);
    }
    const std::wstring config = GetConfigFolder();
    if (!config.empty()) {
        DeleteDirectory(config + L"/" + kUserFolderName);
    }
}

}  // namespace mirel::uninstall
