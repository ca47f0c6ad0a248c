#include "common/net/file_downloader.h"

#include <curl/curl.h>

#include <cmath>

#include "common/net/curl_handle.h"
#include "common/net/partial_file.h"
#include "common/net/service_root.h"
#include "platform/win/files.h"
#include "weburl/web_url.h"

namespace mirel {

namespace {

bool IsFolderPath(const std::string& path) {
    if (!path.empty() && path.back() == '/') {
        return true;
    }
    size_t slash = path.rfind('/');
    std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    // A dot counts only with something after it.
    size_t dot = last.find('.');
    return dot == std::string::npos || dot + 1 >= last.size();
}

// Where one job's transfer writes: only the body of a 2xx reply reaches the
// file, and only up to the job's limit. A redirect's body is read and
// dropped (libcurl tells where a redirect leads only once its reply has
// ended), within the same limit; an error's body ends its transfer unread.
struct JobTarget {
    CURL* curl = nullptr;
    PartialFile* file = nullptr;
    std::uint64_t max_bytes = 0;
    std::uint64_t dropped = 0;
    bool too_large = false;
};

size_t CurlWriteToFile(char* data, size_t size, size_t count, void* target) {
    auto* job = static_cast<JobTarget*>(target);
    const long status = ResponseStatus(job->curl);
    const size_t bytes = size * count;
    if (status >= 300 && status < 400) {
        if (bytes > job->max_bytes - job->dropped) {
            return 0;
        }
        job->dropped += bytes;
        return bytes;
    }
    if (status < 200 || status >= 300) {
        return 0;
    }
    if (bytes > job->max_bytes - job->file->Written()) {
        job->too_large = true;
        return 0;
    }
    return job->file->Write(data, bytes) ? bytes : 0;
}

// The service's files come from the service: an address, or a redirect, of
// another scheme, host or port would let a reply place any server's answer
// where the next start reads the service's. The address is read once, by
// libcurl, and that reading is both checked and handed to the transfer;
// null when it leads anywhere else.
CurlUrl ServiceAddress(const std::string& url) {
    WebOrigin service;
    WebOrigin address;
    CurlUrl parsed = ParseFetchUrl(url, address);
    if (!parsed || !ParseWebOrigin(ServiceRoot(), service) || address != service) {
        return nullptr;
    }
    return parsed;
}

bool IsRedirectStatus(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

CurlGlobal::CurlGlobal() {
    curl_global_init(CURL_GLOBAL_ALL);
}

CurlGlobal::~CurlGlobal() {
    curl_global_cleanup();
}

HttpFileDownloader::~HttpFileDownloader() {
    if (worker_.joinable()) {
        worker_.join();
    }
}

bool CreateDirectoryChain(const std::string& path) {
    return win::CreateSystemDirectoryTree(path);
}

std::string FileNameFromUrl(const std::string& url) {
    size_t slash = url.rfind('/');
    std::string name = slash == std::string::npos ? url : url.substr(slash + 1);
    return name.substr(0, name.find_first_of("?&"));
}

bool HttpFileDownloader::AddDownloadJob(const DownloadJob& job) {
    DownloadJob prepared = job;
    if (IsFolderPath(job.localPath)) {
        std::string name = FileNameFromUrl(job.url);
        if (name.empty() || name == "." || name == ".." || !CreateDirectoryChain(job.localPath)) {
            return false;
        }
        if (prepared.localPath.back() != '/') {
            prepared.localPath += '/';
        }
        prepared.localPath += name;
    } else {
        size_t slash = job.localPath.rfind('/');
        if (slash != std::string::npos && slash > 0 &&
            !CreateDirectoryChain(job.localPath.substr(0, slash + 1))) {
            return false;
        }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::move(prepared));
    return true;
}

void HttpFileDownloader::QueueDownloadJob(const std::string& url, const std::string& localPath,
                                          std::uint64_t maxBytes) {
    if (!AddDownloadJob({url, localPath, maxBytes})) {
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ != kTransferring) {
        timeout_seconds_ = kJobTimeoutSeconds;
    }
    if (worker_running_) {
        return;
    }
    if (worker_.joinable()) {
        worker_.join();  // it has ended: worker_running_ is false
    }
    worker_running_ = true;
    worker_ = std::thread(&HttpFileDownloader::DownloadJobsThread, this);
}

void HttpFileDownloader::DownloadJobsThread() {
    for (size_t i = 0;; ++i) {
        DownloadJob job;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (i >= jobs_.size()) {
                state_ = kDone;
                worker_running_ = false;
                worker_ended_.notify_all();
                return;
            }
            job = jobs_[i];
        }
        RunJob(job);
    }
}

void HttpFileDownloader::RunJob(const DownloadJob& job) {
    double expected;
    long timeout;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        expected = expected_size_;
        timeout = timeout_seconds_ > 0 ? timeout_seconds_ : kJobTimeoutSeconds;
    }
    auto fail = [this] {
        std::lock_guard<std::mutex> lock(mutex_);
        state_ = kIdle;
    };
    // Nothing is there to fetch when the size is unknown; the old file stays.
    if (static_cast<long long>(expected) <= 0 || job.maxBytes == 0) {
        return fail();
    }
    PartialFile file(job.localPath);
    // Each hop's address, which the transfer reads: it outlives the handle.
    CurlUrl address;
    CurlHandle curl(curl_easy_init());
    if (!file.IsOpen() || !curl) {
        return fail();
    }
    JobTarget target{curl.get(), &file, job.maxBytes};
    ApplyCommonCurlOptions(curl.get());
    SetRequestTimeouts(curl.get(), timeout, timeout);
    // A reply that announces more ends before its body; one that lies about
    // its length is ended by the write callback.
    curl_easy_setopt(curl.get(), CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(job.maxBytes));
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, CurlWriteToFile);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &target);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        state_ = kTransferring;
    }
    // Redirects are followed here, one at a time, so that each is checked
    // before anything is asked of the place it names.
    std::string url = job.url;
    for (int redirects = 0;; ++redirects) {
        CurlUrl next = ServiceAddress(url);
        if (!next) {
            return fail();
        }
        curl_easy_setopt(curl.get(), CURLOPT_CURLU, next.get());
        address = std::move(next);
        const CURLcode result = PerformTransfer(curl.get());
        const long status = ResponseStatus(curl.get());
        if (IsRedirectStatus(status)) {
            char* location = nullptr;
            curl_easy_getinfo(curl.get(), CURLINFO_REDIRECT_URL, &location);
            if (result != CURLE_OK || !location || redirects >= kMaxRedirects) {
                return fail();
            }
            url = location;
            target.dropped = 0;
            continue;
        }
        if (result != CURLE_OK || target.too_large || status < 200 || status >= 300 ||
            !file.Commit()) {
            return fail();
        }
        return;
    }
}

double HttpFileDownloader::GetRemoteVersionFileSize() const {
    long timeout;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        timeout = timeout_seconds_ > 0 ? timeout_seconds_ : kSizeRequestTimeoutSeconds;
    }
    CurlHandle curl(curl_easy_init());
    if (!curl) {
        return -1;
    }
    std::string url = ServiceRoot() + kVersionFilePath;
    ApplyCommonCurlOptions(curl.get());
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_FAILONERROR, 1L);
    SetRequestTimeouts(curl.get(), timeout, timeout);
    CURLcode result = curl_easy_perform(curl.get());
    if (result == CURLE_COULDNT_RESOLVE_PROXY || result == CURLE_COULDNT_RESOLVE_HOST ||
        result == CURLE_COULDNT_CONNECT) {
        return 0;
    }
    if (result != CURLE_OK) {
        return -1;
    }
    curl_off_t length = -1;
    curl_easy_getinfo(curl.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    return static_cast<double>(length);
}

void HttpFileDownloader::SetExpectedSize(double size) {
    std::lock_guard<std::mutex> lock(mutex_);
    expected_size_ = std::isfinite(size) ? size : 0;
}

int HttpFileDownloader::State() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_;
}

size_t HttpFileDownloader::JobCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return jobs_.size();
}

std::vector<DownloadJob> HttpFileDownloader::Jobs() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return jobs_;
}

bool HttpFileDownloader::WaitForWorker(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(mutex_);
    return worker_ended_.wait_for(lock, limit, [this] { return !worker_running_; });
}

}  // namespace mirel
