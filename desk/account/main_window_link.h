#pragma once

// What an account window (sign-in, sign-up, password recovery) asks of the
// main window that made it: to be the account window on show, messages
// posted to it, whether it lets the window close (a member signed in, or
// the program on its way out), and the next account window as this one
// closes. The account windows may outlive the main window (the program
// ended from the tray while one is open): once it has gone, or without one,
// nothing is posted and only the window's own closing closes it.

#include "desk/shell/account_area.h"
#include "platform/win/ui/types.h"

class MainWindowLink {
public:
    MainWindowLink() = default;
    // Null: no main window.
    explicit MainWindowLink(AccountArea* frame);

    // The main window, or null once it has gone.
    AccountArea* Frame() const { return m_Frame.Get(); }

    // The window is now the account window on show.
    void NoteAccountWindow(win::HWND hwnd) const;
    // The window has gone: no account window is on show any more (unless
    // another one has taken its place meanwhile).
    void ForgetAccountWindow(win::HWND hwnd) const;
    void Post(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) const;
    bool LetsAccountWindowsClose() const;

    // Asks the main window for the account window `which` (1 sign-in, 2
    // sign-up, 3 password recovery; `page` kLoginMemberPage opens the
    // sign-in window on its member page) on behalf of the window `closing`,
    // which is about to close. The closing window stops being the account
    // window on show first: the main window's account side then takes the
    // request as the closing window's own and serves it once that window
    // has closed, even when it asks for the very window the closing one was
    // opened as.
    void HandOverAccountWindow(win::HWND closing, int which, int page) const;

private:
    MainWindowRefTo<AccountArea> m_Frame;
};
