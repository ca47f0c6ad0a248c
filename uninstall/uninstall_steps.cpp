#include "uninstall/uninstall_steps.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "common/settings/autorun.h"
#include "common/settings/settings_file.h"
#include "platform/win/files.h"
#include "platform/win/folders.h"
#include "platform/win/ini_document.h"
#include "platform/win/spawn.h"
#include "platform/win/unique_fd.h"
#include "uninstall/file_routines.h"
#include "uninstall/path_checks.h"
#include "uninstall/uninstall_log.h"

namespace mirel::uninstall {

namespace {

// The largest settings file read for the download folder it names.
constexpr size_t kMaxSettingsBytes = 1u << 20;

std::wstring Wide(const std::string& path) {
    return win::FromSystemPath(path);
}

// Removes one recorded file. Its folder is resolved first and must still
// lie inside `base`, so a folder of the install replaced by a link to
// somewhere else never leads the deletion there; the file itself is removed
// without following it (a link goes, its target stays). A file that is gone
// counts as removed; a folder in its place is left.
bool RemoveRecordedFile(const std::string& path, const std::string& base) {
    const std::string::size_type slash = path.rfind('/');
    const std::string name = path.substr(slash + 1);
    const std::string folder = ResolvePath(path.substr(0, slash));
    if (folder.empty()) {
        return true;
    }
    if (folder != base && !IsUnder(folder, base)) {
        WriteLog(L"[Failed] DeleteFile outside the install strPath=%ls", Wide(path).c_str());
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
    WriteLog(L"DeleteFile strPath=%ls", Wide(path).c_str());
    if (unlinkat(dir.get(), name.c_str(), 0) != 0 && errno != ENOENT) {
        WriteLog(L"[Failed] DeleteFile Failed strPath=%ls", Wide(path).c_str());
        return false;
    }
    return true;
}

// Removes the folders between the files and `top` (exclusive) that are
// empty now, deepest first. Folders with anything left in them stay.
void RemoveEmptyFolders(const std::vector<std::string>& files, const std::string& top,
                        const std::string& base) {
    std::set<std::string> folders;
    for (std::string folder : files) {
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

bool DeleteIfPresent(const std::string& path) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) {
        return false;
    }
    WriteLog(L"DeleteFile strPath=%ls", Wide(path).c_str());
    return unlink(path.c_str()) == 0;
}

// The desktop's caches of the install's share folder forget what went.
void RefreshDesktopCaches(const std::string& share) {
    struct Tool {
        const wchar_t* name;
        std::vector<std::string> arguments;
        std::string folder;
    };
    const Tool tools[] = {
        {L"update-mime-database", {share + "/mime"}, share + "/mime"},
        {L"update-desktop-database", {"-q", share + "/applications"}, share + "/applications"},
        {L"gtk-update-icon-cache",
         {"-q", "-t", "-f", share + "/icons/hicolor"},
         share + "/icons/hicolor"},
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
        int code = win::RunSystemProgramToEnd(win::ToSystemPath(program), tool.arguments);
        if (code != 0) {
            WriteLog(L"[Failed] %ls %ls ended with %d", tool.name, Wide(tool.folder).c_str(), code);
        }
    }
}

// Ends the run as failed: the finish page says why and what stayed.
void FinishFailed(UninstallRun& run, const std::wstring& text) {
    WriteLog(L"[Failed] %ls", text.c_str());
    run.Fail(text);
}

std::wstring NotPermittedText(const std::string& folder) {
    return L"您没有权限删除“" + Wide(folder) +
           L"”中的文件，没有删除任何文件。请以安装MirelDesk的用户（该文件夹的所有者）运行卸载程序"
           L"。";
}

bool IsMarkerProgram(const std::string& file, const UninstallPlan& plan) {
    for (const char* marker : kMarkerPrograms) {
        if (file == plan.recordedLocation + "/" + marker) {
            return true;
        }
    }
    return false;
}

std::wstring LogText() {
    return L"详情见卸载日志“" + Wide(LogFilePath()) + L"”。";
}

bool IsThere(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

bool HasMarkerPrograms(const std::string& location) {
    for (const char* marker : kMarkerPrograms) {
        if (!IsThere(location + "/" + marker)) {
            return false;
        }
    }
    return true;
}

// What went and what stayed when program files stayed: the other program
// files went; the programs (while both are there the uninstall can run
// again), the menu entries, the record and the user's things stayed.
std::wstring FilesStayedText(const UninstallPlan& plan, const std::vector<std::string>& stayed) {
    // The programs were not tried while other files stayed.
    const auto untried = std::count_if(
        plan.programFiles.begin(), plan.programFiles.end(), [&](const std::string& file) {
            return IsMarkerProgram(file, plan) && IsThere(file) &&
                   std::find(stayed.begin(), stayed.end(), file) == stayed.end();
        });
    const size_t removed = plan.programFiles.size() - stayed.size() - static_cast<size_t>(untried);
    std::wstring text = L"“" + Wide(plan.location) + L"”中有" + std::to_wstring(stayed.size()) +
                        L"个文件未能删除，如“" + Wide(stayed.front()) + L"”。已删除" +
                        std::to_wstring(removed) + L"个程序文件。";
    if (HasMarkerPrograms(plan.location)) {
        return text +
               L"MirelDesk和卸载程序、菜单项、卸载记录和您的数据与设置都已保留，"
               L"排除问题后可以再次卸载。" +
               LogText();
    }
    return text + L"菜单项、卸载记录和您的数据与设置都已保留。" + LogText();
}

std::wstring EntriesStayedText(const UninstallPlan& plan, const std::vector<std::string>& stayed) {
    return L"程序文件已全部删除，但“" + Wide(plan.share) + L"”中有" +
           std::to_wstring(stayed.size()) + L"个菜单项、文件类型或图标文件未能删除，如“" +
           Wide(stayed.front()) + L"”。您自己的菜单项、卸载记录和您的数据与设置都已保留。" +
           LogText();
}

// The user's configuration folder's "Mirel" settings file.
std::string SettingsFile() {
    return win::ToSystemPath(SettingsFilePath());
}

// The download folders the user's folders may hold, resolved.
std::vector<std::string> KeptDownloadFolders() {
    std::vector<std::string> folders{win::GetLocalAppDataSystemFolder() + "/" + kUserFolderName +
                                     "/" + kOldDownloadFolderName};
    std::string settings;
    if (ReadRegularFile(SettingsFile(), kMaxSettingsBytes, &settings) == ReadResult::kRead) {
        std::optional<std::wstring> chosen =
            win::ini::Document::Parse(settings).Get(L"DownLoadSettings", L"DefaultFolder");
        if (chosen && !chosen->empty()) {
            folders.push_back(win::ToSystemPath(*chosen));
        }
    }
    std::vector<std::string> resolved;
    for (const std::string& folder : folders) {
        std::string path = ResolvePath(folder);
        if (!path.empty()) {
            resolved.push_back(path);
        }
    }
    return resolved;
}

}  // namespace

std::wstring UninstallRun::FailureText() const {
    std::lock_guard<std::mutex> lock(m_FailureLock);
    return m_FailureText;
}

void UninstallRun::Fail(const std::wstring& text) {
    {
        std::lock_guard<std::mutex> lock(m_FailureLock);
        m_FailureText = text;
    }
    m_Flags.failed = 1;
    m_Flags.folderRemoved = 1;
    m_Flags.allDone = 1;
}

int UninstallThreadProc(UninstallRun& run) {
    const UninstallPlan& plan = run.Plan();
    WriteLog(L"begin to uninstall path = %ls", Wide(plan.location).c_str());
    // Checked again here: the folders may have changed since the start.
    const std::string locked = plan.location.empty() ? "" : FolderNotRemovable(plan);
    if (!locked.empty()) {
        FinishFailed(run, NotPermittedText(locked));
        return 0;
    }
    std::vector<std::string> stayed;
    if (!plan.location.empty() && !RemoveProgramFiles(plan, &stayed)) {
        FinishFailed(run, FilesStayedText(plan, stayed));
        return 0;
    }
    run.Flags().folderRemoved = 1;
    // Only now that the programs are gone: what the user sees of them.
    if (!DeleteStartMenuFolders(plan, &stayed)) {
        FinishFailed(run, EntriesStayedText(plan, stayed));
        return 0;
    }
    DeleteQueickLaunch();
    DeleteDesktopShortcuts();
    DeleteUninstallKey(plan);
    DeleteRunValue();
    DeleteUserFolders();
    run.Flags().allDone = 1;
    return 0;
}

void DeleteQueickLaunch() {
    const std::string data = win::GetLocalAppDataSystemFolder();
    if (data.empty()) {
        return;
    }
    const std::string launchers = data + "/applications";
    WriteLog(L"DeleteQueickLaunch 1 path=%ls", Wide(launchers).c_str());
    for (const char* entry : kDesktopEntries) {
        if (DeleteIfPresent(launchers + "/" + entry)) {
            WriteLog(L"DeleteQueickLaunch 1 %ls", Wide(entry).c_str());
        }
    }
}

bool RemoveProgramFiles(const UninstallPlan& plan, std::vector<std::string>* stayed) {
    std::vector<std::string> markers;
    bool ok = true;
    for (const std::string& file : plan.programFiles) {
        if (IsMarkerProgram(file, plan)) {
            markers.push_back(file);
        } else if (!RemoveRecordedFile(file, plan.location)) {
            ok = false;
            if (stayed) {
                stayed->push_back(file);
            }
        }
    }
    // The programs go only when nothing else stayed, in the order of
    // kMarkerPrograms, the uninstaller last: the record check needs both to
    // accept another try.
    for (const char* name : kMarkerPrograms) {
        const std::string marker = plan.recordedLocation + "/" + name;
        if (!ok || std::find(markers.begin(), markers.end(), marker) == markers.end()) {
            continue;
        }
        if (!RemoveRecordedFile(marker, plan.location)) {
            ok = false;
            if (stayed) {
                stayed->push_back(marker);
            }
        }
    }
    // The files are named under the recorded location, which may differ in
    // its links from the resolved one.
    RemoveEmptyFolders(plan.programFiles, plan.recordedLocation, plan.location);
    return ok;
}

bool DeleteStartMenuFolders(const UninstallPlan& plan, std::vector<std::string>* stayed) {
    if (plan.share.empty()) {
        return true;
    }
    bool ok = true;
    for (const std::string& file : plan.desktopFiles) {
        if (!RemoveRecordedFile(file, plan.share)) {
            ok = false;
            if (stayed) {
                stayed->push_back(file);
            }
        }
    }
    RefreshDesktopCaches(plan.share);
    return ok;
}

void DeleteDesktopShortcuts() {
    const char* desktop = g_get_user_special_dir(G_USER_DIRECTORY_DESKTOP);
    if (!desktop || !*desktop) {
        return;
    }
    for (const char* entry : kDesktopEntries) {
        DeleteIfPresent(std::string(desktop) + "/" + entry);
    }
}

void DeleteUninstallKey(const UninstallPlan& plan) {
    if (plan.location.empty()) {
        return;
    }
    RemoveRecordedFile(plan.location + "/" + win::ToSystemPath(kRecordFileName), plan.location);
    if (rmdir(plan.location.c_str()) == 0) {
        WriteLog(L"RemoveDirectory RemoveDirectory strPath=%ls", Wide(plan.location).c_str());
    }
}

void DeleteRunValue() {
    const std::string config = win::GetUserConfigSystemFolder();
    if (!config.empty()) {
        DeleteIfPresent(win::ToSystemPath(AutoRunEntryPath()));
    }
}

void DeleteUserFolders() {
    // Read before the settings file goes with its folder.
    const std::vector<std::string> downloads = KeptDownloadFolders();
    for (const std::string& parent :
         {win::GetLocalAppDataSystemFolder(), win::GetUserConfigSystemFolder()}) {
        const std::string folder = parent + "/" + kUserFolderName;
        const std::string resolved = ResolvePath(folder);
        // The walk names what it meets below `folder`; a kept download
        // folder is named the same way.
        std::vector<std::string> keep;
        for (const std::string& download : downloads) {
            if (!resolved.empty() && (download == resolved || IsUnder(download, resolved))) {
                keep.push_back(folder + download.substr(resolved.size()));
            }
        }
        DeleteDirectory(folder, keep);
    }
}

}  // namespace mirel::uninstall
