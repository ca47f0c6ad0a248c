#pragma once

// Drives the real MirelDesk program from a test: starts it from the product
// folder against the local test service (directly, or through a stand-in
// for the desktop's shell as its parent), finds its main window through the
// window layer, clicks it, watches its processes and ends them.

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/win/ui/types.h"
#include "tests/support/test_service.h"

namespace desk_test {

struct StartOptions {
    std::vector<std::string> arguments;
    // Started by the shell stand-in ("xfdesktop"), as from a desktop icon.
    bool from_shell = false;
    // Extra environment, "NAME=value"; "NAME=" removes the variable.
    std::vector<std::string> environment;
};

class DeskProgram {
public:
    DeskProgram(const std::string& service_root, const StartOptions& options = {});
    ~DeskProgram();
    DeskProgram(const DeskProgram&) = delete;
    DeskProgram& operator=(const DeskProgram&) = delete;

    // The process started: the program itself, or the shell stand-in.
    pid_t pid() const { return pid_; }
    // The program's own process id (the shell stand-in's child); 0 when it
    // is not (yet) known.
    pid_t ProgramPid();

    // Waits for the process to end; its exit code (or 128 + signal), -1 on
    // time-out.
    int WaitForExit(int timeout_ms);
    bool Running();

    // The program's own window of the class, visible or not; null when it
    // has none (yet). Tests beside this one may show windows of the class.
    win::HWND WindowOfClass(const wchar_t* window_class);

    // The main window of this program, once it is visible; null on time-out.
    win::HWND WaitForMainWindow(int timeout_ms = 30000);

    // A left click at a point of the main window's client area.
    void Click(int x, int y);

    // The program and every process below it (the engine's processes).
    std::vector<pid_t> ProcessTree();

private:
    pid_t pid_ = -1;
    int exit_code_ = -1;
    bool reaped_ = false;
};

// The main window of a running MirelDesk process; null when it has none
// (yet).
win::HWND MainWindowOf(pid_t program);

// Every process whose parent chain leads to `root` (root included).
std::vector<pid_t> ProcessTreeOf(pid_t root);
bool ProcessAlive(pid_t pid);

// The paths the service was asked for, in order (query included).
std::vector<std::string> RequestedPaths(mirel::test::TestService& service);
// The pages whose shared script has been requested: the Referer of each
// request for "/html/js/section.js", as a path with its query. A page that
// requested it has been read to its end by the engine.
std::vector<std::string> LoadedPages(mirel::test::TestService& service);
// Waits until the page (path and query, or a prefix ending in "*") has
// loaded `times` times.
bool WaitForPageLoaded(mirel::test::TestService& service, const std::string& page, size_t times = 1,
                       int timeout_ms = 30000);
size_t CountLoaded(mirel::test::TestService& service, const std::string& page);

// The centre of a section tab in the main window (its index in the strip).
win::POINT TabCentre(int index);

// Pauses the test for a while.
void Sleep(int ms);

// What keeps a program test from showing anything, for its set-up to fail
// at once with: another MirelDesk of this user (another test run, a program
// started by hand). The start gate counts it as the running instance, so the
// test's starts would hand over to it and end, and every wait would time out.
// Empty when none runs.
std::string AnotherMirelDeskRuns();

}  // namespace desk_test
