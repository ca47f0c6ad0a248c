#include "reader/reader_crash.h"

#include "platform/win/crash/crash_handler.h"
#include "platform/win/files.h"
#include "platform/win/folders.h"

namespace mirel::reader {

namespace {

std::wstring DumpFolder() {
    return win::GetLocalAppDataFolder() + L"/Mirel/crashdump/";
}

std::wstring ProgramFileName() {
    std::wstring program = win::GetModuleFileName();
    std::wstring::size_type slash = program.rfind(L'/');
    return slash == std::wstring::npos ? program : program.substr(slash + 1);
}

}  // namespace

std::wstring BuildDumpFileName(const std::wstring& dumpFolder, const std::wstring& programFile,
                               std::time_t now) {
    return dumpFolder + programFile + L"." + std::to_wstring(static_cast<long long>(now)) + L".dmp";
}

bool InstallCrashHandler() {
    const std::wstring folder = DumpFolder();
    win::CreateDirectoryTree(folder);
    win::CrashHandlerConfig config;
    // The handler cannot format at crash time: it appends the time and the
    // suffix to this prefix, which gives BuildDumpFileName's name.
    config.dumpPathPrefix = win::ToSystemPath(folder + ProgramFileName() + L".");
    config.dumpPathSuffix = ".dmp";
    config.headerText = "executable: " + win::ToSystemPath(ProgramFileName()) + "\n";
    return win::InstallFatalSignalHandler(config);
}

}  // namespace mirel::reader
