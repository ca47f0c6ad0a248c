/*
 * Reads, writes and checks the uninstall record and turns an accepted one into an UninstallPlan.
 * PrepareUninstall runs the checks in order: GetInstallLocation reads the record file with
 * ReadRecordText, CheckRecord tests the named location against the disk and sorts the listed
 * files, and FolderNotRemovable tests this user's right to unlink each one. PlanUnfinishedLastStep
 * covers a program folder whose record is already gone, building the plan from the last-step file
 * with the same CheckRecord. RefusalText turns each RecordCheck into the message shown when
 * nothing was removed.
 */
#include "uninstall/uninstall_record.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>

#include "platform/win/files.h"
#include "platform/win/folders.h"
#include "platform/win/unique_fd.h"
#include "uninstall/file_routines.h"
#include "uninstall/path_checks.h"

#ifndef MIREL_INSTALL_PROGRAM_DIR
// A relative value is appended to the prefix by InstallLocationOf; an absolute one is the program
// folder whatever the prefix.
#define MIREL_INSTALL_PROGRAM_DIR "lib/mirel"
#endif

namespace mirel::uninstall {

namespace {

// Must be the first line exactly, with no trailing '\r', or the text is kDamaged.
constexpr std::string_view kHeader = "MirelUninstallRecord 1";
// The record's last line: "end=" and the number of its file lines.
constexpr std::string_view kEndKey = "end=";
// 16 << 20 bytes is 16 MiB, the cap for both the record and the last-step file.
constexpr size_t kMaxRecordBytes = 16u << 20;

// Program and data folders of the system that an install location can never
// be (every top-level folder is refused besides).
constexpr const char* kSystemFolders[] = {
    "/usr/bin",           "/usr/sbin",
    "/usr/lib",           "/usr/lib32",
    "/usr/lib64",         "/usr/libx32",
    "/usr/libexec",       "/usr/include",
    "/usr/share",         "/usr/src",
    "/usr/games",         "/usr/local",
    "/usr/local/bin",     "/usr/local/sbin",
    "/usr/local/lib",     "/usr/local/share",
    "/usr/local/include", "/usr/local/libexec",
    "/var/lib",           "/var/cache",
    "/var/log",           "/var/tmp",
    "/var/opt",           "/etc/xdg",
    "/etc/opt",           "/usr/lib/x86_64-linux-gnu",
};

bool StartsWith(std::string_view text, std::string_view start) {
    // substr clamps to the text's length, so a text shorter than `start` compares unequal and
    // gives false.
    return text.substr(0, start.size()) == start;
}

std::string HomeFolder() {
    // HOME is used only when it is absolute; otherwise the password entry's folder, or "" when
    // there is none.
    const char* home = std::getenv("HOME");
    if (home && *home == '/') {
        return home;
    }
    struct passwd* entry = getpwuid(getuid());
    return entry && entry->pw_dir ? entry->pw_dir : "";
}

// The folders whose loss would take the user's own files with it.
std::vector<std::string> UserFolders() {
    // An empty home stays in the list; IsUnsafeLocation skips empty forms.
    std::vector<std::string> folders{HomeFolder()};
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        const char* value = std::getenv(name);
        if (value && *value == '/') {
            folders.push_back(value);
        }
    }
    folders.push_back(win::GetTempSystemPath());
    return folders;
}

bool IsRegularFile(const std::string& path) {
    struct stat info;
    // lstat, so a link that bears a marker's name is not taken as the program.
    return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// True when there is nothing of that name (not when it cannot be told).
bool IsMissing(const std::string& path) {
    struct stat info;
    // errno is read only after lstat failed; any other error, such as EACCES, gives false, so the
    // path counts as present.
    return lstat(path.c_str(), &info) != 0 && errno == ENOENT;
}

// Both programs; once the removal has begun, MirelDesk may have gone.
bool HasMarkers(const std::string& folder, bool begun) {
    // Once `begun` is set only MirelDesk, the first marker, may be absent; MirelUni must still be
    // a regular file.
    for (const char* marker : kMarkerPrograms) {
        if (!IsRegularFile(folder + "/" + marker) &&
            !(begun && std::string_view(marker) == kMarkerPrograms[0])) {
            return false;
        }
    }
    return true;
}

std::string BaseName(const std::string& path) {
    // With no '/', rfind gives npos and npos + 1 wraps to 0, so the whole string is returned.
    return path.substr(path.rfind('/') + 1);
}

std::string ParentOf(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    // "/opt" gives "/" (slash at 0); "/opt/a" gives "/opt".
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Whether this user may unlink `name` from the folder: write and search
// access, and in a folder with the sticky bit only what is the user's own
// or lies in a folder of the user's. A folder on a read-only disk sets
// `readOnly`: nobody may remove from it, whoever runs the uninstaller.
bool CanRemoveFrom(const std::string& folder, const std::string& name, bool* readOnly) {
    // Both stats and the access test go through this one descriptor, so they all see the same
    // folder.
    win::UniqueFd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat folderInfo;
    struct stat fileInfo;
    if (!dir || fstat(dir.get(), &folderInfo) != 0) {
        return false;
    }
    if (fstatat(dir.get(), name.c_str(), &fileInfo, AT_SYMLINK_NOFOLLOW) != 0) {
        // A file that is already gone counts as removable; any other stat error refuses.
        return errno == ENOENT;
    }
    // AT_EACCESS tests with the effective ids, the same ones the later unlink uses.
    if (faccessat(dir.get(), ".", W_OK | X_OK, AT_EACCESS) != 0) {
        *readOnly = errno == EROFS;
        return false;
    }
    const uid_t user = geteuid();
    // Under the sticky bit only root, the file's owner or the folder's owner may unlink.
    return !(folderInfo.st_mode & S_ISVTX) || user == 0 || fileInfo.st_uid == user ||
           folderInfo.st_uid == user;
}

// A count of decimal digits without leading zeros.
std::optional<size_t> ParseCount(std::string_view digits) {
    // Nine digits at most, so count * 10 cannot overflow: "42" gives 4, then 42; "0" is accepted,
    // "007" and "" are refused.
    if (digits.empty() || digits.size() > 9 || (digits[0] == '0' && digits.size() > 1)) {
        return std::nullopt;
    }
    size_t count = 0;
    for (char digit : digits) {
        if (digit < '0' || digit > '9') {
            return std::nullopt;
        }
        count = count * 10 + static_cast<size_t>(digit - '0');
    }
    return count;
}

bool SetOnce(std::string* field, std::string_view value) {
    // A second location or prefix line, or one that is not plain and absolute, makes the whole
    // record damaged.
    if (!field->empty() || !IsPlainAbsolute(value)) {
        return false;
    }
    *field = std::string(value);
    return true;
}

bool ParseLine(std::string_view line, UninstallRecord* record) {
    // The split is at the first '=', so "file=/a=b" gives key "file" and value "/a=b".
    size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
        return false;
    }
    std::string_view key = line.substr(0, equals);
    std::string_view value = line.substr(equals + 1);
    if (key == "location") {
        // An empty value stands for the record's folder and is accepted only while no location has
        // been set.
        return value.empty() ? record->location.empty() : SetOnce(&record->location, value);
    }
    if (key == "prefix") {
        return SetOnce(&record->prefix, value);
    }
    if (key == "file" && IsPlainAbsolute(value)) {
        record->files.emplace_back(value);
        return true;
    }
    // A second "removal=begun" line is refused.
    if (key == "removal" && value == "begun" && !record->begun) {
        record->begun = true;
        return true;
    }
    if (key == "keep" && IsPlainAbsolute(value)) {
        record->keep.emplace_back(value);
        return true;
    }
    if (key == "made" && IsPlainAbsolute(value)) {
        record->made.emplace_back(value);
        return true;
    }
    // Unknown keys, and file, keep or made lines whose path is not plain, end up here.
    return false;
}

}  // namespace

RecordText ReadRecordText(std::string_view text, UninstallRecord* record) {
    // Parsed into a local so `record` is left untouched unless the text is whole.
    UninstallRecord parsed;
    size_t start = 0;
    bool first = true;
    std::optional<size_t> count;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            // A last line without its end is a record cut short.
            return first ? RecordText::kDamaged : RecordText::kCut;
        }
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (first) {
            if (line != kHeader) {
                return RecordText::kDamaged;
            }
            first = false;
            continue;
        }
        // Any line after the end line is refused, even an empty one; the end line's own '\n' ends
        // the loop instead.
        if (count) {
            return RecordText::kDamaged;  // nothing follows the end line
        }
        if (StartsWith(line, kEndKey)) {
            count = ParseCount(line.substr(kEndKey.size()));
            if (!count) {
                return RecordText::kDamaged;
            }
            continue;
        }
        // Empty lines before the end line are skipped.
        if (!line.empty() && !ParseLine(line, &parsed)) {
            return RecordText::kDamaged;
        }
    }
    // An empty text has no header.
    if (first) {
        return RecordText::kDamaged;
    }
    // No end line, or "end=42" with only 40 file lines, reads as cut short.
    if (!count || *count > parsed.files.size()) {
        return RecordText::kCut;
    }
    // "end=40" with 42 file lines is damaged, and so is a matching count without a prefix or
    // without any file.
    if (*count < parsed.files.size() || parsed.prefix.empty() || parsed.files.empty()) {
        return RecordText::kDamaged;
    }
    *record = std::move(parsed);
    return RecordText::kWhole;
}

std::string UninstallRecordText(const UninstallRecord& record) {
    // An empty location is written as "location=", which ParseLine accepts. The end line counts
    // the files, so this text reads back whole when the prefix and at least one file are set and
    // no path holds a newline.
    std::string text =
        std::string(kHeader) + "\nlocation=" + record.location + "\nprefix=" + record.prefix + "\n";
    for (const std::string& file : record.files) {
        text += "file=" + file + "\n";
    }
    if (record.begun) {
        text += "removal=begun\n";
    }
    for (const std::string& folder : record.keep) {
        text += "keep=" + folder + "\n";
    }
    for (const std::string& folder : record.made) {
        text += "made=" + folder + "\n";
    }
    return text + std::string(kEndKey) + std::to_string(record.files.size()) + "\n";
}

bool ParseUninstallRecord(std::string_view text, UninstallRecord* record) {
    // Cut and damaged texts alike give false.
    return ReadRecordText(text, record) == RecordText::kWhole;
}

bool ReadWholeRecordFile(const std::string& path, UninstallRecord* record) {
    std::string text;
    // Only ReadResult::kRead goes on to parsing; a refused or missing file gives false.
    return ReadRegularFile(path, kMaxRecordBytes, &text) == ReadResult::kRead &&
           ParseUninstallRecord(text, record);
}

bool IsUnsafeLocation(const std::string& path) {
    // An empty path, "/", a top-level folder such as "/opt", or a name without '/' past its first
    // character.
    if (path.empty() || path == "/" || path.find('/', 1) == std::string::npos) {
        return true;
    }
    for (const char* folder : kSystemFolders) {
        if (path == folder) {
            return true;
        }
    }
    // Each user folder is tested as given and as resolved. The path is unsafe when it equals one
    // or lies above one: "/home" is refused when the home folder is "/home/u".
    for (const std::string& folder : UserFolders()) {
        std::string resolved = ResolvePath(folder);
        for (const std::string& form : {folder, resolved}) {
            std::string plain = form;
            // "/home/u/" becomes "/home/u"; "/" stays as it is.
            while (plain.size() > 1 && plain.back() == '/') {
                plain.pop_back();
            }
            if (!plain.empty() && (path == plain || IsUnder(plain, path))) {
                return true;
            }
        }
    }
    return false;
}

bool IsMadeFolderOf(const UninstallRecord& record, const std::string& folder) {
    // The folder must lie in the prefix and hold at least one listed file somewhere below it.
    return IsUnder(folder, record.prefix) &&
           std::any_of(record.files.begin(), record.files.end(),
                       [&](const std::string& file) { return IsUnder(file, folder); });
}

std::string InstallLocationOf(const std::string& prefix) {
    // The default with prefix "/opt/mirel" gives "/opt/mirel/lib/mirel"; with prefix "/" it gives
    // "/lib/mirel", not "//lib/mirel".
    const std::string programDir = MIREL_INSTALL_PROGRAM_DIR;
    if (!programDir.empty() && programDir[0] == '/') {
        return programDir;
    }
    if (programDir.empty() || programDir == ".") {
        return prefix;
    }
    return (prefix == "/" ? "" : prefix) + "/" + programDir;
}

std::string FolderNotRemovable(const UninstallPlan& plan, bool* readOnly) {
    bool unused = false;
    // Binds to the caller's flag or to a local, so the loop writes one variable whether or not
    // `readOnly` was given.
    bool& onReadOnlyDisk = readOnly ? *readOnly : unused;
    onReadOnlyDisk = false;
    std::vector<std::string> files = plan.programFiles;
    files.insert(files.end(), plan.desktopFiles.begin(), plan.desktopFiles.end());
    // The record file is tested too, since the uninstall removes it with the rest.
    files.push_back(plan.recordedLocation + "/" + win::ToSystemPath(kRecordFileName));
    for (const std::string& file : files) {
        // The parent is resolved, so the rights tested are those of the folder the file really
        // lies in; an empty resolution skips the file.
        const std::string folder = ResolvePath(ParentOf(file));
        if (!folder.empty() &&
            !CanRemoveFrom(folder, file.substr(file.rfind('/') + 1), &onReadOnlyDisk)) {
            // CanRemoveFrom has already set the flag when this folder failed on EROFS.
            return folder;
        }
    }
    return "";
}

RecordCheck GetInstallLocation(const std::string& installFolder, UninstallRecord* record,
                               std::string* location) {
    // An empty install folder reads as missing, so it gives kNoRecord without touching the disk.
    const std::string folder = installFolder.empty() ? "" : ResolvePath(installFolder);
    std::string text;
    const ReadResult read = folder.empty()
                                ? ReadResult::kMissing
                                : ReadRegularFile(folder + "/" + win::ToSystemPath(kRecordFileName),
                                                  kMaxRecordBytes, &text);
    if (read == ReadResult::kMissing) {
        return RecordCheck::kNoRecord;
    }
    const RecordText parsed =
        read == ReadResult::kRefused ? RecordText::kDamaged : ReadRecordText(text, record);
    if (parsed != RecordText::kWhole) {
        return parsed == RecordText::kCut ? RecordCheck::kIncomplete : RecordCheck::kDamaged;
    }
    *location = record->location.empty() ? folder : record->location;
    return RecordCheck::kAccepted;
}

namespace {

// The checks of a whole record (or last-step file) found in `folder`
// (resolved) that names `location`, and the plan it makes; the rights to
// remove are checked apart.
RecordCheck CheckRecord(const UninstallRecord& record, const std::string& location,
                        const std::string& folder, UninstallPlan* plan, std::wstring* shown) {
    *shown = win::FromSystemPath(location);
    const std::string resolved = ResolvePath(location);
    // The location is tested as written and as resolved, so a link that leads into a system or
    // home folder is refused too.
    if (IsUnsafeLocation(location) || (!resolved.empty() && IsUnsafeLocation(resolved))) {
        return RecordCheck::kUnsafeLocation;
    }
    // The markers are looked for in the resolved folder.
    if (resolved.empty() || !HasMarkers(resolved, record.begun)) {
        return RecordCheck::kNoMarkers;
    }
    // The prefix decides which share/ entries go: only the one prefix this
    // program folder was installed into may name them.
    if (resolved != folder || location != InstallLocationOf(record.prefix)) {
        return RecordCheck::kMismatch;
    }
    UninstallPlan accepted;
    // Prefix "/" gives "/share".
    const std::string share = (record.prefix == "/" ? "" : record.prefix) + "/share";
    for (const std::string& file : record.files) {
        if (IsUnder(file, location)) {
            accepted.programFiles.push_back(file);
        } else if (IsUnder(file, share) && StartsWith(BaseName(file), "mirel-")) {
            accepted.desktopFiles.push_back(file);
        } else {
            return RecordCheck::kMismatch;
        }
    }
    accepted.location = resolved;
    accepted.recordedLocation = location;
    accepted.prefix = record.prefix;
    accepted.begun = record.begun;
    accepted.keep = record.keep;
    for (const std::string& made : record.made) {
        // One made folder that the record may not name refuses the whole record, while an unsafe
        // one is only dropped from the plan.
        if (!IsMadeFolderOf(record, made)) {
            return RecordCheck::kMismatch;
        }
        // Never one the system or the user's home needs, even when empty.
        if (!IsUnsafeLocation(made)) {
            accepted.made.push_back(made);
        }
    }
    // Resolved last, after every file has passed; the plan's comment says this is empty when the
    // share folder is missing.
    accepted.share = ResolvePath(share);
    *plan = std::move(accepted);
    return RecordCheck::kAccepted;
}

// The rest of a last step that its last-step file describes.
bool PlanFromLastStepFile(const std::string& folder, UninstallPlan* plan) {
    UninstallRecord record;
    // The last-step file is written only by a removal that has begun, so one without
    // "removal=begun" is refused.
    if (!ReadWholeRecordFile(folder + "/" + win::ToSystemPath(kLastStepFileName), &record) ||
        !record.begun) {
        return false;
    }
    std::wstring shown;
    const std::string location = record.location.empty() ? folder : record.location;
    // The message location from CheckRecord is not used here.
    return CheckRecord(record, location, folder, plan, &shown) == RecordCheck::kAccepted;
}

// A last-step file that is there but is no whole record: the step it
// describes cannot be finished, and the refusal names that file rather than
// the record that is gone. `shown` gets its path.
bool LastStepFileDamaged(const std::string& installFolder, std::wstring* shown) {
    const std::string folder = installFolder.empty() ? "" : ResolvePath(installFolder);
    if (folder.empty()) {
        return false;
    }
    const std::string path = folder + "/" + win::ToSystemPath(kLastStepFileName);
    std::string text;
    UninstallRecord record;
    const ReadResult read = ReadRegularFile(path, kMaxRecordBytes, &text);
    // Only a missing file or a whole record counts as not damaged; a refused read or a cut or
    // damaged text counts as damaged.
    if (read == ReadResult::kMissing ||
        (read == ReadResult::kRead && ReadRecordText(text, &record) == RecordText::kWhole)) {
        return false;
    }
    *shown = win::FromSystemPath(path);
    return true;
}

}  // namespace

RecordCheck PrepareUninstall(const std::string& installFolder, UninstallPlan* plan,
                             std::wstring* shown) {
    *shown = win::FromSystemPath(installFolder);
    UninstallRecord record;
    std::string location;
    const RecordCheck found = GetInstallLocation(installFolder, &record, &location);
    // The last-step file is looked at only when no record exists.
    if (found == RecordCheck::kNoRecord && LastStepFileDamaged(installFolder, shown)) {
        return RecordCheck::kLastStepDamaged;
    }
    if (found != RecordCheck::kAccepted) {
        return found;
    }
    UninstallPlan accepted;
    const RecordCheck checked =
        CheckRecord(record, location, ResolvePath(installFolder), &accepted, shown);
    if (checked != RecordCheck::kAccepted) {
        return checked;
    }
    bool readOnly = false;
    // The rights to remove are tested only after the record has passed every other check.
    const std::string locked = FolderNotRemovable(accepted, &readOnly);
    if (!locked.empty()) {
        *shown = win::FromSystemPath(locked);
        return readOnly ? RecordCheck::kReadOnly : RecordCheck::kNotPermitted;
    }
    *plan = std::move(accepted);
    return RecordCheck::kAccepted;
}

bool PlanUnfinishedLastStep(const std::string& installFolder, UninstallPlan* plan) {
    const std::string folder = installFolder.empty() ? "" : ResolvePath(installFolder);
    // Only a resolved folder that is not unsafe qualifies, with no record and no MirelDesk (both
    // truly absent, not merely unreadable) and MirelUni present as a regular file.
    if (folder.empty() || IsUnsafeLocation(folder) ||
        !IsMissing(folder + "/" + win::ToSystemPath(kRecordFileName)) ||
        !IsMissing(folder + "/" + kMarkerPrograms[0]) ||
        !IsRegularFile(folder + "/" + kMarkerPrograms[1])) {
        return false;
    }
    return PlanFromLastStepFile(folder, plan);
}

std::wstring RefusalText(RecordCheck check, const std::wstring& location) {
    // Each message opens with `head` and states through `tail` that no file was removed.
    const std::wstring head = L"无法卸载MirelDesk：";
    const std::wstring tail = L"没有删除任何文件。";
    switch (check) {
        case RecordCheck::kAccepted:
            return L"";
        case RecordCheck::kNoRecord:
            return head + L"在“" + location + L"”中找不到卸载记录，" + tail;
        case RecordCheck::kDamaged:
            return head + L"卸载记录已损坏，" + tail;
        case RecordCheck::kIncomplete:
            return head + L"卸载记录不完整（安装可能没有完成），" + tail +
                   L"请重新安装MirelDesk，然后再卸载。";
        case RecordCheck::kUnsafeLocation:
            return head + L"安装位置“" + location + L"”是系统文件夹或主文件夹，" + tail;
        case RecordCheck::kNoMarkers:
            return head + L"安装位置“" + location + L"”中没有MirelDesk的程序，" + tail;
        case RecordCheck::kMismatch:
            return head + L"卸载记录与安装位置“" + location + L"”不符，" + tail;
        case RecordCheck::kNotPermitted:
            return head + L"您没有权限删除“" + location +
                   L"”中的文件，请以安装MirelDesk的用户（该文件夹的所有者）运行卸载程序，" + tail;
        case RecordCheck::kReadOnly:
            return head + L"“" + location + L"”所在的磁盘或文件夹是只读的，" + tail +
                   L"请将其改为可写后再卸载。";
        case RecordCheck::kLastStepDamaged:
            return head + L"找不到卸载记录，卸载最后一步的记录文件“" + location + L"”已损坏，" +
                   tail;
    }
    // Reached only for a value outside the enum's named members.
    return L"";
}

}  // namespace mirel::uninstall
