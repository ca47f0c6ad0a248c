// The bridge's log in a web process: standard error, which the engine passes
// on from its web processes to the program's.

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/logger/line_budget.h"
#include "desk/browser/bridge_log.h"

namespace {

// Text past 1023 bytes is cut off by vsnprintf.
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
    return "";
}

// The web process inherits the program's environment and so its debug
// setting (MIREL_DEBUG).
bool DebugOn() {
    // Evaluated on the first trace only: exactly "1", "true", "yes" or "on" turns tracing on for
    // the rest of the process's life.
    static const bool on = [] {
        const char* value = std::getenv("MIREL_DEBUG");
        return value && (std::strcmp(value, "1") == 0 || std::strcmp(value, "true") == 0 ||
                         std::strcmp(value, "yes") == 0 || std::strcmp(value, "on") == 0);
    }();
    return on;
}

// Each web process keeps its own budget, so the counts of how often a place was asked are per
// process, not across the program.
LineBudget& Budget() {
    static LineBudget budget;
    return budget;
}

// The pid in the prefix tells apart the lines of several web processes that all arrive on the
// program's standard error.
void Write(BridgeLogLevel level, const std::string& text) {
    std::fprintf(stderr, "[render %d] [%s] - %s\n", static_cast<int>(getpid()), LevelName(level),
                 text.c_str());
}

}  // namespace

void BridgeLog(BridgeLogLevel level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = Format(format, args);
    va_end(args);
    Write(level, text);
}

void BridgeRefusal(const char* format, ...) {
    std::string note;
    // Asked with the format string itself, so every call site with the same format shares one
    // budget entry, whatever its arguments are.
    if (!Budget().Take(format, note)) {
        return;
    }
    va_list args;
    va_start(args, format);
    std::string text = Format(format, args);
    va_end(args);
    // The budget's note goes after the formatted text.
    Write(BridgeLogLevel::kWarn, text + note);
}

void BridgeTrace(const char* format, ...) {
    // Only traces depend on the debug setting; BridgeLog and BridgeRefusal always write.
    if (!DebugOn()) {
        return;
    }
    va_list args;
    va_start(args, format);
    std::string text = Format(format, args);
    va_end(args);
    std::fprintf(stderr, "[render %d] %s\n", static_cast<int>(getpid()), text.c_str());
}
