#pragma once

// A task's files on disk: its partial file (full path + ".temp"), which
// Grablet fills and renames to the task's name when the download is whole,
// and the mark that tells the task's own files from the user's.
//
// The folders are the user's: a file found at a task's name may be one the
// user saved there, another program's, or a second name of a file
// elsewhere. So a task makes its partial file only where no file stands
// (never opening, emptying or taking over one it found), and it marks the
// file it makes with its address (an extended attribute, which Grablet's
// rename keeps). A file at the task's name is the task's download only with
// that mark: only then may the task take it as finished, or a delete with
// the files remove it.

#include <string>

#include "desk/transfer/download_task.h"

// How making a task's partial file went.
enum class PartialFile {
    kMade,
    kTaken,   // a file stands at the name: left as it is
    kFailed,  // the folder takes no file (errno says why)
};

// Makes the task's partial file, empty and marked, where nothing stands at
// its name (no link is followed).
PartialFile MakePartialFile(const DownloadTaskInfo& task);

// An unnamed file in the task's folder (O_TMPFILE) that becomes its partial
// file later (Name): made at once, it tells whether the folder takes the
// file, and a process killed before Name leaves nothing in the folder.
class UnnamedPartialFile {
public:
    UnnamedPartialFile() = default;
    UnnamedPartialFile(const UnnamedPartialFile&) = delete;
    UnnamedPartialFile& operator=(const UnnamedPartialFile&) = delete;
    ~UnnamedPartialFile();

    // kTaken is never the answer here. A file system without unnamed files
    // answers kMade: the partial file is made by name later.
    PartialFile MakeIn(const DownloadTaskInfo& task);
    // Gives the file the task's partial name, only while the name is free.
    PartialFile Name(const DownloadTaskInfo& task);

private:
    int m_Fd = -1;
};

// Something stands at the task's name (a link too: nothing is followed).
bool FileAtTaskName(const DownloadTaskInfo& task);
// The file at the task's name is the download this task finished: a plain
// file of the user's that a run of this process finished
// (DownloadTaskInfo::finishedHere) or that carries the task's mark.
bool IsTaskDownload(const DownloadTaskInfo& task);

// Empties the file; only a plain file of the user's with no other name is
// emptied (a link in its place is not followed, a pipe or device not waited
// on, a second name of a file elsewhere not touched). False, with errno set,
// when it is not emptied. Never makes a file.
bool MakeEmptyFile(const std::string& path);
// After a failed run: its partial file is removed when it holds nothing (no
// byte arrived), since a later run makes it again. One with bytes stays for
// the resume, and so does anything but a plain file of the user's (a link
// in its place is not followed).
void RemoveEmptyPartialFile(const DownloadTaskInfo& task);
