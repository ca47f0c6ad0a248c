// The rows of the download manager: built from the list, added for a new
// task, and kept current by the progress and finished reports.
#include "desk/core/messages/message_store.h"
#include "desk/shell/message_popups_role.h"
#include "desk/transfer/download_list.h"
#include "desk/transfer/download_store.h"
#include "desk/transfer/download_store_writer.h"
#include "desk/transfer_windows/download/download_manager.h"
#include "desk/transfer_windows/download/download_texts.h"
#include "platform/win/utf8.h"

using namespace DuiLib;

namespace {

constexpr int kRowHeight = 80;
constexpr DWORD kFailureColour = 0xFFFF0000;

const wchar_t* const kLayouts[] = {L"VerticalLayoutNOCompleteOther", L"VerticalLayoutNOCompleteMR",
                                   L"VerticalLayoutNOCompleteOtherMR", L"VerticalLayoutComplete"};
enum Layout { kGeneral, kAddedMr, kListedMr, kComplete };

// The names of a layout's controls.
struct LayoutNames {
    const wchar_t* progress;
    const wchar_t* size;
    const wchar_t* speed;
    const wchar_t* start;  // null: the layout has none
    const wchar_t* pause;
    const wchar_t* logo;
    const wchar_t* file_name;
};

const LayoutNames kNames[] = {
    {L"ProgressDownloadOther", L"LabelSizeOther", L"LabelSpeedOther", L"ButtonStartOther",
     L"ButtonStopOther", L"LabelLogoOther", L"LabelFileNameNoComOther"},
    {L"ProgressDownloadMR", L"LabelSizeMR", L"LabelSpeedMR", nullptr, nullptr, nullptr,
     L"LabelFileNameNoComMR"},
    // A listed ".mr" download resumes from its start button (it has no
    // pause button).
    {L"ProgressDownloadOtherMR", L"LabelSizeOtherMR", L"LabelSpeedOtherMR", L"ButtonStartOtherMR",
     nullptr, nullptr, L"LabelFileNameNoComOtherMR"},
};

std::wstring Wide(const std::string& text) {
    return win::utf8::Decode(text);
}

CControlUI* Sub(CControlUI* item, const wchar_t* name) {
    auto* container = item ? static_cast<CContainerUI*>(item->GetInterface(L"Container")) : nullptr;
    return container && name ? container->FindSubControl(name) : nullptr;
}

void SetVisible(CControlUI* control, bool visible) {
    if (control)
        control->SetVisible(visible);
}

void SetText(CControlUI* control, const std::wstring& text) {
    if (control)
        control->SetText(text.c_str());
}

// The file-type picture of the extension; other types keep the skin's.
void SetLogo(CControlUI* logo, const std::string& extension) {
    if (!logo)
        return;
    if (extension == ".docx" || extension == ".doc")
        logo->SetBkImage(L"download/word.png");
    else if (extension == ".pdf")
        logo->SetBkImage(L"download/pdf.png");
}

void SetProgress(CProgressUI* progress, double percent) {
    if (!progress)
        return;
    progress->SetValue(static_cast<int>(percent));
    progress->SetForeImage(L"itemback.png");
}

void ShowFailure(CLabelUI* size_text, const std::string& message) {
    if (!size_text)
        return;
    size_text->SetText(Wide(message).c_str());
    size_text->SetTextColor(kFailureColour);
}

bool IsUnfinished(const DownloadTaskInfo& task) {
    return task.progress < 100;
}

}  // namespace

CControlUI* DownloadManager::AddRowElement(int id, int position) {
    if (!m_pList)
        return nullptr;
    CDialogBuilder builder;
    CControlUI* item = builder.Create(L"sigle_list_item_column.xml", nullptr, nullptr, &m_pm);
    if (!item)
        return nullptr;
    item->SetTag(static_cast<UINT_PTR>(id));
    item->SetFixedHeight(kRowHeight);
    const bool added = position < 0 ? m_pList->Add(item) : m_pList->AddAt(item, position);
    if (!added) {
        delete item;
        return nullptr;
    }
    return item;
}

DownloadRow DownloadManager::RecordOf(CControlUI* item, const DownloadTaskInfo& task) {
    DownloadRow row;
    row.name = task.name;
    row.dir = task.dir;
    row.id = task.id;
    row.extension = task.extension;
    row.item = item;
    row.layoutOther = Sub(item, kLayouts[kGeneral]);
    row.layoutMr = Sub(item, kLayouts[kAddedMr]);
    row.layoutOtherMr = Sub(item, kLayouts[kListedMr]);
    row.layoutComplete = Sub(item, kLayouts[kComplete]);
    row.finishedSize = Sub(item, L"LabelSizeComplete");
    row.timeText = Sub(item, L"LabelTime");
    row.fileName = Sub(item, L"LabelFileName");
    row.logo = Sub(item, L"LabelLogoComplete");
    return row;
}

namespace {

// Shows the one layout of the row and takes its controls into the record.
void UseLayout(DownloadRow& row, Layout layout) {
    CControlUI* layouts[] = {row.layoutOther, row.layoutMr, row.layoutOtherMr, row.layoutComplete};
    for (int i = 0; i < 4; ++i) SetVisible(layouts[i], i == layout);
    if (layout == kComplete)
        return;
    const LayoutNames& names = kNames[layout];
    row.progress = dynamic_cast<CProgressUI*>(Sub(row.item, names.progress));
    row.sizeText = dynamic_cast<CLabelUI*>(Sub(row.item, names.size));
    row.speedText = Sub(row.item, names.speed);
    row.startButton = Sub(row.item, names.start);
    row.pauseButton = Sub(row.item, names.pause);
    if (layout != kGeneral)
        row.extension = ".mr";
}

void ShowFinished(DownloadRow& row, const DownloadTaskInfo& task) {
    UseLayout(row, kComplete);
    SetText(row.fileName, Wide(task.name));
    if (row.fileName)
        row.fileName->SetToolTip(Wide(task.name).c_str());
    SetLogo(row.logo, task.extension);
    SetText(row.timeText, Wide(task.timeText));
    SetText(row.finishedSize, FinishedSizeText(task.size));
}

}  // namespace

void DownloadManager::ShowListOrBackground(bool listing) {
    m_bEmpty = !listing;
    SetVisible(m_pList, listing);
    SetVisible(m_pBackground, !listing);
}

void DownloadManager::BuildTaskRows(const std::vector<DownloadTaskInfo>& tasks) {
    bool listing = false;
    for (const DownloadTaskInfo& task : tasks) listing = listing || task.status != kDownloadRemoved;
    ShowListOrBackground(listing);
    if (m_pList)
        m_pList->RemoveAll();
    m_rows.clear();
    for (const DownloadTaskInfo& task : tasks) {
        if (task.status == kDownloadRemoved)
            continue;
        CControlUI* item = AddRowElement(task.id, -1);
        if (!item)
            continue;
        DownloadRow row = RecordOf(item, task);
        if (!IsUnfinished(task)) {
            ShowFinished(row, task);
            row.extension = ".mr";
            m_rows.push_back(row);
            continue;
        }
        const bool mr = task.extension == ".mr";
        UseLayout(row, mr ? kListedMr : kGeneral);
        SetProgress(row.progress, task.progress);
        SetText(Sub(item, mr ? kNames[kListedMr].file_name : kNames[kGeneral].file_name),
                Wide(task.name));
        SetText(row.sizeText, ListedSizeText(task.size, task.progress, mr));
        // A paused task says so; no other listed task receives anything yet.
        SetText(row.speedText, task.status == kDownloadPaused ? kPausedSpeedText : kIdleSpeedText);
        // A failure of this run, told while the window did not exist.
        if (task.status == kDownloadFailed && !task.message.empty())
            ShowFailure(row.sizeText, task.message);
        // Paused and failed tasks offer to resume, running ones to pause.
        const bool resumable = task.status == kDownloadPaused || task.status == kDownloadFailed;
        SetVisible(row.startButton, resumable);
        SetVisible(row.pauseButton, !resumable);
        if (!mr)
            SetLogo(Sub(item, kNames[kGeneral].logo), task.extension);
        if (FindRowIndexByKey(task.name, task.dir) < 0)
            m_rows.push_back(row);
    }
}

int DownloadManager::FindRowIndexByKey(const std::string& name, const std::string& dir) const {
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].name == name && m_rows[i].dir == dir)
            return static_cast<int>(i);
    }
    return -1;
}

void DownloadManager::OnTaskAdded(const DownloadTaskInfo& task) {
    CControlUI* item = AddRowElement(task.id, 0);
    if (item) {
        DownloadRow row = RecordOf(item, task);
        const bool mr = task.extension == ".mr";
        const Layout layout = mr ? kAddedMr : kGeneral;
        UseLayout(row, layout);
        SetProgress(row.progress, task.progress);
        SetVisible(row.startButton, false);
        SetVisible(row.pauseButton, true);
        CControlUI* name = Sub(item, kNames[layout].file_name);
        SetText(name, Wide(task.name));
        if (!mr) {
            SetLogo(Sub(item, kNames[kGeneral].logo), task.extension);
            if (name)
                name->SetToolTip(Wide(task.name).c_str());
        }
        SetText(row.sizeText, L"0B/0B");
        SetText(row.speedText, kStartingSpeedText);
        m_rows.push_back(row);
    }
    ShowListOrBackground(true);
}

void DownloadManager::HideRowOfRemovedTask(int id) {
    m_speedShown.erase(id);
    const int index = FindRowIndexById(id);
    if (index >= 0)
        SetVisible(m_rows[static_cast<size_t>(index)].item, false);
    ShowBackgroundWhenAllRemoved();
}

DownloadRow* DownloadManager::FindRow(int id) {
    const std::vector<DownloadTaskInfo> tasks = m_List.Copy();
    for (const DownloadTaskInfo& task : tasks) {
        if (task.id != id)
            continue;
        const int index = FindRowIndexByKey(task.name, task.dir);
        return index < 0 ? nullptr : &m_rows[static_cast<size_t>(index)];
    }
    return nullptr;
}

CProgressUI* DownloadManager::FindProgress(int id) {
    return RowMember(id, &DownloadRow::progress);
}

CLabelUI* DownloadManager::FindSizeText(int id) {
    return RowMember(id, &DownloadRow::sizeText);
}

CControlUI* DownloadManager::FindSpeedText(int id) {
    return RowMember(id, &DownloadRow::speedText);
}

CControlUI* DownloadManager::FindStartButton(int id) {
    return RowMember(id, &DownloadRow::startButton);
}

CControlUI* DownloadManager::FindPauseButton(int id) {
    return RowMember(id, &DownloadRow::pauseButton);
}

int DownloadManager::FindRowIndexById(int id) const {
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].id == id)
            return static_cast<int>(i);
    }
    return -1;
}

void DownloadManager::OnTaskProgress(const DownloadTaskInfo& copy) {
    DownloadListGuard lock(m_List.Lock());
    const int index = m_List.FindIndexById(copy.id);
    if (index < 0)
        return;
    DownloadTaskInfo& task = m_List.At(static_cast<size_t>(index));
    // A report that was on its way when the user paused or removed the task
    // does not bring it back.
    if (task.status == kDownloadRemoved || task.status == kDownloadPaused)
        return;
    SetText(FindSizeText(copy.id), ProgressSizeText(copy.size, copy.progress));
    SetText(FindSpeedText(copy.id), SpeedText(copy.speed));
    NoteSpeedShown(copy.id);
    SetProgress(FindProgress(copy.id), copy.progress);
    // The entry takes what the run reports; the rest of its record is its own.
    const DownloadTaskInfo before = task;
    task.progress = copy.progress;
    task.status = kDownloadRunning;
    task.size = copy.size;
    // Reports come once a second per run: the store's worker writes them,
    // so a long store costs this thread nothing per report.
    QueueDownloadRecordChange(before, task, m_List.Path());
}

void DownloadManager::OnTaskFinished(const DownloadTaskInfo& copy) {
    DownloadListGuard lock(m_List.Lock());
    const int index = m_List.FindIndexById(copy.id);
    if (index < 0)
        return;
    DownloadTaskInfo& task = m_List.At(static_cast<size_t>(index));
    if (task.Gone()) {
        // Taken out before it ran (a page's task past the pages' bytes): its
        // row goes as a delete's would. A late report of a run the user
        // removed leaves the row to the user's delete.
        if (copy.status == kDownloadRemoved)
            HideRowOfRemovedTask(copy.id);
        return;
    }
    m_speedShown.erase(copy.id);
    const int row_index = FindRowIndexById(copy.id);
    DownloadRow* row = row_index < 0 ? nullptr : &m_rows[static_cast<size_t>(row_index)];
    if (!copy.message.empty()) {
        // A paused task stays paused: the failure of a stopped run is no news.
        if (task.status == kDownloadPaused)
            return;
        // Ended while the user is asked whether it goes (it never ran): the
        // answer finds it failed.
        (task.RemovalAsked() ? task.statusBeforeRemoval : task.status) = kDownloadFailed;
        task.message = copy.message;
        task.cause = copy.cause;
        if (row) {
            // A paper added in this run has no start button: failed, it
            // takes the layout of a listed paper, which offers to resume
            // (its partial file stays the row's).
            if (row->layoutMr && row->layoutMr->IsVisible()) {
                UseLayout(*row, kListedMr);
                SetProgress(row->progress, task.progress);
                SetText(Sub(row->item, kNames[kListedMr].file_name), Wide(task.name));
            }
            // The run has ended: the row receives nothing, whatever it last
            // showed.
            SetText(row->speedText, kIdleSpeedText);
            ShowFailure(row->sizeText, copy.message);
            SetVisible(row->startButton, true);
            if (row->extension != ".mr")
                SetVisible(row->pauseButton, false);
        }
        if (m_Notices)
            m_Notices->PushLocalNotice(kDownloadFailedNotice, Wide(FailureNoticeText(task)));
        return;
    }
    // What the run reports: the time of its end and the size. The rest of
    // the record stays the entry's (the copy's extension is Grablet's
    // reading of the name, for the row's picture).
    task.progress = 100;
    task.status = kDownloadFinished;
    task.timeText = copy.timeText;
    task.size = copy.size;
    SaveDownloadRecord(task, m_List.Path());
    if (row)
        ShowFinished(*row, copy);
}
