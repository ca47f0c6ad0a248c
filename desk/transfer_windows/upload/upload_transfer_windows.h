#pragma once

// The main window's transfer collaborator with both windows: the downloads
// of DownloadTransferWindows, and the upload window, which it owns, with the
// pages' upload messages.

#include <memory>
#include <string>

#include "desk/transfer_windows/download/transfer_windows.h"
#include "desk/transfer_windows/upload/upload_pages.h"

class UploadManager;

class TransferWindowsWithUploads : public DownloadTransferWindows {
public:
    TransferWindowsWithUploads(DownloadList& downloads, ModalTurns& turns,
                               MessagePopups* notices = nullptr,
                               const VideoWindowKeeper* video = nullptr,
                               const UserSettings* settings = nullptr);
    ~TransferWindowsWithUploads() override;

    // The main window, and its session: the upload window is made, hidden,
    // at the first sign-in.
    void AttachMainWindow(MainWindowHost& frame) override;
    // The main window goes: the upload window saves its rows and goes too.
    void CloseUploadWindow() override;
    // Made once, hidden, at the first sign-in (`create`); shown by the
    // page's "uploadManager" (`show`).
    void ShowUploadManager(win::HWND parent, bool create, bool show) override;
    void SetMainClient(WebClient* client) override { pages_.SetMainClient(client); }
    int UploadItemCount() const override;

    void SelectVideoFile(const std::string& page) override;
    void SelectExerciseFile(const std::string& page) override;
    void RemoveExerciseFile(int key) override;
    void SubmitVideo(int id, const std::wstring& title, const std::wstring& description,
                     const std::wstring& folder) override;
    void CancelAddVideo() override;
    void SelectCoursewareFile(const std::string& page) override;
    void SubmitCourseware(int id, const std::wstring& title, const std::wstring& description,
                          const std::wstring& folder) override;

    const UploadPages& Pages() const { return pages_; }
    // The upload manager and its window (the target of the pages'
    // submissions); null before the first sign-in and after the close.
    UploadManager* Uploads() const { return m_UploadManager.get(); }
    win::HWND UploadWindowHandle() const;

private:
    std::unique_ptr<UploadManager> m_UploadManager;
    Session::Subscription m_SignInWatch;
    UploadPages pages_{Turns(), [this] { return UploadWindowHandle(); }};
};
