// The watch over page loads on its own (the list, its ends and its
// time-outs), and the decoding that watched addresses are compared by.

#include "desk/browser/load_watch.h"

#include <gtest/gtest.h>

#include "desk/browser/web_client_addresses.h"

namespace {

// Shares one LoadWatchList among the steps of each test, so starts and ends carry over from step
// to step.
class LoadWatchTest : public ::testing::Test {
protected:
    // Finds the start tick of the watch of tab `id`. With no such record it adds a non-fatal
    // failure and returns 0, so the test goes on.
    std::uint64_t StartOf(int id) {
        for (const LoadWatchRecord& record : watches_.Records()) {
            if (record.tab_id == id) {
                return record.start_tick;
            }
        }
        ADD_FAILURE() << "no watch of " << id;
        return 0;
    }

    LoadWatchList watches_;
};

TEST_F(LoadWatchTest, ALoadTimesOutOnceAfterTheLimitAndANewWatchRearmsIt) {
    watches_.StartLoadWatch(2, L"http://svc.test/html/msct/index.html");
    watches_.StartLoadWatch(5, L"http://svc.test/html/ctbj/index.html");
    const std::uint64_t start = StartOf(2);
    // An age equal to the limit (start + 20000 against 20000) is still in time; only a greater age
    // is late.
    EXPECT_TRUE(watches_.TakeLateLoadWatches(start + 20000, 20000).empty())
        << "the limit itself is in time";
    // Each watch on its own; a start after the reading is no age at all.
    EXPECT_TRUE(watches_.TakeLateLoadWatches(start - 1, 0).empty());
    // Tab 5 started no earlier than tab 2, so 20001 past tab 5's start makes both watches late,
    // and both are taken.
    std::vector<int> late = watches_.TakeLateLoadWatches(StartOf(5) + 20001, 20000);
    EXPECT_EQ(late.size(), 2u);
    // Taken watches do not time out again, however late the reading.
    EXPECT_TRUE(watches_.TakeLateLoadWatches(start + 10 * 20000, 20000).empty())
        << "timed out twice";

    // Watched again: the same record, from its new start.
    watches_.StartLoadWatch(2, L"http://svc.test/html/msct/index.html?currentEdu=1");
    // Restarting tab 2 reuses its record rather than adding a third.
    EXPECT_EQ(watches_.Records().size(), 2u);
    std::wstring address;
    ASSERT_TRUE(watches_.FindLoadWatch(2, &address));
    EXPECT_EQ(address, L"http://svc.test/html/msct/index.html?currentEdu=1");
    // Only the rearmed tab 2 is late; tab 5 was taken before and not started again.
    EXPECT_EQ(watches_.TakeLateLoadWatches(StartOf(2) + 20001, 20000), std::vector<int>{2});
    EXPECT_FALSE(watches_.FindLoadWatch(7, &address));
}

TEST_F(LoadWatchTest, ALoadedPageEndsItsWatchByAddressOrByItsBrowser) {
    watches_.StartLoadWatch(-1,
                            L"http://svc.test/html/home/question/indexleft.html?subject=YW&flag=1");
    watches_.StartLoadWatch(1, L"http://svc.test/html/xt/index.html?q=中文 a");
    watches_.StartLoadWatch(3, L"http://svc.test/html/mxhj/SchoolPaper.html?flag=1");
    EXPECT_FALSE(watches_.EndLoadWatch(
        L"http://svc.test/html/home/detector/detectleft.html?subject=YW&flag=2"));
    // The page as the engine names it, its text escaped.
    EXPECT_TRUE(
        watches_.EndLoadWatch(L"http://svc.test/html/xt/index.html?q=%E4%B8%AD%E6%96%87%20a"));
    EXPECT_FALSE(
        watches_.EndLoadWatch(L"http://svc.test/html/xt/index.html?q=%E4%B8%AD%E6%96%87%20a"))
        << "a watch ends once";
    EXPECT_TRUE(watches_.EndLoadWatchOfTab(3));
    EXPECT_FALSE(watches_.EndLoadWatchOfTab(3));
    const std::uint64_t later = LoadWatchTick() + 3600 * 1000;
    // An hour later, only tab -1's watch was never ended.
    EXPECT_EQ(watches_.TakeLateLoadWatches(later, 20000), std::vector<int>{-1});
}

TEST(UrlDecode, HexEscapesAndPlusDecodeInvalidEscapesStay) {
    struct Case {
        const char* text;
        std::string decoded;
    };
    const Case cases[] = {
        {"%41%42+c", "AB c"},
        {"%4a%4A", "JJ"},
        {"%e4%b8%ad", "\xE4\xB8\xAD"},
        {"%00x", std::string("\0x", 2)},
        {"100%", "100%"},
        {"%4", "%4"},
        {"%G1%1G", "%G1%1G"},
        {"%%41", "%A"},
        {"a%2", "a%2"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UrlDecode(c.text), c.decoded) << c.text;
    }
}

}  // namespace
