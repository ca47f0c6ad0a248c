#include "desk/transfer/refusal_log.h"

#include <cstdarg>
#include <cwchar>
#include <string>

#include "common/logger/line_budget.h"
#include "common/logger/logger.h"

namespace {

// As long as the logger keeps a line.
constexpr size_t kLineRoom = 512;

LineBudget& PageRefusals() {
    static LineBudget budget;
    return budget;
}

}  // namespace

void LogDownloadRefusal(DownloadCause cause, const wchar_t* format, ...) {
    std::string note;
    if (cause == DownloadCause::kPageAlone && !PageRefusals().Take(format, note)) {
        return;
    }
    wchar_t text[kLineRoom] = {};
    va_list args;
    va_start(args, format);
    std::vswprintf(text, kLineRoom, format, args);
    va_end(args);
    // The note of a thinned line stays whole, whatever the line's length.
    std::wstring line(text, wcsnlen(text, kLineRoom - 1));
    const std::wstring wide_note(note.begin(), note.end());
    line = line.substr(0, kLineRoom - 1 - wide_note.size()) + wide_note;
    LogWarn(GetLogger(L"MirelDesk"), L"%ls", line.c_str());
}
