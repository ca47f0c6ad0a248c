#pragma once

// The main window's UserPanel collaborator: the signed-in panel's texts by
// user type, and the member's picture, downloaded by a worker into the
// picture folder under a name made from the local time. Only the newest
// picture is kept; a download that fails leaves the picture as it was, and
// a newer request stops the one in progress: one picture download at a
// time, however often a page asks.

#include <memory>
#include <string>

#include "desk/pages/home/newest_job.h"
#include "desk/pages/panel/member_area_hover.h"
#include "desk/pages/panel/member_panel.h"
#include "desk/shell/user_panel_role.h"

class MainUserPanel : public UserPanel {
public:
    MainUserPanel();
    ~MainUserPanel() override;

    void FillUserPanel(MainWindowHost& frame, const UserRecord& user) override;
    // The personal centre changed the member's picture.
    void UpdateUserPicture(MainWindowHost& frame, const std::wstring& url) override;
    void ShowSignedOutControls(MainWindowHost& frame) override;
    void OnPointerOver(MainWindowHost& frame, DuiLib::CControlUI* control) override;
    void OnPointerLeave(MainWindowHost& frame) override;
    const MemberAreaHover& Hover() const { return hover_; }
    // The window installs the panel: it follows that window's session and
    // takes its "upgrzxinfo" (MemberPanel), in place of an earlier window's.
    void FollowWindow(MessageRoutes& routes, MainWindowHost& window) override;
    // The installed window's member area; null before the window installs
    // the panel.
    MemberPanel* Member() const { return member_panel_.get(); }

    // "<data>/Mirel/main/LoginPicInfo".
    static std::wstring PictureFolder();

private:
    // Starts the download of the photo path, stopping the one before; the
    // newest request wins.
    // The picture goes onto the panel of `frame` unless that window has
    // gone by the time it has come.
    void FetchPicture(MainWindowHost& frame, const std::string& photo_path);

    struct Requests {
        unsigned newest = 0;
    };
    // Shared with the tasks the workers post to the main thread, which
    // read it there only.
    std::shared_ptr<Requests> requests_;
    NewestJob picture_fetch_;
    std::unique_ptr<MemberPanel> member_panel_;
    MemberAreaHover hover_;
};
