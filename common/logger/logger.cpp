#include "common/logger/logger.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cwchar>
#include <map>
#include <memory>
#include <new>

#include "platform/win/codepage.h"
#include "platform/win/files.h"
#include "platform/win/folders.h"
#include "platform/win/unique_fd.h"

namespace {

constexpr int kRotateSize = 2097152;  // 2 MiB
constexpr std::size_t kMaxNameLength = 260;
constexpr std::size_t kMessageBuffer = 512;
constexpr int kReopenAttempts = 10;
const char kByteOrderMark[] = "\xFF\xFE";

struct LoggerRegistry {
    std::mutex lock;
    std::map<std::wstring, CLogger*> loggers;
};

// The registry and its loggers live until the process ends: code that logs
// during exit must still find them.
LoggerRegistry& g_LoggerMap() {
    static LoggerRegistry* registry = new LoggerRegistry;
    return *registry;
}

CLogger* FallbackLogger() {
    static CLogger* g_FallbackLogger = new CLogger(L"unknown");
    return g_FallbackLogger;
}

std::wstring RotatedPath(const std::wstring& path) {
    return path.substr(0, path.size() - 4) + L".0.log";
}

std::string FormatLine(const wchar_t* level, const wchar_t* message) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm local;
    localtime_r(&now.tv_sec, &local);
    wchar_t stamp[64];
    swprintf(stamp, 64, L"%04d-%02d-%02d %02d:%02d:%02d [", local.tm_year + 1900, local.tm_mon + 1,
             local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    std::wstring line = stamp;
    line += level;
    line += L"] - ";
    line += message;
    line += L"\r\n";
    return win::WideToUtf16Le(line);
}

int ClampToInt(off_t size) {
    return static_cast<int>(std::min<off_t>(size, INT_MAX));
}

bool WriteAll(int fd, const std::string& bytes) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t written = write(fd, data, left);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

void Log(CLogger* logger, int level, const wchar_t* levelText, const wchar_t* format,
         va_list args) {
    if (!logger || !format || logger->m_Level > level) {
        return;
    }
    LastErrorKeeper keeper;
    wchar_t message[kMessageBuffer] = {};
    // A message too long for the buffer, or one the C library cannot
    // format, keeps what fits: at most 511 characters.
    std::vswprintf(message, kMessageBuffer, format, args);
    message[kMessageBuffer - 1] = L'\0';
    logger->WriteLine(levelText, message);
}

}  // namespace

LastErrorKeeper::LastErrorKeeper() : m_SavedError(win::GetLastError()), m_SavedErrno(errno) {}

LastErrorKeeper::~LastErrorKeeper() {
    Restore();
}

void LastErrorKeeper::Restore() {
    win::SetLastError(m_SavedError);
    errno = m_SavedErrno;
}

class CLogger::LockedFile {
public:
    win::UniqueFd fd;
};

CLogger::CLogger(const wchar_t* name) : m_Level(1), m_ByteCount(0) {
    LastErrorKeeper keeper;
    // Every missing level is made, so that a fresh profile gets its log too.
    m_Folder = win::GetLocalAppDataFolder() + L"/Mirel/crashdump/MRlog";
    win::CreateDirectoryTree(m_Folder);
    m_Path = m_Folder + L"/" + (name ? name : L"unknown") + L".log";
}

bool CLogger::OpenLocked(LockedFile* file) {
    std::string path = win::ToSystemPath(m_Path);
    bool madeFolder = false;
    for (int attempt = 0; attempt < kReopenAttempts; ++attempt) {
        win::UniqueFd fd(open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
        if (!fd && errno == ENOENT && !madeFolder) {
            // The folder went away since the logger was made.
            madeFolder = true;
            win::CreateDirectoryTree(m_Folder);
            continue;
        }
        if (!fd) {
            return false;
        }
        while (flock(fd.get(), LOCK_EX) != 0) {
            if (errno != EINTR) {
                return false;
            }
        }
        // Another process may have rotated the file between our open and
        // our lock: then the path names a new file, which is the one to use.
        struct stat opened;
        struct stat named;
        if (fstat(fd.get(), &opened) == 0 && stat(path.c_str(), &named) == 0 &&
            opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
            file->fd = std::move(fd);
            return true;
        }
    }
    return false;
}

bool CLogger::RotateLocked(LockedFile* file) {
    struct stat info;
    if (fstat(file->fd.get(), &info) != 0) {
        return false;
    }
    if (info.st_size <= kRotateSize) {
        m_ByteCount = ClampToInt(info.st_size);
        return true;
    }
    if (!win::MoveFileEx(m_Path, RotatedPath(m_Path),
                         win::MOVEFILE_REPLACE_EXISTING | win::MOVEFILE_WRITE_THROUGH)) {
        // The line still goes into the big file rather than being lost.
        m_ByteCount = kRotateSize;
        return true;
    }
    m_ByteCount = 0;
    // Still holding the lock on the moved file, take the new one.
    LockedFile fresh;
    if (!OpenLocked(&fresh)) {
        return false;
    }
    file->fd = std::move(fresh.fd);
    return true;
}

void CLogger::RotateIfNeeded() {
    if (m_Path.empty()) {
        return;
    }
    LastErrorKeeper keeper;
    std::lock_guard<std::mutex> lock(m_WriteLock);
    if (m_ByteCount > 0 && m_ByteCount < kRotateSize) {
        return;
    }
    LockedFile file;
    if (OpenLocked(&file)) {
        RotateLocked(&file);
    }
}

void CLogger::WriteLine(const wchar_t* level, const wchar_t* message) {
    if (m_Path.empty() || !level || !message) {
        return;
    }
    LastErrorKeeper keeper;
    std::string line = FormatLine(level, message);
    std::lock_guard<std::mutex> lock(m_WriteLock);
    LockedFile file;
    // The lock makes the size check, the rotation, the byte-order mark and
    // the line one step for every writer of the file, in any process.
    if (!OpenLocked(&file) || !RotateLocked(&file)) {
        return;
    }
    struct stat info;
    if (fstat(file.fd.get(), &info) != 0) {
        return;
    }
    if (info.st_size == 0) {
        line.insert(0, kByteOrderMark, 2);
    }
    if (WriteAll(file.fd.get(), line)) {
        m_ByteCount = ClampToInt(info.st_size + static_cast<off_t>(line.size()));
    }
}

CLogger* GetLogger(const wchar_t* name) {
    LastErrorKeeper keeper;
    if (!name) {
        return FallbackLogger();
    }
    LoggerRegistry& registry = g_LoggerMap();
    std::size_t length = wcsnlen(name, kMaxNameLength);
    if (length == 0 || length >= kMaxNameLength) {
        return FallbackLogger();
    }
    try {
        std::lock_guard<std::mutex> lock(registry.lock);
        std::wstring key(name, length);
        auto found = registry.loggers.find(key);
        if (found != registry.loggers.end()) {
            return found->second;
        }
        auto logger = std::make_unique<CLogger>(name);
        registry.loggers.emplace(std::move(key), logger.get());
        return logger.release();
    } catch (const std::bad_alloc&) {
        return FallbackLogger();
    }
}

void LogInfo(CLogger* logger, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    Log(logger, 1, L" INFO", format, args);
    va_end(args);
}

void LogWarn(CLogger* logger, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    Log(logger, 2, L" WARN", format, args);
    va_end(args);
}

void LogError(CLogger* logger, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    Log(logger, 3, L"ERROR", format, args);
    va_end(args);
}
