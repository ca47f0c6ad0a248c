#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace mirel {

// The most a job brings unless it says less: the downloader fetches small
// files of the service, and a reply may not fill the disk.
inline constexpr std::uint64_t kDefaultJobMaxBytes = 1024 * 1024;

// One file to fetch: the URL (on the service's origin) and the local file or
// folder (UTF-8), and the most bytes the file may hold.
struct DownloadJob {
    std::string url;
    std::string localPath;
    std::uint64_t maxBytes = kDefaultJobMaxBytes;
};

// libcurl's global set-up, ended when the object goes. libcurl allows one
// for the whole process, made before any other thread starts and ended after
// the last transfer: the program's main() owns it.
class CurlGlobal {
public:
    CurlGlobal();
    ~CurlGlobal();
    CurlGlobal(const CurlGlobal&) = delete;
    CurlGlobal& operator=(const CurlGlobal&) = delete;
};

// The start-up file downloader: a list of jobs run by one worker thread at a
// time. The program owns one for its run (its destructor waits for the
// worker); libcurl's global set-up (CurlGlobal) must outlive it.
class HttpFileDownloader {
public:
    static constexpr int kIdle = -1;         // at start, and after a skipped or failed job
    static constexpr int kTransferring = 0;  // a transfer runs
    static constexpr int kDone = 1;          // the worker went through the whole list
    static constexpr long kJobTimeoutSeconds = 5;
    // The size request's bound while no job has set a time-out.
    static constexpr long kSizeRequestTimeoutSeconds = 5;
    // Redirects a job follows, each on the service's origin.
    static constexpr int kMaxRedirects = 5;

    HttpFileDownloader() = default;
    ~HttpFileDownloader();
    HttpFileDownloader(const HttpFileDownloader&) = delete;
    HttpFileDownloader& operator=(const HttpFileDownloader&) = delete;

    // Adds the job and starts a worker unless one runs; the running worker
    // picks the job up. Does not wait. A job whose reply leaves the
    // service's origin (the address or a redirect names another scheme,
    // host or port), passes maxBytes or fails keeps nothing: the old file
    // stays as it was.
    void QueueDownloadJob(const std::string& url, const std::string& localPath,
                          std::uint64_t maxBytes = kDefaultJobMaxBytes);

    // Prepares the job's folder and appends it; false (job not added) when
    // the folder cannot be made or the URL names no file for a folder path.
    // A local path that ends with "/" or whose last component has no dot
    // followed by a character is a folder: the URL's file name goes into it.
    bool AddDownloadJob(const DownloadJob& job);

    // The size the service announces for its version file, asked for
    // without the body: -1 when it announces none or answers with an error,
    // 0 when it cannot be reached.
    double GetRemoteVersionFileSize() const;

    // The size the caller expects; a job is fetched only when it is above 0.
    void SetExpectedSize(double size);

    int State() const;
    size_t JobCount() const;
    std::vector<DownloadJob> Jobs() const;

    // Waits until no worker runs; false when the limit passed first.
    bool WaitForWorker(std::chrono::milliseconds limit);

private:
    void DownloadJobsThread();
    void RunJob(const DownloadJob& job);

    mutable std::mutex mutex_;
    std::condition_variable worker_ended_;
    std::vector<DownloadJob> jobs_;
    int state_ = kIdle;
    long timeout_seconds_ = 0;
    double expected_size_ = 0;
    bool worker_running_ = false;
    std::thread worker_;
};

// Creates every missing level of the folder path; true when all exist.
bool CreateDirectoryChain(const std::string& path);

// The text after the URL's last "/", up to its first "?" or "&".
std::string FileNameFromUrl(const std::string& url);

}  // namespace mirel
