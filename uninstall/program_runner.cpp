#include "uninstall/program_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/win/files.h"
#include "platform/win/spawn.h"

extern char** environ;

namespace mirel::uninstall {

std::wstring FindProgramOnPath(const std::wstring& name) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    const std::string file = win::ToSystemPath(name);
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) {
            end = folders.size();
        }
        std::string folder = folders.substr(start, end - start);
        start = end + 1;
        if (folder.empty() || folder[0] != '/') {
            continue;  // a relative folder would depend on where we stand
        }
        std::string candidate = folder + "/" + file;
        struct stat info;
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            access(candidate.c_str(), X_OK) == 0) {
            return win::FromSystemPath(candidate);
        }
    }
    return L"";
}

int RunProgramToEnd(const std::wstring& path, const std::vector<std::wstring>& arguments) {
    std::vector<std::string> texts{win::ToSystemPath(path)};
    for (const std::wstring& argument : arguments) {
        texts.push_back(win::ToSystemPath(argument));
    }
    std::vector<char*> argv;
    for (std::string& text : texts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The tools' chatter has no reader here; their exit code tells enough.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    int error = posix_spawn(&pid, texts[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        return -1;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool OpenInBrowser(const std::wstring& address) {
    std::wstring opener = FindProgramOnPath(L"xdg-open");
    return !opener.empty() && win::StartProgram(opener, {address});
}

}  // namespace mirel::uninstall
