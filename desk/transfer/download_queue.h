#pragma once

// How many downloads run at once. Every Grablet run holds two threads, a
// socket and its partial file for as long as its server keeps it waiting,
// so a page that asks for a thousand downloads must not get a thousand
// runs: at most kDownloadsAtOnce run, the others wait in the list, shown
// like a running task (the pause button takes one out of the queue), and
// start, oldest first, as runs end, are paused or removed.
//
// A waiting task is an entry in status 5 (new) or 3 (resumed) without a
// manager whose id is in the list's WaitingIds(). Its record in the store
// says 2 with progress 0, as for every task before it starts, so one that
// is still waiting when the program ends comes back as a paused task.
//
// Every function here is called with the list's lock held.

#include "desk/transfer/download_task.h"

class DownloadList;

inline constexpr int kDownloadsAtOnce = 3;

// The task waits for a run: started or resumed, and no run given yet.
bool IsWaitingDownload(const DownloadTaskInfo& task);

// Runs that count against the bound: tasks in status 3 or 5 with a manager.
// `leaving` is a task whose run has just ended although its entry still
// says it runs (the window has yet to take the report); -1 for none.
int RunningDownloads(DownloadList& list, int leaving = -1);

// Puts the task at the end of the queue (`first`: at its head, for what the
// user asked for) and starts what the bound allows.
void QueueDownload(DownloadList& list, int id, bool first = false);

// Starts waiting tasks, oldest first, while fewer than kDownloadsAtOnce
// run. Stale ids (a task paused, removed or gone meanwhile) are dropped. A
// task Grablet cannot take fails as a set-up failure does.
void StartWaitingDownloads(DownloadList& list, int leaving = -1);
