#pragma once

// The main window's eight sections, in the order of its tab strip, and the
// kinds under which the browser client files its browsers. A section's kind
// is its tab's index in the strip ("quickbar"), the navigator's current tab
// while it is on show (section_navigator.h), and the kind of its own tab
// browser.

#include <string>
#include <string_view>

#include "desk/core/posted/mrdk_messages.h"

enum SectionKind : int {
    kSectionSy = 0,     // self-test (the home section, in the main browser)
    kSectionTx = 1,     // question selection
    kSectionMsct = 2,   // famous-teacher tutoring
    kSectionMxhj = 3,   // famous-school papers (a native page)
    kSectionZnjf = 4,   // code and book search (a native page)
    kSectionCtbj = 5,   // wrong-question notebook
    kSectionXfdjq = 6,  // tuition vouchers
    kSectionGrzx = 7,   // personal centre
};
inline constexpr int kSectionCount = 8;

// The further kinds of the browser client's browsers.
enum BrowserKind : int {
    kPopupNone = -1,         // no kind pending
    kFirstPaymentKind = 16,  // payment pop-ups count up from here
    kFeedbackKind = 51,      // the feedback form
    kAnswerDetailKind = 52,  // the answer-detail window
    kVideoPageKind = 53,     // the code-search video view (hidden browser)
    kKindFlags = 100,        // kinds that have a loaded flag: 0 to 99
};
// Kinds 0 to 15 count as section browsers when browsers are shown and hidden.
inline constexpr int kLastSectionBrowserKind = 15;

struct Section {
    SectionKind kind;
    // The quickbar item's control name, also the key of the tab flag map.
    const char* key;
    // The tab title (MainFrame::m_TabTitle while the section is on show).
    const wchar_t* title;
    // The area of MainSections::ShowArea that its tab shows.
    int area;
    // The service's folder of the section's pages and the page its browser
    // starts with, both paths after the service root.
    const wchar_t* folder;
    const wchar_t* start_page;
    // The page takes "?currentEdu=" and the school level (1 or 2).
    bool by_level;
    // The section shows its browser page (not its native page) at start.
    bool shows_browser;
};

inline constexpr Section kSections[kSectionCount] = {
    {kSectionSy, "sy", L"检测", 0, L"/html/home/",
     L"/html/home/detector/detectleft.html?subject=YW&flag=2", false, true},
    {kSectionTx, "tx", L"选题", 6, L"/html/xt/", L"/html/xt/index.html", false, false},
    {kSectionMsct, "msct", L"名师辅导", 7, L"/html/msct/", L"/html/msct/index.html", true, false},
    {kSectionMxhj, "mxhj", L"名校好卷", 3, L"/html/mxhj/", L"/html/mxhj/index.html", false, false},
    {kSectionZnjf, "znjf", L"智能教辅", 4, L"/html/snmr/", L"/html/snmr/index.html", false, false},
    {kSectionCtbj, "ctbj", L"错题笔记", 5, L"/html/ctbj/", L"/html/ctbj/index.html", false, true},
    {kSectionXfdjq, "xfdjq", L"学费代金券", 6, L"/html/xfdq/", L"/html/xfdq/index.html", false,
     true},
    {kSectionGrzx, "grzx", L"个人中心", 7, L"/html/grzx/", L"/html/grzx/index.html", true, true},
};

// The code-search section's video view: its own browser kind and area,
// shown inside the znjf section (the current tab is its kind while it shows).
inline constexpr int kVideoViewArea = 10;

// The three sections whose pages move into a browser of their own, with the
// main window's messages that select their tab alone (their page is on
// show) and that put the current section's tab back (wParam) after it.
struct SectionTabMessages {
    SectionKind kind;
    win::UINT select;
    win::UINT restore;
};
inline constexpr SectionTabMessages kSectionTabMessages[] = {
    {kSectionMsct, WM_MRDK_MSCT_TAB_SELECT, WM_MRDK_MSCT_TAB_RESTORE},
    {kSectionGrzx, WM_MRDK_GRZX_TAB_SELECT, WM_MRDK_GRZX_TAB_RESTORE},
    {kSectionMxhj, WM_MRDK_MXHJ_TAB_SELECT, WM_MRDK_MXHJ_TAB_RESTORE},
};

inline constexpr bool IsSectionKind(int kind) {
    return kind >= 0 && kind < kSectionCount;
}

// The section of a kind; the home section for a kind that is none.
const Section& SectionOf(int kind);
// The section of a quickbar key or a tab title; null for any other text.
const Section* FindSectionByKey(std::string_view key);
const Section* FindSectionByTitle(std::wstring_view title);

// The address of the page its tab opens: the service root, the start page
// and, for the sections by school level, "?currentEdu=" and the level.
std::wstring SectionPageUrl(const Section& section, int education_level);
