#include "platform/win/spawn.h"

#include <errno.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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

}  // namespace win
