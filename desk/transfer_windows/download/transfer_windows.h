#pragma once

// The main window's transfer collaborator: the download task list loaded
// at start from the user's store, the pages' downloads handed to the
// download routes, and the download manager window, which it owns. The
// upload parts are TransferWindowsWithUploads' (desk/transfer_windows/upload),
// built on this.

#include <memory>
#include <string>
#include <thread>

#include "desk/shell/collaborators.h"

class DownloadManager;
class VideoWindowKeeper;

class DownloadTransferWindows : public TransferWindows {
public:
    // `notices` (borrowed, may be null, kept for the whole run) tells the
    // member of a failed transfer; `video` (the same) keeps the video
    // pop-up, over which a page's Save dialog stays while it is on show.
    explicit DownloadTransferWindows(MessagePopups* notices = nullptr,
                                     const VideoWindowKeeper* video = nullptr);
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
    void DownloadObject(const std::wstring& url, const std::wstring& name) override;

private:
    MessagePopups* m_Notices = nullptr;
    const VideoWindowKeeper* m_Video = nullptr;
    std::unique_ptr<DownloadManager> m_DownloadManager;
    MainWindowRef frame_;
    std::thread loader_;
};
