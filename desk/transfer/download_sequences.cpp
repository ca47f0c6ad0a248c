#include "desk/transfer/download_sequences.h"
#include "desk/core/posted/posted_payload.h"

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <mutex>

#include "common/logger/logger.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/transfer/download_list.h"
#include "desk/transfer/download_queue.h"
#include "desk/transfer/download_store.h"
#include "desk/transfer/download_store_writer.h"
#include "desk/transfer/refusal_log.h"
#include "desk/transfer/task_files.h"
#include "grablet/grbDownLoadManager.h"
#include "platform/win/codepage.h"
#include "platform/win/files.h"
#include "platform/win/ui/window.h"

namespace {

// Grablet's limits on what it is given.
constexpr size_t kMaxLocalPath = 250;
constexpr size_t kMaxUrl = 1023;

// Grablet's failure texts, in its code page.
const char kCreateTaskFailedGbk[] = "\xB4\xB4\xBD\xA8\xC8\xCE\xCE\xF1\xCA\xA7\xB0\xDC";
const char kDownloadFailedGbk[] = "\xCF\xC2\xD4\xD8\xCA\xA7\xB0\xDC";
const char kCreateTaskFailedText[] = "创建任务失败";
const char kDownloadFailedText[] = "下载失败";

CLogger* Log() {
    return GetLogger(L"MirelDesk");
}

bool ToGbk(const std::string& utf8, std::string* gbk) {
    bool lossy = false;
    std::wstring wide = win::MultiByteToWide(win::CodePage::Utf8, utf8, &lossy);
    if (lossy) {
        return false;
    }
    *gbk = win::WideToMultiByte(win::CodePage::Ansi, wide, &lossy);
    return !lossy;
}

std::string FromGbk(const std::string& gbk) {
    return win::WideToMultiByte(win::CodePage::Utf8,
                                win::MultiByteToWide(win::CodePage::Ansi, gbk));
}

// Posts the copy to the window under a one-time key; the window takes it.
// False (copy freed) when it could not be posted.
bool PostCopy(win::HWND window, win::UINT msg, std::unique_ptr<DownloadTaskInfo> copy,
              win::LPARAM lparam) {
    return window && PostPayload(window, msg, std::move(copy), lparam);
}

// The window's copy of the entry as the report finds it: the entry whole,
// with what the run reports.
std::unique_ptr<DownloadTaskInfo> CopyOfReport(const callbackParam& report,
                                               const DownloadTaskInfo& entry) {
    auto copy = std::make_unique<DownloadTaskInfo>(entry);
    copy->manager = nullptr;  // the list's: the window never runs it
    copy->status = kDownloadRunning;
    copy->progress = report.percent;
    copy->extension = FromGbk(report.extension);
    copy->size = report.totalSize;
    copy->message.clear();
    if (report.message == kDownloadFailedGbk) {
        copy->message = kDownloadFailedText;
    } else if (report.message == kCreateTaskFailedGbk) {
        copy->message = kCreateTaskFailedText;
    }
    copy->timeText = GetNowTimeString();
    copy->id = report.id;
    copy->speed = report.speed;
    return copy;
}

// What more than its failure text can be said of a run's failure: a file
// at the task's name, which Grablet never replaces; a run that could not be
// set up and learnt no size, since no file came from the server (it could
// not be reached, refused the address or sent no length).
std::string RunFailureCause(const callbackParam& report, const DownloadTaskInfo& task) {
    if (FileAtTaskName(task)) {
        return "文件夹里已有同名的文件";
    }
    if (report.message == kCreateTaskFailedGbk && report.totalSize == 0) {
        return "没有从服务器取得文件，下载没有开始";
    }
    return "";
}

// Without the window the entry and the store follow the report.
void RecordReport(const DownloadList& list, const callbackParam& report, DownloadTaskInfo& entry) {
    if (!report.message.empty()) {
        // The store keeps the task as it was (it loads as paused); the
        // entry shows the failure when the window opens.
        entry.status = kDownloadFailed;
        entry.message =
            report.message == kDownloadFailedGbk ? kDownloadFailedText : kCreateTaskFailedText;
        return;
    }
    const DownloadTaskInfo before = entry;
    entry.size = report.totalSize;
    if (report.percent >= 100) {
        entry.progress = 100;
        entry.status = kDownloadFinished;
    } else {
        entry.progress = report.percent;
    }
    QueueDownloadRecordChange(before, entry, list.Path());
}

}  // namespace

void DownloadTaskCallback(callbackParam* report, void* context) {
    if (!report || !context) {
        return;
    }
    DownloadList& list = *static_cast<DownloadList*>(context);
    DownloadListGuard guard(list.Lock());
    const int index = list.FindIndexById(report->id);
    if (index < 0) {
        return;
    }
    DownloadTaskInfo& entry = list.At(static_cast<size_t>(index));
    // Only a task that runs takes reports: a late report of a paused,
    // removed, failed or finished task never brings it back.
    if (!IsUnderWay(entry.status)) {
        return;
    }
    if (!report->message.empty()) {
        // The run has ended and closed its file before it reported.
        RemoveEmptyPartialFile(entry);
        entry.cause = RunFailureCause(*report, entry);
    }
    const bool ended = !report->message.empty() || report->percent >= 100;
    const win::HWND window = list.ManagerWindow();
    if (!window) {
        RecordReport(list, *report, entry);
        // Told now, as the window would: nobody may open it this run.
        if (!report->message.empty()) {
            list.TellFailure(entry);
        }
    } else if (!report->message.empty()) {
        PostCopy(window, WM_MRDK_DOWNLOAD_FINISHED, CopyOfReport(*report, entry), 0);
    } else if (report->percent >= 100) {
        PostCopy(window, WM_MRDK_DOWNLOAD_FINISHED, CopyOfReport(*report, entry), report->speed);
    } else if (report->percent > 0) {
        PostCopy(window, WM_MRDK_DOWNLOAD_PROGRESS, CopyOfReport(*report, entry), 0);
    }
    // The run has ended: its place goes to a waiting task now, not when the
    // window gets round to the report.
    if (ended) {
        list.PageBytes().Settle(report->id,
                                report->message.empty() ? report->totalSize : BytesOnDisk(entry));
        StartWaitingDownloads(list, report->id);
    }
}

uint64_t BytesOnDisk(const DownloadTaskInfo& task) {
    struct stat partial {};
    if (stat(PartialPath(task).c_str(), &partial) == 0) {
        return static_cast<uint64_t>(partial.st_size);
    }
    struct stat whole {};
    return stat(task.FullPath().c_str(), &whole) == 0 ? static_cast<uint64_t>(whole.st_size) : 0;
}

DownloadTextProblem CheckDownloadTexts(const DownloadTaskInfo& task) {
    std::string url, dir, name;
    if (!ToGbk(task.url, &url) || !ToGbk(task.dir, &dir) || !ToGbk(task.name, &name)) {
        return DownloadTextProblem::kNotGbk;
    }
    if (url.size() > kMaxUrl) {
        return DownloadTextProblem::kUrlTooLong;
    }
    if (dir.size() + name.size() > kMaxLocalPath) {
        return DownloadTextProblem::kPathTooLong;
    }
    return DownloadTextProblem::kNone;
}

bool StartDownloadSequence(DownloadList& list, DownloadTaskInfo& task, NeverRan* why) {
    *why = NeverRan::kNotTaken;
    std::string url, dir, name;
    if (CheckDownloadTexts(task) != DownloadTextProblem::kNone || !ToGbk(task.url, &url) ||
        !ToGbk(task.dir, &dir) || !ToGbk(task.name, &name)) {
        return false;
    }
    // The run writes into the file at the partial name: only the task's own.
    if (MakePartialFile(task) == PartialFile::kFailed) {
        LogWarn(Log(), L"partial file %ls cannot be made",
                win::FromSystemPath(PartialPath(task)).c_str());
    } else if (PartialFileInTheWay(task)) {
        *why = NeverRan::kPartialInTheWay;
        return false;
    }
    if (CauseOfDownload(list, task.id) == DownloadCause::kPageAlone) {
        SettleStoppedPageRuns(list);
    }
    if (CauseOfDownload(list, task.id) == DownloadCause::kPageAlone &&
        !list.PageBytes().Reserve(task.id, kMaxPaperBytes)) {
        LogWarn(Log(),
                L"page download of %ls not started: pages have downloaded on their own all "
                L"that the last %lld hours allow",
                win::FromSystemPath(task.url).c_str(),
                static_cast<long long>(PageByteBudget::kSpan.count()));
        return false;
    }
    grbDownLoadManager* manager = list.KeepManager(std::make_unique<grbDownLoadManager>());
    manager->SetCallBackFunction(DownloadTaskCallback, &list);
    manager->SetId(task.id);
    if (task.extension == ".mr") {
        manager->SetMaxBytes(kMaxPaperBytes);
    }
    task.manager = manager;
    manager->CreateDownLoadTask(url.c_str(), dir.c_str(), name.c_str(), true);
    return true;
}

void StopDownloadSequence(DownloadTaskInfo& task) {
    if (!task.manager) {
        return;
    }
    if (task.status == kDownloadRunning) {
        task.manager->PauseTask();
    } else if (task.status == kDownloadStarted) {
        if (task.manager->getTaskStatus()) {
            task.manager->PauseTask();
        } else {
            task.manager->killManagerThread();
            task.manager->cancelDownload();
        }
    }
}

DownloadResume ResumeDownloadSequence(DownloadList& list, DownloadTaskInfo& task) {
    if (CheckDownloadTexts(task) != DownloadTextProblem::kNone) {
        return DownloadResume::kNotTaken;
    }
    if (FileAtTaskName(task)) {
        // The run would fetch it all again and could never put it in place.
        LogWarn(Log(), L"download of %ls not resumed: a file of that name is there",
                win::FromSystemPath(task.FullPath()).c_str());
        return DownloadResume::kFileInTheWay;
    }
    if (PartialFileInTheWay(task)) {
        LogWarn(Log(), L"download of %ls not resumed: %ls is no partial file it made",
                win::FromSystemPath(task.FullPath()).c_str(),
                win::FromSystemPath(PartialPath(task)).c_str());
        return DownloadResume::kPartialInTheWay;
    }
    // The earlier run's manager stays with the list; the run is a new one,
    // the user's: what a page's run reserved goes back but for what it wrote.
    list.PageBytes().Settle(task.id, BytesOnDisk(task));
    task.manager = nullptr;
    task.status = kDownloadRunning;
    task.message.clear();
    task.cause.clear();
    QueueDownload(list, task.id, true);
    return DownloadResume::kResumed;
}

void RestartDownloadSequence(DownloadList& list, DownloadTaskInfo& task) {
    if (!task.manager) {
        // Still waiting: it kept its place, and starts if a run ended meanwhile.
        StartRecordedDownloads(list);
        return;
    }
    const DownloadCause cause = CauseOfDownload(list, task.id);
    if (RunningDownloads(list, cause, task.id) < kDownloadsAtOnce) {
        task.manager->StartTask();
        return;
    }
    // Its place was given away while it stood stopped: it waits first in
    // line, and a new run goes on from its partial file.
    task.manager = nullptr;
    QueueDownload(list, task.id, true, cause);
}

void AskRemoval(DownloadTaskInfo& task) {
    StopDownloadSequence(task);
    task.statusBeforeRemoval = task.status;
    task.status = kDownloadRemoved;
}

void AnswerRemoval(DownloadList& list, DownloadTaskInfo& task, bool confirmed) {
    const int32_t before = task.statusBeforeRemoval;
    task.statusBeforeRemoval = -1;
    if (confirmed || before < 0) {
        return;
    }
    task.status = before;
    if (IsUnderWay(before)) {
        RestartDownloadSequence(list, task);
        task.status = kDownloadRunning;
    }
}

std::string FileInTheWayText(const DownloadTaskInfo& task) {
    return "下载无法继续：" + task.FullPath() + " 已经存在，请把它移走或改名后再继续下载。";
}

std::string PartialInTheWayText(const DownloadTaskInfo& task) {
    return "下载无法继续：" + PartialPath(task) +
           " 不是这个下载留下的临时文件，请把它移走或改名后再继续下载。";
}

std::string MakeDownloadNameFree(DownloadList* list, const std::string& dir,
                                 const std::string& name) {
    auto taken = [&](const std::string& candidate) {
        if (list) {
            DownloadListGuard guard(list->Lock());
            if (list->HoldsName(dir, candidate)) {
                return true;
            }
        }
        const std::wstring path = win::FromSystemPath(dir + candidate);
        return win::PathFileExists(path) || win::PathFileExists(path + L".temp");
    };
    if (!taken(name)) {
        return name;
    }
    const size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : name.substr(dot);
    auto numbered = [&](uint64_t n) { return stem + "(" + std::to_string(n) + ")" + extension; };
    // A folder may hold thousands of copies of a name: doubling finds a free
    // number past them, halving then the first free one after the last
    // taken, with a few looks however many there are. Where the copies are
    // numbered without gaps (as this makes them), that is the lowest free.
    uint64_t low = 0;  // taken (0: the name itself)
    uint64_t high = 1;
    while (taken(numbered(high))) {
        low = high;
        high *= 2;
    }
    while (high - low > 1) {
        const uint64_t middle = low + (high - low) / 2;
        (taken(numbered(middle)) ? low : high) = middle;
    }
    return numbered(high);
}

namespace {

// Why a task never ran, for the log.
const wchar_t* NeverRanReason(NeverRan why) {
    switch (why) {
        case NeverRan::kNotStored:
            return L"its record cannot be stored";
        case NeverRan::kNameTaken:
            return L"a file came to stand at its partial file's name";
        case NeverRan::kNoPartialFile:
            return L"its partial file cannot be made";
        case NeverRan::kNotTaken:
            return L"Grablet does not take it";
        case NeverRan::kPartialInTheWay:
            return L"the file at its partial file's name is not one it made";
        case NeverRan::kBytesSpent:
            break;
    }
    return L"pages have downloaded on their own all the span allows";
}

// What the user's notice says of a task that never ran, beside its name.
std::string NeverRanCause(const DownloadList& list, const DownloadTaskInfo& task, NeverRan why) {
    switch (why) {
        case NeverRan::kNotStored:
            return WhyNotStored(list.Path());
        case NeverRan::kNameTaken:
            return "临时文件 " + task.name + ".temp 已被别的文件占用，下载没有开始";
        case NeverRan::kNoPartialFile:
            return "下载文件夹里无法建立文件，下载没有开始";
        case NeverRan::kPartialInTheWay:
            return "临时文件 " + task.name + ".temp 不是这个下载留下的，下载没有继续";
        case NeverRan::kNotTaken:
        case NeverRan::kBytesSpent:
            break;
    }
    return "";
}

}  // namespace

void EndTaskThatNeverRan(DownloadList& list, DownloadTaskInfo& task, NeverRan why) {
    LogWarn(Log(), L"download of %ls from %ls ends before it ran: %ls",
            win::FromSystemPath(task.FullPath()).c_str(), win::FromSystemPath(task.url).c_str(),
            NeverRanReason(why));
    // Its record: a page's task past the bytes leaves none; one whose
    // partial file could not be made names nothing a resume could go on
    // from. One that Grablet did not take keeps it, to be resumed.
    if (why == NeverRan::kBytesSpent || why == NeverRan::kNameTaken ||
        why == NeverRan::kNoPartialFile) {
        DeleteDownloadRecord(task, list.Path());
    }
    // Its partial file, when it made one (empty: it never ran). A file that
    // came to stand at the name is not the task's.
    if (why == NeverRan::kBytesSpent || why == NeverRan::kNotTaken) {
        RemoveEmptyPartialFile(task);
    }
    const int32_t ended = why == NeverRan::kBytesSpent ? kDownloadRemoved : kDownloadFailed;
    task.manager = nullptr;
    task.message = ended == kDownloadFailed ? kCreateTaskFailedText : "";
    task.cause = NeverRanCause(list, task, why);
    // Asked whether it goes, it ends as the answer finds it (AnswerRemoval).
    (task.RemovalAsked() ? task.statusBeforeRemoval : task.status) = ended;
    // An open download manager takes the end as a run's: a failure shows in
    // the row (and the window tells the user), a task that leaves nothing
    // loses its row (the copy says removed, as a run's report never does).
    const win::HWND window = list.ManagerWindow();
    if (window) {
        auto copy = std::make_unique<DownloadTaskInfo>(task);
        copy->manager = nullptr;
        copy->status = ended;
        PostCopy(window, WM_MRDK_DOWNLOAD_FINISHED, std::move(copy), 0);
    }
    if (!window || ended == kDownloadRemoved) {
        list.TellFailure(task);
    }
}

namespace {

// Once the new task's record is in the store: its partial file, then its
// place among the runs. A task removed for good meanwhile is left (its
// record went with it); one paused meanwhile, or whose delete the user is
// asked about, gets its file and waits for the user.
void GoOnRecorded(DownloadList& list, int id, bool stored, UnnamedPartialFile& partial) {
    DownloadListGuard guard(list.Lock());
    const int index = list.FindIndexById(id);
    if (index < 0) {
        return;
    }
    DownloadTaskInfo& task = list.At(static_cast<size_t>(index));
    if (!task.recordPending) {
        return;
    }
    task.recordPending = false;
    if (task.Gone()) {
        return;
    }
    if (!stored) {
        // Not started: a file whose record is lost would be listed nowhere
        // and never removed.
        EndTaskThatNeverRan(list, task, NeverRan::kNotStored);
        return;
    }
    switch (partial.Name(task)) {
        case PartialFile::kMade:
            break;
        case PartialFile::kTaken:
            EndTaskThatNeverRan(list, task, NeverRan::kNameTaken);
            return;
        case PartialFile::kFailed:
            EndTaskThatNeverRan(list, task, NeverRan::kNoPartialFile);
            return;
    }
    StartRecordedDownloads(list);
}

}  // namespace

TaskCreation CreateDownloadTask(DownloadList& list, DownloadTaskInfo task, int* id,
                                DownloadCause cause) {
    switch (CheckDownloadTexts(task)) {
        case DownloadTextProblem::kNone:
            break;
        case DownloadTextProblem::kPathTooLong:
            return TaskCreation::kPathTooLong;
        default:
            LogDownloadRefusal(cause, L"download of %ls into %ls%ls: texts Grablet cannot take",
                               win::FromSystemPath(task.url).c_str(),
                               win::FromSystemPath(task.dir).c_str(),
                               win::FromSystemPath(task.name).c_str());
            return TaskCreation::kUnsupportedText;
    }
    // The record is complete (manager and status) before the callback can
    // find it: the callback waits for the lock held here.
    DownloadListGuard guard(list.Lock());
    if (cause == DownloadCause::kPageAlone && !PageMayAddDownload(list, task.url)) {
        return TaskCreation::kTooMany;
    }
    // Made now, the partial file tells at once whether the folder takes
    // it; it gets its name only once the record is stored.
    auto partial = std::make_shared<UnnamedPartialFile>();
    if (partial->MakeIn(task) == PartialFile::kFailed) {
        LogWarn(Log(), L"partial file %ls cannot be made",
                win::FromSystemPath(PartialPath(task)).c_str());
        return TaskCreation::kNotWritable;
    }
    task.status = kDownloadPaused;
    task.progress = 0;
    task.size = 0;
    task.speed = 0;
    task.manager = nullptr;
    task.message.clear();
    task.cause.clear();
    task.madeFile = FileIdentity{};
    task.statusBeforeRemoval = -1;
    task.timeText = GetNowTimeString();
    task.id = list.NextId();
    // The record reaches the store before the partial file is named, so a
    // run killed in between leaves a record whose resume makes the file,
    // never a file in the user's folder that nothing names. The store's
    // worker writes it, with whatever else is queued, off this thread.
    QueueDownloadRecord(task, list.Path(), [ref = list.Ref(), id = task.id, partial](bool stored) {
        if (DownloadList* held = ref->Hold()) {
            GoOnRecorded(*held, id, stored, *partial);
            ref->Release();
        }
    });
    task.status = kDownloadStarted;
    task.recordPending = true;
    list.Insert(task);
    // It holds its place among the waiting tasks (and counts against their
    // bound) from now; it starts once its record is stored.
    (cause == DownloadCause::kPageAlone ? list.PageWaitingIds() : list.WaitingIds())
        .push_back(task.id);
    if (cause == DownloadCause::kPageAlone) {
        list.PageAloneIds().insert(task.id);
    }
    PostCopy(list.ManagerWindow(), WM_MRDK_DOWNLOAD_ADDED,
             std::make_unique<DownloadTaskInfo>(list.At(0)), 0);
    if (id) {
        *id = task.id;
    }
    return TaskCreation::kStarted;
}
