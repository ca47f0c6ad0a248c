#pragma once

// Listeners of one kind of change, and the registration that keeps each
// one listening. A registration (Subscription) removes its listener when it
// goes or is Reset, even in the middle of a notice, and may outlive the
// list, and then does nothing. A notice (Tell) goes to the listeners
// registered when it starts, each only while it is still registered, each
// by a copy its own removal cannot destroy under it; it runs outside the
// list's lock, so a listener may add or remove listeners, itself included.
// Any thread may register, remove and tell.

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace mirel {

namespace notice_detail {

class Registrations {
public:
    virtual ~Registrations() = default;
    virtual void Remove(int id) = 0;
};

}  // namespace notice_detail

class Subscription {
public:
    Subscription() = default;
    Subscription(std::weak_ptr<notice_detail::Registrations> list, int id)
        : m_List(std::move(list)), m_Id(id) {}
    Subscription(Subscription&& other) noexcept
        : m_List(std::move(other.m_List)), m_Id(std::exchange(other.m_Id, 0)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            m_List = std::move(other.m_List);
            m_Id = std::exchange(other.m_Id, 0);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    void Reset() {
        if (std::shared_ptr<notice_detail::Registrations> list = m_List.lock()) {
            list->Remove(m_Id);
        }
        m_List.reset();
        m_Id = 0;
    }

private:
    std::weak_ptr<notice_detail::Registrations> m_List;
    int m_Id = 0;
};

template <typename... Args>
class ListenerList {
public:
    using Listener = std::function<void(Args...)>;

    ListenerList() = default;
    ListenerList(const ListenerList&) = delete;
    ListenerList& operator=(const ListenerList&) = delete;

    [[nodiscard]] Subscription Add(Listener listener) {
        return Subscription(m_Entries, m_Entries->Add(std::move(listener)));
    }

    void Tell(Args... args) const {
        // Kept alive for the notice, should a listener end the list's owner.
        const std::shared_ptr<Entries> entries = m_Entries;
        for (const int id : entries->Ids()) {
            if (const std::shared_ptr<const Listener> listener = entries->Find(id)) {
                (*listener)(args...);
            }
        }
    }

private:
    class Entries : public notice_detail::Registrations {
    public:
        int Add(Listener listener) {
            std::lock_guard<std::mutex> lock(m_Lock);
            const int id = m_NextId++;
            m_Entries.push_back({id, std::make_shared<const Listener>(std::move(listener))});
            return id;
        }
        void Remove(int id) override {
            std::lock_guard<std::mutex> lock(m_Lock);
            for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it) {
                if (it->id == id) {
                    m_Entries.erase(it);
                    return;
                }
            }
        }
        std::vector<int> Ids() const {
            std::lock_guard<std::mutex> lock(m_Lock);
            std::vector<int> ids;
            ids.reserve(m_Entries.size());
            for (const Entry& entry : m_Entries) {
                ids.push_back(entry.id);
            }
            return ids;
        }
        std::shared_ptr<const Listener> Find(int id) const {
            std::lock_guard<std::mutex> lock(m_Lock);
            for (const Entry& entry : m_Entries) {
                if (entry.id == id) {
                    return entry.listener;
                }
            }
            return nullptr;
        }

    private:
        struct Entry {
            int id;
            std::shared_ptr<const Listener> listener;
        };
        mutable std::mutex m_Lock;
        std::vector<Entry> m_Entries;
        int m_NextId = 1;
    };

    std::shared_ptr<Entries> m_Entries = std::make_shared<Entries>();
};

}  // namespace mirel
