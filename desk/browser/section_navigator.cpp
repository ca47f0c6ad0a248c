#include "desk/browser/section_navigator.h"

#include <time.h>

namespace {

// Seconds of a clock that only moves forward (the system's tick count).
unsigned TickSeconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<unsigned>(now.tv_sec);
}

}  // namespace

bool SectionNavigator::AllowTabClick(const std::wstring& title) {
    return AllowTabClick(title, TickSeconds());
}

bool SectionNavigator::AllowTabClick(const std::wstring& title, unsigned now) {
    // Unsigned: a time set past now (LetNextTabClickPass) wraps to a long
    // interval instead of a refusal.
    if (!m_LastTabClickName.empty() && m_LastTabClickName == title &&
        now - m_LastTabClickTime < static_cast<unsigned>(m_TabClickInterval)) {
        return false;
    }
    m_LastTabClickName = title;
    m_LastTabClickTime = now;
    return true;
}
