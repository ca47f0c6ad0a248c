/*
 * Rejects a pid of zero or less, then asks the remote window layer for a window of the class that
 * is owned by exactly that process id.
 */
#include "tests/support/process_windows.h"

#include <cstdint>

#include "platform/win/ui/remote.h"

namespace mirel::test {

win::HWND WindowOfProcess(pid_t pid, const wchar_t* window_class) {
    if (pid <= 0) {
        return nullptr;
    }
    return win::remote::FindWindowOf(static_cast<std::uint32_t>(pid), window_class, nullptr);
}

}  // namespace mirel::test
