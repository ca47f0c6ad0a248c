#include "desk/transfer/download_queue.h"

#include <algorithm>
#include <cstddef>
#include <deque>

#include "common/logger/logger.h"
#include "desk/transfer/download_list.h"
#include "desk/transfer/download_sequences.h"
#include "platform/win/files.h"

namespace {

bool Runs(const DownloadTaskInfo& task) {
    return task.status == kDownloadRunning || task.status == kDownloadStarted;
}

std::deque<int>& WaitingOf(DownloadList& list, DownloadCause cause) {
    return cause == DownloadCause::kPageAlone ? list.PageWaitingIds() : list.WaitingIds();
}

// The entry of a waiting id, or null when the id is stale.
DownloadTaskInfo* WaitingEntry(DownloadList& list, int id) {
    const int index = list.FindIndexById(id);
    if (index < 0) {
        return nullptr;
    }
    DownloadTaskInfo& task = list.At(static_cast<size_t>(index));
    return IsWaitingDownload(task) ? &task : nullptr;
}

void StartWaiting(DownloadList& list, DownloadCause cause, int leaving) {
    std::deque<int>& waiting = WaitingOf(list, cause);
    if (waiting.empty()) {
        return;
    }
    int running = RunningDownloads(list, cause, leaving);
    // By position: a start may report at once and change the queue.
    for (size_t at = 0; running < kDownloadsAtOnce && at < waiting.size();) {
        const int id = waiting[at];
        DownloadTaskInfo* task = WaitingEntry(list, id);
        if (task && task->recordPending) {
            ++at;  // starts once its record is stored (CreateDownloadTask)
            continue;
        }
        waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(at));
        if (!task || CauseOfDownload(list, id) != cause) {
            continue;
        }
        if (!StartDownloadSequence(list, *task)) {
            // Its texts were checked when it joined the queue; should
            // Grablet still refuse them, the task fails rather than wait
            // for ever.
            LogWarn(GetLogger(L"MirelDesk"), L"download of %ls%ls cannot start",
                    win::FromSystemPath(task->dir).c_str(),
                    win::FromSystemPath(task->name).c_str());
            task->status = kDownloadFailed;
            task->message = "创建任务失败";
            continue;
        }
        ++running;
    }
}

}  // namespace

bool IsWaitingDownload(const DownloadTaskInfo& task) {
    return Runs(task) && !task.manager;
}

int RunningDownloads(DownloadList& list, int leaving) {
    return RunningDownloads(list, DownloadCause::kUserAction, leaving) +
           RunningDownloads(list, DownloadCause::kPageAlone, leaving);
}

int RunningDownloads(DownloadList& list, DownloadCause cause, int leaving) {
    int running = 0;
    for (size_t i = 0; i < list.Count(); ++i) {
        const DownloadTaskInfo& task = list.At(i);
        if (Runs(task) && task.manager && task.id != leaving &&
            CauseOfDownload(list, task.id) == cause) {
            ++running;
        }
    }
    return running;
}

DownloadCause CauseOfDownload(DownloadList& list, int id) {
    return list.PageAloneIds().count(id) ? DownloadCause::kPageAlone : DownloadCause::kUserAction;
}

void SettleStoppedPageRuns(DownloadList& list) {
    PageByteBudget& budget = list.PageBytes();
    for (int id : budget.ReservedIds()) {
        const int index = list.FindIndexById(id);
        if (index < 0) {
            budget.Settle(id, 0);
            continue;
        }
        const DownloadTaskInfo& task = list.At(static_cast<size_t>(index));
        if (task.status != kDownloadRunning && task.status != kDownloadStarted) {
            budget.Settle(id, BytesOnDisk(task));
        }
    }
}

bool PageMayAddDownload(DownloadList& list, const std::string& url) {
    // Stale ids are dropped on the way, so the walk stays as short as the
    // bound.
    std::deque<int>& waiting = list.PageWaitingIds();
    size_t live = 0;
    for (auto it = waiting.begin(); it != waiting.end();) {
        if (WaitingEntry(list, *it) && CauseOfDownload(list, *it) == DownloadCause::kPageAlone) {
            ++live;
            ++it;
        } else {
            it = waiting.erase(it);
        }
    }
    SettleStoppedPageRuns(list);
    if (!list.PageBytes().HasRoomFor(kMaxPaperBytes)) {
        LogWarn(GetLogger(L"MirelDesk"),
                L"page download of %ls refused: pages have downloaded on their own all this "
                L"run may (%llu bytes)",
                win::FromSystemPath(url).c_str(),
                static_cast<unsigned long long>(PageByteBudget::kBytesPerRun));
        return false;
    }
    // A new task waits for its record to be stored before it may run
    // (CreateDownloadTask): the page's tasks that run (each holds a
    // reservation) and those that wait count together.
    const size_t runs = std::min<size_t>(list.PageBytes().ReservedIds().size(), kDownloadsAtOnce);
    if (live + runs < kPageDownloadsWaiting + kDownloadsAtOnce) {
        return true;
    }
    LogWarn(
        GetLogger(L"MirelDesk"),
        L"page download of %ls refused: %zu downloads pages asked for on their own wait already",
        win::FromSystemPath(url).c_str(), kPageDownloadsWaiting);
    return false;
}

void QueueDownload(DownloadList& list, int id, bool first, DownloadCause cause) {
    if (cause == DownloadCause::kPageAlone) {
        list.PageAloneIds().insert(id);
    } else {
        list.PageAloneIds().erase(id);
    }
    std::deque<int>& waiting = WaitingOf(list, cause);
    if (first) {
        waiting.push_front(id);
    } else {
        waiting.push_back(id);
    }
    StartWaitingDownloads(list);
}

void StartWaitingDownloads(DownloadList& list, int leaving) {
    StartWaiting(list, DownloadCause::kUserAction, leaving);
    StartWaiting(list, DownloadCause::kPageAlone, leaving);
}
