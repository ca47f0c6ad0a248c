#pragma once

// How many downloads run and wait. Every Grablet run holds two threads, a
// socket and its partial file for as long as its server keeps it waiting,
// so a page that asks for a thousand downloads must not get a thousand
// runs: at most kDownloadsAtOnce run, the others wait in the list, shown
// like a running task (the pause button takes one out of the queue), and
// start, oldest first, as runs end, are paused or removed.
//
// What a page adds on its own (the prepared route: no dialog, no user's
// choice) has bounds of its own: its runs are kDownloadsAtOnce of their
// own, so a page's downloads that a server keeps waiting never hold up a
// download the user chose or resumed; no more than kPageDownloadsWaiting
// of them wait, no more than PageAddBound allows are added in a span
// (page_add_bound.h), and they write no more than PageByteBudget allows in
// a span (page_byte_budget.h). Beyond those a page's request is refused and
// logged, with its true reason, before anything is made for it.
//
// A page's task that the bytes allow waits while runs hold their
// reservations, and starts when one gives back enough. Once the span's ended
// runs leave less than a paper's bound, the page's tasks still waiting can
// never start in it: each is refused as it comes to the head of the queue
// and ends as every task that never ran does (EndTaskThatNeverRan,
// download_sequences.h). The queue decides only who runs and who waits; how
// a task ends (its record, files, row and notice) is decided there.
//
// A waiting task is an entry in status 5 (new) or 3 (resumed) without a
// manager whose id is in the list's WaitingIds() or PageWaitingIds(). One
// the user is asked to delete keeps its place, and a run its place among
// the runs, until the answer (AskRemoval). Its
// record in the store says 2 with progress 0, as for every task before it
// starts, so one that is still waiting when the program ends comes back as
// a paused task.
//
// Every function here is called with the list's lock held.

#include <cstddef>
#include <string>

#include "desk/transfer/download_task.h"
#include "desk/transfer/page_add_bound.h"

class DownloadList;

inline constexpr int kDownloadsAtOnce = 3;
inline constexpr size_t kPageDownloadsWaiting = 16;

// Why a task is added: the user chose it (a Save dialog, a resume), or a
// page asked for it on its own.
enum class DownloadCause { kUserAction, kPageAlone };

// The task waits for a run and may start: started or resumed, and no run
// given yet.
bool IsWaitingDownload(const DownloadTaskInfo& task);

// Runs: tasks in status 3 or 5 with a manager (also while the user is
// asked whether one goes). `leaving` is a task whose
// run has just ended although its entry still says it runs (the window has
// yet to take the report); -1 for none.
int RunningDownloads(DownloadList& list, int leaving = -1);
// The runs of the cause's tasks, which count against its bound.
int RunningDownloads(DownloadList& list, DownloadCause cause, int leaving = -1);

// Why the task was added (a task of the user's once the user resumed it).
DownloadCause CauseOfDownload(DownloadList& list, int id);

// A page's run that the user paused, that failed, finished or left the list
// reports no end: what it reserved of the pages' bytes (page_byte_budget.h)
// goes back now, but for what its files hold. A run the user is asked to
// delete (removed, its question still open) keeps its reservation: the
// answer may take the delete back.
void SettleStoppedPageRuns(DownloadList& list);

// Whether a page may add a download on its own now (page_add_bound.h), the
// refusal for `url` logged with its reason. Nothing is counted: the route
// counts the task once it is made (PageAddBound::Added).
PageRefusal CheckPageAdd(DownloadList& list, const std::string& url);
// CheckPageAdd's answer as a yes.
bool PageMayAddDownload(DownloadList& list, const std::string& url);

// Puts the task at the end of its cause's queue (`first`: at its head, for
// what the user asked for) and starts what the bounds allow. A task of the
// user's stops counting as a page's.
void QueueDownload(DownloadList& list, int id, bool first = false,
                   DownloadCause cause = DownloadCause::kUserAction);

// Starts waiting tasks, oldest first, while fewer than kDownloadsAtOnce of
// their cause run and, for a page's task, its bytes are left. Stale ids (a
// task paused, removed or gone meanwhile) are dropped. A task Grablet cannot
// take ends without running (EndTaskThatNeverRan).
// `leaving`: the task whose run's end Grablet reports now. Without one
// (-1), the caller is the download manager, whose pause or delete of a run
// is final: the runs it paused or removed give back their reservations.
void StartWaitingDownloads(DownloadList& list, int leaving = -1);

// Starts waiting tasks as StartWaitingDownloads does, for a new task whose
// record the store has now written. Nothing the user stopped is settled
// here: a delete may still wait for the user's answer.
void StartRecordedDownloads(DownloadList& list);
