#pragma once

// What the account side (the sign-in, sign-up and recovery windows, the
// automatic sign-in, the user card and the level chooser) asks of the main
// window beyond its host: the account window on show, the sections it
// opens, the overlay, and the caption's member picture and school level,
// which the window lays out itself. A sign-in or sign-out is told to the
// session (Session), which the window and the parts follow. The main window
// implements it; each AccountWindows call (account_windows_role.h) hands it over,
// and the account windows keep it as long as the window lives.

#include "desk/shell/main_window_host.h"
#include "platform/win/ui/types.h"

class AccountArea : public virtual MainWindowHost {
public:
    // ---- The account window on show ----
    // The account window on show (sign-in, sign-up, password recovery), or
    // null.
    virtual win::HWND AccountDialog() const = 0;
    virtual void SetAccountDialog(win::HWND dialog) = 0;
    // What lets the account windows close: a member signed in, or the
    // program on its way out.
    bool SignedInOrExiting() const { return Account().IsSignedIn() || IsExiting(); }

    // ---- The window's sections the account side opens ----
    // The home section's page.
    virtual void LoadHomePage() = 0;
    // The famous-teacher section opened and its tab selected.
    virtual void OpenMsctPage() = 0;
    virtual void SelectMsctTab() = 0;
    // The overlay laid over the window while nobody is signed in: laid
    // (made when missing), hidden, and its window (null when none).
    virtual void LayOverlay() = 0;
    virtual void HideDisableWnd() = 0;
    virtual win::HWND OverlayWindow() const = 0;

    // ---- The caption's member area ----
    // The member's picture ring beside the panel: hot, or back to normal
    // unless the pointer is on it (`force` puts it back regardless).
    virtual void SetOutsidePicture(bool hot, bool force = false) = 0;
    // The member's picture in the window's client coordinates; false while
    // the window has none.
    virtual bool MemberPicturePlace(win::RECT& place) = 0;
    // The school level (1 junior, 2 senior) on the level button and in the
    // sections the tab strip shows.
    virtual void ShowSchoolLevel(int level) = 0;
};
