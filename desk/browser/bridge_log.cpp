/*
 * Formats printf-style bridge lines into a 1024-byte buffer and writes each one either to the sink
 * installed with SetBridgeLogSink or, when none is set, to standard error with the process id and
 * a padded level name. Traces skip the sink and go to standard error only while the MIREL_DEBUG
 * setting is on, and that setting is read once per process.
 */
#include "desk/browser/bridge_log.h"

#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Atomic so that SetBridgeLogSink can swap the sink while another thread logs; null means standard
// error.
std::atomic<BridgeLogSink> g_sink{nullptr};

// vsnprintf stops at 1023 characters plus the terminator, so a longer message is cut short rather
// than overrunning the buffer.
std::string Format(const char* format, va_list args) {
    char text[1024];
    std::vsnprintf(text, sizeof text, format, args);
    return text;
}

const char* LevelName(BridgeLogLevel level) {
    switch (level) {
        case BridgeLogLevel::kInfo:
            return " INFO";
        case BridgeLogLevel::kWarn:
            return " WARN";
        case BridgeLogLevel::kError:
            return "ERROR";
    }
    // Reached only for a value outside the three enumerators.
    return "";
}

bool DebugOn() {
    // The web process reads the same setting as the program: it inherits
    // the program's environment.
    static const bool on = [] {
        // The match is exact and case-sensitive: "1", "true", "yes" and "on" turn traces on, while
        // "TRUE" or "2" leave them off; a later change to the environment is never seen.
        const char* value = std::getenv("MIREL_DEBUG");
        return value && (std::strcmp(value, "1") == 0 || std::strcmp(value, "true") == 0 ||
                         std::strcmp(value, "yes") == 0 || std::strcmp(value, "on") == 0);
    }();
    return on;
}

}  // namespace

void SetBridgeLogSink(BridgeLogSink sink) {
    g_sink = sink;
}

void BridgeLog(BridgeLogLevel level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = Format(format, args);
    va_end(args);
    // Loaded once, so the pointer that is tested is the same pointer that is called.
    if (BridgeLogSink sink = g_sink.load()) {
        sink(level, text);
        return;
    }
    std::fprintf(stderr, "[bridge %d] [%s] - %s\n", static_cast<int>(getpid()), LevelName(level),
                 text.c_str());
}

void BridgeTrace(const char* format, ...) {
    if (!DebugOn()) {
        return;
    }
    va_list args;
    va_start(args, format);
    std::string text = Format(format, args);
    va_end(args);
    std::fprintf(stderr, "[bridge %d] %s\n", static_cast<int>(getpid()), text.c_str());
}
