#include "desk/transfer/download_list.h"

#include <atomic>

#include "desk/core/sysutil/app_folders.h"
#include "desk/transfer/download_store.h"
#include "grablet/grbDownLoadManager.h"

namespace {

struct TaskList {
    std::recursive_mutex lock;
    std::vector<DownloadTaskInfo> tasks;
    std::vector<std::unique_ptr<grbDownLoadManager>> managers;
    std::wstring path;
    std::atomic<int> next_id{0};
    std::atomic<win::HWND> window{nullptr};
};

// Never destroyed: Grablet's threads may report until the process ends.
TaskList& List() {
    static TaskList* list = new TaskList;
    return *list;
}

}  // namespace

std::recursive_mutex& DownloadListLock() {
    return List().lock;
}

std::vector<DownloadTaskInfo> CopyDownloadTaskList() {
    DownloadListGuard guard(List().lock);
    return List().tasks;
}

size_t DownloadTaskCount() {
    DownloadListGuard guard(List().lock);
    return List().tasks.size();
}

DownloadTaskInfo& GetDownloadTask(size_t index) {
    DownloadListGuard guard(List().lock);
    return List().tasks.at(index);
}

void ClearDownloadTaskList() {
    DownloadListGuard guard(List().lock);
    List().tasks.clear();
}

int FindTaskIndexById(int id) {
    DownloadListGuard guard(List().lock);
    return FindTaskIndexInCopy(List().tasks, id);
}

int FindTaskIndexInCopy(std::vector<DownloadTaskInfo> copy, int id) {
    for (size_t i = 0; i < copy.size(); ++i) {
        if (copy[i].id == id) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool DownloadTaskExists(int id) {
    return FindTaskIndexById(id) >= 0;
}

void InsertDownloadTask(const DownloadTaskInfo& task) {
    DownloadListGuard guard(List().lock);
    List().tasks.insert(List().tasks.begin(), task);
}

void AppendDownloadTask(const DownloadTaskInfo& task) {
    DownloadListGuard guard(List().lock);
    List().tasks.push_back(task);
}

int NextDownloadTaskId() {
    return List().next_id.fetch_add(1);
}

grbDownLoadManager* KeepDownloadManager(std::unique_ptr<grbDownLoadManager> manager) {
    DownloadListGuard guard(List().lock);
    List().managers.push_back(std::move(manager));
    return List().managers.back().get();
}

void SetDownloadListPath(const std::wstring& path) {
    DownloadListGuard guard(List().lock);
    List().path = path;
}

std::wstring DownloadListPath() {
    DownloadListGuard guard(List().lock);
    if (List().path.empty() && !GetAppDataDir().empty()) {
        // Never set: the user's store, never a path of the working folder.
        return DownloadListFilePath();
    }
    return List().path;
}

void SetDownloadManagerWindow(win::HWND window) {
    List().window.store(window);
}

win::HWND DownloadManagerWindow() {
    return List().window.load();
}
