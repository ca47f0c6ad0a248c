#pragma once

// The process-wide download task list: newest first, shared between the UI
// thread (the task creators, the download manager window) and Grablet's
// threads (DownloadTaskCallback). Every read or write of the list or of an
// entry, on any thread, holds DownloadListLock(); it is recursive for its
// owner thread.
//
// Stops are cooperative: Grablet's pause and cancel only mark a run stopped
// and return, so stopping a task while holding the lock never waits for a
// callback that waits for the lock.

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "desk/transfer/download_task.h"
#include "platform/win/ui/types.h"

std::recursive_mutex& DownloadListLock();
using DownloadListGuard = std::lock_guard<std::recursive_mutex>;

// A copy of the whole list (for snapshots and searches).
std::vector<DownloadTaskInfo> CopyDownloadTaskList();
size_t DownloadTaskCount();
// The entry at that position; a position outside the list throws
// std::out_of_range (callers pass only positions found just before).
DownloadTaskInfo& GetDownloadTask(size_t index);
// Empties the list. Manager objects stay alive (see KeepDownloadManager).
void ClearDownloadTaskList();
// Position of the first entry with that id, or -1.
int FindTaskIndexById(int id);
int FindTaskIndexInCopy(std::vector<DownloadTaskInfo> copy, int id);
bool DownloadTaskExists(int id);
inline bool TaskIdExists(int id) {
    return DownloadTaskExists(id);
}
// New tasks go first; the loader appends in file order.
void InsertDownloadTask(const DownloadTaskInfo& task);
void AppendDownloadTask(const DownloadTaskInfo& task);

// The id of a new or loaded task: a counter of the run, so ids stay unique
// after removals and after the list is cleared.
int NextDownloadTaskId();

// Takes a manager object for the rest of the process and lends it back: a
// stopped or replaced manager may still be finishing a report, so none is
// destroyed while the program runs.
grbDownLoadManager* KeepDownloadManager(std::unique_ptr<grbDownLoadManager> manager);

// The store file (download_store.h) that the callback and the window save
// to; set once at start-up. Until then the user's store when the data
// folder is known, else empty (saves fail and are logged).
void SetDownloadListPath(const std::wstring& path);
std::wstring DownloadListPath();

// The download manager window, null while it does not exist. Set and
// cleared by the window on the UI thread; read by the task creators and the
// callback, which post their reports to it.
void SetDownloadManagerWindow(win::HWND window);
win::HWND DownloadManagerWindow();
