#pragma once

// The signed-in member as the program keeps it for the whole run: the
// member's record, the session key, the signed-in mark and what the pages'
// addresses are built from (member id text, school level, the home and
// famous-school areas). Start-up owns the one Session; the main window gets
// it by reference and hands it to the parts that read or change it.

#include <string>

#include "desk/core/user/user_record.h"

class Session {
public:
    // A member signed in (the page's sign-in, the sign-in window's, or the
    // automatic one's session applied): the record, the member id and type,
    // the member id text and both areas, the member's province (0 counts as
    // 1). The session key is left as it is: not every sign-in carries one.
    void SignIn(const UserRecord& user);
    // As SignIn, with the session key the sign-in came with.
    void SignIn(const UserRecord& user, const std::wstring& key);
    // Nothing of the member stays behind for whoever uses the program next.
    // The school level and the areas are the program's, not the member's,
    // and stay.
    void SignOut();
    // Start-up's automatic sign-in: its signed-in value, and with an
    // accepted session the user and the session key. The member is signed
    // in once the session is applied (SignIn).
    void TakeAutoSignIn(const SessionUserRecord& session);

    bool IsSignedIn() const { return m_SignedIn != 0; }
    // The member id as text, "0" while nobody is signed in.
    const std::wstring& UserIdText() const { return m_UserIdText; }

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
    // 1 junior, 2 senior high school.
    int m_EducationLevel = 2;
    // The famous-school section's area and the home section's province.
    int m_MxhjAreaId = 1;
    int m_HomeAreaId = 1;
    // The member id of the pages' last sign-in message (0 when the page's
    // sign-in failed), -1 before any.
    int m_PageLoginMid = -1;

private:
    std::wstring m_UserIdText = L"0";
};
