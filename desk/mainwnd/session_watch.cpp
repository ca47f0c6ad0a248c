// The window follows the member's session (Session::Listen): what is the
// window's own of a sign-in, a failed page sign-in and a sign-out. The parts
// follow it themselves; the window hears it after them (RoutePartMessages),
// so its sections reload with the member's level and region in force.

#include "desk/mainwnd/main_frame.h"

// Every section the last member opened goes, and the current one and the
// famous-teacher section open for the new member.
void MainFrame::OnLoginFinished() {
    ResetTabBrowsers();
    if (m_WebClient) {
        m_WebClient->FlushCookies();
    }
    ReloadCurrentTab(true);
    OpenMsctPage();
    SelectMsctTab();
    HideDisableWnd();
}

void MainFrame::OnSessionChange(SessionChange change) {
    switch (change) {
        case SessionChange::kSignedIn:
            OnLoginFinished();
            return;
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
