/*
 * Works out where a crash dump of this process goes and how it is named, then installs the
 * fatal-signal handler with that layout. MakeCrashDumpContext gathers the executable name, the
 * program and dump folders and the version from the program's version file. DumpPathPrefix joins
 * folder, executable and sanitized version, and BuildDumpFileName and MakeCrashHandlerConfig both
 * build on that one prefix, so their names agree.
 */
#include "desk/core/crash/crash_dump.h"

#include "platform/win/files.h"
#include "platform/win/folders.h"
#include "platform/win/profile.h"

namespace mirel {

namespace {

// The version lands in a file name: a separator or a control character in
// the version file must not move the dump elsewhere.
std::wstring FileNamePart(const std::wstring& text) {
    std::wstring part;
    for (wchar_t c : text) {
        // Dots are kept, so "/../../evil" becomes "_.._.._evil" and the dump stays inside the dump
        // folder.
        part += (c == L'/' || c == L'\\' || c < 0x20 || c == 0x7F) ? L'_' : c;
    }
    return part;
}

std::wstring DumpPathPrefix(const CrashDumpContext& context) {
    return context.dumpFolder + context.executableName + FileNamePart(context.clientVersion) + L".";
}

}  // namespace

std::wstring ReadClientVersion(const std::wstring& versionFile) {
    std::wstring version =
        win::GetPrivateProfileString(L"version", L"version", nullptr, versionFile);
    if (version.size() > 259) {
        version.resize(259);
    }
    return version;
}

void BuildDumpFileName(CrashDumpContext& context, std::time_t now) {
    // With dumpFolder "/d/", executable "App", version "v1" and now 42 this gives
    // "/d/Appv1.42.dmp"; an empty version gives "/d/App.42.dmp".
    context.dumpPath =
        DumpPathPrefix(context) + std::to_wstring(static_cast<long long>(now)) + L".dmp";
}

CrashDumpContext MakeCrashDumpContext() {
    CrashDumpContext context;
    std::wstring executable = win::GetModuleFileName();
    // Without a '/', the whole module path is taken as the name.
    size_t slash = executable.rfind(L'/');
    context.executableName =
        slash == std::wstring::npos ? executable : executable.substr(slash + 1);
    context.programFolder = win::GetModuleFolder() + L"/";
    context.dumpFolder = win::GetLocalAppDataFolder() + L"/Mirel/crashdump/";
    context.clientVersion = ReadClientVersion(context.programFolder + L"config/clientversion.ini");
    return context;
}

bool InstallCrashHandler() {
    return InstallCrashHandler(MakeCrashDumpContext());
}

win::CrashHandlerConfig MakeCrashHandlerConfig(const CrashDumpContext& context) {
    // A crash before the first log line would otherwise find no folder.
    win::CreateDirectoryTree(context.dumpFolder);
    win::CrashHandlerConfig config;
    config.dumpPathPrefix = win::ToSystemPath(DumpPathPrefix(context));
    config.dumpPathSuffix = ".dmp";
    config.reporterPath = win::ToSystemPath(context.programFolder + kCrashReporterName);
    // The header also uses the sanitized version, so a line break in the version file cannot add
    // lines to the header.
    config.headerText = "executable: " + win::ToSystemPath(context.executableName) + "\n" +
                        "version: " + win::ToSystemPath(FileNamePart(context.clientVersion)) + "\n";
    return config;
}

bool InstallCrashHandler(const CrashDumpContext& context) {
    return win::InstallFatalSignalHandler(MakeCrashHandlerConfig(context));
}

}  // namespace mirel
