#pragma once

// The main window's transfer collaborator: the download task list loaded
// at start from the user's store, the pages' downloads handed to the
// download routes, and the download manager window. The upload parts are
// TransferWindowsWithUploads' (desk/transfer/upload_wnd), built on this.

#include <string>

#include "desk/mainwnd/collaborators.h"

class DownloadTransferWindows : public TransferWindows {
public:
    // The store is the user's (DownloadListFilePath), whatever folder the
    // main window names: the program folder is not the user's to write.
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
    void DownloadObject(const std::wstring& url, const std::wstring& name) override;
};
