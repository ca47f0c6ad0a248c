#pragma once

// Sends one local file to the upload account's FTP server with libcurl,
// appending to what the server already holds of it. Reports go to
// FileTransNotify listeners on the transfer thread: a percentage per block
// read, a rate text every two seconds or so, and the result at the end.
//
// The account's password goes to libcurl as its password option, never in
// a URL, and is never logged. Plain FTP by default (the service's server
// speaks it); with the "ftp_tls" setting on, the control and data
// connections are TLS (FTPS, explicit) with the certificate checked.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/ui/types.h"

class FileTransNotify {
public:
    virtual ~FileTransNotify() = default;
    // Share of the file counted as on the server, 0 to 100.
    virtual void OnProgress(int percent) = 0;
    // kFtpUploadDone or kFtpUploadFailed.
    virtual void OnFinished(int result) = 0;
    // Remaining time, amounts and speed (UTF-8); empty while no speed is known.
    virtual void OnRateText(std::string text) = 0;
};

enum FtpUploadResult : int {
    kFtpUploadDone = 0,
    kFtpUploadFailed = 1,
};

struct FtpAccount {
    std::string host;
    std::string port = "21";
    std::string user;
    std::string password;
    bool tls = false;
};

// The upload account of the settings: host (and optional ":port") from
// "upload_host", user "ftp_user", password "ftp_password", FTPS with
// "ftp_tls" ("1", "true" or "on").
FtpAccount UploadAccountFromSettings();

// The rate text after `done` of `total` bytes, `sent` of them since the
// previous sample `elapsedMs` ago: "剩余<n><unit> - <done>/<total>MB(<speed> KB/秒)",
// in "MB/秒" once more than 1024 KiB are done. Empty when no speed can be
// told (no time passed or nothing sent).
std::string BuildRateText(int64_t done, int64_t total, int64_t sent, int64_t elapsedMs);

// One upload run: made for a run, used by one thread; only Cancel is called
// from another thread.
class FtpUploader {
public:
    explicit FtpUploader(FtpAccount account);
    FtpUploader(const FtpUploader&) = delete;
    FtpUploader& operator=(const FtpUploader&) = delete;

    void AddListener(FileTransNotify* listener);  // borrowed; outlives the run

    // Blocking: probes the remote size, then sends the whole file, appends
    // the rest, or reports without sending (equal: done; larger: failed).
    // The outcome reaches the listeners; a cancelled run reports no result.
    void Upload(const std::string& localPath, const std::string& remoteName);

    // The remote size in bytes, 0 when there is no such file, -1 when no
    // connection (or no libcurl handle) could be made or the run was
    // stopped. Reports nothing.
    int64_t GetRemoteFileSize(const std::string& remoteName);

    // Stops the run within a fraction of a second in every stage (the
    // probe, a connection being made, a silent server, the transfer);
    // from then on the run reports nothing.
    void Cancel() { cancel_ = true; }
    bool Cancelled() const { return cancel_; }

    // libcurl's read callback body.
    size_t OnRead(char* buffer, size_t size, size_t count);

private:
    struct LocalFileCloser {
        void operator()(std::FILE* file) const;
    };
    using LocalFile = std::unique_ptr<std::FILE, LocalFileCloser>;

    std::string UrlOf(const std::string& remoteName) const;
    bool Transfer(const std::string& remoteName, int64_t remote);
    // After a failed transfer: the share the server holds, which the next
    // run appends to (libcurl is handed more than the server keeps).
    void NotifyHeldProgress(const std::string& remoteName, int64_t remote);
    void NotifyFinished(int result);
    void NotifyProgress();
    void PaceRateText();

    FtpAccount account_;
    std::vector<FileTransNotify*> listeners_;
    LocalFile file_;
    int64_t total_ = 0;
    int64_t done_ = 0;
    std::atomic<bool> cancel_{false};
    int64_t sampleTick_ = 0;  // ms of the last rate sample, 0: none yet
    int64_t sampleDone_ = 0;
    int64_t lastPaceTick_ = 0;  // ms of the last rate text, 0: none yet
    int64_t paceAccumulated_ = 0;
    bool readFailed_ = false;
};

// Runs the uploads of one upload, each on a thread of its own. Start never
// waits: the new run's thread first waits for the previous run, which it
// stops, to end.
class FtpTransferTask {
public:
    explicit FtpTransferTask(FtpAccount account);
    // Stops the current run and waits for the threads (a fraction of a
    // second: no run waits on the network once stopped).
    ~FtpTransferTask();
    FtpTransferTask(const FtpTransferTask&) = delete;
    FtpTransferTask& operator=(const FtpTransferTask&) = delete;

    void SetListener(FileTransNotify* listener);  // borrowed; outlives the task
    // `run_listener`: hears this run alone (besides the task's listener).
    void Start(const std::string& localPath, const std::string& remoteName,
               std::shared_ptr<FileTransNotify> run_listener = nullptr);
    // Stops the current run at its next block; it reports nothing more.
    void Pause();
    // Waits until every run has ended.
    void Wait();

private:
    FtpAccount account_;
    FileTransNotify* listener_ = nullptr;
    std::mutex mutex_;
    std::shared_ptr<FtpUploader> current_;
    std::thread thread_;  // the last run's; it joins the one before it
};

// lParam of a transfer's reports: the upload's row key in the low 32 bits,
// the number of the run that reports in the high 32 bits, so that the
// window drops what a run it has stopped still had on its way.
win::LPARAM UploadReportParam(int key, uint32_t run);
int UploadReportKey(win::LPARAM param);
uint32_t UploadReportRun(win::LPARAM param);

// Turns the reports of one run of an upload into messages to the upload
// window, tagged with the upload's key and the run (see mrdk_messages.h).
// Only posts; never waits for the window.
class FTPTranslateCallback : public FileTransNotify {
public:
    FTPTranslateCallback(win::HWND window, int key, uint32_t run = 0)
        : window_(window), param_(UploadReportParam(key, run)) {}
    void OnProgress(int percent) override;
    void OnFinished(int result) override;
    void OnRateText(std::string text) override;

private:
    win::HWND window_;
    win::LPARAM param_;
    int lastPercent_ = -1;
};
