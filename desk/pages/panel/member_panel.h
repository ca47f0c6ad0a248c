#pragma once

// The caption's member area as the window's session changes: filled and
// shown for the member who signed in, a fresh start's signed-out area once
// the signed-in mark drops. It also takes the personal centre's
// "upgrzxinfo", whose selectors edit the member's record (the session is
// told, Session::EditRecord) and the panel's texts of that change.
//
// Made by the user panel when the window installs it
// (UserPanel::FollowWindow); it listens to the window's session for as long as it
// lives, and does nothing once that window has gone.

#include <string>

#include "desk/core/session/session.h"
#include "desk/shell/main_window_host.h"

class MessageRoutes;
class UserPanel;

class MemberPanel {
public:
    // `display` (borrowed, outlives this) fills the panel's texts and
    // picture of a whole record.
    MemberPanel(MessageRoutes& routes, MainWindowHost& window, UserPanel& display);
    MemberPanel(const MemberPanel&) = delete;
    MemberPanel& operator=(const MemberPanel&) = delete;

    // "upgrzxinfo", the personal centre's change, by the selector in its
    // argument 0: 0 the picture's address, 1 a student's school and grade,
    // 2 a teacher's school and subjects, 3 the nickname, 4 the phone, 5 the
    // extra text; any other changes nothing.
    void OnProfileChange(int selector, const std::wstring& first, const std::wstring& second);

private:
    void OnSessionChange(SessionChange change);
    void SetUserSchoolGrade(MainWindowHost& window, const std::wstring& school,
                            const std::wstring& grade);
    void SetTeacherSchoolSubject(MainWindowHost& window, const std::wstring& school,
                                 const std::wstring& subjects);
    void SetChangeCount(MainWindowHost& window, const std::wstring& text);

    MainWindowRef m_Window;
    UserPanel& m_Display;
    Session::Subscription m_SessionWatch;
};

// The signed-in area shown, the signed-out one hidden.
void ShowLoginPanel(MainWindowHost& window);
// The caption's signed-out area, as a fresh start shows it: the member's
// texts and picture gone, the signed-in area hidden.
void ShowSignedOutPanel(MainWindowHost& window);
void ShowDefaultUserPicture(MainWindowHost& window);
// The member area's signed-out controls shown and its signed-in ones (a
// teacher's school too) hidden, each that the skin holds.
void ShowSignedOutControls(MainWindowHost& window);
