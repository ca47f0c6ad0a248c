#pragma once

#include <ctime>
#include <string>

namespace mirel::reader {

// The reader's crash dump: "<program file name>.<seconds since 1970>.dmp" in
// the user's "Mirel/crashdump" folder, for a crash at `now`.
std::wstring BuildDumpFileName(const std::wstring& dumpFolder, const std::wstring& programFile,
                               std::time_t now);

// Installs the reader's crash handler for the whole process: a crash on any
// thread writes the dump (BuildDumpFileName, the folder is made now when
// missing), shows nothing, starts nothing, and ends the process as a crash,
// so whoever started it sees a failure. False when it could not be set.
bool InstallCrashHandler();

}  // namespace mirel::reader
