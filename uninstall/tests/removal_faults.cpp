// A disk that fails, or a kill, at a chosen removal of the uninstaller:
// preloaded into the installed program by the program tests, it stands
// between the program and unlink, unlinkat and rmdir. Only the program
// whose name starts with MIREL_FAULT_PROGRAM (the first stage's copy,
// "~tempUnMRDK", unless set) is touched; others (the desktop's cache tools)
// pass through.
//
//   MIREL_FAULT_PATH=<path>  the removal of exactly this path is not made:
//   MIREL_FAULT_ACTION=kill  the process is killed there (otherwise the
//                            removal fails with EIO)
//   MIREL_FAULT_ERROR=EROFS  the removal fails as on a read-only disk
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

namespace {

bool IsTheProgram() {
    const char* program = getenv("MIREL_FAULT_PROGRAM");
    const char* name = program && *program ? program : "~tempUnMRDK";
    return strncmp(program_invocation_short_name, name, strlen(name)) == 0;
}

std::string FullPath(int dirfd, const char* path) {
    if (path[0] == '/') {
        return path;
    }
    char folder[PATH_MAX] = {};
    if (dirfd == AT_FDCWD) {
        if (!getcwd(folder, sizeof folder)) {
            return path;
        }
    } else {
        const std::string link = "/proc/self/fd/" + std::to_string(dirfd);
        if (readlink(link.c_str(), folder, sizeof folder - 1) < 0) {
            return path;
        }
    }
    return std::string(folder) + "/" + path;
}

// True when this removal is to fail (errno set); never returns when the
// process is to die here.
bool Fails(int dirfd, const char* path) {
    const char* fault = getenv("MIREL_FAULT_PATH");
    if (!fault || !IsTheProgram() || FullPath(dirfd, path) != fault) {
        return false;
    }
    const char* action = getenv("MIREL_FAULT_ACTION");
    if (action && strcmp(action, "kill") == 0) {
        kill(getpid(), SIGKILL);
    }
    const char* error = getenv("MIREL_FAULT_ERROR");
    errno = error && strcmp(error, "EROFS") == 0 ? EROFS : EIO;
    return true;
}

template <typename Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int unlink(const char* path) {
    static auto next = Next<int (*)(const char*)>("unlink");
    return Fails(AT_FDCWD, path) ? -1 : next(path);
}

int rmdir(const char* path) {
    static auto next = Next<int (*)(const char*)>("rmdir");
    return Fails(AT_FDCWD, path) ? -1 : next(path);
}

int unlinkat(int dirfd, const char* path, int flags) {
    static auto next = Next<int (*)(int, const char*, int)>("unlinkat");
    return Fails(dirfd, path) ? -1 : next(dirfd, path, flags);
}

}  // extern "C"
