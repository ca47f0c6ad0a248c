// The start-up tail on the window layer (no display): its jobs wait for the
// release, then run in order, one per turn of the loop, also those added
// later; a tail that goes first runs none of its waiting jobs.

#include "desk/mainwnd/startup_tail.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/win/ui/message_loop.h"

namespace {

TEST(StartupTail, JobsWaitForTheReleaseThenRunInOrderOnePerTurn) {
    ASSERT_TRUE(win::InitUi(win::UiMode::Headless));
    StartupTail tail;
    std::vector<int> ran;
    tail.Add([&] { ran.push_back(1); });
    tail.Add([&] { ran.push_back(2); });
    win::PumpMessages(50);
    EXPECT_TRUE(ran.empty()) << "a job ran before the release";
    EXPECT_EQ(tail.Waiting(), 2u);

    tail.Release();
    tail.Release();
    EXPECT_TRUE(ran.empty()) << "the release ran a job in the caller's turn";
    // Work the loop has in hand passes between the jobs.
    win::PostTask([&] { ran.push_back(10); });
    ASSERT_TRUE(win::PumpUntil([&] { return ran.size() == 3; }, 2000));
    EXPECT_EQ(ran, (std::vector<int>{1, 10, 2}));

    tail.Add([&] { ran.push_back(3); });
    EXPECT_EQ(ran.size(), 3u) << "a later job ran in the caller's turn";
    ASSERT_TRUE(win::PumpUntil([&] { return ran.size() == 4; }, 2000));
    EXPECT_EQ(ran.back(), 3);
    EXPECT_EQ(tail.Waiting(), 0u);
}

TEST(StartupTail, ATailThatGoesRunsNoneOfItsWaitingJobs) {
    ASSERT_TRUE(win::InitUi(win::UiMode::Headless));
    bool ran = false;
    {
        auto tail = std::make_unique<StartupTail>();
        tail->Add([&] { ran = true; });
        tail->Release();
    }
    win::PumpMessages(50);
    EXPECT_FALSE(ran);
}

}  // namespace
