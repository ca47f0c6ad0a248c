#include "desk/pages/home/list_motion.h"

namespace {

// The names the strip shows, in its order.
const wchar_t* const kStripNames[kProvinceStripNames] = {
    L"北京", L"天津", L"河北", L"山西", L"内蒙古", L"辽宁", L"吉林", L"黑龙江", L"上海", L"江苏",
    L"浙江", L"安徽", L"福建", L"江西", L"山东",   L"河南", L"湖北", L"湖南",   L"广东", L"广西",
    L"海南", L"重庆", L"四川", L"贵州", L"云南",   L"陕西", L"甘肃", L"青海",   L"宁夏", L"新疆",
};

int Clamp(int value, int low, int high) {
    return value < low ? low : (value > high ? high : value);
}

}  // namespace

ScrollTick AutoScrollTick(unsigned& counter, unsigned step, unsigned period, int position,
                          int range, bool held) {
    ScrollTick tick;
    if (step == 0 || period == 0) {
        return tick;
    }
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
        if (counter >= run_end) {
            const int s = static_cast<int>(step);
            position = (position + s - 1) / s * s;
        }
    }
    tick.move = true;
    tick.position = Clamp(position, 0, range < 0 ? 0 : range);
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
        counter = kScrollPauseTicks;
    }
}

bool ListInsetBottom(int height, int row, int& bottom) {
    if (height <= 45 || row <= 0) {
        return false;
    }
    const int rest = (height - 45) % row;
    if (rest == 0) {
        return false;
    }
    bottom = rest + 1;
    return true;
}

int MoveStripOffset(int offset, bool left) {
    const int current =
        ((offset % kProvinceStripNames) + kProvinceStripNames) % kProvinceStripNames;
    if (left) {
        return current == 0 ? kProvinceStripNames - 1 : current - 1;
    }
    return (current + 1) % kProvinceStripNames;
}

std::wstring StripButtonText(int offset, int k) {
    const int index =
        (((offset + k) % kProvinceStripNames) + kProvinceStripNames) % kProvinceStripNames;
    return kStripNames[index];
}
