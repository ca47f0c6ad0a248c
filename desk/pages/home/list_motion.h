#pragma once

// The arithmetic of the home lists' movement, apart from the controls: the
// auto-scroll of a 10-ms tick, the hover that restarts it, the re-paging of
// a list to whole rows, and the province strip's offset and texts.

#include <string>

// 500 ticks of 10 ms: the pause between two scroll runs.
inline constexpr unsigned kScrollPauseTicks = 500;

struct ScrollTick {
    // The vertical position to set, when the tick moves the list.
    bool move = false;
    int position = 0;
};

// One tick of a list's auto-scroll. `counter` is the list's tick counter;
// `position` and `range` its vertical scroll position and range; `step` the
// pixels of a tick and `period` those of a run; `held` is true when the
// pointer lies over the list or the left button is down. The counter runs
// to the pause's end, where a held list waits again; then each tick scrolls
// by `step` until the position lands on a multiple of `period`; at the end
// of the list the first tick of a run jumps back to the top.
ScrollTick AutoScrollTick(unsigned& counter, unsigned step, unsigned period, int position,
                          int range, bool held);

// The pointer over the list or not, between runs: leaving the list after
// hovering it ends the pause at once. Nothing changes during a run.
void TrackHover(unsigned& counter, bool& hovered, bool pointer_inside);

// The bottom inset that makes a list of `row`-pixel rows under a 45-pixel
// head fill the navigator of `height` pixels with whole rows; false when the
// inset stays as it is.
bool ListInsetBottom(int height, int row, int& bottom);

// The province strip: 21 buttons over the 30 names.
inline constexpr int kProvinceStripButtons = 21;
inline constexpr int kProvinceStripNames = 30;
// The offset after one step left (from 0 to the last name) or right.
int MoveStripOffset(int offset, bool left);
// The text of button `k` (0 to 20) at the offset.
std::wstring StripButtonText(int offset, int k);
