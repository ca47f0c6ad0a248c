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

#include <array>
#include <cstddef>
#include <deque>
#include <functional>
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

// When a listener hears a change beside the others: every listener of a
// stage hears it before any listener of the next stage does. Within a stage
// they hear it in the order they started listening, which nothing may rely
// on. A listener's stage follows from what it does with the change, never
// from where it happens to start listening.
enum class SessionStage {
    // Completes the session's state from the change (the school level a
    // sign-in brings, the member's stored region) or keeps what depends on
    // the session's next change (the pages' sign-in asks still waiting):
    // every later stage reads the state complete.
    kStateOwners,
    // Shows the member and what is theirs (the overlay, the notices, the
    // video pop-up, the upload window, the home lists, the user panel, the
    // native pages), with the state the owners completed.
    kViews,
    // The main window's sections, which reload their pages last, with the
    // member's level and region in force.
    kSections,
};

class Session {
public:
    using Listener = std::function<void(SessionChange)>;
    // A listener's registration: while it lives, the listener hears every
    // change; destroyed (or Reset), it hears none, even in the middle of a
    // change. It may outlive the session, and then does nothing.
    using Subscription = mirel::Subscription;

    Session();
    // One session for the run: listeners hold on to this one.
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session();

    // The listener hears, at its stage, every change made from now on, and
    // none made before, also one still waiting to be told. A change made
    // while another is being told (a listener signs in, chooses the area)
    // waits until that one has reached every listener: every listener hears
    // the changes in the order they were made. The state is the newest
    // whenever a listener reads it. No listener ends the session itself.
    [[nodiscard]] Subscription Listen(SessionStage stage, Listener listener);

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
    // A change, and the last listener that had started listening when it
    // was made.
    struct Notice {
        SessionChange change;
        unsigned long long last_listener;
    };
    static constexpr std::size_t kStages = 3;

    void TakeMember(const UserRecord& user);
    // Tells the change to every stage in turn, or, while another is being
    // told, after it.
    void Tell(SessionChange change);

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
    std::array<mirel::ListenerList<const Notice&>, kStages> m_Stages;
    // The number of listeners that ever started listening.
    unsigned long long m_ListenersJoined = 0;
    // The changes made while one is being told, oldest first.
    std::deque<Notice> m_Waiting;
    bool m_Telling = false;
};
