#pragma once

// The account side as the main window calls it: the sign-in, sign-up and
// password-recovery windows, the user card, the change-user pop-up and the
// school level. desk/account implements it (MainAccountWindows).

#include "desk/shell/account_area.h"
#include "desk/shell/message_routes.h"
#include "platform/win/ui/types.h"

// Sign-in, sign-up and password recovery, and the signed-in session.
class AccountWindows {
public:
    virtual ~AccountWindows() = default;
    // WM_MRDK_SHOW_ACCOUNT_DIALOG: 1 sign-in, 2 sign-up, 3 password
    // recovery; page 3 opens the sign-in window on its member page.
    virtual void ShowAccountDialog(AccountArea& frame, int which, int page) = 0;
    // The automatic sign-in succeeded: the session cookie, the signed-in
    // mark, member id, user-id text, education level and region.
    virtual void ApplyLoginSession(AccountArea& frame) = 0;
    // Shows the sections of the school level and saves the level; `tell`
    // also tells the service and opens the famous-teacher page.
    virtual void SetEducation(AccountArea& frame, int level, bool tell) = 0;
    // The school-level chooser, owned by the main window, below the point
    // (screen coordinates).
    virtual void ShowEducationChooser(win::HWND owner, win::POINT at) = 0;
    // The pointer moved over the main window, onto the member's picture or
    // not: the user card opens over the picture and closes over anything
    // else.
    virtual void OnPointerOver(AccountArea& frame, bool on_member_picture) {
        (void)frame;
        (void)on_member_picture;
    }
    // WM_MRDK_CLOSE_USER_CARD: the card, when one is open, closes.
    virtual void CloseUserCard(AccountArea& frame) { (void)frame; }
    // The switch button: the change-user pop-up, owned by the main window,
    // shown with its top-left corner at the point (screen coordinates), or
    // hidden when it shows.
    virtual void ToggleChangeUser(win::HWND owner, win::POINT at) {
        (void)owner;
        (void)at;
    }
    // The main window moved: a shown change-user pop-up is hidden.
    virtual void HideChangeUser() {}
    // WM_MRDK_CHANGE_USER_REQUEST: once the service is known to be reachable,
    // the sign-in window for another member.
    virtual void ChangeUser(AccountArea& frame) { (void)frame; }
    // WM_MRDK_SHOW_ACCOUNT_DIALOG, WM_MRDK_CHANGE_USER_REQUEST,
    // WM_MRDK_CLOSE_USER_CARD and WM_MRDK_EDUCATION_CHOSEN, the level a
    // sign-in applies and the pages' sign-in and sign-out, which the feature
    // routes itself, beside their work (desk/account/card/
    // main_account_windows.h); none by default.
    virtual void RouteMessages(MessageRoutes& routes, AccountArea& window) {
        (void)routes;
        (void)window;
    }
};
