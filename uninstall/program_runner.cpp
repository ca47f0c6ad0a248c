/*
 * Starts another program directly with posix_spawn and waits for its end, or hands an address to
 * the desktop's opener. RunProgramToEnd converts the path and arguments to the system's bytes and
 * builds a null-terminated argument vector pointing into them. It then reaps the child with
 * waitpid.
 */
#include "uninstall/program_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/win/files.h"
#include "platform/win/spawn.h"

extern char** environ;

namespace mirel::uninstall {

int RunProgramToEnd(const std::wstring& path, const std::vector<std::wstring>& arguments) {
    // texts owns the strings that argv points into, so it must outlive the spawn. The program's
    // path doubles as argv[0].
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
    // The child keeps only the standard descriptors; every descriptor from 3 up is closed in it.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    // posix_spawn (not posix_spawnp) takes the path as given, with no search of PATH.
    int error = posix_spawn(&pid, texts[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        return -1;
    }
    int status = 0;
    // An interrupted wait is retried; any other failure gives -1.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    // A child ended by a signal has no exit code, so the result is -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool OpenInBrowser(const std::wstring& address) {
    return win::OpenWithDesktop(address);
}

}  // namespace mirel::uninstall
