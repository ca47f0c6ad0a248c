// The rows of the upload manager: listed from the store at start, added for
// a page's submission, and moved through packing, transfer and unzip by the
// pipeline's reports.
#include <ctime>

#include "common/logger/logger.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/core/posted/posted_payload.h"
#include "desk/shell/message_popups_role.h"
#include "desk/transfer/upload/upload_store.h"
#include "desk/transfer_windows/upload/upload_manager.h"
#include "desk/transfer_windows/upload/upload_row_controls.h"
#include "platform/win/utf8.h"

using namespace DuiLib;

namespace {

// Each row element gets this fixed height. A failure notice is cut to kNoticeLength characters.
constexpr int kRowHeight = 90;
constexpr DWORD kFailureColour = 0xFFFF0000;
constexpr size_t kNoticeLength = 255;
const wchar_t kFileBusy[] = L"文件被占用，请关闭之后点击重新上传！";

std::wstring Wide(const std::string& text) {
    return win::utf8::Decode(text);
}

// "上传失败-" and the local time, "%Y/%m/%d %X " with its trailing blank.
std::wstring FailureText() {
    char when[64] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(when, sizeof when, "%Y/%m/%d %X ", &local);
    return std::wstring(L"上传失败-") + Wide(when);
}

}  // namespace

// Linear search that returns the first row with the key. The pointer is invalid once m_rows
// changes.
UploadRow* UploadManager::FindRow(int key) {
    for (UploadRow& row : m_rows) {
        if (row.key == key) {
            return &row;
        }
    }
    return nullptr;
}

CControlUI* UploadManager::RowControl(int key, const wchar_t* name) {
    UploadRow* row = FindRow(key);
    return row ? upload_row::Sub(row->control, name) : nullptr;
}

// The element is built from uploaditem.xml with this window's paint manager and tagged with
// m_nextKey, the value KeyOfRow reads back. It is inserted at index 0 so the newest row is on top.
// Callers increment m_nextKey themselves afterwards.
CControlUI* UploadManager::AddRowControl(const std::string& title, const std::string& description) {
    if (!m_pList) {
        return nullptr;
    }
    CDialogBuilder builder;
    CControlUI* item = builder.Create(L"uploaditem.xml", nullptr, nullptr, &m_pm);
    if (!item) {
        return nullptr;
    }
    item->SetFixedHeight(kRowHeight);
    item->SetUserData(std::to_wstring(m_nextKey).c_str());
    if (!m_pList->AddAt(item, 0)) {
        // The list deleted it.
        return nullptr;
    }
    upload_row::SetText(upload_row::Sub(item, upload_row::kTitle), Wide(title));
    upload_row::SetText(upload_row::Sub(item, upload_row::kDescription), Wide(description));
    return item;
}

void UploadManager::LoadStoredItems() {
    // Packed uploads take the first keys and queue at once, in stored
    // order; uploads still to be packed come back as new rows above them.
    for (const UploadFileRecord& stored : m_storedRecords) {
        AddStoredRecord(stored);
    }
    for (const UploadPackItem& stored : m_storedItems) {
        // Uploads still to be packed are posted to this window instead of added now. They go
        // through the same WM_MRDK_UPLOAD_ITEM_ADDED path as a page submission, after the packed
        // rows have taken their keys.
        PostPayload(m_hWnd, WM_MRDK_UPLOAD_ITEM_ADDED, std::make_unique<UploadPackItem>(stored), 1);
    }
    // Both stored lists are emptied, so a later call lists nothing again.
    m_storedItems.clear();
    m_storedRecords.clear();
    ShowListOrEmpty();
}

// A stored packed upload gets no item and no PackJob. Its task takes the record under the new key,
// and the row stays kRowPacking until the self-posted ZIP_READY queues it like a freshly packed
// zip.
void UploadManager::AddStoredRecord(const UploadFileRecord& stored) {
    UploadRow row;
    row.key = m_nextKey;
    row.control = AddRowControl(stored.title, stored.description);
    upload_row::SetProgress(row.control, static_cast<int>(stored.progress));
    UploadFileRecord record = stored;
    record.key = m_nextKey;
    row.task = std::make_unique<UploadTask>(m_hWnd, std::move(record));
    m_rows.push_back(std::move(row));
    win::PostMessageW(m_hWnd, WM_MRDK_UPLOAD_ZIP_READY, 0, m_nextKey);
    ++m_nextKey;
}

void UploadManager::AddUploadItem(std::unique_ptr<UploadPackItem> item, bool from_store) {
    if (!item) {
        return;
    }
    // KeyOf gives nothing for an item without a service id. The same key on a row's task record
    // means the upload is already listed.
    const std::optional<UploadKey> id = KeyOf(*item);
    const bool listed = id && std::any_of(m_rows.begin(), m_rows.end(), [&](const UploadRow& row) {
                            return row.task && KeyOf(row.task->Record()) == id;
                        });
    // Two rows of one upload would pack into one zip.
    if (!id || listed) {
        LogError(GetLogger(L"MirelDesk"), L"upload %ls refused: %ls", Wide(item->serviceId).c_str(),
                 id ? L"already listed" : L"no service id");
        return;
    }
    UploadRow row;
    row.key = m_nextKey;
    row.control = AddRowControl(item->title, item->description);
    upload_row::SetText(upload_row::Sub(row.control, upload_row::kInformation),
                        upload_row::kWaiting);
    // The key is set before saving, so the stored entry carries the row's key.
    item->key = m_nextKey;
    // An item from the store is already stored and is not saved again.
    if (!from_store) {
        SaveUploadListItem(m_listPath, *item);
    }
    // The PackJob is made while the unique_ptr still holds the item; the next line moves it into
    // the shared row item.
    row.pack = std::make_unique<PackJob>(*item, m_hWnd);
    row.item = std::shared_ptr<const UploadPackItem>(std::move(item));
    row.task = std::make_unique<UploadTask>(m_hWnd, RecordOfPackItem(row.item));
    m_rows.push_back(std::move(row));
    // Stored items do not report the count, so the main window only hears of new submissions.
    if (!from_store) {
        ReportCount();
    }
    ++m_nextKey;
    ShowListOrEmpty();
}

// Start and resume are hidden first. TakeOrWait either gives the row one of the three slots or
// queues its key; with three running, a fourth row shows the wait button.
bool UploadManager::StartOrWait(UploadRow& row) {
    using namespace upload_row;
    CControlUI* item = row.control;
    SetVisible(Sub(item, kStartButton), false);
    SetVisible(Sub(item, kResumeButton), false);
    if (!m_slots.TakeOrWait(row.key)) {
        row.state = kRowWaiting;
        SetVisible(Sub(item, kStopButton), false);
        SetVisible(Sub(item, kWaitButton), true);
        return false;
    }
    row.task->StartTransfer();
    row.state = kRowUploading;
    SetVisible(Sub(item, kWaitButton), false);
    SetVisible(Sub(item, kStopButton), true);
    return true;
}

void UploadManager::OnZipReady(int key) {
    UploadRow* row = FindRow(key);
    // A ready report only moves a row that is packing or whose packing failed. For any other state
    // or an unknown key, only the list's visibility is refreshed.
    if (row && row->task && (row->state == kRowPacking || row->state == kRowPackFailed)) {
        const bool started = StartOrWait(*row);
        if (const std::optional<UploadKey> id = KeyOf(row->task->Record())) {
            UpdateUploadListItem(m_listPath, *id, started ? kStoredStarted : kStoredWaiting, 0);
        }
    }
    ShowListOrEmpty();
}

// The given button is hidden, resume is shown and the information label turns red with the failure
// time. Only while the window is hidden is a notice of the title and description, cut to 255
// characters, pushed to m_Notices.
void UploadManager::ShowFailure(UploadRow& row, const wchar_t* hide_button) {
    upload_row::SetVisible(upload_row::Sub(row.control, hide_button), false);
    upload_row::SetVisible(upload_row::Sub(row.control, upload_row::kResumeButton), true);
    CControlUI* information = upload_row::Sub(row.control, upload_row::kInformation);
    upload_row::SetText(information, FailureText());
    upload_row::SetTextColour(information, kFailureColour);
    if (!m_bShown && row.task) {
        const UploadFileRecord& record = row.task->Record();
        std::wstring notice = Wide(record.title) + L"(" + Wide(record.description) + L")";
        notice.resize(std::min(notice.size(), kNoticeLength));
        if (m_Notices)
            m_Notices->PushLocalNotice(1, notice);
    }
}

void UploadManager::OnZipFailed(int key, int why) {
    UploadRow* row = FindRow(key);
    // Only a packing row can fail its packing; a late report for any other state is ignored.
    if (!row || row->state != kRowPacking) {
        return;
    }
    ShowFailure(*row, upload_row::kWaitButton);
    row->state = kRowPackFailed;
    // Only a source that cannot be read gets the busy prompt; other packing failures show the
    // row's failure alone.
    if (why == kPackSourceUnavailable) {
        ShowPrompt(kFileBusy, false);
    }
}

void UploadManager::OnUploadProgress(int key, int percent) {
    UploadRow* row = FindRow(key);
    if (!row || !row->task) {
        return;
    }
    upload_row::SetProgress(row->control, percent);
    // The progress kept in the record decides in SaveRowState whether the upload is stored as
    // started (above 0) or waiting.
    row->task->Record().progress = percent;
}

void UploadManager::OnFtpDone(int key) {
    UploadRow* row = FindRow(key);
    if (!row || !row->task || row->state != kRowUploading) {
        return;
    }
    // The row keeps kRowUploading and its slot while the service unzips. The slot is only freed
    // when RemoveRow runs after OnUnzipDone.
    if (const std::optional<UploadKey> id = KeyOf(row->task->Record())) {
        RequestServerUnzip(id->serviceId, id->microCourse, key, m_hWnd, &m_workers);
    }
}

void UploadManager::OnTransferFailed(int key) {
    UploadRow* row = FindRow(key);
    // Only a row that holds a slot frees it. The queue advances even when the row is gone or in
    // another state.
    if (row && row->state == kRowUploading) {
        ShowFailure(*row, upload_row::kStopButton);
        row->state = kRowFailed;
        m_slots.Release(key);
    }
    AdvanceQueue();
}

void UploadManager::OnRateText(int key, const std::string& text) {
    upload_row::SetText(RowControl(key, upload_row::kInformation), Wide(text));
}

void UploadManager::OnUnzipDone(int key) {
    // Done on the service, whatever the row shows meanwhile.
    if (FindRow(key)) {
        RemoveRow(key);
        ReportCount();
    }
    AdvanceQueue();
}

// Each call starts at most one waiting row. A key whose row is gone or has no task gets its slot
// back at once.
void UploadManager::AdvanceQueue() {
    const std::optional<int> next = m_slots.Advance();
    if (!next) {
        return;
    }
    UploadRow* row = FindRow(*next);
    if (!row || !row->task) {
        m_slots.Release(*next);
        return;
    }
    row->task->StartTransfer();
    row->state = kRowUploading;
    upload_row::SetVisible(upload_row::Sub(row->control, upload_row::kWaitButton), false);
    upload_row::SetVisible(upload_row::Sub(row->control, upload_row::kStopButton), true);
}

void UploadManager::RemoveRow(int key) {
    auto at = std::find_if(m_rows.begin(), m_rows.end(),
                           [key](const UploadRow& row) { return row.key == key; });
    if (at == m_rows.end()) {
        return;
    }
    // The slot is released before the row goes, so the AdvanceQueue that follows can hand it on.
    m_slots.Release(key);
    std::string zip;
    if (at->task) {
        zip = at->task->Record().localZipPath;
        if (const std::optional<UploadKey> id = KeyOf(at->task->Record())) {
            DeleteUploadListItem(m_listPath, *id);
        }
    }
    // The zip goes once the packing and the transfer have stopped.
    RemoveUploadZip(zip, key, std::move(at->pack), std::move(at->task), &m_workers);
    if (m_pList && at->control) {
        m_pList->Remove(at->control);
    }
    // Erasing invalidates every UploadRow pointer taken from FindRow before this call.
    m_rows.erase(at);
    ShowListOrEmpty();
}

void UploadManager::ShowListOrEmpty() {
    // Exactly one of the list and the empty placeholder m_pClear is visible.
    const bool listing = !m_rows.empty();
    upload_row::SetVisible(m_pList, listing);
    upload_row::SetVisible(m_pClear, !listing);
}

void UploadManager::ReportCount() {
    const int rows = static_cast<int>(m_rows.size());
    m_UploadItemCount = rows;
    // The row count goes to the main window as the wParam of WM_MRDK_UPLOAD_COMPLETED, and it
    // becomes the count UploadItemCount gives.
    win::PostMessageW(m_hMainWindow, WM_MRDK_UPLOAD_COMPLETED, static_cast<WPARAM>(rows), 0);
}

void UploadManager::SaveRowState(const UploadRow& row) {
    // A row still to be packed keeps the entry it was added with, file list
    // and all; a packed one is never stored to be packed again.
    if (!row.task || row.state == kRowPacking || row.state == kRowPackFailed) {
        return;
    }
    const UploadFileRecord& record = row.task->Record();
    SaveUploadRecord(m_listPath, record, record.progress > 0 ? kStoredStarted : kStoredWaiting);
}
