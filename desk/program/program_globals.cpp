#include "desk/program/program_globals.h"

#include "desk/core/crash/crash_dump.h"
#include "common/logger/logger.h"

std::wstring g_CommandWord;
std::wstring& g_FirstArgument = g_CommandWord;

void InitProgramGlobals() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    g_CommandWord.clear();
    mirel::InstallCrashHandler();
    // The registry of loggers exists from here on.
    GetLogger(L"MirelDesk");
}
