// Stands in for a program outside MirelDesk (the updater, or any other
// program of the user) that posts messages to its main window: posts each
// "message wparam lparam" triple of its arguments, in order, to the window
// whose handle (decimal) comes first. Exits 0 when every post went out.

#include <cstdint>
#include <cstdlib>

#include "platform/win/ui/window.h"

int main(int argc, char** argv) {
    if (argc < 5 || (argc - 2) % 3 != 0) {
        return 2;
    }
    const auto window = reinterpret_cast<win::HWND>(
        static_cast<std::uintptr_t>(std::strtoull(argv[1], nullptr, 10)));
    for (int i = 2; i + 2 < argc; i += 3) {
        const auto message = static_cast<win::UINT>(std::strtoul(argv[i], nullptr, 10));
        const auto wparam = static_cast<win::WPARAM>(std::strtoull(argv[i + 1], nullptr, 10));
        const auto lparam = static_cast<win::LPARAM>(std::strtoll(argv[i + 2], nullptr, 10));
        if (!win::PostMessageW(window, message, wparam, lparam)) {
            return 4;
        }
    }
    return 0;
}
