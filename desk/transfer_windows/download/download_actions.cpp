// What the buttons of the download manager do: the caption buttons, open a
// finished file or its folder, pause, resume, delete one task and clear the
// list.
#include <cstring>
#include <string>
#include <vector>

#include "desk/transfer/download_list.h"
#include "desk/transfer/download_queue.h"
#include "desk/transfer/download_sequences.h"
#include "desk/transfer/download_store.h"
#include "desk/transfer/task_files.h"
#include "desk/transfer_windows/download/download_files.h"
#include "desk/transfer_windows/download/download_manager.h"
#include "desk/transfer_windows/download/download_remind_wnd.h"
#include "desk/transfer_windows/download/download_texts.h"
#include "desk/ui/gm_prompts_wnd.h"
#include "platform/win/codepage.h"
#include "platform/win/files.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/window.h"

using namespace DuiLib;

namespace {

constexpr DWORD kSizeTextColour = 0xFF1E1E1E;
constexpr DWORD kFailureColour = 0xFFFF0000;
const wchar_t kCreateFailed[] = L"创建任务失败";

const wchar_t kFileOpenFailed[] = L"文件打开失败！";
const wchar_t kFileMissing[] = L"此文件不存在,可能被删除或是移动到其他位置！";
const wchar_t kFolderOpenFailed[] = L"文件夹打开失败，请检查目录是否存在！";
// Why the desktop could not open it, and what to do, after the failure.
const wchar_t kNoApplication[] =
    L"系统里没有登记能打开这类文件的程序，请安装一个能打开它的程序后再试。";
const wchar_t kNoReader[] = L"试卷要用 MirelReader 打开，请重新安装 MirelDesk 后再试。";
const wchar_t kApplicationFailed[] =
    L"为这类文件登记的程序没能打开它，请检查这个程序，或换一个程序打开。";
const wchar_t kNoFileManager[] =
    L"文件夹打开失败！系统里没有能显示文件夹的文件管理器，请安装一个文件管理器后再试。";
const wchar_t kFileManagerFailed[] =
    L"文件夹打开失败！文件管理器没能打开它，请检查文件管理器后再试。";
const wchar_t kFileInUse[] = L"当前文件正在被占用，请关闭之后再删除！";
const wchar_t kConfirmDelete[] = L"确认删除任务？";
const wchar_t kConfirmDeleteRunning[] = L"任务正在下载，你确认删除吗？";
const wchar_t kConfirmClear[] = L"确定删除所有的下载任务？";

// A task that receives, or waits for its turn to: asked about as
// downloading before a delete, and running again when the delete is taken
// back. Paused and failed tasks are not downloading.
const wchar_t* DeleteQuestionOf(int status) {
    return IsUnderWay(status) ? kConfirmDeleteRunning : kConfirmDelete;
}

// The list row that holds a row button, and the task id it carries.
CControlUI* RowElementOf(CControlUI* control) {
    for (CControlUI* at = control; at; at = at->GetParent()) {
        if (at->GetInterface(L"ListContainerElement"))
            return at;
    }
    return nullptr;
}

// The list entry of the id, under the lock the caller holds; null when the
// list no longer has it.
DownloadTaskInfo* TaskById(DownloadList& list, int id) {
    const int index = list.FindIndexById(id);
    return index < 0 ? nullptr : &list.At(static_cast<size_t>(index));
}

// A stopped task's row goes whether or not its record could be taken out
// of the store (a store that cannot be written has told the user so): a row
// left behind would still look like a download.
void RemoveTaskAndRow(const DownloadList& list, DownloadTaskInfo& task, CControlUI* item) {
    DeleteDownloadRecord(task, list.Path());
    task.status = kDownloadRemoved;
    item->SetVisible(false);
}

bool EndsWith(const std::string& text, const char* tail) {
    const size_t size = std::strlen(tail);
    return text.size() >= size && text.compare(text.size() - size, size, tail) == 0;
}

// The prompt for what the desktop could not open: the failure first, then
// why and what to do.
std::wstring OpenFailedText(const std::string& path, mirel::OpenKind kind,
                            const mirel::OpenEnd& end) {
    using mirel::OpenFailure;
    if (kind == mirel::OpenKind::kFolder) {
        switch (end.failure) {
            case OpenFailure::kGone:
                return kFolderOpenFailed;
            case OpenFailure::kNoApplication:
            case OpenFailure::kNoFileManager:
                return kNoFileManager;
            default:
                return kFileManagerFailed;
        }
    }
    std::wstring text = kFileOpenFailed;
    switch (end.failure) {
        case OpenFailure::kGone:
            return text + kFileMissing;
        case OpenFailure::kNoApplication:
        case OpenFailure::kNoFileManager:
            return text + (EndsWith(path, ".mr") ? kNoReader : kNoApplication);
        default:
            return text + kApplicationFailed;
    }
}

bool EveryTaskRemoved(const DownloadList& list) {
    for (const DownloadTaskInfo& task : list.Copy()) {
        if (!task.Gone())
            return false;
    }
    return true;
}

std::wstring Wide(const std::string& utf8) {
    return win::MultiByteToWide(win::CodePage::Utf8, utf8);
}

// A finished file goes with its task only when it is the task's own
// download; what the user is told of one kept (the first, and how many).
std::wstring KeptFilesText(const std::vector<std::string>& kept) {
    const std::wstring first = Wide(kept.front());
    if (kept.size() == 1)
        return L"没有删除 " + first + L"：无法确认它是下载管理器下载的文件，它留在原处。";
    return L"没有删除 " + first + L" 等 " + std::to_wstring(kept.size()) +
           L" 个文件：无法确认它们是下载管理器下载的文件，它们留在原处。";
}

}  // namespace

void DownloadManager::Notify(TNotifyUI& msg) {
    if (msg.sType != DUI_MSGTYPE_CLICK || !msg.pSender)
        return;
    CControlUI* sender = msg.pSender;
    if (sender == m_pCloseBtn) {
        Hide();
        return;
    }
    if (sender == m_pMinBtn || sender == m_pMaxBtn || sender == m_pRestoreBtn) {
        const WPARAM command = sender == m_pMinBtn   ? win::SC_MINIMIZE
                               : sender == m_pMaxBtn ? win::SC_MAXIMIZE
                                                     : win::SC_RESTORE;
        SendMessage(win::WM_SYSCOMMAND, command, 0);
        return;
    }
    const CDuiString name = sender->GetName();
    if (name == L"clearbtn") {
        ClearList();
        return;
    }
    OnRowButton(sender, name);
}

void DownloadManager::OnRowButton(CControlUI* sender, const CDuiString& name) {
    CControlUI* item = RowElementOf(sender);
    if (!item)
        return;
    const int id = static_cast<int>(item->GetTag());
    if (name == L"ButtonFile")
        OpenFile(id);
    else if (name == L"ButtonFolder")
        ShowInFolder(id);
    else if (name == L"ButtonDelete")
        DeleteFinished(item, id);
    else if (name == L"ButtonDeleteNoComOtherMR")
        DeleteListedMr(item, id);
    else if (name == L"ButtonDeleteNoComMR")
        DeleteAddedMr(item, id);
    else if (name == L"ButtonDeleteNoComOther")
        DeleteGeneral(item, id);
    else if (name == L"ButtonStartOther" || name == L"ButtonStartOtherMR")
        Resume(id);
    else if (name == L"ButtonStopOther")
        Pause(id);
}

void DownloadManager::ShowPrompt(const wchar_t* text) {
    GmPromptsWnd prompt(m_hWnd);
    prompt.CreatePrompt();
    prompt.SetPromptText(win::WideToMultiByte(win::CodePage::Ansi, text).c_str());
    prompt.ShowModal();
}

bool DownloadManager::Ask(const wchar_t* question, bool* delete_files) {
    DownloadRemindWnd remind(m_hWnd);
    remind.SetQuestion(question);
    remind.ShowModal();
    *delete_files = remind.DeleteFilesChosen();
    return remind.IsConfirmed();
}

void DownloadManager::ShowBackgroundWhenAllRemoved() {
    DownloadListGuard lock(m_List.Lock());
    if (EveryTaskRemoved(m_List))
        ShowListOrBackground(false);
}

void DownloadManager::OpenFile(int id) {
    std::string path;
    {
        DownloadListGuard lock(m_List.Lock());
        const DownloadTaskInfo* task = TaskById(m_List, id);
        if (!task)
            return;
        path = task->FullPath();
    }
    if (!FileExistsA(path)) {
        ShowPrompt(kFileMissing);
        return;
    }
    OpenOnDesktop(path, mirel::OpenKind::kFile);
}

void DownloadManager::OpenOnDesktop(const std::string& path, mirel::OpenKind kind) {
    // The opener's end is known on its own thread, later: a failure is
    // told here, on the UI thread, while this window still stands.
    const HWND window = m_hWnd;
    auto told = [window, self = std::weak_ptr<DownloadManager*>(m_Self), path,
                 kind](const mirel::OpenEnd& end) {
        if (end.opened)
            return;
        win::PostTask([window, self, text = OpenFailedText(path, kind, end)] {
            const std::shared_ptr<DownloadManager*> manager = self.lock();
            if (manager && (*manager)->GetHWND() == window && win::IsWindow(window))
                (*manager)->ShowPrompt(text.c_str());
        });
    };
    if (!OpenWithDesktop(path, kind, told))
        ShowPrompt(OpenFailedText(path, kind, mirel::OpenEnd{}).c_str());
}

void DownloadManager::ShowInFolder(int id) {
    std::string folder;
    {
        DownloadListGuard lock(m_List.Lock());
        const DownloadTaskInfo* task = TaskById(m_List, id);
        if (!task)
            return;
        folder = FolderWithoutSeparator(task->dir);
    }
    // The desktop's opener has no way to select the file: the folder opens.
    if (!FileExistsA(folder)) {
        ShowPrompt(kFolderOpenFailed);
        return;
    }
    OpenOnDesktop(folder, mirel::OpenKind::kFolder);
}

void DownloadManager::DeleteFinished(CControlUI* item, int id) {
    bool delete_files = false;
    if (!Ask(kConfirmDelete, &delete_files))
        return;
    bool in_use = false;
    std::vector<std::string> kept;
    {
        DownloadListGuard lock(m_List.Lock());
        DownloadTaskInfo* task = TaskById(m_List, id);
        if (!task)
            return;
        const std::string path = task->FullPath();
        if (delete_files && FileExistsA(path) && !IsTaskDownload(*task))
            kept.push_back(path);
        else
            in_use = delete_files && !DeleteFileByString(path) && FileExistsA(path);
        if (!in_use)
            RemoveTaskAndRow(m_List, *task, item);
    }
    if (in_use) {
        ShowPrompt(kFileInUse);
        return;
    }
    if (!kept.empty())
        ShowPrompt(KeptFilesText(kept).c_str());
    ShowBackgroundWhenAllRemoved();
}

void DownloadManager::DeleteListedMr(CControlUI* item, int id) {
    int status = kDownloadPaused;
    {
        DownloadListGuard lock(m_List.Lock());
        const DownloadTaskInfo* task = TaskById(m_List, id);
        if (!task)
            return;
        status = task->status;
    }
    bool delete_files = false;
    if (!Ask(DeleteQuestionOf(status), &delete_files))
        return;
    std::vector<std::string> kept;
    {
        DownloadListGuard lock(m_List.Lock());
        DownloadTaskInfo* task = TaskById(m_List, id);
        if (!task)
            return;
        StopDownloadSequence(*task);
        RemoveTaskAndRow(m_List, *task, item);
        if (delete_files)
            DeletePartialFile(*task, &kept);
        StartWaitingDownloads(m_List);
    }
    if (!kept.empty())
        ShowPrompt(KeptFilesText(kept).c_str());
    ShowBackgroundWhenAllRemoved();
}

void DownloadManager::DeleteAddedMr(CControlUI* item, int id) {
    std::vector<std::string> kept;
    {
        DownloadListGuard lock(m_List.Lock());
        DownloadTaskInfo* task = TaskById(m_List, id);
        if (!task)
            return;
        // Whether it is receiving or still setting up, the task stops
        // before its partial file goes.
        StopDownloadSequence(*task);
        RemoveTaskAndRow(m_List, *task, item);
        DeletePartialFile(*task, &kept);
        StartWaitingDownloads(m_List);
    }
    if (!kept.empty())
        ShowPrompt(KeptFilesText(kept).c_str());
    ShowBackgroundWhenAllRemoved();
}

void DownloadManager::DeleteGeneral(CControlUI* item, int id) {
    int before = kDownloadRemoved;
    {
        DownloadListGuard lock(m_List.Lock());
        DownloadTaskInfo* task = TaskById(m_List, id);
        if (!task)
            return;
        before = task->status;
        // Removed while the question waits (a late report leaves it alone),
        // yet it keeps its name and its place until the answer.
        AskRemoval(*task);
    }
    bool delete_files = false;
    const bool confirmed = Ask(DeleteQuestionOf(before), &delete_files);
    bool partial_kept = false;
    std::vector<std::string> kept;
    {
        DownloadListGuard lock(m_List.Lock());
        DownloadTaskInfo* task = TaskById(m_List, id);
        if (!task)
            return;
        // Taken back, the task is as it was (running again only if it was
        // running), or as it ended meanwhile.
        AnswerRemoval(m_List, *task, confirmed);
        if (!confirmed)
            return;
        RemoveTaskAndRow(m_List, *task, item);
        StartWaitingDownloads(m_List);
        if (delete_files)
            partial_kept = !DeletePartialFile(*task, &kept);
    }
    if (!kept.empty())
        ShowPrompt(KeptFilesText(kept).c_str());
    if (!partial_kept)
        ShowBackgroundWhenAllRemoved();
}

void DownloadManager::ClearList() {
    {
        DownloadListGuard lock(m_List.Lock());
        if (m_bEmpty || m_List.Count() == 0 || EveryTaskRemoved(m_List))
            return;
        for (size_t i = 0; i < m_List.Count(); ++i) StopDownloadSequence(m_List.At(i));
    }
    bool delete_files = false;
    if (!Ask(kConfirmClear, &delete_files)) {
        DownloadListGuard lock(m_List.Lock());
        for (size_t i = 0; i < m_List.Count(); ++i) {
            DownloadTaskInfo& task = m_List.At(i);
            if (IsUnderWay(task.status))
                RestartDownloadSequence(m_List, task);
        }
        return;
    }
    if (delete_files && !RemoveEveryTaskAndFile())
        return;
    DownloadListGuard lock(m_List.Lock());
    ShowListOrBackground(false);
    DeleteFileByString(win::ToSystemPath(m_List.Path()));
    m_List.Clear();
    m_rows.clear();
    if (m_pList)
        m_pList->RemoveAll();
}

bool DownloadManager::RemoveEveryTaskAndFile() {
    int busy = 0;
    std::vector<std::string> kept;
    {
        DownloadListGuard lock(m_List.Lock());
        const std::wstring store = m_List.Path();
        for (size_t i = 0; i < m_List.Count(); ++i) {
            DownloadTaskInfo& task = m_List.At(i);
            if (task.status == kDownloadRemoved || task.status < 0 ||
                task.status > kDownloadStarted) {
                continue;
            }
            if (task.status == kDownloadFinished) {
                const std::string path = task.FullPath();
                if (FileExistsA(path) && !IsTaskDownload(task)) {
                    kept.push_back(path);
                } else if (!DeleteFileByString(path) && FileExistsA(path)) {
                    ++busy;
                    continue;
                }
            } else if (!DeletePartialFile(task, &kept)) {
                StartDeleteFileUntilGoneThread(task);
            }
            for (const DownloadRow& row : m_rows) {
                if (row.name != task.name || row.dir != task.dir || !row.item)
                    continue;
                if (DownloadTaskInfo* shown =
                        TaskById(m_List, static_cast<int>(row.item->GetTag())))
                    DeleteDownloadRecord(*shown, store);
                row.item->SetVisible(false);
            }
            task.status = kDownloadRemoved;
        }
    }
    if (!kept.empty())
        ShowPrompt(KeptFilesText(kept).c_str());
    if (busy == 0)
        return true;
    m_bEmpty = false;
    ShowPrompt(kFileInUse);
    return false;
}

void DownloadManager::Resume(int id) {
    CControlUI* start = FindStartButton(id);
    CControlUI* pause = FindPauseButton(id);
    if (CLabelUI* size = FindSizeText(id)) {
        size->SetText(L"");
        size->SetTextColor(kSizeTextColour);
    }
    if (!start)
        return;
    DownloadResume resumed = DownloadResume::kResumed;
    std::string extension;
    std::string in_the_way;
    {
        DownloadListGuard lock(m_List.Lock());
        DownloadTaskInfo* task = TaskById(m_List, id);
        if (!task)
            return;
        if (task->status == kDownloadPaused || task->status == kDownloadFailed)
            resumed = ResumeDownloadSequence(m_List, *task);
        if (resumed == DownloadResume::kFileInTheWay)
            in_the_way = FileInTheWayText(*task);
        if (resumed == DownloadResume::kPartialInTheWay)
            in_the_way = PartialInTheWayText(*task);
        extension = task->extension;
    }
    if (resumed != DownloadResume::kResumed) {
        // Said where a failure is, and the file in the way named.
        if (CLabelUI* size = FindSizeText(id)) {
            size->SetText(kCreateFailed);
            size->SetTextColor(kFailureColour);
        }
        if (!in_the_way.empty())
            ShowPrompt(Wide(in_the_way).c_str());
        return;
    }
    start->SetVisible(false);
    if (pause && extension != ".temp")
        pause->SetVisible(true);
    // Nothing has come yet: the last run's speed is no longer the row's.
    ShowSpeedText(id, kStartingSpeedText);
}

void DownloadManager::Pause(int id) {
    CControlUI* start = FindStartButton(id);
    CControlUI* pause = FindPauseButton(id);
    if (!start)
        return;
    DownloadListGuard lock(m_List.Lock());
    DownloadTaskInfo* task = TaskById(m_List, id);
    if (!task)
        return;
    StopDownloadSequence(*task);
    task->status = kDownloadPaused;
    start->SetVisible(true);
    if (pause)
        pause->SetVisible(false);
    ShowSpeedText(id, kPausedSpeedText);
    SaveDownloadRecord(*task, m_List.Path());
    StartWaitingDownloads(m_List);
}
