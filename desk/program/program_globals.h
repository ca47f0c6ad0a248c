#pragma once

// What the process sets up once, in a fixed order, before the start-up
// sequence runs. (The first command-line argument, once a global, is the
// start's own: `DeskRun::g_CommandWord` in main.cpp.)

// Program-start initialisation, first thing in main: the crash handler (a
// crash from here on writes a dump), then the logger registry. Called once, by the start's first
// step. libcurl's global set-up is main()'s (mirel::CurlGlobal), made before this.
void InitProgramGlobals();
