#pragma once

// The downloads and uploads as the main window and the pages' rows call
// them. desk/transfer_windows implements it.

#include <string>

#include "desk/browser/client_transfers.h"
#include "desk/shell/main_window_host.h"
#include "desk/shell/message_routes.h"
#include "desk/transfer/download_queue.h"
#include "platform/win/ui/types.h"

class DownloadList;
class DownloadPrompter;
class WebClient;

// Downloads and uploads: their lists and windows, and what the pages ask of
// them.
class TransferWindows : public ClientTransfers {
public:
    virtual ~TransferWindows() = default;
    // Loads the user's download store (desk/transfer: DownloadListFilePath)
    // into the download task list.
    virtual void LoadDownloadList(const std::wstring& list_path) = 0;
    // The main window that owns the downloads the pages ask for and names
    // their folder, until its Lifetime() ends.
    virtual void AttachMainWindow(MainWindowHost& frame) { (void)frame; }
    // The main window goes: the upload window saves its list and goes too.
    virtual void CloseUploadWindow() = 0;
    // The upload window: made with `create`, shown with `show`.
    virtual void ShowUploadManager(win::HWND parent, bool create, bool show) = 0;
    // The main window's browser client, given when the main browser is made
    // and withdrawn (null) when the window goes: the upload pages' prompts
    // and the tutoring section's page.
    virtual void SetMainClient(WebClient* client) { (void)client; }
    // The download task list and the windows of the download prompts
    // (borrowed, kept for the whole run); null without downloads.
    DownloadList* DownloadTasks() override { return nullptr; }
    DownloadPrompter* DownloadPrompts() override { return nullptr; }
    // The length of the upload window's list; 0 while there is no window.
    int UploadItemCount() const override { return 0; }
    // The pages' file choices, uploads and downloads ("selectVedio",
    // "selectExercise", "removeExerciseFile", "submitAddVedio",
    // "cancelAddVedio", "selectCourseware", "submitAddCourseware",
    // "downloadObject"): texts as the pages sent them (UTF-8), or wide where
    // the upload item and the download take them.
    virtual void SelectVideoFile(const std::string& page) = 0;
    virtual void SelectExerciseFile(const std::string& page) = 0;
    virtual void RemoveExerciseFile(int key) = 0;
    virtual void SubmitVideo(int id, const std::wstring& title, const std::wstring& description,
                             const std::wstring& folder) = 0;
    virtual void CancelAddVideo() = 0;
    virtual void SelectCoursewareFile(const std::string& page) = 0;
    virtual void SubmitCourseware(int id, const std::wstring& title,
                                  const std::wstring& description, const std::wstring& folder) = 0;
    // `cause`: who asks, the user or the page on its own
    // (desk/browser/page_download.h: WhoAsks).
    virtual void DownloadObject(const std::wstring& url, const std::wstring& name,
                                DownloadCause cause) = 0;
    // The pages' rows of these, which the feature adds itself
    // (desk/transfer_windows); none by default.
    virtual void RouteMessages(MessageRoutes& routes, MainWindowHost& window) {
        (void)routes;
        (void)window;
    }
};
