#pragma once

#include <atomic>
#include <string>

#include "desk/core/cache/version.h"
#include "platform/win/last_error.h"

namespace mirel {

class HttpFileDownloader;

// The texts of one run-log entry.
struct RunLogRecord {
    std::wstring time;
    std::wstring path;
    std::wstring description;
    std::wstring serverCacheVersion;
    std::wstring localCacheVersion;
    std::wstring localClientVersion;
    std::wstring serverClientVersion;
};

// The start-up check of the embedded browser's cache: fetches the service's
// version file and, when the service's cache version is newer than the one
// of the last cleaning or the fetch failed, deletes the browser folder's
// files (the cookie database and the saved sign-in excepted), recording each
// deletion in the day's run log. Runs once, in the first instance, before
// the browser runtime starts.
class BrowserCacheCheck {
public:
    BrowserCacheCheck() = default;
    ~BrowserCacheCheck();
    BrowserCacheCheck(const BrowserCacheCheck&) = delete;
    BrowserCacheCheck& operator=(const BrowserCacheCheck&) = delete;

    // The whole check, waiting for the service's version file (a few
    // seconds at most). True when the browser folder was cleaned. A failed
    // fetch of the version file is queued on `background`.
    bool Run(HttpFileDownloader& background);

    enum class FetchResult { kAnswered, kFailed, kStopped };
    struct Outcome {
        FetchResult fetch;
        bool cleaned;
    };
    // The check up to its cleaning, all of it before the browser runtime
    // starts: empties the update folder, fetches the service's version file
    // (a fetch that outlasts its bound has failed) and cleans the browser
    // folder when the versions or a failed fetch call for it. `stop` ends
    // the fetch (kStopped), and nothing is cleaned then.
    Outcome CheckAndClean(const std::atomic<bool>& stop);

    // Empties the update folder and makes the folder the version file goes to.
    void Prepare();
    // Fetches the service's version file; `stop` ends it (kStopped).
    FetchResult FetchServiceVersionFile(const std::atomic<bool>& stop);
    // Reads both version files: true when the service's cache version is
    // newer than that of the last cleaning, or the fetch failed.
    bool CleaningNeeded(bool fetchFailed);
    // Deletes the browser folder's files, logged, and records the service's
    // cache version when the folder could be listed. True when cleaned.
    bool CleanBrowserFolder();
    // Asks the service for the file's size and queues its fetch on the
    // background downloader, for a later start.
    void QueueBackgroundFetch(HttpFileDownloader& downloader);

    // Reads the client and cache versions of the local version file and of
    // the service's copy (missing keys or files read as empty texts).
    void ReadClientVersionFiles(const std::wstring& localFile, const std::wstring& serviceFile);
    // Records the service's cache version as the one of this cleaning.
    bool WriteClientCacheVersion(const std::wstring& localFile);
    // Deletes every file below the folder of the pattern (a folder path and
    // "/*"); folders stay. Symbolic links are removed, never followed. With
    // writeLog set and deleteCookieFiles clear, "Cookies" and
    // "Cookies-journal" stay and every deletion is logged. The saved sign-in's
    // folder is never entered. False when the folder cannot be listed.
    bool DeleteFolderFiles(const std::wstring& pattern, bool deleteCookieFiles, bool writeLog);

    bool OpenRunLog(const std::wstring& logPath, bool exists);
    void CloseRunLog();
    void SetRunLogRecord(const std::wstring& path, const std::wstring& localCacheVersion,
                         const std::wstring& serverCacheVersion,
                         const std::wstring& serverClientVersion,
                         const std::wstring& localClientVersion, const std::wstring& description);
    bool WriteRunLogHeader(bool exists);
    bool WriteRunLogEntry(bool withDeletion);

    const std::wstring& ServerCacheVersion() const { return m_ServerCacheVersion; }
    const std::wstring& LocalCacheVersion() const { return m_LocalCacheVersion; }

private:
    static std::wstring LocalVersionFile();
    static std::wstring ServiceVersionFile();
    static std::string ServiceVersionUrl();
    bool DeleteFilesIn(const std::string& folder, const std::wstring& widePattern,
                       bool deleteCookieFiles, bool writeLog, int depth);
    void LogDeletion(const std::wstring& path, bool deleted);
    bool WriteLogText(const std::wstring& text);

    std::wstring m_ServerCacheVersion;
    std::wstring m_LocalCacheVersion;
    std::wstring m_ServerClientVersion;
    std::wstring m_LocalClientVersion;
    VersionNumber m_ServerCacheNumber;
    VersionNumber m_LocalCacheNumber;

    int m_RunLogFile = -1;
    RunLogRecord m_RunLogRecord;
    std::wstring m_CleanTopPattern;
    bool m_CacheCleanDone = false;
};

// Runs the check once (BrowserCacheCheck::Run).
bool CheckBrowserCache(HttpFileDownloader& background);

// "YYYY-MM-DD.log" of the current UTC date.
std::wstring RunLogFileName();
// True when the log file exists.
bool RunLogFileExists(const std::wstring& logPath);
// The current time in China Standard Time (UTC+8), "YYYY-MM-DD hh:mm:ss".
std::wstring RunLogTimeText();
// The run log's description of one deletion attempt; the failure text
// carries the thread's last-error code and its message.
std::wstring DescribeDeleteResult(bool deleted);
// The system's message for a last-error code, ending with CR LF.
std::wstring SystemErrorMessage(win::DWORD code);

}  // namespace mirel
