#pragma once

// The transfer side of one upload: its record and its FTP transfer task,
// whose every run posts its reports to the upload window tagged with the
// run's number.

#include <cstdint>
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
    // record's zip as a new run; never waits on the calling thread.
    void StartTransfer();
    // The pause: the transfer stops within a fraction of a second and
    // reports nothing more. True when the transfer was started (it held a
    // slot).
    bool Suspend();
    bool Started() const { return started_; }
    // The latest run (0 before the first): only its reports count.
    uint32_t Run() const { return run_; }
    // Waits until the transfer thread has ended.
    void WaitForTransfer();

    UploadFileRecord& Record() { return record_; }
    const UploadFileRecord& Record() const { return record_; }

private:
    UploadFileRecord record_;
    bool started_ = false;
    win::HWND owner_;
    uint32_t run_ = 0;
    FtpTransferTask transfer_;
};
