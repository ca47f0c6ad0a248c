#pragma once

// When the download store is written. Each write reads and replaces the
// whole file, which takes long with many records, so the UI thread and
// Grablet's callback never write it themselves for a new task or a
// progress report: they queue the task's state, and a worker of its own
// writes whatever is queued by then in one write (many queued records, one
// write). The write itself stays the store's: the file is replaced in one
// step, so a crash or a kill leaves the previous store or the new one,
// never half of one; at most the states queued since the last write are
// lost. The program's end waits, kStoreEndWait at most in all, for the
// worker to finish the write in progress and write what is still queued;
// a write still going at the bound is left to the process's end, which
// leaves the store as its last whole write left it.
//
// A new task's record comes with what to do once it is stored (its
// partial file and its run): the record is written with whatever else is
// queued, and the task goes on only after that write, so a run killed in
// between leaves a record and never a file that nothing names.
//
// Every other store operation (download_store.h) first takes the store's
// turn (DownloadStoreTurn), which writes what is queued for that store: a
// record queued and then deleted is deleted, one queued and then read is
// read back, and two writers never overlap. A turn writes what it took in
// one write and in the order it was queued; what is queued meanwhile waits
// for the next turn, so an older state never lands over a newer one.

#include <chrono>
#include <functional>
#include <mutex>
#include <string>

#include "desk/transfer/download_task.h"

// The longest the program's end waits for the store's writes, the write
// in progress and the writes of what is still queued together.
constexpr std::chrono::milliseconds kStoreEndWait{1000};

// What goes on once a record is written (true) or could not be (false).
// Called once, on the store's worker or on a thread that writes the queue
// (FlushDownloadRecords), never while the store's turn is held.
using AfterRecordStored = std::function<void(bool stored)>;

// Queues the task's state for the store at `path` (the state queued last
// for the same file name and folder wins, in the place of the first).
// Never waits for a write.
void QueueDownloadRecord(const DownloadTaskInfo& task, const std::wstring& path);
// As QueueDownloadRecord, with `then` called after the write that takes the
// record. Never waits for a write.
void QueueDownloadRecord(const DownloadTaskInfo& task, const std::wstring& path,
                         AfterRecordStored then);
// As QueueDownloadRecord, and nothing when the task's record would stay as
// it was before: a report that changes nothing writes nothing.
void QueueDownloadRecordChange(const DownloadTaskInfo& before, const DownloadTaskInfo& task,
                               const std::wstring& path);

// Writes what is queued for the store now, on the calling thread, then
// lets go on (outside the store's turn) what waits on a write and waits
// for what the worker is letting go on: the new tasks queued before have
// their partial files and runs. Never called holding a task list's lock,
// which what goes on takes. False when a queued record could not be
// written (the store has told the user).
bool FlushDownloadRecords(const std::wstring& path);

// The store files' turn: one holder at a time on any thread (recursive for
// its owner), with the records queued for `path` written first.
class DownloadStoreTurn {
public:
    explicit DownloadStoreTurn(const std::wstring& path);
    ~DownloadStoreTurn();
    DownloadStoreTurn(const DownloadStoreTurn&) = delete;
    DownloadStoreTurn& operator=(const DownloadStoreTurn&) = delete;

    // False when the queued records could not be written.
    bool QueueWritten() const { return m_Written; }

private:
    std::unique_lock<std::recursive_timed_mutex> m_Turn;
    bool m_Written = true;
};
