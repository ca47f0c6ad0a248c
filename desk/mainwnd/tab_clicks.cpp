// Clicks on the main window: the caption buttons and the eight section
// tabs; the other controls' clicks are control_clicks.cpp's.

#include <iterator>

#include "common/settings/settings_file.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/feedback/feedback_wnd.h"
#include "desk/mainwnd/main_frame.h"
#include "desk/shell/collaborators.h"
#include "platform/win/files.h"

void MainFrame::OnClick(DuiLib::TNotifyUI& msg) {
    // The caption buttons first.
    WindowImplBase::OnClick(msg);
    const DuiLib::CDuiString name = msg.pSender ? msg.pSender->GetName() : DuiLib::CDuiString();
    const Section* tab = FindSectionByKey(win::ToSystemPath(name.GetData()));
    if (m_WebClient) {
        // A click on the msct, grzx or mxhj tab marks that section's page as
        // asked for; any other click clears the three marks.
        m_WebClient->Sections().SetOnlyPending(tab ? static_cast<int>(tab->kind) : kPopupNone);
    }
    if (tab && !OnSectionTabClick(*tab)) {
        return;
    }
    const std::wstring clicked = name.GetData();
    if (!OnControlClick(msg, clicked)) {
        return;
    }
    AfterClick(msg, clicked);
}

void MainFrame::OpenFeedbackWindow() {
    if (m_FeedbackWnd) {
        if (win::IsWindow(m_FeedbackWnd->GetHWND())) {
            win::ShowWindow(m_FeedbackWnd->GetHWND(), win::SW_SHOWNORMAL);
        }
        return;
    }
    // The window tells when it is gone; it deletes itself then.
    auto* feedback =
        new CFeedBackWnd(CFeedBackWnd::Owner{[] { return ReadVersionString(); },
                                             [this] {
                                                 m_FeedbackWnd = nullptr;
                                                 if (m_WebClient) {
                                                     m_WebClient->SetFeedbackWindow(nullptr);
                                                 }
                                             }});
    win::HWND hwnd = feedback->CreateFeedbackWindow(m_hWnd);
    if (!hwnd) {
        delete feedback;
        return;
    }
    m_FeedbackWnd = feedback;
    if (m_WebClient) {
        m_WebClient->SetFeedbackWindow(hwnd);
    }
}

void MainFrame::OpenSectionTab(int kind, const std::wstring& url, bool watch) {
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
bool MainFrame::OnSectionTabClick(const Section& tab) {
    using Click = bool (MainFrame::*)(const Section&);
    static constexpr Click kTabClicks[] = {
        &MainFrame::ClickHomeTab,          // sy
        &MainFrame::ClickGuardedPageTab,   // tx
        &MainFrame::ClickGuardedPageTab,   // msct
        &MainFrame::ClickFamousSchoolTab,  // mxhj
        &MainFrame::ClickCodeSearchTab,    // znjf
        &MainFrame::ClickMemberPageTab,    // ctbj
        &MainFrame::ClickMemberPageTab,    // xfdjq
        &MainFrame::ClickMemberPageTab,    // grzx
    };
    static_assert(std::size(kTabClicks) == std::size(kSections), "one click per section");
    if (tab.kind < 0 || tab.kind >= static_cast<int>(std::size(kTabClicks))) {
        return true;
    }
    return (this->*kTabClicks[tab.kind])(tab);
}

bool MainFrame::GuardTabClick(const Section& tab) {
    const bool accepted = m_Navigator.AllowTabClick(tab.title);
    if (m_WebClient) {
        m_WebClient->Sections().SetCurrentKind(tab.kind);
    }
    return accepted;
}

bool MainFrame::ClickHomeTab(const Section& tab) {
    if (!GuardTabClick(tab)) {
        return false;
    }
    LoadHomePage();
    return true;
}

// The question and famous-teacher sections: their browser page, loaded
// anew when the tab is current already or its page has not loaded.
bool MainFrame::ClickGuardedPageTab(const Section& tab) {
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

bool MainFrame::ClickFamousSchoolTab(const Section& tab) {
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

bool MainFrame::ClickCodeSearchTab(const Section& tab) {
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
bool MainFrame::ClickMemberPageTab(const Section& tab) {
    const int kind = tab.kind;
    if (kind == kSectionCtbj && !m_Account.IsSignedIn()) {
        win::PostMessageW(m_hWnd, WM_MRDK_SHOW_ACCOUNT_DIALOG, 1, 0);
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

DuiLib::HWND MainFrame::FeedbackBoxHwnd() const {
    return m_FeedbackWnd ? m_FeedbackWnd->FeedbackBoxHwnd() : nullptr;
}
