#pragma once

#include <string>

namespace win {

// What the fatal-signal handler needs, fixed when it is installed: the
// handler itself may not allocate, so every path is built beforehand.
struct CrashHandlerConfig {
    // The dump file's full path up to the crash time; the handler appends
    // the time in seconds since 1970 and dumpPathSuffix.
    std::string dumpPathPrefix;
    std::string dumpPathSuffix = ".dmp";
    // Started without arguments after the dump when it is an executable
    // file; empty for none.
    std::string reporterPath;
    // Lines written into the dump's head (such as the client version).
    std::string headerText;
};

// Installs the handler of the fatal signals (SIGSEGV, SIGBUS, SIGILL, SIGFPE,
// SIGABRT, SIGTRAP, SIGSYS) for the whole process. On a crash it writes a
// dump of our own text format (signal, thread, faulting address, backtrace
// with addresses, loaded modules, the header text) using only
// async-signal-safe calls, starts the reporter, and ends the process by the
// signal's default action, so its parent sees the crash. Installing again
// replaces the configuration. False when the handler could not be set.
bool InstallFatalSignalHandler(const CrashHandlerConfig& config);

// Replaces the configuration of the installed handler without installing it
// again: a handler that a library put on top of it since, and that hands
// down the signals it does not take, stays on top. False (nothing changed)
// when no handler was installed or the configuration does not fit.
bool ConfigureFatalSignalHandler(const CrashHandlerConfig& config);

// The first line of every dump, for readers of the format.
inline constexpr const char* kCrashDumpMagic = "Mirel crash dump 1";

}  // namespace win
