#pragma once

// How tasks run in Grablet: the progress callback every task reports
// through, the fixed sequences that start, stop, resume and restart a task,
// and the creation of a new task that every download route ends with.
// Callers of the sequences hold the list's lock and pass the list entry.

#include <cstdint>
#include <string>

#include "desk/transfer/download_queue.h"
#include "desk/transfer/download_task.h"

class DownloadList;
struct callbackParam;

// Grablet's report of any task, on Grablet's threads, under the list lock.
// A report for a task that is not in the list, or that the user paused or
// removed, is dropped: it never brings the task back. With the download
// manager window, progress (1 to 99) and the end go to it as heap copies
// (WM_MRDK_DOWNLOAD_PROGRESS, WM_MRDK_DOWNLOAD_FINISHED); without it the
// entry and the store follow the report.
// `list` is the DownloadList that started the task (Grablet's context).
void DownloadTaskCallback(callbackParam* report, void* list);

// The most a paper (".mr") may hold. Papers are what a page downloads on
// its own, into the folder it prepared, with no user action: a paper is an
// encrypted document of text and pictures, some megabytes and tens at the
// most, so 256 MiB leaves a wide margin while a page's download can never
// fill the disk. Other files are chosen by the user in the Save dialog.
inline constexpr uint32_t kMaxPaperBytes = 256u << 20;

// What the task's files hold now: its partial file, or the finished one.
uint64_t BytesOnDisk(const DownloadTaskInfo& task);

enum class NeverRan;
// A new manager object runs the task (the previous one is left alone) in
// its own partial file, made when missing; false, with nothing started and
// *why said, when Grablet cannot take its texts (see DownloadTextProblem) or
// a file that is not the task's stands at its partial name.
// The list keeps the manager and gets its reports. It does not look at the
// bound on runs: the queue (download_queue.h) calls it.
bool StartDownloadSequence(DownloadList& list, DownloadTaskInfo& task, NeverRan* why);
// Pause, delete and clear: a receiving task is paused, one still setting up
// is cancelled; other states need no call.
void StopDownloadSequence(DownloadTaskInfo& task);
// How a resume went.
enum class DownloadResume {
    kResumed,
    kNotTaken,         // Grablet cannot take its texts
    kFileInTheWay,     // a file stands at its name, which the run would never
                       // replace (FileInTheWayText)
    kPartialInTheWay,  // a file that is not the task's stands at its partial
                       // name, which the run would write into
                       // (PartialInTheWayText)
};
// A paused or failed task starts again from its partial file, with a new
// manager, at once when fewer than kDownloadsAtOnce run, else first among
// the waiting tasks (download_queue.h); status 3. Nothing changes when it
// is not resumed.
DownloadResume ResumeDownloadSequence(DownloadList& list, DownloadTaskInfo& task);
// After a stop that the user took back: the same manager starts again, or,
// when its place was taken meanwhile, the task waits first in line. A task
// that was waiting keeps its place and starts when its turn comes.
void RestartDownloadSequence(DownloadList& list, DownloadTaskInfo& task);

// The delete's question on a task the user may still take back: the task
// stops and says removed, so that no report brings it back, but keeps its
// name and its place among the runs and the waiting tasks until the
// answer (DownloadTaskInfo::statusBeforeRemoval).
void AskRemoval(DownloadTaskInfo& task);
// The answer, the one place it is taken. Confirmed: the task is removed for
// good (the caller takes its record, row and files). Taken back: it is as
// it was, or as it ended meanwhile (a task that never ran and failed while
// the user was asked stays failed); one that ran runs again (status 3).
void AnswerRemoval(DownloadList& list, DownloadTaskInfo& task, bool confirmed);

// What the user reads of a file at the task's name that keeps a resume from
// going on: the file, and what to do (UTF-8).
std::string FileInTheWayText(const DownloadTaskInfo& task);
// The same of a file at its partial name that is not the task's.
std::string PartialInTheWayText(const DownloadTaskInfo& task);

// Why a task ends before any run of it began.
enum class NeverRan {
    kNotStored,        // its record cannot be stored
    kNameTaken,        // a file came to stand at its partial file's name meanwhile
    kNoPartialFile,    // its folder takes no partial file
    kNotTaken,         // Grablet does not take it when its turn comes
    kPartialInTheWay,  // a file that is not the task's stands at its partial
                       // name when its turn comes
    kBytesSpent,       // a page's own task: the pages' bytes of the span are spent
};
// The one way a task that never ran ends, whoever finds it cannot (the
// store's worker, the queue): its record, its partial file, its status,
// the user's notice and the download manager's row, each as the reason
// asks. A page's task past the bytes leaves nothing (no record, no partial
// file, no row; the user is told "下载失败"); any other fails
// ("创建任务失败", its notice with the cause) and keeps its row to resume
// from, its record only when its partial file could be made. A file that
// stands at its partial name is never touched. While the user is asked
// whether it goes, the end waits in its status before the question.
void EndTaskThatNeverRan(DownloadList& list, DownloadTaskInfo& task, NeverRan why);

// Why Grablet cannot take a task's texts: empty when it can. Its texts are
// GBK, its local path (folder and name) at most 250 bytes in GBK and its
// address at most 1023.
enum class DownloadTextProblem { kNone, kNotGbk, kPathTooLong, kUrlTooLong };
DownloadTextProblem CheckDownloadTexts(const DownloadTaskInfo& task);

// kTooMany: a page's own request while kPageDownloadsWaiting of pages' own
// tasks wait (logged).
enum class TaskCreation { kStarted, kNotWritable, kPathTooLong, kUnsupportedText, kTooMany };
// Creates and starts a task from its name, dir, extension and url, at a
// cost to the calling (UI) thread that does not grow with the store: a new
// id, status 5, the entry first in the list and among its cause's waiting
// tasks (so it counts against their bound and holds its name), its record
// queued for the store (status 2, progress 0; download_store_writer.h) and,
// when the download manager window exists, WM_MRDK_DOWNLOAD_ADDED with a
// heap copy. Once the store's worker has written the record, the partial
// file is made and the task runs (or waits while kDownloadsAtOnce run,
// download_queue.h): a run killed in between leaves a record whose resume
// makes the file, never a file that nothing names. A task whose record
// cannot be stored, or whose partial file then cannot be made, is not
// started: it fails ("创建任务失败", told as a run's failure is) and the
// store tells the user why. Nothing is recorded or started when the folder
// takes no file (kNotWritable) or Grablet cannot take the texts. *id (when
// given) gets the task's id. `cause` says which bounds the task counts
// against (download_queue.h).
TaskCreation CreateDownloadTask(DownloadList& list, DownloadTaskInfo task, int* id = nullptr,
                                DownloadCause cause = DownloadCause::kUserAction);

// The name made free in its folder: while the file or its partial file
// exists, or a task of `list` (null: none) that is not removed holds the
// name in that folder, "(1)", "(2)", ... goes before the name's extension
// (after the name when it has none). Only the name changes, never the
// folder. A listed task keeps its name even when its partial file is gone
// (a failed run's empty one is removed): two tasks never share a name,
// a store record or a partial file. The number takes a few looks however
// many copies of the name the folder holds: past numbers without gaps it
// is the next one, and a free number in a gap may be passed over.
std::string MakeDownloadNameFree(DownloadList* list, const std::string& dir,
                                 const std::string& name);
