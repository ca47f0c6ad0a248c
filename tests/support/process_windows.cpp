#include "tests/support/process_windows.h"

#include <cstdint>

#include "platform/win/ui/remote.h"
#include "platform/win/ui/window.h"

namespace mirel::test {

// A window handle holds its process id above a sequence number, so the
// process's own first windows can be asked one by one when the look-up by
// class answers with another process's.
win::HWND WindowOfProcess(pid_t pid, const wchar_t* window_class) {
    if (pid <= 0) {
        return nullptr;
    }
    win::HWND hwnd = win::FindWindowW(window_class, nullptr);
    win::DWORD owner = 0;
    win::GetWindowThreadProcessId(hwnd, &owner);
    if (hwnd && static_cast<pid_t>(owner) == pid) {
        return hwnd;
    }
    for (std::uintptr_t seq = 1; seq <= 32; ++seq) {
        auto candidate =
            reinterpret_cast<win::HWND>((static_cast<std::uintptr_t>(pid) << 32) | seq);
        if (win::remote::GetClassName(candidate) == window_class) {
            return candidate;
        }
    }
    return nullptr;
}

}  // namespace mirel::test
