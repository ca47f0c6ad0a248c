/*
 * Keeps the task deque and two indexes beside it, all changed under one recursive lock. m_Slots
 * gives each id a slot number that stays fixed when entries are added at either end, so a position
 * is its slot minus m_FirstSlot; m_ByPath maps folder plus name to ids for name checks. Insert and
 * Append update all three together, and Clear resets them. Kept managers, the id counter and the
 * store path outlive a clear.
 */
#include "desk/transfer/download_list.h"

#include "common/sysutil/app_folders.h"
#include "desk/transfer/download_store.h"
#include "grablet/grbDownLoadManager.h"

DownloadList::DownloadList() = default;

DownloadList::~DownloadList() {
    // Forget runs first: every later Hold() returns null, and it waits for current holders, so no
    // handed-off work reaches the list while it is torn down.
    m_Ref->Forget();
    std::vector<std::unique_ptr<grbDownLoadManager>> managers;
    {
        // The managers are only moved out under the lock; destroying them here would wait on
        // threads whose reports may be waiting for this lock.
        DownloadListGuard guard(m_Lock);
        managers.swap(m_Managers);
    }
    // Each manager cancels its run and joins its threads: a report that
    // still comes finds the list whole and its lock free.
    managers.clear();
}

std::vector<DownloadTaskInfo> DownloadList::Copy() const {
    DownloadListGuard guard(m_Lock);
    return {m_Tasks.begin(), m_Tasks.end()};
}

size_t DownloadList::Count() const {
    DownloadListGuard guard(m_Lock);
    return m_Tasks.size();
}

DownloadTaskInfo& DownloadList::At(size_t index) {
    DownloadListGuard guard(m_Lock);
    return m_Tasks.at(index);
}

void DownloadList::Clear() {
    DownloadListGuard guard(m_Lock);
    m_Tasks.clear();
    m_Slots.clear();
    m_ByPath.clear();
    m_FirstSlot = 0;
    m_Waiting.clear();
    m_PageWaiting.clear();
    m_PageAlone.clear();
}

int DownloadList::FindIndexById(int id) const {
    DownloadListGuard guard(m_Lock);
    const auto slot = m_Slots.find(id);
    // Example: append id 7 to an empty list (slot 0), then insert id 9 (m_FirstSlot becomes -1,
    // its slot -1); id 7 is then found at 0 - (-1) = 1.
    return slot == m_Slots.end() ? -1 : static_cast<int>(slot->second - m_FirstSlot);
}

bool DownloadList::HoldsName(const std::string& dir, const std::string& name) const {
    DownloadListGuard guard(m_Lock);
    const auto [first, last] = m_ByPath.equal_range(dir + name);
    for (auto it = first; it != last; ++it) {
        const int index = FindIndexById(it->second);
        if (index >= 0 && !m_Tasks[static_cast<size_t>(index)].Gone()) {
            return true;
        }
    }
    return false;
}

int FindTaskIndexInCopy(const std::vector<DownloadTaskInfo>& copy, int id) {
    for (size_t i = 0; i < copy.size(); ++i) {
        if (copy[i].id == id) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void DownloadList::Insert(const DownloadTaskInfo& task) {
    DownloadListGuard guard(m_Lock);
    m_Tasks.push_front(task);
    // operator[] replaces an older slot of the same id because the new entry is now the first one;
    // Append's emplace keeps an existing slot for the same reason.
    m_Slots[task.id] = --m_FirstSlot;
    m_ByPath.emplace(task.FullPath(), task.id);
}

void DownloadList::Append(const DownloadTaskInfo& task) {
    DownloadListGuard guard(m_Lock);
    m_Slots.emplace(task.id, m_FirstSlot + static_cast<long long>(m_Tasks.size()));
    m_Tasks.push_back(task);
    m_ByPath.emplace(task.FullPath(), task.id);
}

int DownloadList::NextId() {
    return m_NextId.fetch_add(1);
}

grbDownLoadManager* DownloadList::KeepManager(std::unique_ptr<grbDownLoadManager> manager) {
    DownloadListGuard guard(m_Lock);
    m_Managers.push_back(std::move(manager));
    return m_Managers.back().get();
}

void DownloadList::SetPath(const std::wstring& path) {
    DownloadListGuard guard(m_Lock);
    m_Path = path;
}

std::wstring DownloadList::Path() const {
    DownloadListGuard guard(m_Lock);
    if (m_Path.empty() && !GetAppDataDir().empty()) {
        // Never set: the user's store, never a path of the working folder.
        return DownloadListFilePath();
    }
    return m_Path;
}

void DownloadList::SetManagerWindow(win::HWND window) {
    m_ManagerWindow.store(window);
}

win::HWND DownloadList::ManagerWindow() const {
    return m_ManagerWindow.load();
}

void DownloadList::SetFailureNotice(FailureNotice notice) {
    DownloadListGuard guard(m_Lock);
    m_FailureNotice = std::move(notice);
}

void DownloadList::TellFailure(const DownloadTaskInfo& task) {
    DownloadListGuard guard(m_Lock);
    if (m_FailureNotice) {
        m_FailureNotice(FailureNoticeText(task));
    }
}
