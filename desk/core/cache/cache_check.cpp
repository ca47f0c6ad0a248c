/*
 * Decides at start whether to empty the embedded browser's data folder, and does it with every
 * deletion logged. CheckAndClean runs the steps in order: Prepare empties the update folder and
 * makes the tmp folder, FetchServiceVersionFile downloads the service's file into tmp,
 * CleaningNeeded reads both files into the m_ fields, and CleanBrowserFolder opens the day's run
 * log, deletes recursively through DeleteFilesIn and records the new cache version. Each log write
 * is built from m_RunLogRecord, which SetRunLogRecord refills first, and goes as UTF-16LE through
 * one descriptor that CloseRunLog or the destructor releases.
 */
#include "desk/core/cache/cache_check.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <memory>

#include "common/net/file_downloader.h"
#include "common/net/http_request.h"
#include "common/net/service_root.h"
#include "common/sysutil/app_folders.h"
#include "common/sysutil/system_info.h"
#include "platform/win/codepage.h"
#include "platform/win/files.h"
#include "platform/win/folders.h"
#include "platform/win/profile.h"

namespace mirel {

namespace {

// The browser runtime's start waits for the version file at most this long:
// a service that is silent or slower is a failed fetch, which cleans and
// leaves the file to the background job.
constexpr long kFetchConnectSeconds = 3;
constexpr long kFetchTotalSeconds = 4;
// The version file holds a few short keys; a reply of more is no version file.
constexpr std::uint64_t kVersionFileMaxBytes = 64 * 1024;
// Longer values are cut, not refused: a 300-character value keeps its first 259.
constexpr size_t kMaxVersionText = 259;
// The top folder is depth 0; a folder at depth 129 is opened and left untouched, with false.
constexpr int kMaxFolderDepth = 128;

const std::wstring kCrLf = L"\r\n";
// 77 '=' followed by CR LF; the stars line gets its CR LF where it is used.
const std::wstring kSeparator = std::wstring(77, L'=') + kCrLf;
const std::wstring kStars = std::wstring(77, L'*');
const std::wstring kDeletedText = L"操作描述:DeleteFile 函数文件操作返回值 1: 操作成功完成。";

// Lets unique_ptr close the listing on every return of DeleteFilesIn.
struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

// A missing key or file gives an empty text.
std::wstring ReadVersionKey(const wchar_t* section, const wchar_t* key, const std::wstring& path) {
    std::wstring text = win::GetPrivateProfileString(section, key, nullptr, path);
    if (text.size() > kMaxVersionText) {
        text.resize(kMaxVersionText);
    }
    return text;
}

// 7 gives "07", 12 gives "12".
std::wstring TwoDigits(int value) {
    return (value < 10 ? L"0" : L"") + std::to_wstring(value);
}

// tm counts years from 1900 and months from 0, hence +1900 and +1; the result is always 19
// characters, "YYYY-MM-DD hh:mm:ss".
std::wstring FormatDateTime(const std::tm& t) {
    return std::to_wstring(t.tm_year + 1900) + L"-" + TwoDigits(t.tm_mon + 1) + L"-" +
           TwoDigits(t.tm_mday) + L" " + TwoDigits(t.tm_hour) + L":" + TwoDigits(t.tm_min) + L":" +
           TwoDigits(t.tm_sec);
}

// Matched by name at any depth, so "Local Storage/Cookies" is kept as well.
bool IsKeptCookieFile(const std::string& name) {
    return name == "Cookies" || name == "Cookies-journal";
}

// The folder of the saved sign-in (the session file), inside the browser
// folder but no part of the cache.
std::string SessionFolder() {
    // Compared for equality with the paths DeleteFilesIn builds as base + name, which carry no
    // trailing slash.
    return win::ToSystemPath(GetAppDataDir() + L"/main/userinfo/Temp");
}

}  // namespace

// Releases the run log if CleanBrowserFolder never reached CloseRunLog.
BrowserCacheCheck::~BrowserCacheCheck() {
    CloseRunLog();
}

void BrowserCacheCheck::ReadClientVersionFiles(const std::wstring& localFile,
                                               const std::wstring& serviceFile) {
    // The service's cache version is read from [cachedel], the local one from version1 of
    // [version]; the texts feed the log and the parsed numbers feed the comparison.
    m_ServerCacheVersion = ReadVersionKey(L"cachedel", L"version", serviceFile);
    m_LocalCacheVersion = ReadVersionKey(L"version", L"version1", localFile);
    m_ServerClientVersion = ReadVersionKey(L"version", L"version", serviceFile);
    m_LocalClientVersion = ReadVersionKey(L"version", L"version", localFile);
    m_ServerCacheNumber = ParseVersion(m_ServerCacheVersion);
    m_LocalCacheNumber = ParseVersion(m_LocalCacheVersion);
}

// Writes m_ServerCacheVersion as last read, so ReadClientVersionFiles must have run first.
bool BrowserCacheCheck::WriteClientCacheVersion(const std::wstring& localFile) {
    return win::WritePrivateProfileString(L"version", L"version1", m_ServerCacheVersion.c_str(),
                                          localFile);
}

bool BrowserCacheCheck::DeleteFolderFiles(const std::wstring& pattern, bool deleteCookieFiles,
                                          bool writeLog) {
    // Only the first logged call records its pattern; recursive calls leave it alone, and
    // CleanBrowserFolder clears it beforehand.
    if (writeLog && m_CleanTopPattern.empty()) {
        m_CleanTopPattern = pattern;
    }
    std::wstring folder = pattern.substr(0, pattern.find(L'*'));
    return DeleteFilesIn(win::ToSystemPath(folder), pattern, deleteCookieFiles, writeLog, 0);
}

bool BrowserCacheCheck::DeleteFilesIn(const std::string& folder, const std::wstring& widePattern,
                                      bool deleteCookieFiles, bool writeLog, int depth) {
    std::unique_ptr<DIR, DirCloser> listing(opendir(folder.c_str()));
    // The depth is checked after opening, so the listing is still closed by the unique_ptr.
    if (!listing || depth > kMaxFolderDepth) {
        return false;
    }
    // Gives base exactly one trailing slash, so every entry path is base + name.
    const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    const std::wstring wide_base = win::FromSystemPath(base);
    const std::string session = SessionFolder();
    while (dirent* entry = readdir(listing.get())) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        std::string path = base + name;
        struct stat info;
        // lstat does not follow links, so a link to a folder is unlinked, never entered.
        if (lstat(path.c_str(), &info) != 0) {
            continue;  // gone meanwhile
        }
        if (S_ISDIR(info.st_mode)) {
            if (path != session) {
                DeleteFilesIn(path, wide_base + win::FromSystemPath(name) + L"/*",
                              deleteCookieFiles, writeLog, depth + 1);
            }
            continue;
        }
        // Prepare passes deleteCookieFiles set and writeLog clear, so the update folder loses its
        // cookie files too and nothing is logged.
        if (writeLog && !deleteCookieFiles && IsKeptCookieFile(name)) {
            continue;
        }
        // A symbolic link is removed itself; what it points to is no part
        // of the folder.
        bool deleted = unlink(path.c_str()) == 0;
        // Sets the last-error value from errno so that DescribeDeleteResult, reached through
        // LogDeletion next, can name the failure.
        win::SetLastError(deleted ? win::ERROR_SUCCESS : win::ErrorFromErrno(errno));
        if (writeLog) {
            LogDeletion(wide_base + win::FromSystemPath(name), deleted);
        }
    }
    // Reached when the top call ends, after all its subfolders, so the closing lines come last in
    // the log.
    if (writeLog && widePattern == m_CleanTopPattern) {
        m_CacheCleanDone = true;
        SetRunLogRecord(widePattern, m_LocalCacheVersion, m_ServerCacheVersion,
                        m_ServerClientVersion, m_LocalClientVersion, L"");
        WriteRunLogEntry(false);
    }
    return true;
}

void BrowserCacheCheck::LogDeletion(const std::wstring& path, bool deleted) {
    SetRunLogRecord(path, m_LocalCacheVersion, m_ServerCacheVersion, m_ServerClientVersion,
                    m_LocalClientVersion, DescribeDeleteResult(deleted));
    WriteRunLogEntry(true);
}

bool BrowserCacheCheck::OpenRunLog(const std::wstring& logPath, bool exists) {
    CloseRunLog();
    std::string path = win::ToSystemPath(logPath);
    // An existing log is appended to. A new one is created exclusively, so a file appearing after
    // RunLogFileExists makes the open fail and the cleaning runs unlogged.
    int flags = O_WRONLY | O_CLOEXEC | (exists ? O_APPEND : O_CREAT | O_EXCL);
    m_RunLogFile = open(path.c_str(), flags, 0644);
    return m_RunLogFile >= 0;
}

void BrowserCacheCheck::CloseRunLog() {
    if (m_RunLogFile >= 0) {
        close(m_RunLogFile);
        m_RunLogFile = -1;
    }
}

void BrowserCacheCheck::SetRunLogRecord(const std::wstring& path,
                                        const std::wstring& localCacheVersion,
                                        const std::wstring& serverCacheVersion,
                                        const std::wstring& serverClientVersion,
                                        const std::wstring& localClientVersion,
                                        const std::wstring& description) {
    m_RunLogRecord.time = RunLogTimeText();
    m_RunLogRecord.path = path;
    m_RunLogRecord.localCacheVersion = localCacheVersion;
    m_RunLogRecord.serverCacheVersion = serverCacheVersion;
    m_RunLogRecord.serverClientVersion = serverClientVersion;
    m_RunLogRecord.localClientVersion = localClientVersion;
    m_RunLogRecord.description = description;
}

bool BrowserCacheCheck::WriteLogText(const std::wstring& text) {
    if (m_RunLogFile < 0) {
        return false;
    }
    // The header's leading U+FEFF encodes as FF FE, giving each new file one byte-order mark.
    std::string bytes = win::WideToUtf16Le(text);
    size_t done = 0;
    // A write may take fewer bytes, so the loop sends the rest; it retries EINTR and gives false
    // on any other error or a zero count.
    while (done < bytes.size()) {
        ssize_t n = write(m_RunLogFile, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool BrowserCacheCheck::WriteRunLogHeader(bool exists) {
    if (m_RunLogFile < 0) {
        return false;
    }
    const RunLogRecord& r = m_RunLogRecord;
    std::wstring text;
    // Only a new file gets the mark, the separator and the OS version; an appended header starts
    // with just the time.
    if (exists) {
        text = RunLogTimeText() + kCrLf;
    } else {
        text = L"\xFEFF" + kSeparator + L"系统版本:" + GetOsVersionText() + L"  " + r.time + kCrLf;
    }
    text += kStars + kCrLf;
    text += L"服务器版本:" + r.serverClientVersion + L"  " + L"本地客户端版本:" +
            r.localClientVersion + kCrLf;
    text += kStars + kCrLf;
    text += L"服务器Cache版本:" + r.serverCacheVersion + L"  " + L"客户端Cache版本:" +
            r.localCacheVersion + kCrLf;
    text += kSeparator;
    return WriteLogText(text);
}

bool BrowserCacheCheck::WriteRunLogEntry(bool withDeletion) {
    if (m_RunLogFile < 0) {
        return false;
    }
    const RunLogRecord& r = m_RunLogRecord;
    std::wstring text;
    if (withDeletion) {
        text += L"INFO：正在删除文件\"" + r.path + L"\"" + kCrLf;
        text += kStars + kCrLf;
        text += L"操作描述:" + r.description + kStars + kCrLf;
        text += kSeparator;
    }
    if (m_CacheCleanDone) {
        text += L"路径\"" + GetAppDataDir() + L"/main/\"中的文件已经全部成功删除完毕!" + kCrLf;
        text += kStars + kCrLf;
        text += RunLogTimeText() + kCrLf;
        text += kSeparator + kSeparator + kSeparator;
    }
    // Text stays empty only when neither block applies, which counts as written.
    return text.empty() || WriteLogText(text);
}

bool BrowserCacheCheck::Run(HttpFileDownloader& downloader) {
    // Never set, so the fetch cannot end in kStopped.
    const std::atomic<bool> never_stopped{false};
    const Outcome outcome = CheckAndClean(never_stopped);
    if (outcome.fetch == FetchResult::kFailed) {
        QueueBackgroundFetch(downloader);
    }
    return outcome.cleaned;
}

BrowserCacheCheck::Outcome BrowserCacheCheck::CheckAndClean(const std::atomic<bool>& stop) {
    Prepare();
    const FetchResult fetched = FetchServiceVersionFile(stop);
    if (fetched == FetchResult::kStopped) {
        // A stopped fetch leaves both version files unread and nothing deleted.
        return {fetched, false};
    }
    const bool failed = fetched == FetchResult::kFailed;
    // && short-circuits: CleanBrowserFolder runs only when cleaning is needed.
    return {fetched, CleaningNeeded(failed) && CleanBrowserFolder()};
}

void BrowserCacheCheck::Prepare() {
    if (GetAppDataDir().empty()) {
        InitAppDataDir();
    }
    const std::wstring data = GetAppDataDir();
    // The update folder is emptied at every start, whatever the versions.
    DeleteFolderFiles(data + L"/update/*", true, false);
    if (!FolderExists(data + L"/tmp")) {
        win::CreateDirectoryTree(data + L"/tmp/");
    }
}

BrowserCacheCheck::FetchResult BrowserCacheCheck::FetchServiceVersionFile(
    const std::atomic<bool>& stop) {
    DownloadLimits limits;
    limits.max_bytes = kVersionFileMaxBytes;
    // Fetched again at every start, on the way to the browser runtime: a
    // busy disk's flush (hundreds of milliseconds) would hold up the window.
    limits.durable = false;
    const int result =
        DownloadUrlToFileUnlessStopped(ServiceVersionUrl(), win::ToSystemPath(ServiceVersionFile()),
                                       kFetchConnectSeconds, kFetchTotalSeconds, stop, limits);
    // 0 means the file was stored.
    if (result == 0) {
        return FetchResult::kAnswered;
    }
    // stop is read after the call, so a failure while stop is set reports kStopped.
    return stop ? FetchResult::kStopped : FetchResult::kFailed;
}

bool BrowserCacheCheck::CleaningNeeded(bool fetchFailed) {
    ReadClientVersionFiles(LocalVersionFile(), ServiceVersionFile());
    return fetchFailed || IsVersionGreater(m_ServerCacheNumber, m_LocalCacheNumber);
}

bool BrowserCacheCheck::CleanBrowserFolder() {
    const std::wstring data = GetAppDataDir();
    const std::wstring log_folder = data + L"/RunLog/";
    if (!FolderExists(data + L"/RunLog")) {
        win::CreateDirectoryTree(log_folder);
    }
    const std::wstring log_path = log_folder + RunLogFileName();
    const bool exists = RunLogFileExists(log_path);
    // If the log cannot be opened, for instance when a file sits where RunLog belongs, the
    // cleaning still goes on, since every write returns false on descriptor -1.
    if (OpenRunLog(log_path, exists)) {
        SetRunLogRecord(L"", m_LocalCacheVersion, m_ServerCacheVersion, m_ServerClientVersion,
                        m_LocalClientVersion, L"");
        WriteRunLogHeader(exists);
    }
    // Resets the state so the next DeleteFolderFiles call is the one whose end writes the closing
    // entry.
    m_CleanTopPattern.clear();
    m_CacheCleanDone = false;
    // True only when the main folder could be listed; a missing folder gives false, and no version
    // is recorded.
    bool cleaned = DeleteFolderFiles(data + L"/main/*", false, true);
    // Only a real version is recorded: an empty or broken one would either
    // clean at every start or hide the next cache version.
    if (cleaned && IsVersionText(m_ServerCacheVersion)) {
        WriteClientCacheVersion(LocalVersionFile());
    }
    CloseRunLog();
    return cleaned;
}

void BrowserCacheCheck::QueueBackgroundFetch(HttpFileDownloader& downloader) {
    // A later start may find the file this background job fetches.
    downloader.SetExpectedSize(std::trunc(downloader.GetRemoteVersionFileSize()));
    downloader.QueueDownloadJob(ServiceVersionUrl(), win::ToSystemPath(GetAppDataDir() + L"/tmp/"),
                                kVersionFileMaxBytes);
}

std::wstring BrowserCacheCheck::LocalVersionFile() {
    return win::GetModuleFolder() + L"/config/clientversion.ini";
}

std::wstring BrowserCacheCheck::ServiceVersionFile() {
    // The same tmp folder Prepare creates and the background job downloads into.
    return GetAppDataDir() + L"/tmp/clientversion.ini";
}

std::string BrowserCacheCheck::ServiceVersionUrl() {
    return ServiceRoot() + kVersionFilePath;
}

bool CheckBrowserCache(HttpFileDownloader& background) {
    BrowserCacheCheck check;
    return check.Run(background);
}

std::wstring RunLogFileName() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    // The first 10 characters are "YYYY-MM-DD", so there is one file per UTC day.
    return FormatDateTime(utc).substr(0, 10) + L".log";
}

bool RunLogFileExists(const std::wstring& logPath) {
    return win::PathFileExists(logPath);
}

std::wstring RunLogTimeText() {
    // Adding 8 h and reading the result as UTC gives UTC+8 wall time: 20:00 UTC reads as 04:00 of
    // the next day, while the file name keeps the UTC date.
    std::time_t now = std::time(nullptr) + 8 * 3600;
    std::tm china{};
    gmtime_r(&now, &china);
    return FormatDateTime(china);
}

std::wstring DescribeDeleteResult(bool deleted) {
    // Reads the code DeleteFilesIn set just before; ERROR_NO_MORE_FILES also gets the success
    // text.
    win::DWORD code = win::GetLastError();
    if (deleted || code == win::ERROR_NO_MORE_FILES) {
        return kDeletedText;
    }
    return L"DeleteFile 函数文件操作失败,GetLastError返回值 " + std::to_wstring(code) + L": " +
           SystemErrorMessage(code);
}

std::wstring SystemErrorMessage(win::DWORD code) {
    static const struct {
        win::DWORD code;
        const wchar_t* text;
    } kMessages[] = {
        {win::ERROR_SUCCESS, L"操作成功完成。\r\n"},
        {win::ERROR_FILE_NOT_FOUND, L"系统找不到指定的文件。\r\n"},
        {win::ERROR_PATH_NOT_FOUND, L"系统找不到指定的路径。\r\n"},
        {win::ERROR_ACCESS_DENIED, L"拒绝访问。\r\n"},
        {win::ERROR_WRITE_PROTECT, L"介质受写入保护。\r\n"},
        {win::ERROR_SHARING_VIOLATION, L"另一个程序正在使用此文件，进程无法访问。\r\n"},
        {win::ERROR_LOCK_VIOLATION, L"另一个程序已锁定文件的一部分，进程无法访问。\r\n"},
        {win::ERROR_FILENAME_EXCED_RANGE, L"文件名或扩展名太长。\r\n"},
    };
    // Checks the eight listed codes in turn; any other code gives the unknown-error text, and
    // every text ends in CR LF.
    for (const auto& message : kMessages) {
        if (message.code == code) {
            return message.text;
        }
    }
    return L"未知错误。\r\n";
}

}  // namespace mirel
