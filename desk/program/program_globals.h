#pragma once

// The program's start-time globals and the one place that sets them up,
// in a fixed order, before the start-up sequence runs.

#include <string>

// The first command-line argument, empty when there is none.
extern std::wstring g_CommandWord;
extern std::wstring& g_FirstArgument;

// Program-start initialisation, first thing in main: the globals above,
// then the crash handler (a crash from here on writes a dump), then the
// logger registry. Safe to call more than once. libcurl's global set-up is
// main()'s (mirel::CurlGlobal), made before this.
void InitProgramGlobals();
