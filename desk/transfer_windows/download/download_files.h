#pragma once

// What the download manager does to files on disk and through the desktop.
// Paths are UTF-8 with "/" as separator, as the task records hold them.

#include <cstdint>
#include <string>

#include "common/sysutil/desktop_opener.h"
#include "desk/transfer/download_task.h"

// True when something exists at the path.
bool FileExistsA(const std::string& path);

// The size of the file, -1 when there is none.
int64_t FileSize(const std::string& path);

// Deletes the file; true when it was deleted.
bool DeleteFileByString(const std::string& path);

// A task's own partial file that would not go during a clear: a thread of
// its own keeps trying, twice a second for a minute, then gives up; it
// touches nothing but its own copy of the task, and only while the file at
// its partial name is the task's (task_files.h).
void StartDeleteFileUntilGoneThread(const DownloadTaskInfo& task);

// Opens the file or folder with the desktop's program for it (GIO's choice,
// else xdg-open with the path as its one argument; no shell) through the
// one opener of the program (mirel::OpenOnDesktop), which tells `done` on
// its own thread how the opening ended and, when nothing opened, why. A ".mr" document opens in
// MirelReader through the installed association. False when the path is not absolute or there is no
// opener; a request dropped as a repeat, or while others wait, is no failure.
bool OpenWithDesktop(const std::string& path, mirel::OpenKind kind, mirel::OpenDone done = {});

// The folder text of a task without its trailing "/" (the root stays "/").
std::string FolderWithoutSeparator(const std::string& folder);
