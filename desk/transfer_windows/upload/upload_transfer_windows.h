#pragma once

// The main window's transfer collaborator with both windows: the downloads
// of DownloadTransferWindows, and the upload window with the pages' upload
// messages.

#include <string>

#include "desk/transfer_windows/download/transfer_windows.h"
#include "desk/transfer_windows/upload/upload_pages.h"

class TransferWindowsWithUploads : public DownloadTransferWindows {
public:
    // The main window goes: the upload window saves its rows and goes too.
    void CloseUploadWindow() override;
    // Made once, hidden, at the first sign-in (`create`); shown by the
    // page's "uploadManager" (`show`).
    void ShowUploadManager(win::HWND parent, bool create, bool show) override;
    void SetMainClient(WebClient* client) override { pages_.SetMainClient(client); }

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

private:
    UploadPages pages_;
};
