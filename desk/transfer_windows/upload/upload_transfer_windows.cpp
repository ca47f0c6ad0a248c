#include "desk/transfer_windows/upload/upload_transfer_windows.h"

#include "desk/transfer_windows/upload/upload_manager.h"

void TransferWindowsWithUploads::CloseUploadWindow() {
    ::CloseUploadWindow();
}

void TransferWindowsWithUploads::ShowUploadManager(win::HWND parent, bool create, bool show) {
    ::ShowUploadManager(parent, create, show);
}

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
