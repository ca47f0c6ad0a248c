#include "desk/program/bench/bench_programs.h"

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "desk/program/tests/desk_program.h"

extern char** environ;

namespace bench {

namespace {

// The "window <ns>" line of the floor; 0 when none comes within a minute.
long long ReadShownLine(int fd) {
    std::string text;
    char buffer[64];
    pollfd waiting{fd, POLLIN, 0};
    while (text.find('\n') == std::string::npos && poll(&waiting, 1, 60000) > 0) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        text.append(buffer, static_cast<size_t>(got));
    }
    if (text.rfind("window ", 0) != 0) {
        return 0;
    }
    return std::atoll(text.c_str() + 7);
}

std::uint64_t FirstNumber(const std::string& path) {
    std::ifstream in(path);
    std::uint64_t value = 0;
    in >> value;
    return value;
}

std::uint64_t VoluntarySwitches(const std::string& status_path) {
    std::ifstream in(status_path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
            return std::strtoull(line.c_str() + std::strlen("voluntary_ctxt_switches:"), nullptr,
                                 10);
        }
    }
    return 0;
}

// The arguments of a process, split at their ends.
std::vector<std::string> CommandLine(const std::string& pid) {
    std::ifstream in("/proc/" + pid + "/cmdline", std::ios::binary);
    std::vector<std::string> args;
    std::string arg;
    while (std::getline(in, arg, '\0')) {
        args.push_back(arg);
    }
    return args;
}

}  // namespace

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool Wait(const std::function<bool()>& done, int timeout_ms) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!done()) {
        if (Clock::now() > deadline) {
            return false;
        }
        usleep(5000);
    }
    return true;
}

double Median(std::vector<double> values) {
    if (values.empty()) {
        return -1;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

ScratchHome::ScratchHome() {
    if (Root().empty()) {
        return;
    }
    mkdir((Root() + "/run").c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", (Root() + "/run").c_str(), 1);
    setenv("MIREL_SOURCE_DIR", MIREL_SOURCE_DIR_PATH, 1);
    // Another product folder given (an earlier build) is the one measured.
    setenv("MIREL_PRODUCT_DIR", MIREL_PRODUCT_DIR_PATH, 0);
}

pid_t StartFloor(const std::string& url, const std::string& data_folder, long long* shown_ns) {
    *shown_ns = 0;
    int out[2];
    if (pipe(out) != 0) {
        return -1;
    }
    const std::string floor = std::string(MIREL_BENCH_DIR_PATH) + "/webkit_floor";
    std::vector<std::string> args{floor, url, data_folder};
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = -1;
    int error = posix_spawn(&pid, floor.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (error != 0) {
        close(out[0]);
        return -1;
    }
    *shown_ns = ReadShownLine(out[0]);
    close(out[0]);
    return pid;
}

void EndFloor(pid_t pid) {
    std::vector<pid_t> tree = desk_test::ProcessTreeOf(pid);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    Wait([&] { return std::none_of(tree.begin(), tree.end(), desk_test::ProcessAlive); }, 30000);
    for (pid_t child : tree) {
        kill(child, SIGKILL);
    }
}

Usage ReadUsage(const std::vector<pid_t>& processes) {
    Usage usage;
    for (pid_t pid : processes) {
        const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
        DIR* dir = opendir(tasks.c_str());
        if (!dir) {
            continue;
        }
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.') {
                continue;
            }
            const std::string task = tasks + "/" + entry->d_name;
            ThreadUsage& thread = usage[static_cast<pid_t>(std::atoi(entry->d_name))];
            // Nanoseconds on a processor: the first field of schedstat.
            thread.cpu_ns = FirstNumber(task + "/schedstat");
            thread.wakes = VoluntarySwitches(task + "/status");
        }
        closedir(dir);
    }
    return usage;
}

ThreadUsage Taken(const Usage& before, const Usage& after, pid_t only) {
    ThreadUsage taken;
    for (const auto& [tid, now] : after) {
        if (only != 0 && tid != only) {
            continue;
        }
        const auto then = before.find(tid);
        const ThreadUsage start = then == before.end() ? ThreadUsage() : then->second;
        taken.cpu_ns += now.cpu_ns >= start.cpu_ns ? now.cpu_ns - start.cpu_ns : 0;
        taken.wakes += now.wakes >= start.wakes ? now.wakes - start.wakes : 0;
    }
    return taken;
}

pid_t FindXServer() {
    const char* display = std::getenv("DISPLAY");
    if (!display || display[0] == '\0') {
        return 0;
    }
    // ":99.0" names display ":99".
    std::string name(display);
    name = name.substr(name.find(':'));
    name = name.substr(0, name.find('.'));
    DIR* proc = opendir("/proc");
    if (!proc) {
        return 0;
    }
    pid_t found = 0;
    while (dirent* entry = readdir(proc)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') {
            continue;
        }
        const std::vector<std::string> args = CommandLine(entry->d_name);
        if (args.empty()) {
            continue;
        }
        const std::string program = args[0].substr(args[0].rfind('/') + 1);
        const bool server = program == "Xvfb" || program == "Xorg" || program == "X" ||
                            program == "Xwayland" || program == "Xephyr";
        if (server && std::find(args.begin(), args.end(), name) != args.end()) {
            found = static_cast<pid_t>(std::atoi(entry->d_name));
            break;
        }
    }
    closedir(proc);
    return found;
}

}  // namespace bench
