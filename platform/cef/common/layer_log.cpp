/*
 * Writes the layer's messages to standard error, tagged with the process id and level; debug
 * messages appear only when the MIREL_DEBUG environment variable is on.
 */
#include "platform/cef/common/layer_log.h"

#include <unistd.h>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace cef_log {

namespace {

bool DebugOn() {
    // The variable is read once, on first use, so later changes to it have no effect. Only the
    // exact lower-case values 1, true, yes and on turn debug output on.
    static const bool on = [] {
        const char* value = std::getenv("MIREL_DEBUG");
        return value && (std::strcmp(value, "1") == 0 || std::strcmp(value, "true") == 0 ||
                         std::strcmp(value, "yes") == 0 || std::strcmp(value, "on") == 0);
    }();
    return on;
}

void Write(const char* level, const char* format, va_list args) {
    // Longer messages are cut to 1023 characters plus the terminator.
    char text[1024];
    std::vsnprintf(text, sizeof text, format, args);
    std::fprintf(stderr, "[browser-layer %d] %s: %s\n", static_cast<int>(getpid()), level, text);
}

}  // namespace

void Debug(const char* format, ...) {
    if (!DebugOn()) {
        return;
    }
    va_list args;
    va_start(args, format);
    Write("debug", format, args);
    va_end(args);
}

void Warning(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Write("warning", format, args);
    va_end(args);
}

}  // namespace cef_log
