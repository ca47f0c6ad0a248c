/*
 * Forwards an account window's requests to the main window through a reference that turns null
 * once the main window has gone, so each method checks Frame() first and does nothing without it.
 * HandOverAccountWindow clears the closing window's registration before posting the request to
 * show the next account window.
 */
#include "desk/account/main_window_link.h"

#include "desk/core/posted/mrdk_messages.h"
#include "platform/win/ui/window.h"

MainWindowLink::MainWindowLink(AccountArea* frame)
    : m_Frame(frame ? MainWindowRefTo<AccountArea>(*frame) : MainWindowRefTo<AccountArea>()) {}

void MainWindowLink::NoteAccountWindow(win::HWND hwnd) const {
    if (AccountArea* frame = Frame()) {
        frame->SetAccountDialog(hwnd);
    }
}

void MainWindowLink::ForgetAccountWindow(win::HWND hwnd) const {
    AccountArea* frame = Frame();
    // Cleared only while this window is still the registered one, so a newer account window keeps
    // its place.
    if (frame && frame->AccountDialog() == hwnd) {
        frame->SetAccountDialog(nullptr);
    }
}

void MainWindowLink::Post(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) const {
    AccountArea* frame = Frame();
    // Skipped while the main window has no handle.
    if (frame && frame->GetHWND()) {
        win::PostMessageW(frame->GetHWND(), message, wParam, lParam);
    }
}

bool MainWindowLink::LetsAccountWindowsClose() const {
    const AccountArea* frame = Frame();
    return frame && frame->SignedInOrExiting();
}

void MainWindowLink::HandOverAccountWindow(win::HWND closing, int which, int page) const {
    ForgetAccountWindow(closing);
    Post(WM_MRDK_SHOW_ACCOUNT_DIALOG, static_cast<win::WPARAM>(which),
         static_cast<win::LPARAM>(page));
}
