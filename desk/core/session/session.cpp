#include "desk/core/session/session.h"

void Session::SignIn(const UserRecord& user) {
    CopyUserRecord(m_User, user);
    m_MemberId = user.mid;
    m_UserType = user.type;
    m_SignedIn = 1;
    // Always this member's id, 0 included: a text left from an earlier
    // member would put that member's id into the pages' addresses.
    m_UserIdText = std::to_wstring(user.mid);
    const int province = user.province == 0 ? 1 : user.province;
    m_MxhjAreaId = province;
    m_HomeAreaId = province;
}

void Session::SignIn(const UserRecord& user, const std::wstring& key) {
    SignIn(user);
    m_SessionKey = key;
}

void Session::SignOut() {
    m_SignedIn = 0;
    m_MemberId = 0;
    m_UserType = 0;
    m_UserIdText = L"0";
    m_User = UserRecord();
    m_SessionKey.clear();
}

void Session::TakeAutoSignIn(const SessionUserRecord& session) {
    m_AutoSignInResult = session.signedIn;
    if (session.signedIn) {
        CopyUserRecord(m_User, session);
        m_SessionKey = session.sessionKey;
    }
}
