#include "desk/transfer/download_queue.h"

#include "common/logger/logger.h"
#include "desk/transfer/download_list.h"
#include "desk/transfer/download_sequences.h"
#include "platform/win/files.h"

namespace {

bool Runs(const DownloadTaskInfo& task) {
    return task.status == kDownloadRunning || task.status == kDownloadStarted;
}

}  // namespace

bool IsWaitingDownload(const DownloadTaskInfo& task) {
    return Runs(task) && !task.manager;
}

int RunningDownloads(DownloadList& list, int leaving) {
    int running = 0;
    for (size_t i = 0; i < list.Count(); ++i) {
        const DownloadTaskInfo& task = list.At(i);
        if (Runs(task) && task.manager && task.id != leaving) {
            ++running;
        }
    }
    return running;
}

void QueueDownload(DownloadList& list, int id, bool first) {
    if (first) {
        list.WaitingIds().push_front(id);
    } else {
        list.WaitingIds().push_back(id);
    }
    StartWaitingDownloads(list);
}

void StartWaitingDownloads(DownloadList& list, int leaving) {
    std::deque<int>& waiting = list.WaitingIds();
    if (waiting.empty()) {
        return;
    }
    int running = RunningDownloads(list, leaving);
    while (running < kDownloadsAtOnce && !waiting.empty()) {
        const int index = list.FindIndexById(waiting.front());
        waiting.pop_front();
        if (index < 0) {
            continue;
        }
        DownloadTaskInfo& task = list.At(static_cast<size_t>(index));
        if (!IsWaitingDownload(task)) {
            continue;
        }
        if (!StartDownloadSequence(list, task)) {
            // Its texts were checked when it joined the queue; should
            // Grablet still refuse them, the task fails rather than wait
            // for ever.
            LogWarn(GetLogger(L"MirelDesk"), L"download of %ls%ls cannot start",
                    win::FromSystemPath(task.dir).c_str(), win::FromSystemPath(task.name).c_str());
            task.status = kDownloadFailed;
            task.message = "创建任务失败";
            continue;
        }
        ++running;
    }
}
