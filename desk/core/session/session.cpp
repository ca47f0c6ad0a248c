#include "desk/core/session/session.h"

#include <algorithm>
#include <utility>

struct Session::Listeners {
    struct Entry {
        int id;
        std::shared_ptr<const Listener> listener;
    };
    std::vector<Entry> entries;
    int next_id = 1;

    std::shared_ptr<const Listener> Find(int id) const {
        for (const Entry& entry : entries) {
            if (entry.id == id) {
                return entry.listener;
            }
        }
        return nullptr;
    }

    void Remove(int id) {
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [id](const Entry& entry) { return entry.id == id; }),
                      entries.end());
    }
};

// ---- subscriptions ----

Session::Subscription::Subscription(std::weak_ptr<Listeners> listeners, int id)
    : m_Listeners(std::move(listeners)), m_Id(id) {}

Session::Subscription::Subscription(Subscription&& other) noexcept
    : m_Listeners(std::move(other.m_Listeners)), m_Id(std::exchange(other.m_Id, 0)) {}

Session::Subscription& Session::Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        Reset();
        m_Listeners = std::move(other.m_Listeners);
        m_Id = std::exchange(other.m_Id, 0);
    }
    return *this;
}

Session::Subscription::~Subscription() {
    Reset();
}

void Session::Subscription::Reset() {
    if (std::shared_ptr<Listeners> listeners = m_Listeners.lock()) {
        listeners->Remove(m_Id);
    }
    m_Listeners.reset();
    m_Id = 0;
}

// ---- the session ----

Session::Session() : m_Listeners(std::make_shared<Listeners>()) {}

Session::~Session() = default;

Session::Subscription Session::Listen(Listener listener) {
    const int id = m_Listeners->next_id++;
    m_Listeners->entries.push_back({id, std::make_shared<const Listener>(std::move(listener))});
    return Subscription(m_Listeners, id);
}

void Session::Tell(SessionChange change) {
    // A listener may add or remove listeners, itself included, or change
    // the session again: the ones registered now are told, each only while
    // it is still registered, and each by a copy that its own removal
    // cannot destroy under it.
    std::vector<int> ids;
    ids.reserve(m_Listeners->entries.size());
    for (const Listeners::Entry& entry : m_Listeners->entries) {
        ids.push_back(entry.id);
    }
    const std::shared_ptr<Listeners> listeners = m_Listeners;
    for (const int id : ids) {
        if (const std::shared_ptr<const Listener> listener = listeners->Find(id)) {
            (*listener)(change);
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
    m_User = UserRecord();
    m_SessionKey.clear();
    Tell(SessionChange::kSignedOut);
}

void Session::TakeAutoSignIn(const SessionUserRecord& session) {
    m_AutoSignInResult = session.signedIn;
    if (session.signedIn) {
        CopyUserRecord(m_User, session);
        m_SessionKey = session.sessionKey;
    }
    Tell(SessionChange::kAutoSignInTaken);
}

void Session::ApplyAutoSignIn() {
    SignIn(m_User);
}

void Session::ChooseLevel(int level) {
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
    const int mid = m_User.mid;
    const int type = m_User.type;
    CopyUserRecord(m_User, user);
    m_User.mid = mid;
    m_User.type = type;
    Tell(SessionChange::kRecordEdited);
}
