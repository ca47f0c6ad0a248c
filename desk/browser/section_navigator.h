#pragma once

// Which section the main window shows, and what decides how the user moves
// between sections: the repeated-click guard of the section tabs, the mark
// of a finished page load and the famous-teacher section's skip-home choice.
// The main window owns the one navigator; the browser client reaches it
// through its owner (WebClientOwner::Navigator), the native pages through
// the main window. Used on the UI thread only.

#include <string>

#include "desk/browser/section_table.h"

class SectionNavigator {
public:
    // The current section, a SectionKind (kVideoPageKind while the
    // code-search video view is current); kSectionSy at start.
    int CurrentTab() const { return m_CurrentTab; }
    void SetCurrentTab(int kind) { m_CurrentTab = kind; }

    // The repeated-click guard of the section tabs: a click on the tab of
    // the same title as the last accepted one, within the tab-click interval
    // (seconds) of it, is refused (false, nothing changes); any other click
    // is accepted and remembered. Only the title and the time decide: a page
    // load that has ended (PageLoadDone) does not let a repeated click
    // through. `now` is in seconds of a clock that only moves forward; the
    // first form reads that clock.
    bool AllowTabClick(const std::wstring& title);
    bool AllowTabClick(const std::wstring& title, unsigned now);
    // The next click on the last accepted tab is not taken for a repeat,
    // whenever it comes (the famous-teacher openers, while another section
    // is current).
    void LetNextTabClickPass() { m_LastTabClickTime = 0xFFFFFFFF; }
    // No tab click is remembered: the next click on any tab passes.
    void ForgetLastTabClick() { m_LastTabClickName.clear(); }
    int TabClickInterval() const { return m_TabClickInterval; }
    void SetTabClickInterval(int seconds) { m_TabClickInterval = seconds; }

    // Set when a browser of the main client stops loading; nothing clears
    // it, and the tab-click guard does not read it.
    bool PageLoadDone() const { return m_PageLoadDone != 0; }
    void SetPageLoadDone() { m_PageLoadDone = 1; }

    // The famous-teacher address carries "&msctSkipHome=1" while set.
    bool MsctSkipHome() const { return m_MsctSkipHome != 0; }
    void SetMsctSkipHome(bool skip) { m_MsctSkipHome = skip ? 1 : 0; }

private:
    int m_CurrentTab = kSectionSy;
    std::wstring m_LastTabClickName;
    unsigned m_LastTabClickTime = 0;
    int m_TabClickInterval = 2;
    unsigned char m_PageLoadDone = 0;
    int m_MsctSkipHome = 0;
};
