#pragma once

// A task's files on disk: its partial file (full path + ".temp"), which
// Grablet fills and renames to the task's name when the download is whole,
// and the proof that tells the task's own files from the user's.
//
// The folders are the user's: a file found at a task's name may be one the
// user saved there, another program's, or a second name of a file
// elsewhere. So a task makes its partial file only where no file stands
// (never opening, emptying or taking over one it found), and it marks the
// file it makes with its address (an extended attribute, which Grablet's
// rename keeps) and remembers which file it made. A file at the task's name
// or partial name is the task's only with that proof: the very file it made
// in this run, or one that carries its mark. Only then may the task take it
// as finished, resume into it, empty it or remove it.

#include <string>

#include "desk/transfer/download_task.h"

// How making a task's partial file went.
enum class PartialFile {
    kMade,
    kTaken,   // a file stands at the name: left as it is
    kFailed,  // the folder takes no file (errno says why)
};

// Makes the task's partial file, empty and marked, where nothing stands at
// its name (no link is followed), and remembers it as the task's.
PartialFile MakePartialFile(DownloadTaskInfo& task);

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
    PartialFile Name(DownloadTaskInfo& task);

private:
    int m_Fd = -1;
};

// Something stands at the task's name (a link too: nothing is followed).
bool FileAtTaskName(const DownloadTaskInfo& task);
// The file at the task's name is the download this task made, with proof.
bool IsTaskDownload(const DownloadTaskInfo& task);
// The file at the task's partial name is the task's own, with proof, and
// has no other name (a second name of a file elsewhere is never written).
bool IsTaskPartialFile(const DownloadTaskInfo& task);
// Something stands at the task's partial name that is not its own partial
// file: a run would write into a file that is not the task's.
bool PartialFileInTheWay(const DownloadTaskInfo& task);

// Empties the task's own partial file (IsTaskPartialFile); anything else at
// the name is left as it is. False, with errno set, when nothing is
// emptied. Never makes a file.
bool EmptyPartialFile(const DownloadTaskInfo& task);
// After a failed run: its own partial file is removed when it holds nothing
// (no byte arrived), since a later run makes it again. One with bytes stays
// for the resume, and so does anything that is not the task's.
void RemoveEmptyPartialFile(const DownloadTaskInfo& task);

// How a delete's removal of a task's partial file went.
enum class PartialRemoval {
    kGone,    // removed, or nothing stood there
    kKept,    // a file that is not the task's stands there: left to its owner
    kFailed,  // the task's own file would not go (errno says why)
};
PartialRemoval RemovePartialFile(const DownloadTaskInfo& task);
