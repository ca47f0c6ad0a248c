/*
 * Carries the crash handler's settings from the program to a web process and applies them there.
 * The settings travel as a CEF list of four strings, at the indices the Field enum fixes.
 * CrashHandlerConfigList builds that list on the program side, and ConfigureWebProcessCrashHandler
 * reads it back on the web process's side.
 */
#include "desk/browser/web_process_crash.h"

#include "desk/browser/bridge_log.h"

namespace {

// Both sides index the list by these values, so their order is the list's layout; kFieldCount (4)
// is the only size accepted.
enum Field { kDumpPathPrefix, kDumpPathSuffix, kReporterPath, kHeaderText, kFieldCount };

}  // namespace

bool InstallWebProcessCrashHandler() {
    // Installs with a default-constructed config; the real settings arrive later through
    // ConfigureWebProcessCrashHandler.
    return win::InstallFatalSignalHandler(win::CrashHandlerConfig());
}

CefRefPtr<CefListValue> CrashHandlerConfigList(const win::CrashHandlerConfig& config) {
    CefRefPtr<CefListValue> list = CefListValue::Create();
    list->SetString(kDumpPathPrefix, config.dumpPathPrefix);
    list->SetString(kDumpPathSuffix, config.dumpPathSuffix);
    list->SetString(kReporterPath, config.reporterPath);
    list->SetString(kHeaderText, config.headerText);
    return list;
}

bool ConfigureWebProcessCrashHandler(CefRefPtr<CefListValue> list) {
    // A null list, a size other than 4 or any non-string entry is refused before a config is
    // built, so the handler keeps its settings.
    if (!list || list->GetSize() != kFieldCount) {
        return false;
    }
    for (int field = 0; field < kFieldCount; ++field) {
        if (list->GetType(field) != VTYPE_STRING) {
            return false;
        }
    }
    win::CrashHandlerConfig config;
    config.dumpPathPrefix = list->GetString(kDumpPathPrefix).ToString();
    config.dumpPathSuffix = list->GetString(kDumpPathSuffix).ToString();
    config.reporterPath = list->GetString(kReporterPath).ToString();
    config.headerText = list->GetString(kHeaderText).ToString();
    if (!win::ConfigureFatalSignalHandler(config)) {
        BridgeLog(BridgeLogLevel::kWarn, "the web process's crash writer could not be set up");
        return false;
    }
    return true;
}
