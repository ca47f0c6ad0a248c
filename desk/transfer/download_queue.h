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
// download the user chose or resumed, and no more than
// kPageDownloadsWaiting of them wait; beyond that a page's request is
// refused and logged before anything is made for it.
//
// A waiting task is an entry in status 5 (new) or 3 (resumed) without a
// manager whose id is in the list's WaitingIds() or PageWaitingIds(). Its
// record in the store says 2 with progress 0, as for every task before it
// starts, so one that is still waiting when the program ends comes back as
// a paused task.
//
// Every function here is called with the list's lock held.

#include <cstddef>
#include <string>

#include "desk/transfer/download_task.h"

class DownloadList;

inline constexpr int kDownloadsAtOnce = 3;
inline constexpr size_t kPageDownloadsWaiting = 16;

// Why a task is added: the user chose it (a Save dialog, a resume), or a
// page asked for it on its own.
enum class DownloadCause { kUserAction, kPageAlone };

// The task waits for a run: started or resumed, and no run given yet.
bool IsWaitingDownload(const DownloadTaskInfo& task);

// Runs: tasks in status 3 or 5 with a manager. `leaving` is a task whose
// run has just ended although its entry still says it runs (the window has
// yet to take the report); -1 for none.
int RunningDownloads(DownloadList& list, int leaving = -1);
// The runs of the cause's tasks, which count against its bound.
int RunningDownloads(DownloadList& list, DownloadCause cause, int leaving = -1);

// Why the task was added (a task of the user's once the user resumed it).
DownloadCause CauseOfDownload(DownloadList& list, int id);

// A page's run that was paused, stopped or removed reports no end: what it
// reserved of the pages' bytes (page_byte_budget.h) goes back now, but for
// what its files hold.
void SettleStoppedPageRuns(DownloadList& list);

// True while fewer than kPageDownloadsWaiting of the tasks pages added on
// their own wait and a paper's bytes are left of what pages may download
// on their own; otherwise the request for `url` is logged as refused.
bool PageMayAddDownload(DownloadList& list, const std::string& url);

// Puts the task at the end of its cause's queue (`first`: at its head, for
// what the user asked for) and starts what the bounds allow. A task of the
// user's stops counting as a page's.
void QueueDownload(DownloadList& list, int id, bool first = false,
                   DownloadCause cause = DownloadCause::kUserAction);

// Starts waiting tasks, oldest first, while fewer than kDownloadsAtOnce of
// their cause run. Stale ids (a task paused, removed or gone meanwhile)
// are dropped. A task Grablet cannot take fails as a set-up failure does.
void StartWaitingDownloads(DownloadList& list, int leaving = -1);
