#pragma once

// The signed-in member as the program keeps it for the whole run: the
// member's record, the session key, the signed-in mark and what the pages'
// addresses are built from (member id text, school level, the home and
// famous-school areas). Start-up owns the one Session; the main window gets
// it by reference and hands it to the parts that read or change it.
//
// Its state is changed only through the operations below, each named for
// what happened; whoever must act on a change listens for it (Listen).
// Every change and every listener lives on the UI thread.

#include <string>

#include "common/notice/listener_list.h"
#include "desk/core/user/user_record.h"

// What a listener hears: which event changed the session.
enum class SessionChange {
    kSignedIn,          // SignIn, PageSignedIn, ApplyAutoSignIn
    kSignedOut,         // SignOut
    kPageSignInFailed,  // PageSignInFailed
    kAutoSignInTaken,   // TakeAutoSignIn
    kLevelChosen,       // ChooseLevel, with another level
    kAreaChosen,        // ChooseArea, with another area
    kRecordEdited,      // EditRecord
};

class Session {
public:
    using Listener = mirel::ListenerList<SessionChange>::Listener;
    // A listener's registration: while it lives, the listener hears every
    // change; destroyed (or Reset), it hears none, even in the middle of a
    // change. It may outlive the session, and then does nothing.
    using Subscription = mirel::Subscription;

    Session();
    // One session for the run: listeners hold on to this one.
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session();

    // A listener added while a change is being told hears the next one.
    [[nodiscard]] Subscription Listen(Listener listener);

    // ---- what happened ----

    // A member signed in (the sign-in window's, a provider's, the sign-up
    // window's, or any other way that has the whole record): the record,
    // the member id and type, the member id text and both areas, the
    // member's province (0 counts as 1). The session key is left as it is:
    // not every sign-in carries one.
    void SignIn(const UserRecord& user);
    // As SignIn, with the session key the sign-in came with.
    void SignIn(const UserRecord& user, const std::wstring& key);
    // A page signed its member in: as SignIn, and the page's last sign-in
    // id is that member's.
    void PageSignedIn(const UserRecord& user);
    // A page's sign-in failed: the signed-in mark drops and the page's last
    // sign-in id is 0. The record is left for the sign-in that follows to
    // replace.
    void PageSignInFailed();
    // The signed-in mark drops and the member id is 0 (its text "0"); the
    // record and the key stay until the next sign-in replaces them. The
    // school level and the areas are the program's, not the member's, and
    // stay.
    void SignOut();
    // Start-up's automatic sign-in: its signed-in value, and with an
    // accepted session the user and the session key. The member is signed
    // in once the session is applied (ApplyAutoSignIn).
    void TakeAutoSignIn(const SessionUserRecord& session);
    // The automatic sign-in's member, taken at start-up, signs in (SignIn
    // with the record and key it left).
    void ApplyAutoSignIn();
    // The school level in force (1 junior, 2 senior high school).
    void ChooseLevel(int level);
    // The famous-school section's area (the member's stored region).
    void ChooseArea(int area);
    // The member changed their own record (the personal centre): the new
    // record; the member id, type and areas are the sign-in's and stay.
    void EditRecord(const UserRecord& user);

    // ---- what is in force ----

    // m_SignedIn: true while a member is signed in.
    bool IsSignedIn() const { return m_SignedIn; }
    // m_User: the member's record; empty until a member signs in. A sign-out
    // keeps it (and the key) until the next sign-in replaces it.
    const UserRecord& User() const { return m_User; }
    // m_SessionKey: the key the pages' session cookie carries.
    const std::wstring& SessionKey() const { return m_SessionKey; }
    // m_AutoSignInResult: the automatic sign-in's signed-in value, read
    // once the first browser exists.
    int AutoSignInResult() const { return m_AutoSignInResult; }
    // m_MemberId: 0 while nobody is signed in.
    int MemberId() const { return m_MemberId; }
    // m_UserType: 1 student, 2 teacher.
    int UserType() const { return m_UserType; }
    // m_EducationLevel: 1 junior, 2 senior high school.
    int EducationLevel() const { return m_EducationLevel; }
    // m_MxhjAreaId: the famous-school section's area.
    int MxhjAreaId() const { return m_MxhjAreaId; }
    // m_HomeAreaId: the home section's province.
    int HomeAreaId() const { return m_HomeAreaId; }
    // m_PageLoginMid: the member id of the pages' last sign-in message (0
    // when the page's sign-in failed), -1 before any.
    int PageLoginMid() const { return m_PageLoginMid; }
    // The member id as text, "0" while nobody is signed in.
    const std::wstring& UserIdText() const { return m_UserIdText; }

private:
    void TakeMember(const UserRecord& user);

    UserRecord m_User;
    std::wstring m_SessionKey;
    bool m_SignedIn = false;
    int m_AutoSignInResult = 0;
    int m_MemberId = 0;
    int m_UserType = 0;
    int m_EducationLevel = 2;
    int m_MxhjAreaId = 1;
    int m_HomeAreaId = 1;
    int m_PageLoginMid = -1;
    std::wstring m_UserIdText = L"0";
    mirel::ListenerList<SessionChange> m_Listeners;
};
