// The sections follow the member's session (Session::Listen): what is
// theirs of a sign-in (MainFrame::OnLoginFinished), a failed page sign-in
// and a sign-out. The parts follow it themselves; the sections hear it at
// the session's last stage (SessionStage::kSections), after every part,
// whatever the order of listening, so they reload with the member's level
// and region in force.

#include "desk/mainwnd/main_sections.h"

// Every section the last member opened goes, and the current one and the
// famous-teacher section open for the new member.
void MainSections::OnLoginFinished() {
    ResetTabBrowsers();
    if (m_WebClient) {
        m_WebClient->FlushCookies();
    }
    ReloadCurrentTab(true);
    OpenMsctPage();
    SelectMsctTab();
}

void MainSections::OnSessionChange(SessionChange change) {
    switch (change) {
        case SessionChange::kPageSignInFailed:
            ResetTabBrowsers();
            return;
        case SessionChange::kSignedOut:
            OpenMsctPage();
            SelectMsctTab();
            return;
        default:
            return;
    }
}
