#pragma once

// The transfer side of one upload: its record, its FTP transfer task and
// the callback that posts the transfer's reports to the upload window.

#include <memory>

#include "desk/transfer/upload/ftp_uploader.h"
#include "desk/transfer/upload/upload_types.h"
#include "platform/win/ui/types.h"

class UploadTask {
public:
    UploadTask(win::HWND owner, UploadFileRecord record,
               FtpAccount account = UploadAccountFromSettings());
    // Stops the transfer and waits for its thread.
    ~UploadTask();
    UploadTask(const UploadTask&) = delete;
    UploadTask& operator=(const UploadTask&) = delete;

    // Starts (or resumes from what the server holds) the transfer of the
    // record's zip; never waits on the calling thread.
    void StartTransfer();
    // The pause: the transfer stops at its next block and reports nothing
    // more. True when the transfer was started (it held a slot).
    bool Suspend();
    bool Started() const { return started_; }
    // Waits until the transfer thread has ended.
    void WaitForTransfer();

    UploadFileRecord& Record() { return record_; }
    const UploadFileRecord& Record() const { return record_; }

private:
    UploadFileRecord record_;
    bool started_ = false;
    FTPTranslateCallback callback_;
    FtpTransferTask transfer_;  // after the callback: stopped before it goes
};
