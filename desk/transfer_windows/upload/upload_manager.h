#pragma once

// The upload manager "上传管理器" (UploadFrame.xml): one row per upload
// (uploaditem.xml), newest on top. It owns every upload of the run: it takes
// the pages' submissions (WM_MRDK_UPLOAD_ITEM_ADDED), packs them, starts
// their transfers under the limit of three (UploadSlots), asks the service
// to unzip what was sent, keeps the user's upload store in step and lets
// the user pause, start, retry and delete uploads. There is one for the
// whole run, made hidden at the first sign-in; closing it only hides it and
// the uploads go on. Everything here runs on the UI thread: the pipeline's
// threads only post to it (desk/core/posted/mrdk_messages.h). Minimised,
// the window leaves WM_NCACTIVATE to the default handling.

#include <memory>
#include <string>
#include <vector>

#include "desk/transfer/upload/upload_pipeline.h"
#include "desk/transfer/upload/upload_task.h"
#include "desk/transfer/upload/upload_types.h"
#include "desk/ui/frameless_window.h"
#include "platform/duilib/ui_lib.h"

enum UploadRowState : int {
    kRowPacking = 0,
    kRowUploading = 1,  // holds a transfer slot, also while the service unzips
    kRowPaused = 2,
    kRowWaiting = 3,  // for a transfer slot
    kRowPackFailed = 5,
    kRowFailed = 6,  // the transfer or the unzip
};

struct UploadRow {
    int key = 0;
    UploadRowState state = kRowPacking;
    // The item it was packed from; null for a row of a stored packed upload.
    std::shared_ptr<const UploadPackItem> item;
    std::unique_ptr<UploadTask> task;
    std::unique_ptr<PackJob> pack;          // the running or last packing
    DuiLib::CControlUI* control = nullptr;  // the list element; its user data is the key
    // The service was asked to delete it; the row goes once it agrees.
    bool deleting = false;
};

class MessagePopups;

class UploadManager : public FramelessWindow, public DuiLib::CNotifyPump {
public:
    // `list_path`: the user's upload store, loaded here. `notices`
    // (borrowed, may be null) tells the member of a failed upload while the
    // window does not show.
    UploadManager(DuiLib::HWND main_window, std::wstring list_path,
                  MessagePopups* notices = nullptr);
    // Saves every row's state, stops the packings, transfers and requests
    // and waits for their threads, which end within a fraction of a second
    // whatever the servers do.
    ~UploadManager() override;

    // Creates the window hidden, centred on the screen, and lists the
    // stored uploads.
    bool CreateHidden(DuiLib::HWND parent);
    void Show();
    void Hide();
    bool IsShown() const { return m_bShown; }

    void Notify(DuiLib::TNotifyUI& msg) override;

    const std::vector<UploadRow>& Rows() const { return m_rows; }
    // The length of the list: the stored uploads until the window lists
    // them, then its rows as they change.
    int UploadItemCount() const { return m_UploadItemCount; }
    int Running() const { return m_slots.Running(); }
    // The first row of the key, null when there is none.
    UploadRow* FindRow(int key);
    // A control of the key's row, null without one.
    DuiLib::CControlUI* RowControl(int key, const wchar_t* name);

protected:
    DuiLib::LPCTSTR GetWindowClassName() const override;
    void OnSkinBuilt() override;
    void OnDesktopClose() override;  // hides it; the uploads go on
    // The pipeline's reports.
    bool OnWindowMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                         DuiLib::LRESULT* result) override;
    void OnWindowGone() override;

private:
    bool OnUploadMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam);
    // A transfer's report (progress, done, failed, rate text) of the row's
    // latest run; those of an earlier run are dropped.
    void OnTransferReport(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam);

    // The rows (upload_rows.cpp).
    void LoadStoredItems();
    void AddStoredRecord(const UploadFileRecord& stored);
    void AddUploadItem(std::unique_ptr<UploadPackItem> item, bool from_store);
    DuiLib::CControlUI* AddRowControl(const std::string& title, const std::string& description);
    void OnZipReady(int key);
    void OnZipFailed(int key, int why);
    void OnUploadProgress(int key, int percent);
    void OnFtpDone(int key);
    void OnTransferFailed(int key);
    void OnRateText(int key, const std::string& text);
    void OnUnzipDone(int key);
    void ShowFailure(UploadRow& row, const wchar_t* hide_button);
    // Starts the row's transfer when a slot is free (true), else it waits.
    bool StartOrWait(UploadRow& row);
    void AdvanceQueue();
    void RemoveRow(int key);
    void ShowListOrEmpty();
    void ReportCount();
    void SaveRowState(const UploadRow& row);

    // The buttons (upload_actions.cpp).
    void OnRowButton(DuiLib::CControlUI* sender, const DuiLib::CDuiString& name);
    void Pause(UploadRow& row, DuiLib::CControlUI* button);
    void Start(UploadRow& row, DuiLib::CControlUI* button);
    void Retry(UploadRow& row);
    void Delete(int key);
    void OnDeleteAnswer(int key, bool done);
    // The pause of a started transfer; its slot goes to the next row only
    // through the queue advance.
    void SuspendTranslate(UploadRow& row);
    void ShowPrompt(const wchar_t* text, bool warning);

    DuiLib::HWND m_hMainWindow;
    std::wstring m_listPath;
    MessagePopups* m_Notices = nullptr;
    std::vector<UploadPackItem> m_storedItems;
    std::vector<UploadFileRecord> m_storedRecords;
    std::vector<UploadRow> m_rows;
    UploadSlots m_slots{3};
    int m_nextKey = 0;
    int m_UploadItemCount = 0;
    bool m_bShown = false;
    DuiLib::CControlUI* m_pCloseBtn = nullptr;
    DuiLib::CListUI* m_pList = nullptr;
    DuiLib::CControlUI* m_pClear = nullptr;
    // Last member: the workers are joined before anything they post to goes.
    UploadWorkers m_workers;
};
