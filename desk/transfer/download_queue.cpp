#include "desk/transfer/download_queue.h"

#include <algorithm>
#include <cstddef>
#include <deque>

#include "desk/transfer/download_list.h"
#include "desk/transfer/download_sequences.h"
#include "desk/transfer/refusal_log.h"
#include "platform/win/files.h"

namespace {

// A run's place: a task with a run of its own, also one stopped while the
// user is asked whether it goes.
bool HoldsRun(const DownloadTaskInfo& task) {
    return IsUnderWay(task.PlaceStatus()) && task.manager;
}

// A place among the waiting tasks: started or resumed and no run given
// yet, also while the user is asked whether it goes.
bool HoldsWaitingPlace(const DownloadTaskInfo& task) {
    return IsUnderWay(task.PlaceStatus()) && !task.manager;
}

std::deque<int>& WaitingOf(DownloadList& list, DownloadCause cause) {
    return cause == DownloadCause::kPageAlone ? list.PageWaitingIds() : list.WaitingIds();
}

// The entry of a waiting id that still holds its place, or null when the
// id is stale.
DownloadTaskInfo* WaitingEntry(DownloadList& list, int id) {
    const int index = list.FindIndexById(id);
    if (index < 0) {
        return nullptr;
    }
    DownloadTaskInfo& task = list.At(static_cast<size_t>(index));
    return HoldsWaitingPlace(task) ? &task : nullptr;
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
        const auto here = waiting.begin() + static_cast<std::ptrdiff_t>(at);
        if (!task || CauseOfDownload(list, id) != cause) {
            waiting.erase(here);
            continue;
        }
        // It keeps its place: a new task starts once its record is stored
        // (CreateDownloadTask), one the user is asked to delete once the
        // question is taken back.
        if (task->recordPending || task->RemovalAsked()) {
            ++at;
            continue;
        }
        if (cause == DownloadCause::kPageAlone) {
            const PageStart start = MayStartPageTask(list, id);
            if (start == PageStart::kWait) {
                return;  // first in line when a run gives its bytes back
            }
            if (start == PageStart::kRefuse) {
                waiting.erase(here);
                LogDownloadRefusal(
                    DownloadCause::kPageAlone,
                    L"page download refused before it ran: pages have downloaded on their own "
                    L"%llu bytes in the last %lld hours, and a paper needs %u more than are left",
                    static_cast<unsigned long long>(list.PageBytes().Spent()),
                    static_cast<long long>(PageByteBudget::kSpan.count()), kMaxPaperBytes);
                EndTaskThatNeverRan(list, *task, NeverRan::kBytesSpent);
                continue;
            }
        }
        waiting.erase(here);
        NeverRan why = NeverRan::kNotTaken;
        if (!StartDownloadSequence(list, *task, &why)) {
            // Its texts were checked when it joined the queue; should
            // Grablet still refuse them, or a file that is not the task's
            // stand at its partial name, the task fails rather than wait
            // for ever.
            EndTaskThatNeverRan(list, *task, why);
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
        // A run the user is asked to delete keeps its reservation: the
        // answer may take the delete back.
        if (IsUnderWay(task.status) || task.RemovalAsked() ||
            (task.status == kDownloadRemoved && !removed_too)) {
            continue;
        }
        budget.Settle(id, BytesOnDisk(task));
    }
}

}  // namespace

bool IsWaitingDownload(const DownloadTaskInfo& task) {
    return IsUnderWay(task.status) && !task.manager;
}

int RunningDownloads(DownloadList& list, int leaving) {
    return RunningDownloads(list, DownloadCause::kUserAction, leaving) +
           RunningDownloads(list, DownloadCause::kPageAlone, leaving);
}

int RunningDownloads(DownloadList& list, DownloadCause cause, int leaving) {
    int running = 0;
    for (size_t i = 0; i < list.Count(); ++i) {
        const DownloadTaskInfo& task = list.At(i);
        if (HoldsRun(task) && task.id != leaving && CauseOfDownload(list, task.id) == cause) {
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
