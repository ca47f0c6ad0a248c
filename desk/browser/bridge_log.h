#pragma once

// Logging of the page bridge. In the program lines go to the "MirelDesk"
// log and traces to the debugger output; a web process has no log of its
// own, so there both go to standard error (traces only with the debug
// setting on). Each side links its own implementation.

enum class BridgeLogLevel { kInfo, kWarn, kError };

// A line written in full every time (a failed load, a window that could not
// be made): the log file's own rotation bounds what they take on disk.
void BridgeLog(BridgeLogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// A warning that something a page asked for was refused. Pages and frames
// of other hosts can ask for the same thing millions of times, so each
// place (its format) writes its first lines in full, then only now and then
// with how often it was asked (LineBudget).
void BridgeRefusal(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A debug trace (the debugger output).
void BridgeTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
