// The bridge's log in the program: the "MirelDesk" log file and the
// debugger output.

#include <cstdarg>
#include <cstdio>
#include <string>

#include "common/logger/line_budget.h"
#include "common/logger/logger.h"
#include "desk/browser/bridge_log.h"
#include "platform/cef/cef_string.h"
#include "platform/win/debug.h"

namespace {

// Formats into 1024 bytes before the wide conversion, so any text past 1023 bytes is dropped.
std::wstring Format(const char* format, va_list args) {
    char text[1024];
    std::vsnprintf(text, sizeof text, format, args);
    return CefString(text).ToWString();
}

// One budget for the whole program, built on first use; a function-local static is initialised
// only once, even across threads.
LineBudget& Budget() {
    static LineBudget budget;
    return budget;
}

// Every level goes to the "MirelDesk" log, and the text is passed as the argument of "%ls", so a
// percent sign inside it is never read as a format directive.
void Write(BridgeLogLevel level, const std::wstring& text) {
    CLogger* logger = GetLogger(L"MirelDesk");
    switch (level) {
        case BridgeLogLevel::kInfo:
            LogInfo(logger, L"%ls", text.c_str());
            break;
        case BridgeLogLevel::kWarn:
            LogWarn(logger, L"%ls", text.c_str());
            break;
        case BridgeLogLevel::kError:
            LogError(logger, L"%ls", text.c_str());
            break;
    }
}

}  // namespace

void BridgeLog(BridgeLogLevel level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::wstring text = Format(format, args);
    va_end(args);
    Write(level, text);
}

void BridgeRefusal(const char* format, ...) {
    std::string note;
    // The budget is asked before any formatting, so a line it holds back costs nothing; whatever
    // note it returns is appended to the text.
    if (!Budget().Take(format, note)) {
        return;
    }
    va_list args;
    va_start(args, format);
    std::wstring text = Format(format, args) + CefString(note).ToWString();
    va_end(args);
    Write(BridgeLogLevel::kWarn, text);
}

// Here traces ignore MIREL_DEBUG and always reach the debugger output, each ending with a newline.
void BridgeTrace(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::wstring text = Format(format, args);
    va_end(args);
    win::OutputDebugString(text + L"\n");
}
