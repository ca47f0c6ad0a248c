// The page-load watchdog's thread on the window layer (no display): it
// reports each late load once to the window, leaves loads that ended alone,
// and stops when asked; its limit comes from the settings.

#include "desk/mainwnd/load_watchdog.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <vector>

#include "desk/browser/load_watch.h"
#include "desk/core/posted/mrdk_messages.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/tests/recorder.h"
#include "platform/win/ui/window.h"
#include "tests/support/test_home.h"

namespace {

// The load ids the window was told about, in order.
std::vector<int> Timeouts(win::HWND window) {
    std::vector<int> ids;
    for (const wintest::Msg& m : wintest::Log()) {
        if (m.hwnd == reinterpret_cast<win::UINT_PTR>(window) &&
            m.msg == WM_MRDK_PAGE_LOAD_TIMEOUT) {
            ids.push_back(static_cast<int>(m.wparam));
        }
    }
    return ids;
}

TEST(PageLoadWatchdog, LateLoadsAreReportedOnceAndEndedOnesNever) {
    ASSERT_TRUE(win::InitUi(win::UiMode::Headless));
    setenv("MIREL_PAGE_LOAD_TIMEOUT_MS", "300", 1);
    win::HWND window = wintest::MakeWindow(L"main");
    ASSERT_TRUE(window);
    PageLoadWatchdog watchdog;
    ASSERT_EQ(watchdog.LimitMs(), 300u);
    watchdog.Start(window);
    ASSERT_TRUE(watchdog.Running());
    watchdog.StartLoadWatch(-1, L"http://svc.test/html/home/question/indexleft.html");
    watchdog.StartLoadWatch(3, L"http://svc.test/html/mxhj/SchoolPaper.html");
    watchdog.StartLoadWatch(5, L"http://svc.test/html/ctbj/index.html");
    watchdog.Watches().EndLoadWatchOfTab(5);
    ASSERT_TRUE(win::PumpUntil([&] { return Timeouts(window).size() == 2; }, 10000));
    win::PumpUntil([] { return false; }, 1200);
    std::vector<int> late = Timeouts(window);
    std::sort(late.begin(), late.end());
    EXPECT_EQ(late, (std::vector<int>{-1, 3}));

    // Watched again, late again.
    watchdog.StartLoadWatch(3, L"http://svc.test/html/mxhj/SchoolPaper.html?flag=2");
    ASSERT_TRUE(win::PumpUntil([&] { return Timeouts(window).size() == 3; }, 10000));
    EXPECT_EQ(Timeouts(window).back(), 3);

    // Asked to stop, the thread ends; a watch after it is never reported.
    watchdog.Stop();
    EXPECT_FALSE(watchdog.Running());
    watchdog.StartLoadWatch(7, L"http://svc.test/html/grzx/index.html");
    win::PumpUntil([] { return false; }, 1000);
    EXPECT_EQ(Timeouts(window).size(), 3u);
    win::DestroyWindow(window);
}

// With nothing watched the thread sleeps, where it used to look twice a
// second; a watched load wakes it, and it reports the load as its limit
// passes.
TEST(PageLoadWatchdog, TheThreadSleepsUntilALoadIsDue) {
    ASSERT_TRUE(win::InitUi(win::UiMode::Headless));
    setenv("MIREL_PAGE_LOAD_TIMEOUT_MS", "600", 1);
    win::HWND window = wintest::MakeWindow(L"main");
    ASSERT_TRUE(window);
    PageLoadWatchdog watchdog;
    watchdog.Start(window);
    win::PumpUntil([] { return false; }, 1500);
    EXPECT_LE(watchdog.Wakes(), 1u);

    const std::uint64_t watched = LoadWatchTick();
    watchdog.StartLoadWatch(4, L"http://svc.test/html/znjf/video.html");
    ASSERT_TRUE(win::PumpUntil([&] { return Timeouts(window).size() == 1; }, 10000));
    EXPECT_GT(LoadWatchTick() - watched, 600u);
    EXPECT_EQ(Timeouts(window), std::vector<int>{4});
    // Woken by the watch and by its limit; asleep again after.
    win::PumpUntil([] { return false; }, 700);
    EXPECT_LE(watchdog.Wakes(), 4u);
    watchdog.Stop();
    win::DestroyWindow(window);
}

TEST(PageLoadWatchdog, TheLimitIsASettingOfWholeMilliseconds) {
    mirel::test::TestHome home;
    struct Case {
        const char* value;
        std::uint64_t limit;
    };
    const Case cases[] = {
        {"", 20000},    {"1500", 1500},        {"1", 1},        {"86400000", 86400000},
        {"0", 20000},   {"86400001", 20000},   {"-5", 20000},   {"2e3", 20000},
        {"abc", 20000}, {"9999999999", 20000}, {" 100", 20000},
    };
    for (const Case& c : cases) {
        setenv("MIREL_PAGE_LOAD_TIMEOUT_MS", c.value, 1);
        EXPECT_EQ(PageLoadTimeoutSetting(), c.limit) << "\"" << c.value << "\"";
    }
}

}  // namespace
