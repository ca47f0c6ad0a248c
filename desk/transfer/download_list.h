#pragma once

// The download task list: newest first, shared between the UI thread (the
// task creators, the download manager window) and Grablet's threads
// (DownloadTaskCallback). Every read or write of the list or of an entry, on
// any thread, holds Lock(); it is recursive for its owner thread.
//
// Stops are cooperative: Grablet's pause and cancel only mark a run stopped
// and return, so stopping a task while holding the lock never waits for a
// callback that waits for the lock.
//
// One object is made by the program (or a test) and lent to whatever
// creates, shows or reports tasks; Grablet's callback finds it through the
// context its manager objects carry. Grablet reports until its runs end, so
// the list must outlive every run it started: its destructor stops and
// joins them before anything else goes.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "desk/transfer/download_task.h"
#include "desk/transfer/page_add_bound.h"
#include "desk/transfer/page_byte_budget.h"
#include "platform/win/ui/types.h"

using DownloadListGuard = std::lock_guard<std::recursive_mutex>;

class DownloadList;

// The list as work handed to another thread reaches it (a new task started
// once the store's worker has written its record). Hold() gives the list,
// or null once it is being destroyed; the destructor waits for every
// holder to Release() it. Never held across a wait for the list's lock by
// the destructor, so a holder may take that lock.
class DownloadListRef {
public:
    explicit DownloadListRef(DownloadList* list) : m_List(list) {}
    DownloadList* Hold() {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Holders += m_List ? 1 : 0;
        return m_List;
    }
    void Release() {
        std::lock_guard<std::mutex> lock(m_Lock);
        --m_Holders;
        m_Released.notify_all();
    }
    void Forget() {
        std::unique_lock<std::mutex> lock(m_Lock);
        m_List = nullptr;
        m_Released.wait(lock, [this] { return m_Holders == 0; });
    }

private:
    std::mutex m_Lock;
    std::condition_variable m_Released;
    DownloadList* m_List;
    int m_Holders = 0;
};

class DownloadList {
public:
    DownloadList();
    DownloadList(const DownloadList&) = delete;
    DownloadList& operator=(const DownloadList&) = delete;
    // Cancels every kept manager's run and waits for its threads, without
    // the lock (a report in progress may be waiting for it), before the
    // entries go.
    ~DownloadList();

    std::recursive_mutex& Lock() { return m_Lock; }

    // A copy of the whole list (for snapshots and searches).
    std::vector<DownloadTaskInfo> Copy() const;
    size_t Count() const;
    // The entry at that position; a position outside the list throws
    // std::out_of_range (callers pass only positions found just before).
    DownloadTaskInfo& At(size_t index);
    // Empties the list and its waiting tasks. Manager objects stay alive
    // (see KeepManager).
    void Clear();
    // Position of the first entry with that id, or -1; takes the same time
    // however long the list is.
    int FindIndexById(int id) const;
    // True when a task that is not gone (DownloadTaskInfo::Gone) holds the
    // name in the folder; takes the same time however long the list is.
    bool HoldsName(const std::string& dir, const std::string& name) const;
    bool Exists(int id) const { return FindIndexById(id) >= 0; }
    // New tasks go first; the loader appends in file order.
    void Insert(const DownloadTaskInfo& task);
    void Append(const DownloadTaskInfo& task);

    // The id of a new or loaded task: a counter of the list's life, so ids
    // stay unique after removals and after the list is cleared.
    int NextId();

    // What another thread's work holds to reach the list (DownloadListRef).
    std::shared_ptr<DownloadListRef> Ref() const { return m_Ref; }

    // Takes a manager object for the rest of the list's life and lends it
    // back: a stopped or replaced manager may still be finishing a report,
    // so none is destroyed before the list.
    grbDownLoadManager* KeepManager(std::unique_ptr<grbDownLoadManager> manager);

    // The ids of tasks waiting for a run of their own (download_queue.h),
    // in the order they are to start; an id may be stale (the task paused,
    // removed or started since), which the queue's reader checks.
    std::deque<int>& WaitingIds() { return m_Waiting; }
    // The same for the tasks a page added on its own (PageAloneIds), which
    // wait in a queue of their own.
    std::deque<int>& PageWaitingIds() { return m_PageWaiting; }
    // The tasks a page added on its own, with no user's choice behind them:
    // their runs and their waiting have bounds of their own (download_queue.h).
    std::unordered_set<int>& PageAloneIds() { return m_PageAlone; }
    // The bytes those tasks may still write in the span (page_byte_budget.h).
    PageByteBudget& PageBytes() { return m_PageBytes; }
    // How many of them pages added in the span (page_add_bound.h).
    PageAddBound& PageAdds() { return m_PageAdds; }

    // The store file (download_store.h) that the callback and the window
    // save to; set once at start-up. Until then the user's store when the
    // data folder is known, else empty (saves fail and are logged).
    void SetPath(const std::wstring& path);
    std::wstring Path() const;

    // The download manager window, null while it does not exist. Set and
    // cleared by the window on the UI thread; read by the task creators and
    // the callback, which post their reports to it.
    void SetManagerWindow(win::HWND window);
    win::HWND ManagerWindow() const;

    // Who tells the user of a task that failed while no manager window
    // exists (the window tells of its own); null: nobody. Called with the
    // notice's text (FailureNoticeText, UTF-8) on any thread, under Lock().
    using FailureNotice = std::function<void(const std::string& text)>;
    void SetFailureNotice(FailureNotice notice);
    void TellFailure(const DownloadTaskInfo& task);

private:
    mutable std::recursive_mutex m_Lock;
    // A deque: a new task goes first without moving the others.
    std::deque<DownloadTaskInfo> m_Tasks;
    // The first entry of each id by its slot: entry i has the slot
    // m_FirstSlot + i, which stays when tasks are added at either end.
    std::unordered_map<int, long long> m_Slots;
    long long m_FirstSlot = 0;
    // The ids of the entries by their full path (folder and name).
    std::unordered_multimap<std::string, int> m_ByPath;
    std::shared_ptr<DownloadListRef> m_Ref = std::make_shared<DownloadListRef>(this);
    std::vector<std::unique_ptr<grbDownLoadManager>> m_Managers;
    std::deque<int> m_Waiting;
    std::deque<int> m_PageWaiting;
    std::unordered_set<int> m_PageAlone;
    PageByteBudget m_PageBytes;
    PageAddBound m_PageAdds;
    std::wstring m_Path;
    std::atomic<int> m_NextId{0};
    std::atomic<win::HWND> m_ManagerWindow{nullptr};
    FailureNotice m_FailureNotice;
};

// Position of the first entry of the copy with that id, or -1.
int FindTaskIndexInCopy(const std::vector<DownloadTaskInfo>& copy, int id);
