#include "uninstall/uninstall_log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <ctime>
#include <cwchar>
#include <vector>

#include "platform/win/codepage.h"
#include "platform/win/files.h"
#include "platform/win/folders.h"
#include "platform/win/unique_fd.h"

namespace mirel::uninstall {

namespace {

constexpr size_t kMaxMessageChars = 1023;

std::string LogFolder() {
    return win::GetTempSystemPath() + "MRDKLog";
}

// The temporary folder may be shared with other users: the log folder is
// used only when it is this user's own and nobody else may write into it.
bool IsPrivateFolder(const std::string& folder) {
    mkdir(folder.c_str(), 0700);
    struct stat info;
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return false;
    }
    return info.st_uid == geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

std::wstring FormatMessage(const wchar_t* format, va_list args) {
    std::vector<wchar_t> buffer(kMaxMessageChars * 4 + 1);
    va_list copy;
    va_copy(copy, args);
    int length = std::vswprintf(buffer.data(), buffer.size(), format, copy);
    va_end(copy);
    if (length < 0) {
        // Longer than the buffer (or a bad conversion): what was formatted
        // up to the end of the buffer stands.
        buffer.back() = L'\0';
    }
    std::wstring message(buffer.data());
    if (message.size() > kMaxMessageChars) {
        message.resize(kMaxMessageChars);
    }
    return message;
}

// Each entry opens the log anew, and a file lock belongs to the open file,
// not to the process: the lock keeps two threads of this process apart as
// it keeps the two stages apart.
void AppendEntry(const std::wstring& line) {
    const std::string folder = LogFolder();
    if (!IsPrivateFolder(folder)) {
        return;
    }
    const std::string path = folder + "/MRUnInstall.log";
    win::UniqueFd fd(
        open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd || flock(fd.get(), LOCK_EX) != 0) {
        return;
    }
    struct stat info;
    if (fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return;
    }
    std::string bytes;
    if (info.st_size == 0) {
        bytes = win::WideToUtf16Le(L"\xFEFF");
    }
    bytes += win::WideToUtf16Le(line);
    WriteAll(fd.get(), bytes);
}

}  // namespace

std::wstring FormatLogTime() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    wchar_t text[20];
    std::swprintf(text, 20, L"%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

std::string LogFilePath() {
    return LogFolder() + "/MRUnInstall.log";
}

void WriteLog(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    std::wstring message = FormatMessage(format, args);
    va_end(args);
    AppendEntry(FormatLogTime() + L"  " + message + L"\r\n");
}

}  // namespace mirel::uninstall
