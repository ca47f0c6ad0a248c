// The main window's section navigator on its own: the repeated-click guard
// of the section tabs.

#include "desk/browser/section_navigator.h"

#include <gtest/gtest.h>

namespace {

TEST(TabClickGuard, ASecondClickOnTheSameTabWithinTheIntervalIsRefused) {
    SectionNavigator navigator;
    ASSERT_EQ(navigator.TabClickInterval(), 2);
    const unsigned t = 1000;
    EXPECT_TRUE(navigator.AllowTabClick(L"选题", t));
    EXPECT_FALSE(navigator.AllowTabClick(L"选题", t + 1));
    EXPECT_TRUE(navigator.AllowTabClick(L"检测", t + 1));
    EXPECT_TRUE(navigator.AllowTabClick(L"选题", t + 1)) << "another tab in between";
    // A page load that has ended does not let a repeat through, and the
    // guard leaves its mark alone.
    navigator.SetPageLoadDone();
    EXPECT_FALSE(navigator.AllowTabClick(L"选题", t + 2));
    EXPECT_TRUE(navigator.PageLoadDone());
    EXPECT_TRUE(navigator.AllowTabClick(L"选题", t + 3)) << "the interval has passed";
    // The famous-teacher handlers make the next click always pass.
    navigator.LetNextTabClickPass();
    EXPECT_TRUE(navigator.AllowTabClick(L"选题", t + 3));
    // On the clock: a repeat at once is refused.
    EXPECT_TRUE(navigator.AllowTabClick(L"检测"));
    EXPECT_FALSE(navigator.AllowTabClick(L"检测"));
}

}  // namespace
