#include "platform/win/spawn.h"

#include <errno.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "platform/win/files.h"

extern char** environ;

namespace win {

bool StartProgram(const std::wstring& path, const std::vector<std::wstring>& arguments,
                  DWORD* process_id) {
    if (path.empty() || path[0] != L'/') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::vector<std::string> texts;
    texts.push_back(ToSystemPath(path));
    for (const std::wstring& argument : arguments) {
        texts.push_back(ToSystemPath(argument));
    }
    std::vector<char*> argv;
    for (std::string& text : texts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptors of ours (locks, sockets, files) stay ours.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    int error = posix_spawn(&pid, texts[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        return FailFromErrno(error);
    }
    if (process_id) {
        *process_id = static_cast<DWORD>(pid);
    }
    // Someone has to collect the child's exit status.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    SetLastError(ERROR_SUCCESS);
    return true;
}

std::wstring FindProgramOnPath(const std::wstring& name) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    const std::string file = ToSystemPath(name);
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) {
            end = folders.size();
        }
        std::string folder = folders.substr(start, end - start);
        start = end + 1;
        if (folder.empty() || folder[0] != '/') {
            continue;
        }
        std::string candidate = folder + "/" + file;
        struct stat info;
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            access(candidate.c_str(), X_OK) == 0) {
            return FromSystemPath(candidate);
        }
    }
    return L"";
}

bool OpenWithDesktop(const std::wstring& target) {
    const std::wstring opener = FindProgramOnPath(L"xdg-open");
    return !opener.empty() && StartProgram(opener, {target});
}

}  // namespace win
