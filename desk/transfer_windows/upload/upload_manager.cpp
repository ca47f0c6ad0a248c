/*
 * Runs the upload manager window and routes the results of background packing, transfer and delete
 * work back to the rows they concern. The constructor loads the stored upload list and clears an
 * earlier run's leftovers. CreateHidden then builds the window hidden and turns the stored items
 * into rows. The workers post messages whose lParam names a row key; OnUploadMessage dispatches
 * them, and transfer reports are dropped unless they come from the row's current run. The
 * destructor saves each row's state, then stops every thread in two phases.
 */
#include "desk/transfer_windows/upload/upload_manager.h"
#include "desk/core/posted/posted_payload.h"

#include <utility>

#include "common/logger/logger.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/transfer/upload/upload_pipeline.h"
#include "desk/transfer/upload/upload_store.h"
#include "desk/ui/find_controls.h"
#include "desk/ui/screen_centre.h"

using namespace DuiLib;

namespace {

constexpr DWORD kManagerStyle =
    win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU | win::WS_CLIPSIBLINGS | win::WS_CLIPCHILDREN;

}  // namespace

UploadManager::UploadManager(HWND main_window, std::wstring list_path, MessagePopups* notices)
    : FramelessWindow(L"UploadFrame.xml", MinimisedActivation::kDefaultAnswers),
      m_hMainWindow(main_window),
      m_listPath(std::move(list_path)),
      m_Notices(notices) {
    LoadUploadList(m_listPath, &m_storedItems, &m_storedRecords);
    // Nothing of this run packs or removes yet: every part file or moved
    // zip there is an earlier run's.
    RemoveUploadLeftovers();
    // The count covers stored items and stored records together, before any row exists.
    m_UploadItemCount = static_cast<int>(m_storedItems.size() + m_storedRecords.size());
}

UploadManager::~UploadManager() {
    for (const UploadRow& row : m_rows) {
        // States are saved while every task still exists; the tasks are suspended and destroyed
        // only after this.
        SaveRowState(row);
    }
    // Every thread is asked to end before any is waited for, so the waits
    // overlap; none waits on the network (the transfers and requests watch
    // their stop), so the program's exit is not held up by a silent server.
    for (UploadRow& row : m_rows) {
        if (row.pack) {
            row.pack->RequestCancel();
        }
        if (row.task) {
            row.task->Suspend();
        }
    }
    // RequestStop only signals; Stop, which waits, comes after the rows' threads have been
    // released.
    m_workers.RequestStop();
    // The threads go before the rows they report on.
    for (UploadRow& row : m_rows) {
        row.pack.reset();
        row.task.reset();
    }
    m_workers.Stop();
    if (win::IsWindow(m_hWnd)) {
        win::DestroyWindow(m_hWnd);
    }
}

LPCTSTR UploadManager::GetWindowClassName() const {
    return L"FTPUploadWnd";
}

bool UploadManager::CreateHidden(HWND parent) {
    // Calling it again is harmless: an existing window is kept and reported as created.
    if (win::IsWindow(m_hWnd)) {
        return true;
    }
    if (!Create(parent, L"上传管理器", kManagerStyle, 0, 0, 0, 600, 320)) {
        return false;
    }
    const POINT at = ScreenCentredOrigin(m_hWnd);
    // SWP_HIDEWINDOW and SWP_NOACTIVATE place the window centred without showing it or taking
    // focus from the main window.
    win::SetWindowPos(
        m_hWnd, nullptr, at.x, at.y, 0, 0,
        win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE | win::SWP_HIDEWINDOW);
    // Stored items are loaded only after the window and its skin exist.
    LoadStoredItems();
    return true;
}

void UploadManager::Show() {
    ShowWindow(true, true);
    m_bShown = true;
}

void UploadManager::Hide() {
    m_bShown = false;
    ShowWindow(false, false);
}

void UploadManager::OnSkinBuilt() {
    CControlUI* list = nullptr;
    FindControls(m_pm, {{L"Uploadclosebtn", &m_pCloseBtn},
                        {L"UploadNOCompleteList", &list},
                        {L"VerticalLayoutClear", &m_pClear}});
    // m_pList stays null if the found control is not a CListUI.
    m_pList = dynamic_cast<CListUI*>(list);
    if (m_storedItems.empty() && m_storedRecords.empty()) {
        ShowListOrEmpty();
    }
}

void UploadManager::OnWindowGone() {
    for (UploadRow& row : m_rows) {
        // The controls died with the window; clearing the pointers keeps later handlers from
        // touching freed controls.
        row.control = nullptr;
    }
    m_pCloseBtn = m_pClear = nullptr;
    m_pList = nullptr;
    m_bShown = false;
}

void UploadManager::OnDesktopClose() {
    Hide();
}

bool UploadManager::OnWindowMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    *result = 0;
    return OnUploadMessage(uMsg, wParam, lParam);
}

bool UploadManager::OnUploadMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    // For most messages lParam is the row key, but for WM_MRDK_UPLOAD_ITEM_ADDED a value of 1 is a
    // flag instead.
    const int key = static_cast<int>(lParam);
    switch (uMsg) {
        case WM_MRDK_UPLOAD_ITEM_ADDED:
            // TakePayload takes ownership of the posted object; the message is still consumed when
            // nothing is taken.
            if (auto item = TakePayload<UploadPackItem>(wParam)) {
                AddUploadItem(std::move(item), lParam == 1);
            }
            return true;
        case WM_MRDK_UPLOAD_ZIP_READY:
            OnZipReady(key);
            return true;
        case WM_MRDK_UPLOAD_ZIP_FAILED:
            OnZipFailed(key, static_cast<int>(wParam));
            return true;
        case WM_MRDK_UPLOAD_PROGRESS:
        case WM_MRDK_UPLOAD_FTP_DONE:
        case WM_MRDK_UPLOAD_FTP_FAILED:
        case WM_MRDK_UPLOAD_TIME_TEXT:
            OnTransferReport(uMsg, wParam, lParam);
            return true;
        case WM_MRDK_UPLOAD_UNZIP_FAILED:
            OnTransferFailed(key);
            return true;
        case WM_MRDK_UPLOAD_UNZIP_DONE:
            OnUnzipDone(key);
            return true;
        case WM_MRDK_UPLOAD_DELETE_DONE:
        case WM_MRDK_UPLOAD_DELETE_FAILED:
            OnDeleteAnswer(key, uMsg == WM_MRDK_UPLOAD_DELETE_DONE);
            return true;
        default:
            return false;
    }
}

void UploadManager::OnTransferReport(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    std::unique_ptr<std::string> text;
    // The string is taken before the row check, so the posted payload is freed on every path,
    // stale reports included.
    if (uMsg == WM_MRDK_UPLOAD_TIME_TEXT && !(text = TakePayload<std::string>(wParam))) {
        return;
    }
    // lParam carries both the row key and the run number, split by UploadReportKey and
    // UploadReportRun.
    const int key = UploadReportKey(lParam);
    const UploadRow* row = FindRow(key);
    // A run that was stopped (paused, started again) may still have had a
    // report on its way: only the row's latest run speaks for it.
    if (!row || !row->task || row->task->Run() != UploadReportRun(lParam)) {
        return;
    }
    switch (uMsg) {
        case WM_MRDK_UPLOAD_PROGRESS:
            OnUploadProgress(key, static_cast<int>(wParam));
            break;
        case WM_MRDK_UPLOAD_FTP_DONE:
            OnFtpDone(key);
            break;
        case WM_MRDK_UPLOAD_FTP_FAILED:
            OnTransferFailed(key);
            break;
        default:
            // Only WM_MRDK_UPLOAD_TIME_TEXT reaches the default, and for it text was checked
            // non-null above.
            OnRateText(key, *text);
            break;
    }
}
