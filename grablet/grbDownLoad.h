#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "grablet/grbDownLoadManager.h"
#include "grablet/grbFile.h"
#include "grablet/run_control.h"

class grbSocket;

// The parameters of one run: built by CreateDownLoad, handed to the run's
// manager thread and kept alive by it.
struct DownLoadThreadParam {
    std::string url;         // exactly as the caller passed it
    std::string host;        // host to connect to; empty: none may be (SplitUrl)
    int port = 80;           // the port the address names, 80 when none
    std::string base_url;    // the Referer, UTF-8
    std::string local_path;  // folder + file name, GBK as the caller gave them
    std::shared_ptr<grbDownLoad> worker;
    DownLoadCallBack callback = nullptr;
    DownLoadContextCallBack context_callback = nullptr;
    void* context = nullptr;
    bool HasCallback() const { return callback || context_callback; }
    int id = 0;
    uint32_t max_bytes = 0;  // 0: no bound (grbDownLoadManager::SetMaxBytes)
    std::shared_ptr<RunControl> control;
    // The task's previous run, joined before this run touches anything, so
    // two runs of a task never write the temporary file at the same time.
    std::thread previous;
};

// The receive thread's record, built by the manager thread once the ranged
// connection stands. The manager thread keeps it until the receive thread
// has ended.
struct ReceiveThreadParam {
    std::string final_path;      // file-system path (UTF-8)
    std::string temporary_path;  // final_path + ".temp"
    std::string extension;       // "." + extension of the local path
    uint32_t total_size = 0;
    int64_t resume_offset = 0;
    grbSocket* socket = nullptr;    // the ranged connection
    FilePtr file;                   // the open temporary file
    std::unique_ptr<char[]> block;  // the body as it arrives
};

// The worker of one task. Its total size, run flag and the validator of the
// temporary file's bytes carry over from run to run; everything else of a
// run lives in the run's own records.
class grbDownLoad {
public:
    grbDownLoad() = default;
    virtual ~grbDownLoad() = default;
    grbDownLoad(const grbDownLoad&) = delete;
    grbDownLoad& operator=(const grbDownLoad&) = delete;

    // The caller's thread.
    std::shared_ptr<RunControl> BeginRun();
    bool RunActive() const;
    bool PauseRun();
    void KillSettingUpRun();
    void CancelRun();
    bool Status() const;

    // The manager thread of a run: probe, then DownLoadRange.
    void DownLoadDirect(const DownLoadThreadParam& run);

private:
    enum class Outcome { kReceived, kFailed, kStopped };

    Outcome DownLoadRange(const DownLoadThreadParam& run, const std::string& extension,
                          const std::string& probe_validator);
    void ReceiveThreadProc(const DownLoadThreadParam& run, ReceiveThreadParam* record);
    void ReportSetUpFailure(const DownLoadThreadParam& run, const std::string& extension);
    // The validator of the bytes in the temporary file at path; empty when
    // no run of this task has learnt it.
    std::string RememberedValidator(const std::string& path) const;
    void RememberValidator(const std::string& path, const std::string& validator);

    grbFile file_;
    std::atomic<uint32_t> total_size_{0};
    std::atomic<bool> run_flag_{true};
    mutable std::mutex mutex_;
    std::shared_ptr<RunControl> current_;
    // The ETag or Last-Modified of the file version whose bytes the
    // temporary file validator_path_ holds.
    std::string validator_path_;
    std::string validator_;
};
