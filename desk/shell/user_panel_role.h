#pragma once

// The signed-in user panel as the main window installs it.
// desk/pages/panel implements it (MainUserPanel).

#include <string>

#include "desk/core/user/user_record.h"
#include "desk/shell/main_window_host.h"
#include "desk/shell/message_routes.h"

// The signed-in user panel's display: texts by user type and the member's
// picture, downloaded for the panel.
class UserPanel {
public:
    virtual ~UserPanel() = default;
    // The panel's texts, its student or teacher layout and its picture from
    // the member's record, at every sign-in.
    virtual void FillUserPanel(MainWindowHost& frame, const UserRecord& user) = 0;
    virtual void UpdateUserPicture(MainWindowHost& frame, const std::wstring& url) = 0;
    // The "logoutBtn" click: the member area's signed-out controls shown,
    // its signed-in ones hidden, whatever the service then says; nothing
    // for a display alone.
    virtual void ShowSignedOutControls(MainWindowHost& frame) { (void)frame; }
    // The pointer moved over `control` of the window (null where no control
    // is): the member area's controls under it take their look; and it left
    // the window: they rest. Nothing for a display alone.
    virtual void OnPointerOver(MainWindowHost& frame, DuiLib::CControlUI* control) {
        (void)frame;
        (void)control;
    }
    virtual void OnPointerLeave(MainWindowHost& frame) { (void)frame; }
    // The window installs the panel: it follows the window's session and
    // adds its page rows (desk/pages/panel: MemberPanel); nothing for a
    // display alone.
    virtual void FollowWindow(MessageRoutes& routes, MainWindowHost& window) {
        (void)routes;
        (void)window;
    }
};
