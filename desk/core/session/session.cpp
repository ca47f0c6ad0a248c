#include "desk/core/session/session.h"

#include <utility>

Session::Session() = default;

Session::~Session() = default;

Session::Subscription Session::Listen(Listener listener) {
    return m_Listeners.Add(std::move(listener));
}

void Session::TakeMember(const UserRecord& user) {
    CopyUserRecord(m_User, user);
    m_MemberId = user.mid;
    m_UserType = user.type;
    m_SignedIn = true;
    // Always this member's id, 0 included: a text left from an earlier
    // member would put that member's id into the pages' addresses.
    m_UserIdText = std::to_wstring(user.mid);
    const int province = user.province == 0 ? 1 : user.province;
    m_MxhjAreaId = province;
    m_HomeAreaId = province;
}

void Session::SignIn(const UserRecord& user) {
    TakeMember(user);
    m_Listeners.Tell(SessionChange::kSignedIn);
}

void Session::SignIn(const UserRecord& user, const std::wstring& key) {
    TakeMember(user);
    m_SessionKey = key;
    m_Listeners.Tell(SessionChange::kSignedIn);
}

void Session::PageSignedIn(const UserRecord& user) {
    m_PageLoginMid = user.mid;
    SignIn(user);
}

void Session::PageSignInFailed() {
    m_PageLoginMid = 0;
    m_SignedIn = false;
    m_Listeners.Tell(SessionChange::kPageSignInFailed);
}

void Session::SignOut() {
    m_SignedIn = false;
    m_MemberId = 0;
    m_UserType = 0;
    m_UserIdText = L"0";
    m_Listeners.Tell(SessionChange::kSignedOut);
}

void Session::TakeAutoSignIn(const SessionUserRecord& session) {
    m_AutoSignInResult = session.signedIn;
    if (session.signedIn) {
        CopyUserRecord(m_User, session);
        m_SessionKey = session.sessionKey;
    }
    m_Listeners.Tell(SessionChange::kAutoSignInTaken);
}

void Session::ApplyAutoSignIn() {
    SignIn(m_User);
}

void Session::ChooseLevel(int level) {
    if (level == m_EducationLevel) {
        return;
    }
    m_EducationLevel = level;
    m_Listeners.Tell(SessionChange::kLevelChosen);
}

void Session::ChooseArea(int area) {
    if (area == m_MxhjAreaId) {
        return;
    }
    m_MxhjAreaId = area;
    m_Listeners.Tell(SessionChange::kAreaChosen);
}

void Session::EditRecord(const UserRecord& user) {
    const int mid = m_User.mid;
    const int type = m_User.type;
    CopyUserRecord(m_User, user);
    m_User.mid = mid;
    m_User.type = type;
    m_Listeners.Tell(SessionChange::kRecordEdited);
}
