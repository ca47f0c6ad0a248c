#include "desk/program/program_globals.h"

#include "desk/core/crash/crash_dump.h"
#include "common/logger/logger.h"

void InitProgramGlobals() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    mirel::InstallCrashHandler();
    // The registry of loggers exists from here on.
    GetLogger(L"MirelDesk");
}
