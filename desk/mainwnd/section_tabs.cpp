// The eight section tabs' clicks: each tab's section opens as its kind
// asks, behind the click guard where it has one.

#include <iterator>

#include "desk/core/posted/mrdk_messages.h"
#include "desk/mainwnd/main_sections.h"
#include "desk/shell/home_lists_role.h"
#include "desk/shell/native_pages_role.h"
#include "platform/win/files.h"

void MainSections::OpenSectionTab(int kind, const std::wstring& url, bool watch) {
    if (m_WebClient) {
        m_WebClient->Sections().MakeOnlyActive(kind);
    }
    if (watch) {
        WatchPageLoad(kind, url);
    }
    ShowArea(SectionOf(kind).area);
    LayoutCurrentBrowser();
    NavigateTab(url, kind);
}

// The section tabs, by kind. False when the click guard refused a repeated
// click, which ends the click's handling.
bool MainSections::OnSectionTabClick(const Section& tab) {
    using Click = bool (MainSections::*)(const Section&);
    static constexpr Click kTabClicks[] = {
        &MainSections::ClickHomeTab,          // sy
        &MainSections::ClickGuardedPageTab,   // tx
        &MainSections::ClickGuardedPageTab,   // msct
        &MainSections::ClickFamousSchoolTab,  // mxhj
        &MainSections::ClickCodeSearchTab,    // znjf
        &MainSections::ClickMemberPageTab,    // ctbj
        &MainSections::ClickMemberPageTab,    // xfdjq
        &MainSections::ClickMemberPageTab,    // grzx
    };
    static_assert(std::size(kTabClicks) == std::size(kSections), "one click per section");
    if (tab.kind < 0 || tab.kind >= static_cast<int>(std::size(kTabClicks))) {
        return true;
    }
    return (this->*kTabClicks[tab.kind])(tab);
}

bool MainSections::GuardTabClick(const Section& tab) {
    const bool accepted = m_Navigator.AllowTabClick(tab.title);
    if (m_WebClient) {
        m_WebClient->Sections().SetCurrentKind(tab.kind);
    }
    return accepted;
}

bool MainSections::ClickHomeTab(const Section& tab) {
    if (!GuardTabClick(tab)) {
        return false;
    }
    LoadHomePage();
    return true;
}

// The question and famous-teacher sections: their browser page, loaded
// anew when the tab is current already or its page has not loaded.
bool MainSections::ClickGuardedPageTab(const Section& tab) {
    const int kind = tab.kind;
    SectionState* sections = m_WebClient ? &m_WebClient->Sections() : nullptr;
    const bool accepted = GuardTabClick(tab);
    if (kind == kSectionMsct && m_Navigator.CurrentTab() != kSectionMsct) {
        // The next famous-teacher click is never taken for a repeat.
        m_Navigator.LetNextTabClickPass();
    }
    if (!accepted) {
        return false;
    }
    if (kind == kSectionMsct && sections) {
        sections->SetOnlyPending(kSectionMsct);
    }
    const std::wstring url =
        kind == kSectionMsct ? MsctHomeUrl() : SectionPageUrl(tab, m_Account.EducationLevel());
    m_TabTitle = tab.title;
    const bool loaded = sections && sections->IsLoaded(kind);
    OpenSectionTab(kind, url, m_Navigator.CurrentTab() == kind || !loaded);
    m_Navigator.SetCurrentTab(kind);
    if (kind == kSectionTx) {
        SetTabFlag(tab.key, true);
    }
    return true;
}

bool MainSections::ClickFamousSchoolTab(const Section& tab) {
    if (!GuardTabClick(tab)) {
        return false;
    }
    if (m_Parts.pages) {
        m_Parts.pages->OnFamousSchoolTab(*this);
    } else {
        // The native famous-school page comes with its own code; until then
        // its section shows its empty header.
        HideAllBrowsers();
        ShowArea(tab.area);
        SetTabFlag(tab.key, false);
    }
    m_TabTitle = tab.title;
    m_Navigator.SetCurrentTab(tab.kind);
    return true;
}

bool MainSections::ClickCodeSearchTab(const Section& tab) {
    if (!m_Navigator.AllowTabClick(tab.title)) {
        return false;
    }
    if (m_Parts.pages) {
        m_Parts.pages->ShowCodeSearchPage(*this);
    } else {
        HideAllBrowsers();
        ShowArea(tab.area);
        if (m_WebClient) {
            m_WebClient->Sections().SetCurrentKind(tab.kind);
        }
    }
    SetTabFlag(tab.key, false);
    m_TabTitle = tab.title;
    m_Navigator.SetCurrentTab(tab.kind);
    return true;
}

// ctbj, xfdjq and grzx: no guard; the personal-centre page mark set. Made
// current before the navigation, xfdjq and grzx reload their page on every
// click; the notebook asks a signed-out user to sign in first.
bool MainSections::ClickMemberPageTab(const Section& tab) {
    const int kind = tab.kind;
    if (kind == kSectionCtbj && !m_Account.IsSignedIn()) {
        win::PostMessageW(GetHWND(), WM_MRDK_SHOW_ACCOUNT_DIALOG, 1, 0);
    }
    if (kind != kSectionCtbj) {
        m_Navigator.SetCurrentTab(kind);
    }
    m_TabTitle = tab.title;
    SectionState* sections = m_WebClient ? &m_WebClient->Sections() : nullptr;
    if (sections) {
        sections->SetPending(kSectionGrzx, true);
    }
    const bool loaded = sections && sections->IsLoaded(kind);
    OpenSectionTab(kind, SectionPageUrl(tab, m_Account.EducationLevel()), !loaded);
    m_Navigator.SetCurrentTab(kind);
    return true;
}

// A section's page is on show in its own browser (select: its tab alone),
// or a load elsewhere puts the current section's tab back (restore).
win::LRESULT MainSections::OnSectionTabMessage(win::UINT message, int current) {
    const SectionTabMessages* found = nullptr;
    for (const SectionTabMessages& messages : kSectionTabMessages) {
        if (message == messages.select || message == messages.restore) {
            found = &messages;
        }
    }
    if (!found) {
        return 0;
    }
    const SectionTabMessages& messages = *found;
    if (message == messages.restore) {
        // The video view is the code-search section's; a number that is no
        // tab puts the current section's tab back instead.
        auto tab_of = [](int tab) { return tab == kVideoPageKind ? int{kSectionZnjf} : tab; };
        if (m_Controls.SelectQuickbarItem(tab_of(current), messages.kind) ||
            m_Controls.SelectQuickbarItem(tab_of(m_Navigator.CurrentTab()), messages.kind)) {
            return 1;
        }
        return -1;
    }
    if (messages.kind == kSectionGrzx) {
        m_TabTitle = kSections[kSectionGrzx].title;
        if (m_Hooks.member_page_shown) {
            m_Hooks.member_page_shown();
        }
    }
    return m_Controls.SelectQuickbarItem(messages.kind) ? 1 : -1;
}

// It runs when the first browser exists, before the window has taken any
// input: no section can have been opened before it.
void MainSections::OpenSignedOutSections() {
    if (m_Parts.lists) {
        m_Parts.lists->LoadHomeLists(m_Home, 1);
    }
    if (m_Navigator.CurrentTab() != kSectionMsct) {
        m_Navigator.LetNextTabClickPass();
    }
    if (m_WebClient) {
        SectionState& sections = m_WebClient->Sections();
        sections.SetCurrentKind(kSectionMsct);
        sections.SetOnlyPending(kSectionMsct);
        OpenSectionTab(
            kSectionMsct, MsctHomeUrl(),
            m_Navigator.CurrentTab() == kSectionMsct || !sections.IsLoaded(kSectionMsct));
    }
    m_Navigator.SetCurrentTab(kSectionMsct);
    m_TabTitle = kSections[kSectionMsct].title;
}
