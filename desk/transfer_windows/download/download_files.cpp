/*
 * Wraps POSIX calls for the download manager's file checks: existence, size and deletion, each
 * treating an empty path as missing or failed. It also starts a detached thread that retries
 * removing a task's partial file, passes absolute paths to the shared desktop opener, and trims a
 * folder's trailing separator.
 */
#include "desk/transfer_windows/download/download_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "desk/transfer/task_files.h"
#include "platform/win/files.h"
#include "platform/win/spawn.h"

bool FileExistsA(const std::string& path) {
    return !path.empty() && ::access(path.c_str(), F_OK) == 0;
}

int64_t FileSize(const std::string& path) {
    struct stat info;
    if (path.empty() || ::stat(path.c_str(), &info) != 0)
        return -1;
    return static_cast<int64_t>(info.st_size);
}

bool DeleteFileByString(const std::string& path) {
    return !path.empty() && ::unlink(path.c_str()) == 0;
}

void StartDeleteFileUntilGoneThread(const DownloadTaskInfo& task) {
    // The thread holds its own copy of the task with the manager pointer cleared, so nothing it
    // calls can reach the window through that copy.
    DownloadTaskInfo own = task;
    own.manager = nullptr;
    std::thread([own] {
        // There are up to 120 tries, 500 ms apart after the first, which runs at once. kGone or
        // kKept ends the loop; only kFailed tries again.
        for (int attempt = 0; attempt < 120; ++attempt) {
            if (attempt > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
            if (RemovePartialFile(own) != PartialRemoval::kFailed)
                return;
        }
    }).detach();
}

bool OpenWithDesktop(const std::string& path, mirel::OpenKind kind, mirel::OpenDone done) {
    // A relative text would depend on where the program stands, and one
    // starting with "-" would reach the opener as an option.
    if (path.empty() || path[0] != '/')
        return false;
    return mirel::OpenOnDesktop(win::FromSystemPath(path), kind, std::move(done)) !=
           mirel::OpenRequest::kNoOpener;
}

std::string FolderWithoutSeparator(const std::string& folder) {
    // Because size must exceed 1, the root "/" stays as it is, while "/a/" becomes "/a".
    if (folder.size() > 1 && folder.back() == '/')
        return folder.substr(0, folder.size() - 1);
    return folder;
}
