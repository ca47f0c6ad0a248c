/*
 * Starts programs with posix_spawn, either detached, with a thread collecting the exit status, or
 * waited for until it ends, returning its exit code. The wide-string functions convert to system
 * bytes and hand over to the System variants, which take only absolute paths. A PATH search and an
 * xdg-open launcher build on these.
 */
#include "platform/win/spawn.h"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "platform/win/files.h"

// Handed to posix_spawn so the child gets this process's environment.
extern char** environ;

namespace win {

namespace {

// Starts the program with its argument vector (the system's bytes); the
// errno value of a failed start, 0 otherwise. Descriptors of ours (locks,
// sockets, files) stay ours; `quiet` sends the child's output to /dev/null.
int Spawn(const std::string& path, const std::vector<std::string>& arguments, bool quiet,
          pid_t* pid) {
    // argv points into the buffers of texts, so texts must stay alive until posix_spawn returns;
    // argv[0] is the path itself.
    std::vector<std::string> texts;
    texts.push_back(path);
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    // Every descriptor from 3 up is closed in the child, so it keeps none of the locks or files
    // this process holds.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // posix_spawn returns its error number rather than setting errno.
    const int error = posix_spawn(pid, texts[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return error;
}

std::vector<std::string> ToSystemTexts(const std::vector<std::wstring>& texts) {
    std::vector<std::string> system;
    for (const std::wstring& text : texts) {
        system.push_back(ToSystemPath(text));
    }
    return system;
}

}  // namespace

bool StartProgram(const std::wstring& path, const std::vector<std::wstring>& arguments,
                  DWORD* process_id) {
    return StartSystemProgram(ToSystemPath(path), ToSystemTexts(arguments), process_id);
}

bool StartSystemProgram(const std::string& path, const std::vector<std::string>& arguments,
                        DWORD* process_id) {
    // No PATH search happens here: an empty or relative path fails, and FindProgramOnPath is the
    // way to resolve a bare name.
    if (path.empty() || path[0] != '/') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    pid_t pid = 0;
    const int error = Spawn(path, arguments, false, &pid);
    if (error != 0) {
        return FailFromErrno(error);
    }
    if (process_id) {
        *process_id = static_cast<DWORD>(pid);
    }
    // Someone has to collect the child's exit status.
    std::thread([pid] {
        int status = 0;
        // Without this wait the ended child would stay a zombie; the loop retries only on EINTR.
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
    // Using <= visits the empty field after a trailing colon. For "/usr/bin:" the folders are
    // "/usr/bin" and "", and the empty one is skipped, as are relative ones like ".".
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
        // A match must be a regular file that this user may execute.
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            access(candidate.c_str(), X_OK) == 0) {
            return FromSystemPath(candidate);
        }
    }
    return L"";
}

int RunProgramToEnd(const std::wstring& path, const std::vector<std::wstring>& arguments) {
    return RunSystemProgramToEnd(ToSystemPath(path), ToSystemTexts(arguments));
}

int RunSystemProgramToEnd(const std::string& path, const std::vector<std::string>& arguments) {
    if (path.empty() || path[0] != '/') {
        return -1;
    }
    pid_t pid = 0;
    if (Spawn(path, arguments, true, &pid) != 0) {
        return -1;
    }
    int status = 0;
    // Unlike StartSystemProgram, this blocks the caller until the child ends.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    // A normal exit gives 0 to 255; death by a signal, like a failed start or wait, gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool OpenWithDesktop(const std::wstring& target) {
    const std::wstring opener = FindProgramOnPath(L"xdg-open");
    // Fails when xdg-open is not on PATH; it does not wait for the opener to finish.
    return !opener.empty() && StartProgram(opener, {target});
}

}  // namespace win
