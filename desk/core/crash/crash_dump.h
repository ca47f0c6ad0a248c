#pragma once

#include <ctime>
#include <string>

#include "platform/win/crash/crash_handler.h"

namespace mirel {

// The crash reporter started after a dump, shipped beside the program.
inline constexpr const wchar_t* kCrashReporterName = L"Faultcast";

// Where and under which name a crash of this process is written.
struct CrashDumpContext {
    std::wstring dumpPath;        // the dump file, set by BuildDumpFileName
    std::wstring programFolder;   // the executable's folder, with a trailing "/"
    std::wstring executableName;  // the executable's file name
    std::wstring dumpFolder;      // "<local app data>/Mirel/crashdump/"
    std::wstring clientVersion;   // [version] version of config/clientversion.ini
};

// The process's context: its executable, the crash folder and the client
// version of the program folder's version file.
CrashDumpContext MakeCrashDumpContext();

// What the crash handler of a process with this context writes and starts;
// the crash folder is created when missing. The program hands it to its web
// processes too, so their dumps carry the program's name.
win::CrashHandlerConfig MakeCrashHandlerConfig(const CrashDumpContext& context);

// Installs the crash handler for the whole process with the process's own
// context (MakeCrashDumpContext). From then on a crash on any thread writes
// "<dumpFolder><executable><version>.<seconds since 1970>.dmp", starts the
// reporter from the program folder and ends the process as a crash.
bool InstallCrashHandler();
// The same with a given context (the crash folder is created when missing).
bool InstallCrashHandler(const CrashDumpContext& context);

// [version] version of the version file; empty when there is none.
std::wstring ReadClientVersion(const std::wstring& versionFile);

// Fills context.dumpPath for a crash at the given time.
void BuildDumpFileName(CrashDumpContext& context, std::time_t now);

}  // namespace mirel
