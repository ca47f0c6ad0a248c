#include "desk/transfer/download_task.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <ctime>

std::string GetNowTimeString() {
    char buffer[64] = {};
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(buffer, sizeof buffer, "%Y/%m/%d %X ", &local);
    return buffer;
}

std::string UrlEncode(std::string text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '%':
                out += "%25";
                break;
            case '+':
                out += "%2B";
                break;
            case '/':
                out += "%2F";
                break;
            case '?':
                out += "%3F";
                break;
            case ' ':
                out += "%20";
                break;
            case '#':
                out += "%23";
                break;
            case '&':
                out += "%26";
                break;
            case '=':
                out += "%3D";
                break;
            default:
                out += c;
                break;
        }
    }
    return out;
}

bool MakeEmptyFile(const std::string& path) {
    // Emptied only once it shows to be a plain file of the user's: opening
    // with O_TRUNC would empty whatever stands there first, and a pipe
    // without a reader would wait for ever.
    const int fd =
        open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    struct stat info;
    const bool plain = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid();
    if (!plain) {
        errno = EPERM;
    }
    const bool emptied = plain && ftruncate(fd, 0) == 0;
    const int error = errno;
    const bool closed = close(fd) == 0;
    errno = error;
    return emptied && closed;
}

void RemoveEmptyPartialFile(const DownloadTaskInfo& task) {
    const std::string path = PartialPath(task);
    struct stat info;
    if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0 &&
        info.st_uid == geteuid()) {
        ::unlink(path.c_str());
    }
}
