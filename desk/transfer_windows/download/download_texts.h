#pragma once

// The texts of the download manager's rows: sizes, progress and speed.
// Sizes are 64-bit, so files past 2 GiB read right.

#include <cstdint>
#include <string>

// A finished file's size: below 1024 bytes "512B", below 1 MiB "1.00KB",
// else "2.86MB".
std::wstring FinishedSizeText(int64_t bytes);

// As FinishedSizeText, but with two decimals in every unit ("512.00B"): the
// ".mr" layout's.
std::wstring MrSizeText(int64_t bytes);

// Done over total, done = total x percent / 100 truncated: "500B/1000B",
// "1.43MB/2.86MB", the unit chosen by the total.
std::wstring ProgressSizeText(int64_t total, double percent);

// An unfinished row built from the list: what had arrived of the total
// (as ProgressSizeText: a paused task shows where it stopped), or, while the
// total is not known yet, FinishedSizeText (MrSizeText in the ".mr" layout).
std::wstring ListedSizeText(int64_t total, double percent, bool mr);

// The speed of a report given in KiB of the last second: "0.00B/s",
// "200.00KB/s", "1.50MB/s".
std::wstring SpeedText(int64_t kib);

// The speed text of a row that receives nothing: a paused task's, one
// built from the list that does not run, and a new or resumed one's before
// its first report.
inline constexpr wchar_t kPausedSpeedText[] = L"已暂停";
inline constexpr wchar_t kIdleSpeedText[] = L"0 KB/s";
inline constexpr wchar_t kStartingSpeedText[] = L"0B/s";
