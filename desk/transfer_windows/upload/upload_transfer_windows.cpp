/*
 * Extends the download transfer collaborator with an upload manager it owns, and forwards the
 * pages' upload requests to its UploadPages member. AttachMainWindow runs the base attach first,
 * then listens to the main window's account at the views stage. The first sign-in that finds no
 * manager creates one hidden through ShowUploadManager. The pages reach the upload window only
 * through a callback that reads UploadWindowHandle, so they get a null handle before creation and
 * after CloseUploadWindow destroys the manager.
 */
#include "desk/transfer_windows/upload/upload_transfer_windows.h"

#include "common/logger/logger.h"
#include "desk/transfer/upload/upload_store.h"
#include "desk/transfer_windows/upload/upload_manager.h"
#include "platform/win/ui/window.h"

TransferWindowsWithUploads::TransferWindowsWithUploads(DownloadList& downloads, ModalTurns& turns,
                                                       MessagePopups* notices,
                                                       const VideoWindowKeeper* video,
                                                       const UserSettings* settings)
    : DownloadTransferWindows(downloads, turns, notices, video, settings) {}

TransferWindowsWithUploads::~TransferWindowsWithUploads() = default;

// Null until the first sign-in has made the manager, and again once CloseUploadWindow has dropped
// it.
win::HWND TransferWindowsWithUploads::UploadWindowHandle() const {
    return m_UploadManager ? m_UploadManager->GetHWND() : nullptr;
}

int TransferWindowsWithUploads::UploadItemCount() const {
    return m_UploadManager ? m_UploadManager->UploadItemCount() : 0;
}

void TransferWindowsWithUploads::CloseUploadWindow() {
    // Destroys the manager, so UploadWindowHandle returns null and UploadItemCount returns zero; a
    // later sign-in seen by the watch would make a fresh one.
    m_UploadManager.reset();
}

void TransferWindowsWithUploads::AttachMainWindow(MainWindowHost& frame) {
    DownloadTransferWindows::AttachMainWindow(frame);
    // The lambda captures this reference rather than `frame` and checks Get for null, so a sign-in
    // arriving after the main window has gone makes nothing.
    const MainWindowRef window(frame);
    // The upload window is the member's view: made once the state is theirs.
    m_SignInWatch =
        frame.Account().Listen(SessionStage::kViews, [this, window](SessionChange change) {
            MainWindowHost* main = window.Get();
            // The `!m_UploadManager` test keeps a second sign-in, or one after a failed creation
            // that kept the object, from making another manager.
            if (change == SessionChange::kSignedIn && main && !m_UploadManager) {
                ShowUploadManager(main->GetHWND(), true, false);
            }
        });
}

void TransferWindowsWithUploads::ShowUploadManager(win::HWND parent, bool create, bool show) {
    // `show` alone never creates, so the page's request before any sign-in falls through to the
    // null check below and does nothing.
    if (create && !m_UploadManager) {
        m_UploadManager = std::make_unique<UploadManager>(parent, UploadListFilePath(), Notices());
    }
    if (!m_UploadManager) {
        return;
    }
    // On failure the manager object stays, so later calls with `show` fail the IsWindow test
    // instead of showing nothing.
    if (create && !m_UploadManager->CreateHidden(parent)) {
        LogError(GetLogger(L"MirelDesk"), L"the upload window could not be created");
        return;
    }
    if (show && win::IsWindow(m_UploadManager->GetHWND())) {
        m_UploadManager->Show();
    }
}

// The page-facing calls below only forward to pages_, which finds the upload window through the
// handle callback.
void TransferWindowsWithUploads::SelectVideoFile(const std::string& page) {
    pages_.Select(UploadFileKind::kVideo, page);
}

void TransferWindowsWithUploads::SelectExerciseFile(const std::string& page) {
    pages_.Select(UploadFileKind::kExercise, page);
}

void TransferWindowsWithUploads::RemoveExerciseFile(int key) {
    pages_.RemoveExercise(key);
}

void TransferWindowsWithUploads::SubmitVideo(int id, const std::wstring& title,
                                             const std::wstring& description,
                                             const std::wstring& folder) {
    pages_.SubmitVideo(id, title, description, folder);
}

void TransferWindowsWithUploads::CancelAddVideo() {
    pages_.CancelVideo();
}

void TransferWindowsWithUploads::SelectCoursewareFile(const std::string& page) {
    pages_.Select(UploadFileKind::kCourseware, page);
}

void TransferWindowsWithUploads::SubmitCourseware(int id, const std::wstring& title,
                                                  const std::wstring& description,
                                                  const std::wstring& folder) {
    pages_.SubmitCourseware(id, title, description, folder);
}
