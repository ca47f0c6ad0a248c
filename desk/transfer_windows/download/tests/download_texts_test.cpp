// The row texts, including sizes past what 32 bits hold.
#include <gtest/gtest.h>

#include "desk/transfer_windows/download/download_texts.h"

// Finished sizes show bytes as whole numbers and larger units with two decimals; MrSizeText always
// uses two decimals. Neither goes past MB, so 3 GiB is 3072.00MB.
TEST(DownloadTexts, SizesFollowTheirUnits) {
    struct Case {
        int64_t bytes;
        const wchar_t* finished;
        const wchar_t* mr;
    } cases[] = {
        {0, L"0B", L"0.00B"},
        {512, L"512B", L"512.00B"},
        {1023, L"1023B", L"1023.00B"},
        {1024, L"1.00KB", L"1.00KB"},
        {1048575, L"1024.00KB", L"1024.00KB"},
        {3000000, L"2.86MB", L"2.86MB"},
        {int64_t{3} << 30, L"3072.00MB", L"3072.00MB"},  // 3 GiB: past 32 bits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FinishedSizeText(c.bytes), c.finished) << c.bytes;
        EXPECT_EQ(MrSizeText(c.bytes), c.mr) << c.bytes;
    }
}

// Both sides use the total's unit, and the done bytes are truncated: 99.9% of 2048 is 2045 bytes,
// which is 2.00KB.
TEST(DownloadTexts, ProgressTakesTheTotalsUnit) {
    struct Case {
        int64_t total;
        double percent;
        const wchar_t* text;
    } cases[] = {
        {1000, 50, L"500B/1000B"},
        {3000000, 50, L"1.43MB/2.86MB"},
        {2048, 99.9, L"2.00KB/2.00KB"},  // done truncated: 2045 bytes
        {0, 0, L"0B/0B"},
        {int64_t{5} << 30, 50, L"2560.00MB/5120.00MB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgressSizeText(c.total, c.percent), c.text) << c.total << " " << c.percent;
}

// The speed is given in KiB: 1536 becomes 1.50MB/s, and 0 is shown in bytes.
TEST(DownloadTexts, SpeedOfTheLastSecond) {
    struct Case {
        int64_t kib;
        const wchar_t* text;
    } cases[] = {
        {0, L"0.00B/s"},
        {1, L"1.00KB/s"},
        {200, L"200.00KB/s"},
        {1536, L"1.50MB/s"},
    };
    for (const Case& c : cases) EXPECT_EQ(SpeedText(c.kib), c.text) << c.kib;
}
