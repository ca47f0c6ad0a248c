#pragma once

// The main window's transfer collaborator: the download task list loaded
// at start from the user's store, the pages' downloads handed to the
// download routes, and the download manager window, which it owns. The
// upload parts are TransferWindowsWithUploads' (desk/transfer_windows/upload),
// built on this.

#include <memory>
#include <string>
#include <thread>

#include "desk/shell/message_popups_role.h"
#include "desk/shell/transfer_windows_role.h"
#include "desk/transfer_windows/download/download_prompt_windows.h"

class DownloadList;
class DownloadManager;
class ModalTurns;
class UserSettings;
class VideoWindowKeeper;

class DownloadTransferWindows : public TransferWindows {
public:
    // `downloads` (borrowed) is the task list, which outlives every task it
    // started (download_list.h); `turns` (borrowed, kept for the whole run)
    // is the program's registry of the modal windows open now, where the
    // prompts and dialogs take their turn; `notices` (borrowed, may be null, kept for
    // the whole run) tells the member of a failed transfer; `video` (the
    // same) keeps the video pop-up, over which a page's Save dialog stays
    // while it is on show; `settings` (the same) gives the download folder
    // (none without it).
    DownloadTransferWindows(DownloadList& downloads, ModalTurns& turns,
                            MessagePopups* notices = nullptr,
                            const VideoWindowKeeper* video = nullptr,
                            const UserSettings* settings = nullptr);
    DownloadTransferWindows(const DownloadTransferWindows&) = delete;
    DownloadTransferWindows& operator=(const DownloadTransferWindows&) = delete;
    // Waits for the store's loader.
    ~DownloadTransferWindows() override;

    // The download manager, made on first use (owned by `parent`) and kept;
    // shown with activation.
    void ShowDownloadManager(win::HWND parent);
    // The tray menu's "download": as ShowDownloadManager, but a manager that
    // shows already is left as it is.
    void ShowDownloadsFromTray(win::HWND parent);
    // The program's end: the manager and its window go.
    void CloseDownloadManager();
    // The manager, null before its first use.
    DownloadManager* Downloads() const { return m_DownloadManager.get(); }
    MessagePopups* Notices() const { return m_Notices; }
    ModalTurns& Turns() const { return m_Turns; }
    DownloadList* DownloadTasks() override { return &m_Downloads; }
    DownloadPrompter* DownloadPrompts() override { return &m_Prompts; }
    // The last prompt the routes showed (for the log's readers and tests).
    std::wstring LastDownloadPrompt() const { return m_Prompts.LastPrompt(); }

    // The store is the user's (DownloadListFilePath), whatever folder the
    // main window names: the program folder is not the user's to write.
    // It loads on a thread of its own while the windows are made; that
    // thread holds the list's lock from before this returns until the list
    // is whole, so whatever needs the list (a new download, the download
    // manager) waits for it, and a long download history never holds up
    // the main window.
    void LoadDownloadList(const std::wstring& list_path) override;

    // Without the upload window these do nothing.
    void CloseUploadWindow() override {}
    void ShowUploadManager(win::HWND, bool, bool) override {}
    void SelectVideoFile(const std::string&) override {}
    void SelectExerciseFile(const std::string&) override {}
    void RemoveExerciseFile(int) override {}
    void SubmitVideo(int, const std::wstring&, const std::wstring&, const std::wstring&) override {}
    void CancelAddVideo() override {}
    void SelectCoursewareFile(const std::string&) override {}
    void SubmitCourseware(int, const std::wstring&, const std::wstring&,
                          const std::wstring&) override {}

    // "downloadObject": the page's download through Grablet.
    void AttachMainWindow(MainWindowHost& frame) override;
    void DownloadObject(const std::wstring& url, const std::wstring& name,
                        DownloadCause cause) override;
    // The pages' rows of the transfers (transfer_page_rows.h).
    void RouteMessages(MessageRoutes& routes, MainWindowHost& window) override;

private:
    DownloadList& m_Downloads;
    ModalTurns& m_Turns;
    DownloadPromptWindows m_Prompts;
    MessagePopups* m_Notices = nullptr;
    const VideoWindowKeeper* m_Video = nullptr;
    const UserSettings* m_Settings = nullptr;
    std::unique_ptr<DownloadManager> m_DownloadManager;
    MainWindowRef frame_;
    std::thread loader_;
};
