/*
 * Holds Session's change notification and its state transitions. Each operation updates fields and
 * then calls Tell. Tell queues a Notice stamped with the number of listeners joined so far and,
 * unless it is already telling, drains the queue one change at a time through the stages in array
 * order. Changes made by listeners therefore wait their turn. Listen numbers each listener so that
 * it ignores changes stamped before it joined.
 */
#include "desk/core/session/session.h"

#include <cstddef>
#include <utility>

Session::Session() = default;

Session::~Session() = default;

Session::Subscription Session::Listen(SessionStage stage, Listener listener) {
    // Numbers start at 1. For example, a change made when 2 listeners had joined is stamped 2;
    // listener 3, joining while it waits, skips it because 3 > 2.
    const unsigned long long joined = ++m_ListenersJoined;
    return m_Stages[static_cast<std::size_t>(stage)].Add(
        [joined, listener = std::move(listener)](const Notice& notice) {
            if (joined <= notice.last_listener) {
                listener(notice.change);
            }
        });
}

void Session::Tell(SessionChange change) {
    // The stamp is taken when the change is made, not when it is told.
    m_Waiting.push_back({change, m_ListenersJoined});
    // A nested call only queues; the outer loop below tells it after the current change.
    if (m_Telling) {
        return;
    }
    // A listener that throws leaves no change waiting, and the next change
    // is told again.
    struct TellingMark {
        // Its destructor runs on normal exit and when a listener throws, so m_Telling never stays
        // set.
        Session& session;
        ~TellingMark() {
            session.m_Telling = false;
            session.m_Waiting.clear();
        }
    } mark{*this};
    m_Telling = true;
    while (!m_Waiting.empty()) {
        // Copied before pop_front destroys the front element.
        const Notice notice = m_Waiting.front();
        m_Waiting.pop_front();
        // The array index is the SessionStage value, so owners hear before views, and views before
        // sections.
        for (const mirel::ListenerList<const Notice&>& stage : m_Stages) {
            stage.Tell(notice);
        }
    }
}

void Session::TakeMember(const UserRecord& user) {
    CopyUserRecord(m_User, user);
    m_MemberId = user.mid;
    m_UserType = user.type;
    m_SignedIn = true;
    // Always this member's id, 0 included: a text left from an earlier
    // member would put that member's id into the pages' addresses.
    m_UserIdText = std::to_wstring(user.mid);
    // Province 0 becomes area 1; province 5 gives 5 for both areas.
    const int province = user.province == 0 ? 1 : user.province;
    m_MxhjAreaId = province;
    m_HomeAreaId = province;
}

void Session::SignIn(const UserRecord& user) {
    TakeMember(user);
    Tell(SessionChange::kSignedIn);
}

void Session::SignIn(const UserRecord& user, const std::wstring& key) {
    TakeMember(user);
    m_SessionKey = key;
    Tell(SessionChange::kSignedIn);
}

void Session::PageSignedIn(const UserRecord& user) {
    // Set before SignIn so kSignedIn listeners already read the page's id.
    m_PageLoginMid = user.mid;
    SignIn(user);
}

void Session::PageSignInFailed() {
    m_PageLoginMid = 0;
    m_SignedIn = false;
    Tell(SessionChange::kPageSignInFailed);
}

void Session::SignOut() {
    m_SignedIn = false;
    m_MemberId = 0;
    m_UserType = 0;
    m_UserIdText = L"0";
    Tell(SessionChange::kSignedOut);
}

void Session::TakeAutoSignIn(const SessionUserRecord& session) {
    // Records the result only; nobody is signed in until ApplyAutoSignIn.
    m_AutoSignInResult = session.signedIn;
    if (session.signedIn) {
        CopyUserRecord(m_User, session);
        m_SessionKey = session.sessionKey;
    }
    Tell(SessionChange::kAutoSignInTaken);
}

void Session::ApplyAutoSignIn() {
    // The one-argument SignIn keeps m_SessionKey, which TakeAutoSignIn stored.
    SignIn(m_User);
}

void Session::ChooseLevel(int level) {
    // Choosing the level already in force tells nothing.
    if (level == m_EducationLevel) {
        return;
    }
    m_EducationLevel = level;
    Tell(SessionChange::kLevelChosen);
}

void Session::ChooseArea(int area) {
    if (area == m_MxhjAreaId) {
        return;
    }
    m_MxhjAreaId = area;
    Tell(SessionChange::kAreaChosen);
}

void Session::EditRecord(const UserRecord& user) {
    // The sign-in's id and type are restored after the copy; the areas are not touched.
    const int mid = m_User.mid;
    const int type = m_User.type;
    CopyUserRecord(m_User, user);
    m_User.mid = mid;
    m_User.type = type;
    Tell(SessionChange::kRecordEdited);
}
