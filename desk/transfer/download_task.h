#pragma once

// One download that MirelDesk runs through Grablet: what is fetched, where
// to, how far it got and which grbDownLoadManager runs it. Records are kept
// by value in the task list (download_list.h), copied onto the heap for the
// download manager window's messages and written to the download store
// (download_store.h).
//
// Texts are UTF-8, paths with "/" as separator; they become Grablet's code
// page only at its calls (download_sequences.cpp).

#include <cstdint>
#include <string>

class grbDownLoadManager;

// Which file a name stood for when it was looked at: device and inode.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    bool Known() const { return inode != 0; }
    bool operator==(const FileIdentity& other) const {
        return device == other.device && inode == other.inode;
    }
};

// The task's state.
enum DownloadStatus : int32_t {
    kDownloadFinished = 0,
    kDownloadRemoved = 1,  // removed by the user; never shown again
    kDownloadPaused = 2,   // also a new record while it is being filled
    kDownloadRunning = 3,
    kDownloadFailed = 4,
    kDownloadStarted = 5,  // created and started in this run
};

// A status of a task under way: running, or started and waiting for its
// run.
inline bool IsUnderWay(int32_t status) {
    return status == kDownloadRunning || status == kDownloadStarted;
}

// What the download store keeps of a task (download_store.h lists how each
// field is stored). Wherever a task's state is handed on, it goes whole.
struct DownloadRecord {
    std::string name;       // file name with its extension, no folder
    std::string dir;        // destination folder, ending with "/"
    std::string extension;  // "." and the extension of name
    std::string timeText;   // GetNowTimeString() at creation
    std::string url;        // the download address
    double progress = 0;    // percent, 0 to 100
    int32_t status = 0;
    int64_t size = 0;  // total bytes, 0 until known
};

// The task: its record and what only this run knows of it.
struct DownloadTaskInfo : DownloadRecord {
    int32_t id = 0;     // NextDownloadTaskId(); what Grablet reports back
    int32_t speed = 0;  // KiB received since the previous report
    // The object that runs the download; borrowed: the task list keeps every
    // manager alive until the process ends.
    grbDownLoadManager* manager = nullptr;
    std::string message;  // failure text of the last report, or empty
    // A new task whose record is on its way to the store: its partial file
    // and its run wait until the record is there (CreateDownloadTask).
    bool recordPending = false;
    // While the user is asked whether it goes (its status says removed
    // meanwhile, so no report brings it back): the status it had, which it
    // gets back when the question is taken back. Until the answer it keeps
    // its name and its place among the runs and the waiting tasks. -1: no
    // such question is open.
    int32_t statusBeforeRemoval = -1;
    // The partial file this task made in this run, which Grablet's rename
    // makes its download: a file at its name that is this one (the same
    // file, not only the same name) is the task's, mark or no mark
    // (task_files.h). Not stored: a later run knows its files by the mark.
    FileIdentity madeFile;
    // Why it failed, for the user's notice (UTF-8), when more can be said
    // than the failure text; empty otherwise.
    std::string cause;

    // Folder and name: where the finished file goes.
    std::string FullPath() const { return dir + name; }
    bool RemovalAsked() const { return statusBeforeRemoval >= 0; }
    // The status that decides its name and its place: while its removal is
    // asked, the one it had.
    int32_t PlaceStatus() const { return RemovalAsked() ? statusBeforeRemoval : status; }
    // Removed for good: nothing holds its name or its place any longer.
    bool Gone() const { return PlaceStatus() == kDownloadRemoved; }
};

// The text of the user's notice of the task's failure: its name, after the
// cause when one is known ("<cause>(<name>)"), so that a pop-up that
// shortens a long text still shows the cause whole.
std::string FailureNoticeText(const DownloadTaskInfo& task);

// The local time as "%Y/%m/%d %X " (with the trailing blank).
std::string GetNowTimeString();

// Escapes a query value: "%", "+", "/", "?", blank, "#", "&" and "=" become
// their "%XY" forms; every other byte is copied as it is.
std::string UrlEncode(std::string text);

// The partial file Grablet resumes from: full path + ".temp".
inline std::string PartialPath(const DownloadTaskInfo& task) {
    return task.FullPath() + ".temp";
}
