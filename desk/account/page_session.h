#pragma once

// The member's session as the main window's pages change it: the pages'
// "login", "logins" and "logout" rows, and the sign-out the window's
// controls and the account windows ask for (WM_MRDK_LOGOUT_REQUEST). Each
// tells the session (Session) what happened; the window and its parts
// follow the session themselves (Session::Listen), so nothing here calls
// them in turn.

#include <string>

class AccountArea;
class MessageRoutes;

// The thirteen values of "login" in their order, as the page sent them
// (texts in UTF-8; missing values empty or 0). The subject is read only for
// a teacher (type not 1), the grade only for a student (type 1).
struct PageLoginFields {
    int mid = 0;
    int type = 0;
    std::string photoPath;
    std::string subject;
    std::string grade;
    std::string nickname;
    std::string loginName;
    std::string school;
    int province = 0;
    std::string phone;
    std::string extra;
    int education = 0;
    int level = 0;
};

// "login": the member the page signed in, whose record carries the school
// level the sign-in applies (`currentEdu`: the page's, or the one that
// goes with the education). Member id 0 is the page's failed sign-in: the
// open account window is told, or the sign-in window asked for.
void OnPageLogin(AccountArea& frame, const PageLoginFields& login);

// The local sign-out: the pages' cookies and the saved session go, an open
// account window is told, the sign-in window is asked for and the session
// signs out. None of it waits for the service.
void Logout(AccountArea& frame);

// The rows "login", "logins" and "logout", and WM_MRDK_LOGOUT_REQUEST
// (Logout while a member is signed in), routed through the window.
void AddPageSessionRoutes(MessageRoutes& routes, AccountArea& frame);
