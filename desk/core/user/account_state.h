#pragma once

// The signed-in member as the main window keeps it. The account windows,
// the page sign-in and start-up's automatic sign-in write it; the user
// panel, the close rules of the small windows and the tabs read it.

#include <string>

#include "desk/core/user/user_record.h"

struct AccountState {
    UserRecord m_User;
    std::wstring m_SessionKey;
    // 1 while a member is signed in.
    unsigned char m_SignedIn = 0;
    // The automatic sign-in's signed-in value, read once the first browser
    // exists.
    int m_AutoSignInResult = 0;
    // 0 while nobody is signed in.
    int m_MemberId = 0;
    // 1 student, 2 teacher.
    int m_UserType = 0;

    // Start-up's automatic sign-in: its signed-in value, and with an
    // accepted session the user and the session key.
    void TakeAutoSignIn(const SessionUserRecord& session);
};
