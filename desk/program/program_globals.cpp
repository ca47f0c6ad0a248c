#include "desk/program/program_globals.h"

#include "common/logger/logger.h"
#include "desk/core/crash/crash_dump.h"

void InitProgramGlobals() {
    mirel::InstallCrashHandler();
    // The registry of loggers exists from here on.
    GetLogger(L"MirelDesk");
}
