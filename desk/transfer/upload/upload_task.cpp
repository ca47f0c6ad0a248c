/*
 * Turns FTP progress, completion and rate reports into messages posted to the owning window. Each
 * message's lParam carries the row key in the low 32 bits and the run number in the high 32 bits.
 * UploadTask increments its run before every start, so reports from an earlier run can be
 * recognised by comparing UploadReportRun with Run().
 */
#include "desk/transfer/upload/upload_task.h"
#include "desk/core/posted/posted_payload.h"

#include <memory>
#include <utility>

#include "desk/core/posted/mrdk_messages.h"
#include "platform/win/ui/window.h"

namespace {

// Sent instead of an empty rate text.
constexpr char kCalculatingText[] = "正在计算剩余时间...";

// Packing two 32-bit values needs a 64-bit LPARAM.
static_assert(sizeof(win::LPARAM) >= 8, "a report's lParam carries the key and the run");

}  // namespace

// Example: key 5, run 2 gives 0x0000000200000005. The key goes through uint32_t, so a negative key
// such as -1 round-trips through UploadReportKey.
win::LPARAM UploadReportParam(int key, uint32_t run) {
    return static_cast<win::LPARAM>((static_cast<uint64_t>(run) << 32) |
                                    static_cast<uint32_t>(key));
}

int UploadReportKey(win::LPARAM param) {
    return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(param)));
}

uint32_t UploadReportRun(win::LPARAM param) {
    return static_cast<uint32_t>(static_cast<uint64_t>(param) >> 32);
}

// Each run gets a fresh callback, so the duplicate check applies only within a run.
void FTPTranslateCallback::OnProgress(int percent) {
    // One message per percent: a message per block would flood the window.
    if (percent == lastPercent_) {
        return;
    }
    lastPercent_ = percent;
    win::PostMessageW(window_, WM_MRDK_UPLOAD_PROGRESS, static_cast<win::WPARAM>(percent), param_);
}

// Results other than done or failed post nothing.
void FTPTranslateCallback::OnFinished(int result) {
    if (result == kFtpUploadDone) {
        win::PostMessageW(window_, WM_MRDK_UPLOAD_FTP_DONE, 0, param_);
    } else if (result == kFtpUploadFailed) {
        win::PostMessageW(window_, WM_MRDK_UPLOAD_FTP_FAILED, 0, param_);
    }
}

void FTPTranslateCallback::OnRateText(std::string text) {
    PostPayload(window_, WM_MRDK_UPLOAD_TIME_TEXT,
                std::make_unique<std::string>(text.empty() ? kCalculatingText : std::move(text)),
                param_);
}

// transfer_ is declared last, so it is destroyed before record_ and owner_.
UploadTask::UploadTask(win::HWND owner, UploadFileRecord record, FtpAccount account)
    : record_(std::move(record)), owner_(owner), transfer_(std::move(account)) {}

UploadTask::~UploadTask() = default;

// The run is incremented before the callback is built, so every report from this start carries the
// new number.
void UploadTask::StartTransfer() {
    ++run_;
    transfer_.Start(record_.localZipPath, record_.ftpName,
                    std::make_shared<FTPTranslateCallback>(owner_, record_.key, run_));
    started_ = true;
}

// A second call without a new start returns false and does not pause again.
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
