/*
 * Writes wide text to standard error as UTF-8 while debugging is on. Partial writes are continued
 * until every byte is out, and the output simply stops at the first write that fails.
 */
#include "platform/win/debug.h"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/win/codepage.h"
#include "platform/win/last_error.h"
#include "platform/win/settings.h"

namespace win {

void OutputDebugString(std::wstring_view text) {
    if (text.empty() || !mirel::IsDebugEnabled()) {
        return;
    }
    std::string bytes = WideToMultiByte(CodePage::Utf8, text);
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t written = write(STDERR_FILENO, data, left);
        // EINTR: a signal came before anything was written, so the same bytes are written again.
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

}  // namespace win
