#include "desk/transfer/upload/upload_task.h"
#include "desk/browser/posted_payload.h"

#include <memory>
#include <utility>

#include "desk/browser/mrdk_messages.h"
#include "platform/win/ui/window.h"

namespace {

constexpr char kCalculatingText[] = "正在计算剩余时间...";

}  // namespace

void FTPTranslateCallback::OnProgress(int percent) {
    // One message per percent: a message per block would flood the window.
    if (percent == lastPercent_) {
        return;
    }
    lastPercent_ = percent;
    win::PostMessageW(window_, WM_MRDK_UPLOAD_PROGRESS, static_cast<win::WPARAM>(percent), key_);
}

void FTPTranslateCallback::OnFinished(int result) {
    if (result == kFtpUploadDone) {
        win::PostMessageW(window_, WM_MRDK_UPLOAD_FTP_DONE, 0, key_);
    } else if (result == kFtpUploadFailed) {
        win::PostMessageW(window_, WM_MRDK_UPLOAD_FTP_FAILED, 0, key_);
    }
}

void FTPTranslateCallback::OnRateText(std::string text) {
    PostPayload(window_, WM_MRDK_UPLOAD_TIME_TEXT,
                std::make_unique<std::string>(text.empty() ? kCalculatingText : std::move(text)),
                key_);
}

UploadTask::UploadTask(win::HWND owner, UploadFileRecord record, FtpAccount account)
    : record_(std::move(record)), callback_(owner, record_.key), transfer_(std::move(account)) {
    transfer_.SetListener(&callback_);
}

UploadTask::~UploadTask() = default;

void UploadTask::StartTransfer() {
    transfer_.Start(record_.localZipPath, record_.ftpName);
    started_ = true;
}

bool UploadTask::Suspend() {
    if (!started_) {
        return false;
    }
    transfer_.Pause();
    started_ = false;
    return true;
}

void UploadTask::WaitForTransfer() {
    transfer_.Wait();
}
