#pragma once

// The crash writer of the web processes. The program hands each web process
// it starts what its own crash handler writes (the dump's folder and name
// with the program's executable and version, the reporter), so a crash in
// the render side leaves a dump beside the program's, named as its dumps
// are.

#include "platform/cef/cef_values.h"
#include "platform/win/crash/crash_handler.h"

// The program side: the handler's settings as a list for the web process's
// start-up data.
CefRefPtr<CefListValue> CrashHandlerConfigList(const win::CrashHandlerConfig& config);

// The web process's side. The handler is installed as the module loads,
// before the engine's script runtime puts its own fault handler on top (it
// takes the faults it makes on purpose and hands every other one down), and
// learns what to write from the program's start-up data: this sets it from
// such a list, leaving the handler where it is. False (nothing changed) for
// a list that is not one, or with no handler installed.
bool InstallWebProcessCrashHandler();
bool ConfigureWebProcessCrashHandler(CefRefPtr<CefListValue> list);
