/*
 * Pure arithmetic for the home lists' movement, kept apart from the controls so it works on plain
 * numbers. AutoScrollTick advances a counter the caller owns and returns the position for one
 * tick. TrackHover edits that same counter when the pointer leaves a list. ListInsetBottom sizes a
 * list's bottom inset, and MoveStripOffset with StripButtonText turn a wrapping offset into the
 * strip's button texts.
 */
#include "desk/pages/home/list_motion.h"

#include "desk/core/user/provinces.h"

namespace {

// The name the strip shows at the index: the provinces of the home lists,
// in their order.
const wchar_t* StripName(int index) {
    // index is decremented only for provinces on the home lists, because && short-circuits, so it
    // counts those alone; an index past them falls through to the empty name.
    for (const Province* province = ProvincesBegin(); province != ProvincesEnd(); ++province) {
        if (province->on_home_lists && index-- == 0) {
            return province->name;
        }
    }
    return L"";
}

int Clamp(int value, int low, int high) {
    return value < low ? low : (value > high ? high : value);
}

}  // namespace

ScrollTick AutoScrollTick(unsigned& counter, unsigned step, unsigned period, int position,
                          int range, bool held) {
    ScrollTick tick;
    // A zero step or period would break the division and the modulo below, so such a list never
    // moves.
    if (step == 0 || period == 0) {
        return tick;
    }
    // The counter value from which a run may end: step 30 and period 210 give 507, step 6 and
    // period 108 give 518.
    const unsigned run_end = period / step + kScrollPauseTicks;
    ++counter;
    if (counter == kScrollPauseTicks) {
        if (held) {
            counter = 0;
        }
        return tick;
    }
    if (counter < kScrollPauseTicks) {
        return tick;
    }
    // At or past the end, only the first tick after the pause jumps to the top; the counter
    // restarts either way, so a pause follows.
    if (position >= range) {
        if (counter == kScrollPauseTicks + 1) {
            tick.move = true;
            tick.position = 0;
        }
        counter = 0;
        return tick;
    }
    if (position >= 0) {
        position += static_cast<int>(step);
        // Past the run's ticks the position is rounded up to a multiple of step: 200 + 30 = 230
        // becomes 240.
        if (counter >= run_end) {
            const int s = static_cast<int>(step);
            position = (position + s - 1) / s * s;
        }
    }
    tick.move = true;
    tick.position = Clamp(position, 0, range < 0 ? 0 : range);
    // Example with step 30, period 210 and a start at 0: counters 501 to 507 give positions 30 to
    // 210, and 210 % 210 == 0 resets the counter.
    if (counter >= run_end && tick.position % static_cast<int>(period) == 0) {
        counter = 0;
    }
    return tick;
}

void TrackHover(unsigned& counter, bool& hovered, bool pointer_inside) {
    if (counter > kScrollPauseTicks) {
        return;
    }
    if (!hovered) {
        hovered = pointer_inside;
    } else if (!pointer_inside) {
        hovered = false;
        // The next AutoScrollTick then raises the counter to 501 and scrolls at once.
        counter = kScrollPauseTicks;
    }
}

bool ListInsetBottom(int height, int row, int& bottom) {
    if (height <= 45 || row <= 0) {
        return false;
    }
    // Example: height 400 and row 70 give 355 % 70 = 5, so the inset is 6.
    const int rest = (height - 45) % row;
    if (rest == 0) {
        return false;
    }
    bottom = rest + 1;
    return true;
}

int MoveStripOffset(int offset, bool left) {
    // The offset is first brought into 0 to 29, so a negative offset such as -1 counts as 29.
    const int current =
        ((offset % kProvinceStripNames) + kProvinceStripNames) % kProvinceStripNames;
    if (left) {
        return current == 0 ? kProvinceStripNames - 1 : current - 1;
    }
    return (current + 1) % kProvinceStripNames;
}

std::wstring StripButtonText(int offset, int k) {
    // Button k shows name (offset + k) mod 30: at offset 25, button 10 shows name 5.
    const int index =
        (((offset + k) % kProvinceStripNames) + kProvinceStripNames) % kProvinceStripNames;
    return StripName(index);
}
