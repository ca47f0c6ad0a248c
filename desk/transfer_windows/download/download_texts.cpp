/*
 * Formats the sizes and speeds of download rows: each public function goes through Scaled, which
 * picks B, KB or MB from a scale value and prints through Printed's fixed buffer. ProgressSizeText
 * scales both halves by the total so they share a unit, and SpeedText turns KiB into bytes first.
 */
#include "desk/transfer_windows/download/download_texts.h"

#include <cstdarg>
#include <cstdio>

namespace {

constexpr int64_t kKiB = 1024;
constexpr int64_t kMiB = 1024 * 1024;

std::wstring Printed(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::wstring Printed(const char* format, ...) {
    char buffer[96];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // Digits, dots, slashes and Latin units only: each byte is a character.
    std::string narrow(buffer);
    return std::wstring(narrow.begin(), narrow.end());
}

// The value in the unit that suits `scale`, with its unit's name.
std::wstring Scaled(int64_t value, int64_t scale, const char* suffix, bool decimals_for_bytes) {
    // Scale 512 prints 512B, or 512.00B with decimals; 1500 prints 1500/1024 as 1.46KB; 3000000
    // prints 2.86MB.
    if (scale < kKiB) {
        return decimals_for_bytes ? Printed("%.2fB%s", static_cast<double>(value), suffix)
                                  : Printed("%lldB%s", static_cast<long long>(value), suffix);
    }
    if (scale < kMiB)
        return Printed("%.2fKB%s", static_cast<double>(value) / kKiB, suffix);
    return Printed("%.2fMB%s", static_cast<double>(value) / kMiB, suffix);
}

}  // namespace

std::wstring FinishedSizeText(int64_t bytes) {
    return Scaled(bytes, bytes, "", false);
}

std::wstring MrSizeText(int64_t bytes) {
    return Scaled(bytes, bytes, "", true);
}

std::wstring ProgressSizeText(int64_t total, double percent) {
    // Total 1000 at 33.33 percent gives 333.3, truncated to 333, printed 333B/1000B.
    const auto done = static_cast<int64_t>(static_cast<double>(total) * percent / 100.0);
    // Both halves in the total's unit.
    return Scaled(done, total, "", false) + L"/" + Scaled(total, total, "", false);
}

std::wstring ListedSizeText(int64_t total, double percent, bool mr) {
    // A total of zero or below is not known yet, so it prints as a single size, such as 0B, or
    // 0.00B in the .mr layout.
    if (total <= 0)
        return mr ? MrSizeText(total) : FinishedSizeText(total);
    return ProgressSizeText(total, percent);
}

std::wstring SpeedText(int64_t kib) {
    // 200 KiB becomes 204800 bytes, which is at least 1024, so it prints 200.00KB/s.
    const int64_t bytes = kib * kKiB;
    return Scaled(bytes, bytes, "/s", true);
}
