#include "desk/program/tests/desk_program.h"
#include "tests/support/poll.h"
#include "tests/support/process_windows.h"

#include <gtest/gtest.h>
#include <json/json.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <thread>

#include "desk/program/start_gate.h"
#include "platform/win/process.h"
#include "platform/win/ui/window.h"

extern char** environ;

namespace desk_test {

namespace {

std::string ProductDir() {
    const char* dir = std::getenv("MIREL_PRODUCT_DIR");
    return dir ? dir : ".";
}

std::string ShellStandIn() {
    const char* dir = std::getenv("MIREL_TEST_SCRATCH");
    // With MIREL_TEST_SCRATCH=/t/scratch this gives /t/scratch/../shell/xfdesktop.
    std::string tests = dir ? std::string(dir) + "/.." : ".";
    return tests + "/shell/xfdesktop";
}

// The caller's environment with the changes applied.
std::vector<std::string> Environment(const std::string& service_root,
                                     const std::vector<std::string>& changes) {
    // The map drops duplicate names and sorts them, so a later change overrides an inherited value
    // and the output is in name order; entries without '=' are dropped.
    std::map<std::string, std::string> vars;
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        size_t eq = entry.find('=');
        if (eq != std::string::npos) {
            vars[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
    }
    // Set before the changes are applied, so a change can still override or remove the service
    // root.
    vars["MIREL_SERVICE_ROOT"] = service_root;
    for (const std::string& change : changes) {
        size_t eq = change.find('=');
        std::string name = change.substr(0, eq);
        // "NAME=" and a bare "NAME" both give an empty value and remove the variable; for example,
        // "DISPLAY=" unsets DISPLAY.
        std::string value = eq == std::string::npos ? "" : change.substr(eq + 1);
        if (value.empty()) {
            vars.erase(name);
        } else {
            vars[name] = value;
        }
    }
    std::vector<std::string> out;
    for (const auto& [name, value] : vars) {
        out.push_back(name + "=" + value);
    }
    return out;
}

using mirel::test::Poll;

std::string PathOfUrl(const std::string& url) {
    size_t scheme = url.find("://");
    if (scheme == std::string::npos) {
        return url;
    }
    size_t slash = url.find('/', scheme + 3);
    return slash == std::string::npos ? "/" : url.substr(slash);
}

bool Matches(const std::string& page, const std::string& pattern) {
    if (!pattern.empty() && pattern.back() == '*') {
        return page.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
    }
    return page == pattern;
}

}  // namespace

DeskProgram::DeskProgram(const std::string& service_root, const StartOptions& options) {
    std::vector<std::string> args;
    if (options.from_shell) {
        args.push_back(ShellStandIn());
    }
    args.push_back(ProductDir() + "/MirelDesk");
    args.insert(args.end(), options.arguments.begin(), options.arguments.end());
    std::vector<char*> argv;
    // `argv` points into the strings of `args`, so `args` must outlive `posix_spawn`.
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> env = Environment(service_root, options.environment);
    std::vector<char*> envp;
    for (std::string& entry : env) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    int error = posix_spawn(&pid_, args[0].c_str(), nullptr, nullptr, argv.data(), envp.data());
    EXPECT_EQ(error, 0) << args[0];
    if (error != 0) {
        // A `pid_` of -1 turns every later method into a no-op.
        pid_ = -1;
    }
}

DeskProgram::~DeskProgram() {
    // Once the process is reaped its pid may be reused, so nothing is killed.
    if (pid_ <= 0 || reaped_) {
        return;
    }
    // The whole tree is listed before any kill, because children that outlive their parent are
    // reparented and would no longer be found under it. `WaitForExit` then reaps the spawned
    // process.
    for (pid_t pid : ProcessTree()) {
        kill(pid, SIGKILL);
    }
    WaitForExit(10000);
}

pid_t DeskProgram::ProgramPid() {
    if (pid_ <= 0) {
        return 0;
    }
    std::vector<win::ProcessEntry> processes;
    win::GetProcessList(&processes);
    for (const win::ProcessEntry& process : processes) {
        if (process.exeName == L"MirelDesk" && (static_cast<pid_t>(process.pid) == pid_ ||
                                                static_cast<pid_t>(process.parentPid) == pid_)) {
            return static_cast<pid_t>(process.pid);
        }
    }
    return 0;
}

int DeskProgram::WaitForExit(int timeout_ms) {
    if (reaped_) {
        return exit_code_;
    }
    if (pid_ <= 0) {
        return -1;
    }
    bool ended = Poll(
        [&] {
            int status = 0;
            pid_t done = waitpid(pid_, &status, WNOHANG);
            if (done != pid_) {
                return false;
            }
            reaped_ = true;
            // A normal exit gives its status; a signal gives 128 plus its number, so SIGKILL (9)
            // gives 137.
            exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return true;
        },
        timeout_ms);
    return ended ? exit_code_ : -1;
}

bool DeskProgram::Running() {
    if (reaped_ || pid_ <= 0) {
        return false;
    }
    int status = 0;
    pid_t done = waitpid(pid_, &status, WNOHANG);
    // This reaps the process as well, so a later `WaitForExit` returns the cached code.
    if (done == pid_) {
        reaped_ = true;
        exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    return true;
}

win::HWND MainWindowOf(pid_t program) {
    return mirel::test::WindowOfProcess(program, L"MRDKUIMainFrame");
}

win::HWND DeskProgram::WindowOfClass(const wchar_t* window_class) {
    return mirel::test::WindowOfProcess(ProgramPid(), window_class);
}

win::HWND DeskProgram::WaitForMainWindow(int timeout_ms) {
    win::HWND found = nullptr;
    Poll(
        [&] {
            pid_t program = ProgramPid();
            // Only a visible window counts; on time-out `found` stays null.
            win::HWND hwnd = program ? MainWindowOf(program) : nullptr;
            if (!hwnd || !win::IsWindowVisible(hwnd)) {
                return false;
            }
            found = hwnd;
            return true;
        },
        timeout_ms);
    return found;
}

void DeskProgram::Click(int x, int y) {
    win::HWND hwnd = WaitForMainWindow(5000);
    // `ASSERT_TRUE` returns from this function on failure, so no messages are sent to a null
    // window.
    ASSERT_TRUE(hwnd);
    // `MAKELPARAM` puts x in the low word and y in the high word. The messages are sent
    // synchronously: move first, then button down, then button up.
    win::LPARAM point = win::MAKELPARAM(x, y);
    win::SendMessageW(hwnd, win::WM_MOUSEMOVE, 0, point);
    win::SendMessageW(hwnd, win::WM_LBUTTONDOWN, win::MK_LBUTTON, point);
    win::SendMessageW(hwnd, win::WM_LBUTTONUP, 0, point);
}

std::vector<pid_t> DeskProgram::ProcessTree() {
    return pid_ > 0 && !reaped_ ? ProcessTreeOf(pid_) : std::vector<pid_t>();
}

std::vector<pid_t> ProcessTreeOf(pid_t root) {
    std::vector<win::ProcessEntry> processes;
    win::GetProcessList(&processes);
    std::vector<pid_t> tree{root};
    // This is a breadth-first walk: the index loop reads the entries that `push_back` appends
    // while it runs, which a range loop could not do.
    for (size_t i = 0; i < tree.size(); ++i) {
        for (const win::ProcessEntry& process : processes) {
            if (static_cast<pid_t>(process.parentPid) == tree[i]) {
                tree.push_back(static_cast<pid_t>(process.pid));
            }
        }
    }
    return tree;
}

bool ProcessAlive(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) {
        return false;
    }
    // The state field follows ") " after the command name; `rfind` copes with names that contain
    // ')'. A zombie ('Z') or an unreadable file counts as not alive.
    size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

namespace {

// The service's log of requests; empty when it cannot be read.
Json::Value Requests(mirel::test::TestService& service) {
    Json::Value requests;
    Json::Reader reader;
    if (!reader.parse(service.Requests(), requests)) {
        // On a parse failure an empty array is returned, so callers iterate over nothing.
        return Json::Value(Json::arrayValue);
    }
    return requests;
}

}  // namespace

std::vector<std::string> RequestedPaths(mirel::test::TestService& service) {
    std::vector<std::string> paths;
    for (const Json::Value& request : Requests(service)) {
        paths.push_back(request["path"].asString());
    }
    return paths;
}

std::vector<std::string> LoadedPages(mirel::test::TestService& service) {
    std::vector<std::string> pages;
    for (const Json::Value& request : Requests(service)) {
        // `rfind` at position 0 is a prefix test, so a query after the script path still counts.
        if (request["path"].asString().rfind("/html/js/section.js", 0) != 0) {
            continue;
        }
        // Each header is a [name, value] pair. The name must match "Referer" exactly, and each
        // matching header adds one page.
        for (const Json::Value& header : request["headers"]) {
            if (header[0].asString() == "Referer") {
                pages.push_back(PathOfUrl(header[1].asString()));
            }
        }
    }
    return pages;
}

size_t CountLoaded(mirel::test::TestService& service, const std::string& page) {
    size_t count = 0;
    for (const std::string& loaded : LoadedPages(service)) {
        count += Matches(loaded, page);
    }
    return count;
}

bool WaitForPageLoaded(mirel::test::TestService& service, const std::string& page, size_t times,
                       int timeout_ms) {
    // Counts cover the service's whole log, so callers pass their earlier count plus one to wait
    // for a fresh load.
    return Poll([&] { return CountLoaded(service, page) >= times; }, timeout_ms);
}

win::POINT TabCentre(int index) {
    // The tab strip of main_frame.xml: 12 pixels in, tabs 96 wide (the
    // seventh 104), 4 apart, in the 47-pixel band under the 60-pixel caption.
    int x = 12;
    // Index 7 gives x = 12 + 6·100 + 108 = 720 and a centre of 768; index 6 gives 612 and a centre
    // of 664. The y of 83 is 60 + 47/2, truncated.
    for (int i = 0; i < index; ++i) {
        x += (i == 6 ? 104 : 96) + 4;
    }
    return win::POINT{x + (index == 6 ? 52 : 48), 83};
}

void Sleep(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::string AnotherMirelDeskRuns() {
    std::string processes;
    // Each instance is listed as " pid (path)"; an empty result means none runs.
    for (const win::ProcessEntry& process : RunningInstances()) {
        processes += " " + std::to_string(process.pid) + " (" + process.exeSystemPath + ")";
    }
    if (processes.empty()) {
        return processes;
    }
    return "another MirelDesk of this user runs, which the start gate counts: process" + processes +
           "; the program tests need it ended first";
}

}  // namespace desk_test
