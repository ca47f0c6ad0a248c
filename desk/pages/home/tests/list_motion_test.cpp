/*
 * Tests the home lists' motion helpers. AutoScrollTick advances one tick of a list's auto-scroll:
 * it updates a counter the caller holds, and returns whether the list moves and to which position.
 * TrackHover lets the pointer leaving a hovered list cut the pause short. ListInsetBottom pads a
 * list so it pages by whole rows. The province strip has its own offset and button texts. The tick
 * tables show a pause while the counter is below 500, then a run of period / step moves, then the
 * counter back at 0; the caller keeps counter and position between calls, as the long-run test
 * does.
 */
#include "desk/pages/home/list_motion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "desk/core/user/provinces.h"

namespace {

// One call of AutoScrollTick: the counter and inputs before it, then the counter after it, whether
// it moves, and the position it moves to.
struct TickCase {
    const char* what;
    unsigned counter;
    unsigned step;
    unsigned period;
    int position;
    int range;
    bool held;
    unsigned counter_after;
    bool move;
    int position_after;
};

// Teachers scroll 30 pixels a tick over runs of 210, schools 6 over 108.
const TickCase kTicks[] = {
    {"pausing", 10, 30, 210, 0, 1000, false, 11, false, 0},
    {"pause ends with the pointer over the list", 499, 30, 210, 0, 1000, true, 0, false, 0},
    {"pause ends with the pointer away", 499, 30, 210, 0, 1000, false, 500, false, 0},
    {"first tick of a run", 500, 30, 210, 0, 1000, false, 501, true, 30},
    {"a run's ticks go on whatever the pointer does", 502, 30, 210, 60, 1000, true, 503, true, 90},
    {"last tick of a run lands on the period", 506, 30, 210, 180, 1000, false, 0, true, 210},
    {"after a manual scroll the step is rounded up", 506, 30, 210, 95, 1000, false, 507, true, 150},
    {"and the run goes on to the next period", 508, 30, 210, 180, 1000, false, 0, true, 210},
    {"at the end the first tick jumps to the top", 500, 30, 210, 1000, 1000, false, 0, true, 0},
    {"at the end later in a run: stay, pause", 505, 30, 210, 1000, 1000, false, 0, false, 0},
    {"the last step stops at the range", 501, 30, 210, 990, 1000, false, 502, true, 1000},
    {"a list too short to scroll only pauses", 500, 30, 210, 0, 0, false, 0, true, 0},
    {"schools: a run of 18 ticks", 517, 6, 108, 102, 1000, false, 0, true, 108},
    {"schools: the middle of a run", 505, 6, 108, 24, 1000, false, 506, true, 30},
};

TEST(ListMotionTest, OneTickOfTheAutoScroll) {
    for (const TickCase& c : kTicks) {
        SCOPED_TRACE(c.what);
        unsigned counter = c.counter;
        // The counter is passed by reference and updated in place, so a copy is used and the table
        // entry stays constant.
        const ScrollTick tick =
            AutoScrollTick(counter, c.step, c.period, c.position, c.range, c.held);
        EXPECT_EQ(counter, c.counter_after);
        EXPECT_EQ(tick.move, c.move);
        // Rows whose move is false leave position_after at 0, and that value is not compared.
        if (c.move) {
            EXPECT_EQ(tick.position, c.position_after);
        }
    }
}

// Two runs of three rows to the end of a 420-pixel range, a pause there, the
// jump to the top, another pause.
TEST(ListMotionTest, AListPausesScrollsThreeRowsAndReturnsToTheTopAtTheEnd) {
    unsigned counter = 0;
    int position = 0;
    std::vector<std::pair<int, int>> moves;  // tick, position
    // 4 × 510 ticks cover more than three cycles of a 500-tick pause and a 7-tick run (210 / 30).
    // That is enough to reach the end of the 420 range, jump back, and start one more run.
    for (int t = 1; t <= 4 * 510; ++t) {
        const ScrollTick tick = AutoScrollTick(counter, 30, 210, position, 420, false);
        if (tick.move) {
            moves.emplace_back(t, tick.position);
            // The position is fed back only when there is a move, as a list would hold it.
            position = tick.position;
        }
    }
    // Each run moves 30 pixels seven times, ending on a multiple of 210. The second run starts 507
    // ticks after the first: 7 run ticks plus 500 pause ticks.
    const std::vector<std::pair<int, int>> expected = {
        {501, 30},
        {502, 60},
        {503, 90},
        {504, 120},
        {505, 150},
        {506, 180},
        {507, 210},
        {1008, 240},
        {1009, 270},
        {1010, 300},
        {1011, 330},
        {1012, 360},
        {1013, 390},
        {1014, 420},
        // Tick 1515 (counter 501) finds the end: back to the top, pause again.
        {1515, 0},
        {2016, 30},
        {2017, 60},
    };
    // Only the first moves are compared; any later ticks may add more.
    ASSERT_GE(moves.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(moves[i], expected[i]) << "move " << i;
    }
}

// TrackHover acts only while the counter is in the pause, below 500. Leaving after a hover sets
// the counter to 500, so the next tick starts a run. At 503 a run is already under way, and both
// values stay.
TEST(ListMotionTest, LeavingTheListAfterHoveringEndsThePause) {
    struct Case {
        const char* what;
        unsigned counter;
        bool hovered;
        bool inside;
        unsigned counter_after;
        bool hovered_after;
    };
    const Case cases[] = {
        {"entering marks the hover", 100, false, true, 100, true},
        {"staying changes nothing", 100, true, true, 100, true},
        {"leaving ends the pause", 100, true, false, 500, false},
        {"away without a hover changes nothing", 100, false, false, 100, false},
        {"during a run nothing changes", 503, true, false, 503, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        unsigned counter = c.counter;
        bool hovered = c.hovered;
        TrackHover(counter, hovered, c.inside);
        EXPECT_EQ(counter, c.counter_after);
        EXPECT_EQ(hovered, c.hovered_after);
    }
}

// ListInsetBottom(height, row, bottom) reports whether a bottom inset is needed and writes it. The
// heights are written as 45 plus a body. A body of whole rows (0, or 2 × 70) needs no inset, and
// neither does a height under 45. A body one pixel over whole rows (141 with rows of 70, 37 with
// rows of 36) asks for 2, and 69 with rows of 70 asks for 70.
TEST(ListMotionTest, ListsArePagedToWholeRows) {
    struct Case {
        int height;
        int row;
        bool changes;
        int bottom;
    };
    const Case cases[] = {
        {45, 70, false, 0},      {30, 70, false, 0},      {45 + 140, 70, false, 0},
        {45 + 141, 70, true, 2}, {45 + 69, 70, true, 70}, {45 + 37, 36, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        // bottom is compared only when a change is reported.
        int bottom = 0;
        EXPECT_EQ(ListInsetBottom(c.height, c.row, bottom), c.changes);
        if (c.changes) {
            EXPECT_EQ(bottom, c.bottom);
        }
    }
}

// The texts of all kProvinceStripButtons buttons at the given offset, from button 0 up.
std::vector<std::wstring> StripTexts(int offset) {
    std::vector<std::wstring> texts;
    for (int k = 0; k < kProvinceStripButtons; ++k) {
        texts.push_back(StripButtonText(offset, k));
    }
    return texts;
}

TEST(ListMotionTest, TheProvinceStripTurnsOverThirtyNames) {
    // Moving left from offset 0 wraps around to 29, the last of the 30 names.
    const int left = MoveStripOffset(0, true);
    EXPECT_EQ(left, 29);
    const std::vector<std::wstring> texts = StripTexts(left);
    EXPECT_EQ(texts.front(), L"新疆");
    EXPECT_EQ(texts[1], L"北京");
    // At offset 29, button k shows name (29 + k) mod 30. So button 0 shows name 29, button 1 shows
    // name 0, and the last button shows name 19.
    EXPECT_EQ(texts.back(), L"广西");  // name 19

    // Thirty moves to the right go once around the names and come back to offset 0.
    int offset = 0;
    for (int i = 0; i < 30; ++i) {
        offset = MoveStripOffset(offset, false);
    }
    EXPECT_EQ(StripTexts(offset), StripTexts(0));
    EXPECT_EQ(StripTexts(0).back(), L"海南");
    // The same rule holds for a single button: offset 9 plus button 20 is name 29, and offset 10
    // plus button 20 wraps to name 0.
    EXPECT_EQ(StripButtonText(9, 20), L"新疆");
    EXPECT_EQ(StripButtonText(10, 20), L"北京");
    // The strip turns over the home lists' provinces of the one table.
    EXPECT_EQ(std::count_if(ProvincesBegin(), ProvincesEnd(),
                            [](const Province& province) { return province.on_home_lists; }),
              kProvinceStripNames);
}

}  // namespace
