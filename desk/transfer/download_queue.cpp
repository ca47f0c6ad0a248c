#include "desk/transfer/download_queue.h"

#include <algorithm>
#include <cstddef>
#include <deque>
#include <memory>

#include "common/logger/logger.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/core/posted/posted_payload.h"
#include "desk/transfer/download_list.h"
#include "desk/transfer/download_sequences.h"
#include "desk/transfer/download_store.h"
#include "desk/transfer/refusal_log.h"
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

CLogger* Log() {
    return GetLogger(L"MirelDesk");
}

// A page's task that can no longer start this span leaves nothing behind:
// no record in the store, no partial file (it never ran, so the file is
// empty), no entry that a next start would list.
void RefuseWaitingPageTask(DownloadList& list, DownloadTaskInfo& task) {
    LogWarn(Log(),
            L"page download of %ls into %ls%ls refused before it ran: pages have downloaded "
            L"on their own %llu bytes in the last %lld hours, and a paper needs %u more than are "
            L"left",
            win::FromSystemPath(task.url).c_str(), win::FromSystemPath(task.dir).c_str(),
            win::FromSystemPath(task.name).c_str(),
            static_cast<unsigned long long>(list.PageBytes().Spent()),
            static_cast<long long>(PageByteBudget::kSpan.count()), kMaxPaperBytes);
    DeleteDownloadRecord(task, list.Path());
    RemoveEmptyPartialFile(task);
    task.status = kDownloadRemoved;
    list.TellFailure(task.name);
    // An open download manager shows the task's row: the window learns it is
    // gone from the copy's status, which a run's own report never carries.
    // A window gone before the post lands has no row left to take.
    if (const win::HWND window = list.ManagerWindow()) {
        auto copy = std::make_unique<DownloadTaskInfo>(task);
        copy->manager = nullptr;
        PostPayload(window, WM_MRDK_DOWNLOAD_FINISHED, std::move(copy));
    }
}

// Whether the page's task at the head of its queue may start now: it holds
// a reservation (a run taken back), or a paper's bound is left. kWait: a
// run's reservation may still come back; kRefuse: the span's bytes are spent.
enum class PageStart { kStart, kWait, kRefuse };
PageStart MayStartPageTask(DownloadList& list, int id) {
    PageByteBudget& budget = list.PageBytes();
    if (budget.Holds(id) || budget.Left() >= kMaxPaperBytes) {
        return PageStart::kStart;
    }
    return budget.Unspent() >= kMaxPaperBytes ? PageStart::kWait : PageStart::kRefuse;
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
        const auto here = waiting.begin() + static_cast<std::ptrdiff_t>(at);
        if (!task || CauseOfDownload(list, id) != cause) {
            waiting.erase(here);
            continue;
        }
        if (cause == DownloadCause::kPageAlone) {
            const PageStart start = MayStartPageTask(list, id);
            if (start == PageStart::kWait) {
                return;  // first in line when a run gives its bytes back
            }
            if (start == PageStart::kRefuse) {
                waiting.erase(here);
                RefuseWaitingPageTask(list, *task);
                continue;
            }
        }
        waiting.erase(here);
        if (!StartDownloadSequence(list, *task)) {
            // Its texts were checked when it joined the queue; should
            // Grablet still refuse them, the task fails rather than wait
            // for ever.
            LogWarn(Log(), L"download of %ls%ls cannot start",
                    win::FromSystemPath(task->dir).c_str(),
                    win::FromSystemPath(task->name).c_str());
            task->status = kDownloadFailed;
            task->message = "创建任务失败";
            continue;
        }
        ++running;
    }
}

// A page's runs that have surely ended give their reservations back;
// `removed_too`: also those the user removed (the delete is final).
void SettleEndedPageRuns(DownloadList& list, bool removed_too) {
    PageByteBudget& budget = list.PageBytes();
    for (int id : budget.ReservedIds()) {
        const int index = list.FindIndexById(id);
        if (index < 0) {
            // Gone with the list's clear: its files are the user's now.
            budget.Settle(id, 0);
            continue;
        }
        const DownloadTaskInfo& task = list.At(static_cast<size_t>(index));
        if (Runs(task) || (task.status == kDownloadRemoved && !removed_too)) {
            continue;
        }
        budget.Settle(id, BytesOnDisk(task));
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
    SettleEndedPageRuns(list, false);
}

PageRefusal CheckPageAdd(DownloadList& list, const std::string& url) {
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
    const std::wstring address = win::FromSystemPath(url);
    PageByteBudget& bytes = list.PageBytes();
    if (bytes.Unspent() < kMaxPaperBytes) {
        LogDownloadRefusal(DownloadCause::kPageAlone,
                           L"page download of %ls refused: pages have downloaded on their own %llu "
                           L"bytes in the last %lld hours, the most they may is %llu",
                           address.c_str(), static_cast<unsigned long long>(bytes.Spent()),
                           static_cast<long long>(PageByteBudget::kSpan.count()),
                           static_cast<unsigned long long>(PageByteBudget::kBytesPerSpan));
        return PageRefusal::kBytesSpent;
    }
    if (!list.PageAdds().MayAdd()) {
        LogDownloadRefusal(DownloadCause::kPageAlone,
                           L"page download of %ls refused: pages added %zu downloads on their own "
                           L"in the last %lld seconds",
                           address.c_str(), PageAddBound::kAddsPerSpan,
                           static_cast<long long>(PageAddBound::kSpan.count()));
        return PageRefusal::kTooOften;
    }
    // A new task waits for its record to be stored before it may run
    // (CreateDownloadTask): the page's tasks that run (each holds a
    // reservation) and those that wait count together.
    const size_t runs = std::min<size_t>(bytes.ReservedIds().size(), kDownloadsAtOnce);
    if (live + runs < kPageDownloadsWaiting + kDownloadsAtOnce) {
        return PageRefusal::kNone;
    }
    LogDownloadRefusal(
        DownloadCause::kPageAlone,
        L"page download of %ls refused: %zu downloads pages asked for on their own wait already",
        address.c_str(), kPageDownloadsWaiting);
    return PageRefusal::kTooManyWaiting;
}

bool PageMayAddDownload(DownloadList& list, const std::string& url) {
    return CheckPageAdd(list, url) == PageRefusal::kNone;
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
    StartWaiting(list, DownloadCause::kUserAction, -1);
    StartWaiting(list, DownloadCause::kPageAlone, -1);
}

void StartRecordedDownloads(DownloadList& list) {
    StartWaiting(list, DownloadCause::kUserAction, -1);
    StartWaiting(list, DownloadCause::kPageAlone, -1);
}

void StartWaitingDownloads(DownloadList& list, int leaving) {
    if (leaving < 0) {
        SettleEndedPageRuns(list, true);
    }
    StartWaiting(list, DownloadCause::kUserAction, leaving);
    StartWaiting(list, DownloadCause::kPageAlone, leaving);
}
