#pragma once

// Logging of the page bridge. In the program lines go to the "MirelDesk"
// log and traces to the debugger output; a web process has no log of its
// own, so there both go to standard error (traces only with the debug
// setting on). Each side links its own implementation.

enum class BridgeLogLevel { kInfo, kWarn, kError };

void BridgeLog(BridgeLogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// A debug trace (the debugger output).
void BridgeTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
