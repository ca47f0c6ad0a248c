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
#include "common/sysutil/desktop_exec.h"
#include "platform/win/files.h"
#include "platform/win/folders.h"
#include "platform/win/ini_document.h"
#include "platform/win/spawn.h"
#include "platform/win/unique_fd.h"
#include "uninstall/file_routines.h"
#include "uninstall/path_checks.h"
#include "uninstall/process_routines.h"
#include "uninstall/uninstall_log.h"

namespace mirel::uninstall {

namespace {

// Set by a removal of this worker that failed because the disk or folder
// is read-only, so the finish page names that cause and not another.
thread_local bool t_ReadOnlyFailure = false;
// Set when the last step's file could not be written: the last step then
// removed nothing, and the finish page says that, not what went before.
thread_local bool t_LastStepNotWritten = false;

// Notes why a removal failed (errno as the failing call left it).
void NoteFailure() {
    if (errno == EROFS) {
        t_ReadOnlyFailure = true;
    }
}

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
        NoteFailure();
        WriteLog(L"[Failed] DeleteFile Failed strPath=%ls", Wide(path).c_str());
        return false;
    }
    return true;
}

// Removes the folders between the files and `top` (exclusive) that are
// empty now, deepest first. A folder with anything left in it stays (what
// is left is not the product's); one that cannot be removed for another
// reason is added to `stayed`.
void RemoveEmptyFolders(const std::vector<std::string>& files, const std::string& top,
                        const std::string& base, std::vector<std::string>* stayed) {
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
        if (resolved.empty() || !IsUnder(resolved, base) || rmdir(resolved.c_str()) == 0 ||
            errno == ENOTEMPTY || errno == EEXIST || errno == ENOENT) {
            continue;
        }
        NoteFailure();
        WriteLog(L"[Failed] RemoveDirectory Failed strPath=%ls", Wide(folder).c_str());
        stayed->push_back(folder);
    }
}

// Removes a file that is not recorded (an entry of the user's); false when
// it is there and stays.
bool DeleteIfPresent(const std::string& path, std::vector<std::string>* stayed) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) {
        return true;
    }
    WriteLog(L"DeleteFile strPath=%ls", Wide(path).c_str());
    if (unlink(path.c_str()) == 0 || errno == ENOENT) {
        return true;
    }
    NoteFailure();
    WriteLog(L"[Failed] DeleteFile Failed strPath=%ls", Wide(path).c_str());
    stayed->push_back(path);
    return false;
}

bool RemoveRecordedFiles(const std::vector<std::string>& files, const std::string& base,
                         std::vector<std::string>* stayed) {
    bool ok = true;
    for (const std::string& file : files) {
        if (!RemoveRecordedFile(file, base)) {
            ok = false;
            stayed->push_back(file);
        }
    }
    return ok;
}

// The desktop's caches of the install's share folder forget what went: only
// those of the folders the record named a file in, since others share them.
void RefreshDesktopCaches(const UninstallPlan& plan) {
    if (plan.share.empty()) {
        return;
    }
    const std::string& share = plan.share;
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
    const std::string recordedShare = (plan.prefix == "/" ? "" : plan.prefix) + "/share";
    for (const Tool& tool : tools) {
        const std::string named = recordedShare + tool.folder.substr(share.size());
        const bool recorded =
            std::any_of(plan.desktopFiles.begin(), plan.desktopFiles.end(),
                        [&](const std::string& file) { return IsUnder(file, named); });
        if (!recorded || !DirectoryExists(tool.folder)) {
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

std::string ShareOf(const UninstallPlan& plan) {
    return (plan.prefix == "/" ? "" : plan.prefix) + "/share";
}

// What the desktop's tools write into a folder of the install's share/
// from the entries, types and icons beside it (update-desktop-database,
// gtk-update-icon-cache, update-mime-database).
std::vector<std::string> CacheNamesOf(const UninstallPlan& plan, const std::string& folder) {
    const std::string share = ShareOf(plan);
    if (folder == share + "/applications") {
        return {"mimeinfo.cache"};
    }
    if (folder == share + "/icons/hicolor") {
        return {"icon-theme.cache"};
    }
    if (folder == share + "/mime") {
        return {"XMLnamespaces", "aliases",    "generic-icons", "globs",     "globs2", "icons",
                "magic",         "mime.cache", "subclasses",    "treemagic", "types",  "version"};
    }
    return {};
}

enum class Caches {
    kRemoved,  // they were all the folder held, and they went
    kShared,   // something else is in the folder: the caches stay with it
    kStayed,   // one of them could not be removed: added to `stayed`
};

// Empties a folder the install made of the desktop's caches, when they are
// all it holds (besides, in the MIME folder, empty folders of media types):
// nothing else then shares them.
Caches RemoveCachesOnly(const UninstallPlan& plan, const std::string& folder,
                        std::vector<std::string>* stayed) {
    const std::vector<std::string> caches = CacheNamesOf(plan, folder);
    const bool mime = folder == ShareOf(plan) + "/mime";
    std::vector<std::string> names;
    if (!ListNames(folder, &names)) {
        return Caches::kShared;
    }
    std::vector<std::string> found;
    for (const std::string& name : names) {
        if (std::find(caches.begin(), caches.end(), name) != caches.end()) {
            found.push_back(name);
        } else if (!mime || rmdir((folder + "/" + name).c_str()) != 0) {
            return Caches::kShared;  // another program's, or a type folder with types in it
        }
    }
    for (const std::string& name : found) {
        const std::string path = folder + "/" + name;
        WriteLog(L"DeleteFile strPath=%ls", Wide(path).c_str());
        if (unlink(path.c_str()) != 0 && errno != ENOENT) {
            // Its folder would stay as if another program's files were in it.
            NoteFailure();
            WriteLog(L"[Failed] DeleteFile Failed strPath=%ls", Wide(path).c_str());
            stayed->push_back(path);
            return Caches::kStayed;
        }
    }
    return Caches::kRemoved;
}

// Removes the folders the install made that are empty now, deepest first,
// once what the desktop's tools wrote in them is all that is left. A
// folder with anything else in it stays, and so do its caches, which other
// programs share; one reached through a link (that has become one, or lies
// behind one) is not where the install made it and is left alone. One that
// cannot be removed for another reason, or whose caches cannot, is added
// to `stayed`: false then.
bool RemoveMadeFolders(const UninstallPlan& plan, std::vector<std::string>* stayed) {
    std::vector<std::string> folders = plan.made;
    std::sort(folders.begin(), folders.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    const size_t before = stayed->size();
    for (const std::string& folder : folders) {
        struct stat info;
        if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
            !IsInPlace(folder, plan.prefix) ||
            RemoveCachesOnly(plan, folder, stayed) != Caches::kRemoved) {
            continue;
        }
        if (rmdir(folder.c_str()) == 0) {
            WriteLog(L"RemoveDirectory RemoveDirectory strPath=%ls", Wide(folder).c_str());
        } else if (errno != ENOENT && errno != ENOTEMPTY && errno != EEXIST) {
            NoteFailure();
            WriteLog(L"[Failed] RemoveDirectory Failed strPath=%ls", Wide(folder).c_str());
            stayed->push_back(folder);
        }
    }
    return stayed->size() == before;
}

// Ends the run as failed: the finish page says why and what stayed.
// A removal that failed on a read-only disk says so first.
void FinishFailed(UninstallRun& run, const std::wstring& text) {
    const std::wstring shown =
        t_ReadOnlyFailure ? L"磁盘或文件夹是只读的，无法删除其中的文件。" + text : text;
    WriteLog(L"[Failed] %ls", shown.c_str());
    run.Fail(shown);
}

std::wstring NotPermittedText(const std::string& folder, bool readOnly) {
    if (readOnly) {
        return L"“" + Wide(folder) +
               L"”所在的磁盘或文件夹是只读的，没有删除任何文件。请将其改为可写后再卸载。";
    }
    return L"您没有权限删除“" + Wide(folder) +
           L"”中的文件，没有删除任何文件。请以安装MirelDesk的用户（该文件夹的所有者）运行卸载程序"
           L"。";
}

// When a program file goes: 0 the others, 1 MirelDesk, 2 the uninstaller's
// skin, 3 the uninstaller. The last two go in the very last step.
int RemovalRank(const std::string& file, const UninstallPlan& plan) {
    if (file == plan.recordedLocation + "/" + kMarkerPrograms[0]) {
        return 1;
    }
    if (IsUnder(file, plan.recordedLocation + "/" + kSkinFolder)) {
        return 2;
    }
    return file == plan.recordedLocation + "/" + kMarkerPrograms[1] ? 3 : 0;
}

// The uninstaller's own menu entry, which goes in the very last step.
bool IsUninstallerEntry(const std::string& file) {
    return file.substr(file.rfind('/') + 1) == kDesktopEntries[2];
}

std::wstring LogText() {
    return L"详情见卸载日志“" + Wide(LogFilePath()) + L"”。";
}

bool IsThere(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

constexpr wchar_t kRunAgainText[] = L"排除问题后，可以从菜单项“卸载MirelDesk”再次卸载。";

// What went and what stayed when program files stayed: the other program
// files went; MirelDesk (while another file stayed), the uninstaller, the
// menu entries, the record and the user's things stayed.
std::wstring FilesStayedText(const UninstallPlan& plan, const std::vector<std::string>& stayed) {
    // The files of later ranks were not tried while others stayed.
    const auto untried = std::count_if(
        plan.programFiles.begin(), plan.programFiles.end(), [&](const std::string& file) {
            return RemovalRank(file, plan) > 0 && IsThere(file) &&
                   std::find(stayed.begin(), stayed.end(), file) == stayed.end();
        });
    const size_t removed = plan.programFiles.size() - stayed.size() - static_cast<size_t>(untried);
    std::wstring text = L"“" + Wide(plan.location) + L"”中有" + std::to_wstring(stayed.size()) +
                        L"个文件未能删除，如“" + Wide(stayed.front()) + L"”。已删除" +
                        std::to_wstring(removed) + L"个程序文件。";
    const bool desk = IsThere(plan.location + "/" + kMarkerPrograms[0]);
    return text + (desk ? L"MirelDesk和" : L"") +
           L"卸载程序、菜单项、卸载记录和您的数据与设置都已保留，" + kRunAgainText + LogText();
}

std::wstring EntriesStayedText(const UninstallPlan& plan, const std::vector<std::string>& stayed) {
    return L"程序文件已全部删除，但“" + Wide(plan.share) + L"”中有" +
           std::to_wstring(stayed.size()) + L"个菜单项、文件类型或图标文件未能删除，如“" +
           Wide(stayed.front()) +
           L"”。卸载程序、您自己的菜单项、卸载记录和您的数据与设置都已保留，" + kRunAgainText +
           LogText();
}

// Something of the user's that should have gone stayed, after the programs
// and their menu entries went.
std::wstring UserFilesStayedText(const std::string& what) {
    return L"MirelDesk的程序文件和菜单项已删除，但“" + Wide(what) +
           L"”未能删除。卸载程序和卸载记录都已保留，" + kRunAgainText + LogText();
}

// The head of what stayed in the last step: the first path, and how many
// files or folders ("个文件夹" when all are folders) stayed with it.
std::wstring LastStayedHead(const std::vector<std::string>& stayed) {
    const bool files = std::any_of(stayed.begin(), stayed.end(), [](const std::string& path) {
        struct stat info;
        return lstat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
    });
    return L"MirelDesk已删除，但“" + Wide(stayed.front()) + L"”等" +
           std::to_wstring(stayed.size()) + (files ? L"个文件或文件夹" : L"个文件夹") +
           L"未能删除。";
}

// What stayed in the last step. Until the uninstaller's menu entry goes, it
// finishes the uninstall when started again; after that only the folders
// that held it are left, which the user removes.
std::wstring LastStepStayedText(const UninstallPlan& plan, const std::vector<std::string>& stayed) {
    if (t_LastStepNotWritten) {
        return L"MirelDesk已删除，但卸载最后一步的记录文件“" + Wide(stayed.front()) +
               L"”无法写入，卸载程序、卸载记录和菜单项都已保留。" + kRunAgainText + LogText();
    }
    const bool entryLeft = std::any_of(
        plan.desktopFiles.begin(), plan.desktopFiles.end(),
        [](const std::string& file) { return IsUninstallerEntry(file) && IsThere(file); });
    return LastStayedHead(stayed) + (entryLeft ? kRunAgainText : L"请排除问题后手动删除。") +
           LogText();
}

// The user's configuration folder's "Mirel" settings file.
std::string SettingsFile() {
    return win::ToSystemPath(SettingsFilePath());
}

std::vector<std::string> UserFolders() {
    return {win::GetLocalAppDataSystemFolder() + "/" + kUserFolderName,
            win::GetUserConfigSystemFolder() + "/" + kUserFolderName};
}

// The download folders the user's folders may hold: those an earlier run
// kept, the data folder's "download" of earlier versions and the one the
// settings name. A settings file that is there but cannot be read may name
// any folder: then the user's folders stay whole.
std::vector<std::string> DownloadFoldersToKeep(const UninstallPlan& plan) {
    std::vector<std::string> folders = plan.keep;
    folders.push_back(win::GetLocalAppDataSystemFolder() + "/" + kUserFolderName + "/" +
                      kOldDownloadFolderName);
    std::string settings;
    switch (ReadRegularFile(SettingsFile(), kMaxSettingsFileBytes, &settings)) {
        case ReadResult::kRead: {
            std::optional<std::wstring> chosen =
                win::ini::Document::Parse(settings).Get(L"DownLoadSettings", L"DefaultFolder");
            if (chosen && !chosen->empty()) {
                folders.push_back(win::ToSystemPath(*chosen));
            }
            break;
        }
        case ReadResult::kRefused:
            WriteLog(
                L"[Failed] the settings file %ls cannot be read: the folders %ls and %ls "
                L"stay with the downloads they may hold",
                Wide(SettingsFile()).c_str(), Wide(UserFolders()[0]).c_str(),
                Wide(UserFolders()[1]).c_str());
            for (const std::string& folder : UserFolders()) {
                folders.push_back(folder);
            }
            break;
        case ReadResult::kMissing:
            break;
    }
    std::vector<std::string> resolved;
    for (const std::string& folder : folders) {
        std::string path = ResolvePath(folder);
        if (!path.empty() && std::find(resolved.begin(), resolved.end(), path) == resolved.end()) {
            resolved.push_back(path);
        }
    }
    return resolved;
}

// The record of what the plan removes.
UninstallRecord RecordOf(const UninstallPlan& plan) {
    UninstallRecord record;
    record.location = plan.recordedLocation;
    record.prefix = plan.prefix;
    record.files = plan.programFiles;
    record.files.insert(record.files.end(), plan.desktopFiles.begin(), plan.desktopFiles.end());
    record.begun = true;
    record.keep = plan.keep;
    record.made = plan.made;
    return record;
}

// Writes a file whole (see WriteFileWhole), noting why it could not.
bool WriteWhole(const std::string& path, const std::string& text) {
    if (!WriteFileWhole(path, text)) {
        NoteFailure();
        return false;
    }
    return true;
}

// Writes a record file of the program folder.
bool WriteRecordFile(const UninstallPlan& plan, const wchar_t* name,
                     const UninstallRecord& record) {
    const std::string path = plan.location + "/" + win::ToSystemPath(name);
    if (!WriteWhole(path, UninstallRecordText(record))) {
        WriteLog(L"[Failed] the uninstall record %ls cannot be written", Wide(path).c_str());
        return false;
    }
    return true;
}

// Writes the record anew, saying that the removal has begun and which
// download folders stay, before anything is removed: a run killed or
// stopped later can always be run again, and keeps the same folders once
// the settings that name them have gone.
bool MarkRemovalBegun(const UninstallPlan& plan, const std::vector<std::string>& keep) {
    UninstallRecord record = RecordOf(plan);
    record.keep.clear();
    for (const std::string& folder : keep) {
        // A name the record cannot hold keeps the user's folders whole.
        if (folder.find('\n') != std::string::npos) {
            record.keep = UserFolders();
            break;
        }
        record.keep.push_back(folder);
    }
    return WriteRecordFile(plan, kRecordFileName, record);
}

std::vector<std::string> RankedFiles(const UninstallPlan& plan, int from, int to) {
    std::vector<std::string> files;
    for (int rank = from; rank <= to; ++rank) {
        for (const std::string& file : plan.programFiles) {
            if (RemovalRank(file, plan) == rank) {
                files.push_back(file);
            }
        }
    }
    return files;
}

// What the uninstaller's menu entry runs once the last step has got as far
// as MirelUni: MirelUni while it is there (it finishes the step from the
// last-step file), otherwise the rest of the step itself, with the paths as
// arguments, never as part of the script: $1 MirelUni, $2 the last-step
// file, $3 the program folder, $4 the entry, $5 the install's applications
// folder, $6 the prefix and then the folders the install made, deepest
// first. The program folder stays when the user's files are in it; one that
// cannot be removed for another reason keeps the entry. A folder is removed
// only where the install put it, as IsInPlace tells MirelUni (h): its real
// path is the prefix's real path (t) and the same rest, so a link put on
// the way since never leads the removal to the user's folders. A program
// folder that is there but not in its place keeps the entry too.
constexpr char kFinishingScript[] =
    "if [ -e \"$1\" ]; then exec \"$1\"; fi; "
    "p=$6; "
    "r() { cd -P -- \"$1\" 2>/dev/null && pwd -P && echo .; }; "
    "t=$(r \"$p\") || exit 1; t=${t%??}; [ \"$t\" = / ] && t=; "
    "h() { s=${1#\"$p\"}; [ \"$p\" = / ] && s=$1; x=$(r \"$1\") && [ \"${x%??}\" = \"$t$s\" ]; }; "
    "if h \"$3\"; then "
    "rm -f -- \"$2\" || exit 1; "
    "rmdir -- \"$3\" 2>/dev/null || [ ! -d \"$3\" ] || [ -n \"$(ls -A -- \"$3\")\" ] || exit 1; "
    "elif [ -e \"$3\" ]; then exit 1; fi; "
    "rm -f -- \"$4\" || exit 1; "
    "a=$5; shift 6; "
    "for d do "
    "h \"$d\" || continue; "
    "if [ \"$d\" = \"$a\" ] && [ \"$(ls -A -- \"$d\" 2>/dev/null)\" = mimeinfo.cache ]; "
    "then rm -f -- \"$d/mimeinfo.cache\"; fi; "
    "rmdir -- \"$d\" 2>/dev/null; "
    "done; exit 0";

// One argument of the entry's Exec key, written by hand: quoted, then
// escaped as the key's string value, so that no byte of a path can end the
// key or start another.
std::string ExecArgument(const std::string& value) {
    return EscapeEntryValue(QuoteExecArgument(value));
}

// The uninstaller's menu entry that finishes the last step (see
// kFinishingScript). It names the folders as the install's entries and the
// record name them, under the prefix the install was given, never as they
// resolve now: what the install checked is what the entry holds.
std::string FinishingEntryText(const UninstallPlan& plan, const std::string& entry) {
    std::vector<std::string> made = plan.made;
    std::sort(made.begin(), made.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    std::string exec = "/bin/sh -c " + ExecArgument(kFinishingScript) + " MirelUni";
    const std::string& location = plan.recordedLocation;
    for (const std::string& argument :
         {location + "/" + kMarkerPrograms[1],
          location + "/" + win::ToSystemPath(kLastStepFileName), location, entry,
          ShareOf(plan) + "/applications", plan.prefix}) {
        exec += " " + ExecArgument(argument);
    }
    for (const std::string& folder : made) {
        exec += " " + ExecArgument(folder);
    }
    return "[Desktop Entry]\nType=Application\nVersion=1.0\nName=卸载MirelDesk\n"
           "Name[zh_CN]=卸载MirelDesk\nGenericName=Uninstall MirelDesk\n"
           "Exec=" +
           exec +
           "\nIcon=mirel-desk\nTerminal=false\nCategories=Education;\n"
           "StartupWMClass=MirelUni\n";
}

// Turns the uninstaller's menu entries into the ones that finish the last
// step: from now on MirelUni may go, and a kill leaves an entry that
// finishes what is left, the user's files in the program folder or not.
// An entry that is gone stays gone.
bool WriteFinishingEntries(const UninstallPlan& plan, const std::vector<std::string>& entries,
                           std::vector<std::string>* out) {
    for (const std::string& entry : entries) {
        const std::string::size_type slash = entry.rfind('/');
        const std::string folder = ResolvePath(entry.substr(0, slash));
        const std::string path = folder + entry.substr(slash);
        struct stat info;
        if (folder.empty() || (folder != plan.share && !IsUnder(folder, plan.share)) ||
            lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
            continue;
        }
        if (!WriteWhole(path, FinishingEntryText(plan, entry))) {
            WriteLog(L"[Failed] the menu entry %ls cannot be written", Wide(path).c_str());
            out->push_back(entry);
            return false;
        }
    }
    return true;
}

// The last step in the program folder: the last-step file is written
// (unless it is what the plan was read from), then the record, the
// uninstaller's skin (and the folders it leaves empty) go, the menu entry
// becomes the one that finishes the step, and MirelUni, the last-step file
// and the program folder go. Whatever a kill leaves, the last-step file or
// the entry finishes.
bool RemoveLastStepInProgramFolder(const UninstallPlan& plan,
                                   const std::vector<std::string>& entries,
                                   std::vector<std::string>* out) {
    const std::string record = plan.location + "/" + win::ToSystemPath(kRecordFileName);
    const std::string lastStep = plan.location + "/" + win::ToSystemPath(kLastStepFileName);
    if (IsThere(record) && !WriteRecordFile(plan, kLastStepFileName, RecordOf(plan))) {
        t_LastStepNotWritten = true;
        out->push_back(lastStep);
        return false;
    }
    const size_t before = out->size();
    if (!RemoveRecordedFiles({record + kRecordTempSuffix, record, lastStep + kRecordTempSuffix},
                             plan.location, out) ||
        !RemoveRecordedFiles(RankedFiles(plan, 2, 2), plan.location, out)) {
        return false;
    }
    RemoveEmptyFolders(plan.programFiles, plan.recordedLocation, plan.location, out);
    if (out->size() != before || !WriteFinishingEntries(plan, entries, out) ||
        !RemoveRecordedFiles(RankedFiles(plan, 3, 3), plan.location, out) ||
        !RemoveRecordedFiles({lastStep}, plan.location, out)) {
        return false;
    }
    if (rmdir(plan.location.c_str()) == 0) {
        WriteLog(L"RemoveDirectory RemoveDirectory strPath=%ls", Wide(plan.location).c_str());
    } else if (errno != ENOTEMPTY && errno != EEXIST && errno != ENOENT) {
        NoteFailure();
        WriteLog(L"[Failed] RemoveDirectory Failed strPath=%ls", Wide(plan.location).c_str());
        out->push_back(plan.location);
        return false;
    }
    return true;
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
    t_ReadOnlyFailure = false;
    t_LastStepNotWritten = false;
    bool readOnly = false;
    const std::string locked = plan.location.empty() ? "" : FolderNotRemovable(plan, &readOnly);
    if (!locked.empty()) {
        FinishFailed(run, NotPermittedText(locked, readOnly));
        return 0;
    }
    // Nothing goes while a program of the product still runs from it.
    const std::wstring running =
        plan.location.empty() ? L"" : WaitForProductPrograms(plan.location);
    if (!running.empty()) {
        FinishFailed(
            run, running + L"仍在运行，没有删除任何文件。请关闭这些程序后再次卸载。" + LogText());
        return 0;
    }
    // Read before anything goes, the settings with it.
    const std::vector<std::string> keep = DownloadFoldersToKeep(plan);
    if (!plan.location.empty() && !MarkRemovalBegun(plan, keep)) {
        FinishFailed(run, L"卸载记录“" +
                              Wide(plan.location + "/" + win::ToSystemPath(kRecordFileName)) +
                              L"”无法写入，没有删除任何文件。" + LogText());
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
    if (!DeleteQueickLaunch(&stayed) || !DeleteDesktopShortcuts(&stayed) ||
        !DeleteRunValue(&stayed) || !DeleteUserFolders(keep, &stayed)) {
        FinishFailed(run, UserFilesStayedText(stayed.front()));
        return 0;
    }
    // The very last: what lets the uninstall run again.
    if (!DeleteUninstallKey(plan, &stayed)) {
        FinishFailed(run, LastStepStayedText(plan, stayed));
        return 0;
    }
    run.Flags().allDone = 1;
    return 0;
}

bool DeleteQueickLaunch(std::vector<std::string>* stayed) {
    const std::string data = win::GetLocalAppDataSystemFolder();
    if (data.empty()) {
        return true;
    }
    const std::string launchers = data + "/applications";
    WriteLog(L"DeleteQueickLaunch 1 path=%ls", Wide(launchers).c_str());
    bool ok = true;
    for (const char* entry : kDesktopEntries) {
        const std::string path = launchers + "/" + entry;
        const bool there = IsThere(path);
        if (!DeleteIfPresent(path, stayed)) {
            ok = false;
        } else if (there) {
            WriteLog(L"DeleteQueickLaunch 1 %ls", Wide(entry).c_str());
        }
    }
    return ok;
}

bool RemoveProgramFiles(const UninstallPlan& plan, std::vector<std::string>* stayed) {
    // MirelDesk only once every other file has gone; the uninstaller and its
    // skin stay for the last step.
    std::vector<std::string> list;
    std::vector<std::string>& out = stayed ? *stayed : list;
    bool ok = RemoveRecordedFiles(RankedFiles(plan, 0, 0), plan.location, &out) &&
              RemoveRecordedFiles(RankedFiles(plan, 1, 1), plan.location, &out);
    // The files are named under the recorded location, which may differ in
    // its links from the resolved one.
    const size_t before = out.size();
    RemoveEmptyFolders(plan.programFiles, plan.recordedLocation, plan.location, &out);
    return ok && out.size() == before;
}

bool DeleteStartMenuFolders(const UninstallPlan& plan, std::vector<std::string>* stayed) {
    if (plan.share.empty()) {
        return true;
    }
    std::vector<std::string> list;
    std::vector<std::string> files;
    std::copy_if(plan.desktopFiles.begin(), plan.desktopFiles.end(), std::back_inserter(files),
                 [](const std::string& file) { return !IsUninstallerEntry(file); });
    std::vector<std::string>& out = stayed ? *stayed : list;
    const bool ok = RemoveRecordedFiles(files, plan.share, &out);
    RefreshDesktopCaches(plan);
    return ok && RemoveMadeFolders(plan, &out);
}

bool DeleteDesktopShortcuts(std::vector<std::string>* stayed) {
    const char* desktop = g_get_user_special_dir(G_USER_DIRECTORY_DESKTOP);
    if (!desktop || !*desktop) {
        return true;
    }
    bool ok = true;
    for (const char* entry : kDesktopEntries) {
        ok = DeleteIfPresent(std::string(desktop) + "/" + entry, stayed) && ok;
    }
    return ok;
}

bool DeleteUninstallKey(const UninstallPlan& plan, std::vector<std::string>* stayed) {
    std::vector<std::string> list;
    std::vector<std::string>& out = stayed ? *stayed : list;
    // Ordered so that a kill between any two removals leaves what the menu
    // entry finishes: the last-step file first (while it is there, MirelUni
    // finishes the step by itself, skin or not), then the record and the
    // skin; the menu entry then becomes one that finishes the step without
    // MirelUni, so MirelUni, the last-step file, the program folder and the
    // folders the install made can go before it, whatever else of the
    // user's the folder holds. The folders that hold the entry go after it.
    // Each removal that fails stops the step, so what stays is always such
    // a state.
    std::vector<std::string> entries;
    if (!plan.share.empty()) {
        std::copy_if(plan.desktopFiles.begin(), plan.desktopFiles.end(),
                     std::back_inserter(entries), IsUninstallerEntry);
    }
    if (!plan.location.empty() && !RemoveLastStepInProgramFolder(plan, entries, &out)) {
        return false;
    }
    // The folders the install made that do not hold the entry go before it
    // (the entry finishes them too); those that hold it, after it.
    if (!RemoveMadeFolders(plan, &out)) {
        return false;
    }
    if (!entries.empty()) {
        if (!RemoveRecordedFiles(entries, plan.share, &out)) {
            return false;
        }
        RefreshDesktopCaches(plan);
    }
    return RemoveMadeFolders(plan, &out);
}

std::wstring FinishLastStep(const UninstallPlan& plan) {
    WriteLog(L"the last step of an earlier uninstall is finished: %ls",
             Wide(plan.location).c_str());
    t_ReadOnlyFailure = false;
    t_LastStepNotWritten = false;
    bool readOnly = false;
    const std::string locked = FolderNotRemovable(plan, &readOnly);
    if (!locked.empty()) {
        const std::wstring text = NotPermittedText(locked, readOnly);
        WriteLog(L"[Failed] %ls", text.c_str());
        return text;
    }
    std::vector<std::string> stayed;
    if (DeleteUninstallKey(plan, &stayed)) {
        return L"";
    }
    const std::wstring text = LastStepStayedText(plan, stayed);
    WriteLog(L"[Failed] %ls", text.c_str());
    return text;
}

bool DeleteRunValue(std::vector<std::string>* stayed) {
    const std::string config = win::GetUserConfigSystemFolder();
    std::vector<std::string> list;
    return config.empty() ||
           DeleteIfPresent(win::ToSystemPath(AutoRunEntryPath()), stayed ? stayed : &list);
}

bool DeleteUserFolders(const std::vector<std::string>& keep, std::vector<std::string>* stayed) {
    bool ok = true;
    for (const std::string& folder : UserFolders()) {
        const std::string resolved = ResolvePath(folder);
        // The walk names what it meets below `folder`; a kept download
        // folder is named the same way.
        std::vector<std::string> kept;
        for (const std::string& download : keep) {
            if (!resolved.empty() && (download == resolved || IsUnder(download, resolved))) {
                kept.push_back(folder + download.substr(resolved.size()));
            }
        }
        if (!DeleteDirectory(folder, kept)) {
            ok = false;
            if (stayed) {
                stayed->push_back(folder);
            }
        }
    }
    return ok;
}

}  // namespace mirel::uninstall
