#pragma once

// Logging of the page bridge. Both sides of the bridge use it: in the
// program the sink is the program's log (SetBridgeLogSink); in a web process,
// which has no log file of its own, lines go to standard error.

#include <string>

enum class BridgeLogLevel { kInfo, kWarn, kError };

typedef void (*BridgeLogSink)(BridgeLogLevel level, const std::string& text);

// Replaces where log lines go (none: standard error).
void SetBridgeLogSink(BridgeLogSink sink);

void BridgeLog(BridgeLogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// A debug trace: standard error, only when the debug setting is on.
void BridgeTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
