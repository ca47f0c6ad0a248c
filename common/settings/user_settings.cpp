/*
 * Reads and writes one INI settings file. Every getter goes through Value, which holds m_FileMutex
 * while Current re-parses the file only when its stat stamp changed, so reads between saves use
 * the cached document. Setters and Save build profile entries and pass them to Write, which checks
 * that each value reads back as written before one profile write of the whole set, and logs any
 * refusal. The run's download folder is cached under m_Mutex, apart from the file;
 * GetDownloadFolder takes m_Mutex and then m_FileMutex.
 */
#include "common/settings/user_settings.h"

#include <sys/stat.h>

#include <cerrno>
#include <cwchar>
#include <utility>
#include <vector>

#include "common/logger/logger.h"
#include "common/settings/autorun.h"
#include "common/settings/settings_file.h"
#include "common/sysutil/download_folder.h"
#include "platform/win/files.h"
#include "platform/win/profile.h"

namespace {

// Characters of [DownLoadSettings] DefaultFolder that are kept; a longer saved value is cut to
// this length before its existence is checked.
constexpr size_t kMaxFolderLength = 260;

// The folder of a file, made private to the user when it is new: the
// settings tell what the user does.
bool MakePrivateFolderOf(const std::wstring& path) {
    // With "/home/u/.config/Mirel/config.ini", folder is "/home/u/.config/Mirel" and parent is the
    // slash before "Mirel": "/home/u/.config" is made as a tree, and only "Mirel" itself gets mode
    // 0700.
    const size_t slash = path.rfind(L'/');
    // A bare file name, or a file directly under "/", has no folder to make.
    if (slash == std::wstring::npos || slash == 0) {
        return true;
    }
    const std::wstring folder = path.substr(0, slash);
    const size_t parent = folder.rfind(L'/');
    if (parent != std::wstring::npos && parent > 0 &&
        !win::CreateDirectoryTree(folder.substr(0, parent))) {
        return false;
    }
    std::string target = win::ToSystemPath(folder);
    // An existing folder counts as success and keeps its mode; only a new one is made 0700.
    if (mkdir(target.c_str(), 0700) == 0 || errno == EEXIST) {
        return true;
    }
    // Callers read the failure through win::GetLastError, so errno is carried over into it.
    win::SetLastError(win::ErrorFromErrno(errno));
    return false;
}

}  // namespace

UserSettings::UserSettings(std::wstring path) : m_Path(std::move(path)) {}

const win::ini::Document& UserSettings::Current() const {
    // All -1 stands for no file: a file that stays missing compares equal to m_Stamp and is not
    // read again.
    std::array<long long, 5> stamp{-1, -1, -1, -1, -1};
    struct stat info;
    const std::string path = win::ToSystemPath(m_Path);
    if (!path.empty() && stat(path.c_str(), &info) == 0) {
        stamp = {static_cast<long long>(info.st_dev), static_cast<long long>(info.st_ino),
                 static_cast<long long>(info.st_size), static_cast<long long>(info.st_mtim.tv_sec),
                 static_cast<long long>(info.st_mtim.tv_nsec)};
    }
    // Device and inode catch a file replaced by rename even when its size and time match.
    if (m_Read && stamp == m_Stamp) {
        return m_Document;
    }
    m_Read = true;
    m_Stamp = stamp;
    std::string bytes;
    // Any failed read, missing or too large, leaves bytes empty, so the parse gives an empty
    // document and each getter falls back to its default; only the size case is logged.
    if (!win::ReadWholeFile(m_Path, &bytes, kMaxSettingsFileBytes)) {
        bytes.clear();
        if (win::GetLastError() == win::ERROR_FILE_TOO_LARGE) {
            LogWarn(GetLogger(L"MirelDesk"),
                    L"%ls is larger than %llu bytes: left alone, the default settings are used",
                    m_Path.c_str(), static_cast<unsigned long long>(kMaxSettingsFileBytes));
        }
    }
    m_Document = win::ini::Document::Parse(bytes);
    return m_Document;
}

std::optional<std::wstring> UserSettings::Value(const wchar_t* section, const wchar_t* key) const {
    // Held for the whole lookup, because Current may replace m_Document behind the reference it
    // returns.
    std::lock_guard<std::mutex> lock(m_FileMutex);
    return Current().Get(section, key);
}

int UserSettings::IntValue(const wchar_t* section, const wchar_t* key, int def) const {
    const std::optional<std::wstring> value = Value(section, key);
    // A missing key gives def; a present one, even an empty one, goes to win::ProfileIntFromText.
    return value ? win::ProfileIntFromText(*value) : def;
}

bool UserSettings::AutoRun() const {
    return IsAutoRunSet();
}

int UserSettings::CloseButtonType() const {
    return IntValue(L"CloseButtonSetting", L"Type", 0);
}

int UserSettings::UpdateHint() const {
    return IntValue(L"UpdateSettings", L"UpdateHint", 0);
}

int UserSettings::FirstRunCount() const {
    return IntValue(L"FirstRun", L"FirstTime", 0);
}

bool UserSettings::ReadSkipHomeFlag() const {
    // Any value other than exactly 1, such as 2 or a missing key, reads as false.
    return IntValue(L"SetSkipHomeUrl", L"MSCTHtml", 0) == 1;
}

int UserSettings::TabClickInterval() const {
    // A missing key reads as "2"; wcstol stops at the first non-digit, so "3s" gives 3 and "abc"
    // gives 0.
    const std::wstring interval = Value(L"ClickedTime", L"Time").value_or(L"2");
    return static_cast<int>(std::wcstol(interval.c_str(), nullptr, 10));
}

std::wstring UserSettings::GetDownloadFolder() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Once filled, the cached folder wins over the file for the rest of the run, even after Save
    // writes another folder.
    if (m_RunFolder) {
        return *m_RunFolder;
    }
    std::wstring folder = Value(L"DownLoadSettings", L"DefaultFolder").value_or(L"");
    if (folder.size() > kMaxFolderLength) {
        folder.resize(kMaxFolderLength);
    }
    // An empty value or a folder that no longer exists falls back to DefaultDownloadFolder, and
    // that fallback is what gets cached.
    if (folder.empty() || !win::PathFileExists(folder)) {
        folder = DefaultDownloadFolder();
    }
    m_RunFolder = folder;
    return folder;
}

bool UserSettings::SetFirstRunCount(int count) {
    return Write(L"FirstRun", L"FirstTime", std::to_wstring(count));
}

bool UserSettings::SetSkipHome(bool skip) {
    return Write(L"SetSkipHomeUrl", L"MSCTHtml", skip ? L"1" : L"0");
}

void UserSettings::SetDownloadFolder(const std::wstring& folder) {
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_RunFolder = folder;
    }
    // m_Mutex is released before Tell, so a listener that calls GetDownloadFolder does not wait on
    // it.
    m_Listeners.Tell();
}

bool UserSettings::Save(const SettingsValues& values, const std::wstring& folder, unsigned keys) {
    std::vector<win::ProfileEntry> entries;
    if (keys & kAutoRunKey) {
        entries.push_back({L"StartupSettings", L"AutoRun", std::to_wstring(values.autorun)});
    }
    // A folder that is not savable is skipped without an error, while the other asked-for keys are
    // still written.
    if ((keys & kFolderKey) && IsSavableDownloadFolder(folder)) {
        entries.push_back({L"DownLoadSettings", L"DefaultFolder", folder});
    }
    if (keys & kCloseKey) {
        entries.push_back({L"CloseButtonSetting", L"Type", std::to_wstring(values.close_type)});
    }
    if (keys & kUpdateHintKey) {
        entries.push_back({L"UpdateSettings", L"UpdateHint", std::to_wstring(values.update_hint)});
    }
    // With nothing to write (keys 0, or only an unsavable folder) the save counts as done without
    // touching the file.
    const bool ok = entries.empty() || Write(entries);
    // Saved around Tell because listeners may set the last error, and the caller reads why Write
    // failed.
    const win::DWORD error = win::GetLastError();
    m_Listeners.Tell();
    win::SetLastError(error);
    return ok;
}

UserSettings::Subscription UserSettings::Listen(Listener listener) {
    return m_Listeners.Add(std::move(listener));
}

bool UserSettings::Write(const wchar_t* section, const wchar_t* key, const std::wstring& value) {
    return Write({{section, key, value}});
}

bool UserSettings::Write(const std::vector<win::ProfileEntry>& entries) {
    // Each value as it reads back: the profile reading takes blanks and a
    // pair of quotes off a value's ends, so such a value goes in quotes.
    std::vector<win::ProfileEntry> written;
    std::wstring unwritable;
    for (const win::ProfileEntry& entry : entries) {
        // The first value with no form that reads back stops the loop before anything is written,
        // so the file stays as it was.
        std::optional<std::wstring> text = win::ini::ValueReadBackAsWritten(entry.value);
        if (!text) {
            unwritable = L"[" + entry.section + L"] " + entry.key;
            break;
        }
        written.push_back({entry.section, entry.key, std::move(*text)});
    }
    if (!unwritable.empty()) {
        LogError(GetLogger(L"MirelDesk"),
                 L"%ls not written: its value holds what no line of %ls keeps as it is (a line "
                 L"break, or what is no character); the file keeps what it had",
                 unwritable.c_str(), m_Path.c_str());
        win::SetLastError(win::ERROR_INVALID_PARAMETER);
        return false;
    }
    // The folder above the file is made first; a failure there skips the write and is logged like
    // a write error.
    if (MakePrivateFolderOf(m_Path) &&
        win::WritePrivateProfileStrings(written, m_Path, kMaxSettingsFileBytes)) {
        return true;
    }
    const win::DWORD error = win::GetLastError();
    std::wstring names;
    // Names every requested entry for the log, as "[FirstRun] FirstTime, [SetSkipHomeUrl]
    // MSCTHtml".
    for (const win::ProfileEntry& entry : entries) {
        names += (names.empty() ? L"[" : L", [") + entry.section + L"] " + entry.key;
    }
    if (error == win::ERROR_FILE_TOO_LARGE) {
        LogError(GetLogger(L"MirelDesk"),
                 L"%ls not written: %ls would be larger than %llu bytes, the size it is read at; "
                 L"the file keeps what it had",
                 names.c_str(), m_Path.c_str(),
                 static_cast<unsigned long long>(kMaxSettingsFileBytes));
    } else {
        LogError(GetLogger(L"MirelDesk"),
                 L"%ls cannot be written to %ls (error %u); the file keeps what it had",
                 names.c_str(), m_Path.c_str(), static_cast<unsigned>(error));
    }
    // The logging may change the last error, so it is put back for the caller.
    win::SetLastError(error);
    return false;
}
