#pragma once

// The main window's account side (its AccountWindows collaborator): the
// sign-in, sign-up and password-recovery windows, one at a time, over the
// overlay; the session of the automatic sign-in; the school level; the user
// card, the change-user pop-up and the level chooser.
//
// Every account window runs modally on the UI thread, the only thread
// that may touch windows here. A request made while the left mouse button
// is held (a click still under way) is opened on the next turn of the loop,
// so that the handler returns at once and the click ends before the modal
// loop begins. A request that comes while a window is open waits for it to
// close; the same request again only brings the open window forward. A
// window that hands over to the next one (HandOverAccountWindow) stops
// being the window on show first, so its request is served once it has
// closed, whatever it asks for.
// Network work (the level change, the reachability probe of a change of
// user) runs on BackgroundJobs; what the windows need of it is posted back.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/sysutil/background_jobs.h"
#include "desk/core/session/session.h"
#include "desk/shell/account_windows_role.h"
#include "desk/shell/level_choice.h"

class LoginToolTip;
class LoginChangeUser;
class CChangeEducation;

// The account windows themselves: each is created for the main window
// `frame` over the owner, run modally and returns when it has closed. The
// main window may go while one runs.
struct AccountDialogs {
    std::function<int(AccountArea& frame, win::HWND owner, int page)> sign_in;
    std::function<int(AccountArea& frame, win::HWND owner)> sign_up;
    std::function<int(AccountArea& frame, win::HWND owner)> recover_password;
};

class MainAccountWindows : public AccountWindows, public LevelChoice {
public:
    explicit MainAccountWindows(AccountDialogs dialogs);
    ~MainAccountWindows() override;

    void ShowAccountDialog(AccountArea& frame, int which, int page) override;
    void ApplyLoginSession(AccountArea& frame) override;
    void SetEducation(AccountArea& frame, int level, bool tell) override;
    void ShowEducationChooser(win::HWND owner, win::POINT at) override;
    void OnPointerOver(AccountArea& frame, bool on_member_picture) override;
    void CloseUserCard(AccountArea& frame) override;
    void ToggleChangeUser(win::HWND owner, win::POINT at) override;
    void HideChangeUser() override;
    void ChangeUser(AccountArea& frame) override;
    // The window's messages (RouteAccountWindowMessages), the level of a
    // sign-in (ApplyLevelAtSignIn) and, beside them, the pages' sign-in and
    // sign-out (page_session.h).
    void RouteMessages(MessageRoutes& routes, AccountArea& window) override;
    // LevelChoice: the last SetEducation changed the level.
    bool LastChoiceChangedLevel() const override { return m_LevelChanged; }

    // What is open, for the main window's tests.
    LoginToolTip* UserCard() const { return m_Card; }
    LoginChangeUser* ChangeUserPopup() const { return m_ChangeUser.get(); }
    CChangeEducation* EducationChooser() const { return m_Chooser.get(); }
    bool AccountWindowOpen() const { return m_Open; }
    // Waits for the network work started so far.
    void WaitForJobs() { m_Jobs.Drain(); }

private:
    struct Request {
        int which = 0;
        int page = 0;
        bool operator==(const Request& other) const {
            return which == other.which && page == other.page;
        }
    };

    // The main window of the calls, kept for the work that comes back
    // later; null once that window has gone.
    void Attach(AccountArea& frame);
    AccountArea* Frame() const;
    void Queue(AccountArea& frame, const Request& request);
    void Run(AccountArea& frame, const Request& request);
    void RunWindow(AccountArea& frame, win::HWND owner, const Request& request);
    void TellLevel(int member_id, int level);
    // Runs the task on the UI thread while this object lives.
    void PostBack(std::function<void(MainAccountWindows&)> task);

    AccountDialogs m_Dialogs;
    bool m_Open = false;
    bool m_Scheduled = false;
    Request m_Current;
    std::optional<Request> m_Next;
    // Made by its first hover; it deletes itself and clears this on its
    // way out.
    LoginToolTip* m_Card = nullptr;
    std::unique_ptr<LoginChangeUser> m_ChangeUser;
    std::unique_ptr<CChangeEducation> m_Chooser;
    bool m_Probing = false;
    // The last SetEducation changed the level (false when it was the level
    // in force).
    bool m_LevelChanged = false;
    MainWindowRefTo<AccountArea> m_Frame;
    // Tasks posted back hold it weakly: they do nothing once it is gone.
    std::shared_ptr<MainAccountWindows*> m_Self;
    BackgroundJobs m_Jobs;
    // Declared last: it goes first, before any state its handler reads.
    Session::Subscription m_SignInWatch;
};

// The account side's window messages, routed to `windows` (any
// AccountWindows) with the window's account role `area` (both borrowed: the
// routes go with the window's parts): WM_MRDK_SHOW_ACCOUNT_DIALOG
// (ShowAccountDialog), WM_MRDK_CHANGE_USER_REQUEST (ChangeUser),
// WM_MRDK_CLOSE_USER_CARD (CloseUserCard) and WM_MRDK_EDUCATION_CHOSEN
// (SetEducation, told to the service).
void RouteAccountWindowMessages(MessageRoutes& routes, AccountWindows& windows, AccountArea& area);

// Follows the window's session: a sign-in applies the school level its
// record carries (`currentEdu`, quietly) before the window's sections open
// for the member, as the window hears the session after its parts. Nothing
// once the window has gone.
Session::Subscription ApplyLevelAtSignIn(AccountWindows& windows, AccountArea& area);
