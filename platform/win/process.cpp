#include "platform/win/process.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/win/files.h"

namespace win {

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

bool ParsePid(const char* text, DWORD* pid) {
    if (!text || *text < '1' || *text > '9') {
        return false;
    }
    char* end = nullptr;
    unsigned long value = std::strtoul(text, &end, 10);
    if (*end != '\0' || value > INT_MAX) {
        return false;
    }
    *pid = static_cast<DWORD>(value);
    return true;
}

// The path of a process's executable from its /proc link.
std::string ReadLink(const std::string& path) {
    // The kernel marks an executable that was replaced or removed by
    // appending " (deleted)", which a file may also hold in its very name:
    // the mark is taken off only when the file has no name left. Asked
    // before the link is read, so a file removed in between keeps its mark
    // rather than lose a part of its name.
    struct stat info;
    const bool unlinked = stat(path.c_str(), &info) == 0 && info.st_nlink == 0;
    char buffer[PATH_MAX];
    ssize_t length = readlink(path.c_str(), buffer, sizeof(buffer));
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof(buffer)) {
        return {};
    }
    std::string target(buffer, static_cast<std::size_t>(length));
    const std::string deleted = " (deleted)";
    if (unlinked && target.size() > deleted.size() &&
        target.compare(target.size() - deleted.size(), deleted.size(), deleted) == 0) {
        target.resize(target.size() - deleted.size());
    }
    return target;
}

// The short name and the parent id from /proc/<pid>/stat:
// "pid (name) state ppid ...", where the name may hold ")" itself.
bool ReadStat(const std::string& folder, std::string* name, DWORD* parentPid) {
    std::ifstream in(folder + "/stat");
    std::stringstream content;
    content << in.rdbuf();
    std::string stat = content.str();
    std::string::size_type open = stat.find('(');
    std::string::size_type close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) {
        return false;
    }
    *name = stat.substr(open + 1, close - open - 1);
    std::istringstream rest(stat.substr(close + 1));
    std::string state;
    long parent = 0;
    if (!(rest >> state >> parent) || parent < 0) {
        return false;
    }
    *parentPid = static_cast<DWORD>(parent);
    return true;
}

// The entry of the process whose /proc folder this is; false when it ended.
bool ReadEntry(DWORD pid, ProcessEntry* process) {
    const std::string folder = "/proc/" + std::to_string(pid);
    std::string shortName;
    if (!ReadStat(folder, &shortName, &process->parentPid)) {
        return false;
    }
    process->pid = pid;
    std::string path = ReadLink(folder + "/exe");
    process->exePath = FromSystemPath(path);
    process->exeSystemPath = path;
    std::string::size_type slash = path.rfind('/');
    process->exeName =
        FromSystemPath(slash == std::string::npos ? shortName : path.substr(slash + 1));
    return true;
}

}  // namespace

bool GetProcessEntry(DWORD pid, ProcessEntry* process) {
    if (pid == 0 || pid > INT_MAX || !process || !ReadEntry(pid, process)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

bool GetProcessList(std::vector<ProcessEntry>* processes) {
    std::unique_ptr<DIR, DirCloser> proc(opendir("/proc"));
    if (!proc) {
        return FailFromErrno(errno);
    }
    std::vector<ProcessEntry> list;
    while (dirent* entry = readdir(proc.get())) {
        ProcessEntry process;
        DWORD pid = 0;
        if (!ParsePid(entry->d_name, &pid) || !ReadEntry(pid, &process)) {
            continue;  // no process, or ended meanwhile
        }
        list.push_back(std::move(process));
    }
    *processes = std::move(list);
    return true;
}

bool GetProcessIdsOfExecutable(const std::string& exe_system_path, std::vector<DWORD>* pids) {
    std::unique_ptr<DIR, DirCloser> proc(opendir("/proc"));
    if (!proc) {
        return FailFromErrno(errno);
    }
    std::vector<DWORD> found;
    std::string link = "/proc/";
    while (dirent* entry = readdir(proc.get())) {
        DWORD pid = 0;
        if (!ParsePid(entry->d_name, &pid)) {
            continue;
        }
        link.resize(6);
        link += entry->d_name;
        link += "/exe";
        // Another user's process, a kernel thread or one that ended meanwhile
        // has no link to read.
        if (ReadLink(link) == exe_system_path) {
            found.push_back(pid);
        }
    }
    *pids = std::move(found);
    return true;
}

DWORD GetCurrentProcessId() {
    return static_cast<DWORD>(getpid());
}

bool KillProcess(DWORD pid) {
    if (pid == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // Ids above INT_MAX would reach kill() as negative numbers, which name
    // whole process groups (and -1 every process): never pass them on. They
    // are refused with a code of their own, since callers take
    // ERROR_INVALID_PARAMETER for a process that has ended already.
    if (pid > INT_MAX) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return false;
    }
    if (kill(static_cast<pid_t>(pid), SIGKILL) != 0) {
        return FailFromErrno(errno);
    }
    return true;
}

}  // namespace win
