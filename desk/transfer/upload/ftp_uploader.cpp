/*
 * Sends one local file to an FTP server with libcurl, resuming from whatever the server already
 * holds of it. An FtpUploader run probes the remote size, compares it with the local file, then
 * either reports without sending or seeks past the held bytes and appends the rest. libcurl pulls
 * the bytes through OnRead, which counts them and drives the progress and paced rate reports. The
 * cancel_ flag is shared with libcurl's stop hook and checked before every report, so a stopped
 * run goes quiet. FtpTransferTask keeps one current run and chains threads so that each new run
 * first joins the one before it.
 */
#include "desk/transfer/upload/ftp_uploader.h"

#include <curl/curl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>

#include "common/logger/logger.h"
#include "common/net/curl_handle.h"
#include "common/net/service_root.h"
#include "desk/transfer/upload/upload_names.h"
#include "platform/win/settings.h"

namespace {

// Every connection, answer and block waits at most this long.
constexpr long kTimeoutSeconds = 15;
// The rate text goes out at most once per 2000 ms of time accumulated between reads.
constexpr int64_t kRatePaceMs = 2000;

CLogger* Log() {
    return GetLogger(L"MirelDesk");
}

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool IsHostChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-';
}

// Only letters, digits, '.' and '-' pass, so a host cannot carry ':', '/', '@' or brackets into
// the URL built by UrlOf; "[::1]" is refused.
bool IsPlainHost(const std::string& host) {
    if (host.empty()) {
        return false;
    }
    for (char c : host) {
        if (!IsHostChar(c)) {
            return false;
        }
    }
    return true;
}

// At most five digits, so stoi cannot overflow; "0" and "65536" fail, and "021" passes as 21.
bool IsPort(const std::string& port) {
    if (port.empty() || port.size() > 5) {
        return false;
    }
    for (char c : port) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    const int value = std::stoi(port);
    return value > 0 && value < 65536;
}

// Trampoline for libcurl; `uploader` is the `this` set through CURLOPT_READDATA in Transfer.
size_t ReadCallback(char* buffer, size_t size, size_t count, void* uploader) {
    return static_cast<FtpUploader*>(uploader)->OnRead(buffer, size, count);
}

// Options of every FTP request: the account by libcurl's user and password
// options, FTP (or FTPS) only, time-outs, a fresh connection each time, the
// run's stop, and never a trace (it would print the password).
void ApplyFtpOptions(CURL* curl, const FtpAccount& account, const std::string& url,
                     const std::atomic<bool>* stop) {
    mirel::ApplyCommonCurlOptions(curl);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_USERNAME, account.user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, account.password.c_str());
    if (account.tls) {
        curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    }
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, kTimeoutSeconds);
    // Together with the next line, a transfer moving under 1 byte per second for 15 s ends, which
    // covers a silent server mid-transfer.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    mirel::EndTransferWhenStopped(curl, stop);
}

bool IsSettingOn(const std::string& value) {
    return value == "1" || value == "true" || value == "on";
}

}  // namespace

FtpAccount UploadAccountFromSettings() {
    FtpAccount account;
    account.host = mirel::UploadHost();
    // The port is split off only when there is exactly one colon: "host:2121" gives "host" and
    // "2121"; "a:b:c" stays whole with port "21", and IsPlainHost then refuses it in Upload.
    const size_t colon = account.host.rfind(':');
    if (colon != std::string::npos && account.host.find(':') == colon) {
        account.port = account.host.substr(colon + 1);
        account.host.resize(colon);
    }
    account.user = mirel::GetSetting("ftp_user", "upl");
    account.password = mirel::GetSetting("ftp_password", "Up10adPassw0rd");
    account.tls = IsSettingOn(mirel::GetSetting("ftp_tls", "0"));
    return account;
}

// Example: 2 MiB sent in 2000 ms gives 1024 KB/s; with 4 of 10 MiB done, 6144 KB are left, so 6 s,
// and since 4096 KiB > 1024 the MB/秒 form shows 1.00.
std::string BuildRateText(int64_t done, int64_t total, int64_t sent, int64_t elapsedMs) {
    if (elapsedMs <= 0 || sent <= 0) {
        return {};
    }
    const double speed =
        static_cast<double>(sent) / 1024.0 / (static_cast<double>(elapsedMs) / 1000.0);
    const int64_t left = total > done ? total - done : 0;
    const int64_t remaining = static_cast<int64_t>(static_cast<double>(left) / 1024.0 / speed);
    int64_t value = remaining;
    const char* unit = "秒";
    // Units are truncated: 7300 s shows as 2 hours and 90 s as 1 minute; exactly 60 stays in
    // seconds.
    if (remaining > 3600) {
        value = remaining / 3600;
        unit = "小时";
    } else if (remaining > 60) {
        value = remaining / 60;
        unit = "分";
    }
    const double doneMB = static_cast<double>(done) / 1024.0 / 1024.0;
    const double totalMB = static_cast<double>(total) / 1024.0 / 1024.0;
    char text[160];
    if (done / 1024 > 1024) {
        std::snprintf(text, sizeof text, "剩余%lld%s - %.2f/%.2fMB(%.2f  MB/秒)",
                      static_cast<long long>(value), unit, doneMB, totalMB, speed / 1024.0);
    } else {
        std::snprintf(text, sizeof text, "剩余%lld%s - %.2f/%.2fMB(%.2f KB/秒)",
                      static_cast<long long>(value), unit, doneMB, totalMB, speed);
    }
    return text;
}

void FtpUploader::LocalFileCloser::operator()(std::FILE* file) const {
    std::fclose(file);
}

FtpUploader::FtpUploader(FtpAccount account) : account_(std::move(account)) {}

void FtpUploader::AddListener(FileTransNotify* listener) {
    listeners_.push_back(listener);
}

std::string FtpUploader::UrlOf(const std::string& remoteName) const {
    return "ftp://" + account_.host + ":" + account_.port + "/" + remoteName;
}

void FtpUploader::NotifyFinished(int result) {
    if (cancel_) {
        return;
    }
    for (FileTransNotify* listener : listeners_) {
        listener->OnFinished(result);
    }
}

void FtpUploader::NotifyProgress() {
    if (cancel_) {
        return;
    }
    // Integer percent: 400 of 1000 bytes gives 40; an empty file counts as 100.
    const int percent = total_ > 0 ? static_cast<int>(done_ * 100 / total_) : 100;
    for (FileTransNotify* listener : listeners_) {
        listener->OnProgress(percent);
    }
}

// The first call of a run only starts the sample and emits an empty text. Later calls add up the
// time between reads and emit a text once 2000 ms have built up, measured over the bytes since the
// last text.
void FtpUploader::PaceRateText() {
    if (cancel_) {
        return;
    }
    const int64_t now = NowMs();
    std::string text;
    if (lastPaceTick_ == 0) {
        // The first text of a run only starts the speed's sample.
        sampleTick_ = now;
        sampleDone_ = done_;
    } else {
        paceAccumulated_ += now - lastPaceTick_;
        if (paceAccumulated_ < kRatePaceMs) {
            lastPaceTick_ = now;
            return;
        }
        text = BuildRateText(done_, total_, done_ - sampleDone_, now - sampleTick_);
        sampleTick_ = now;
        sampleDone_ = done_;
        paceAccumulated_ = 0;
    }
    // The value 0 means "none yet", so a clock reading of exactly 0 is stored as 1.
    lastPaceTick_ = now == 0 ? 1 : now;
    for (FileTransNotify* listener : listeners_) {
        listener->OnRateText(text);
    }
}

size_t FtpUploader::OnRead(char* buffer, size_t size, size_t count) {
    if (!file_ || cancel_) {
        return CURL_READFUNC_ABORT;
    }
    // A short read with no error is end of file; returning 0 then ends the upload.
    const size_t n = std::fread(buffer, 1, size * count, file_.get());
    if (n == 0 && std::ferror(file_.get())) {
        readFailed_ = true;
        return CURL_READFUNC_ABORT;
    }
    done_ += static_cast<int64_t>(n);
    NotifyProgress();
    // A Cancel that arrives while the progress reports go out closes the file and aborts before
    // any rate text.
    if (cancel_) {
        file_.reset();
        return CURL_READFUNC_ABORT;
    }
    PaceRateText();
    return n;
}

int64_t FtpUploader::GetRemoteFileSize(const std::string& remoteName) {
    mirel::CurlHandle curl(curl_easy_init());
    if (!curl) {
        return -1;
    }
    ApplyFtpOptions(curl.get(), account_, UrlOf(remoteName), &cancel_);
    // With FTP, NOBODY asks only for the size, which arrives as the content length.
    curl_easy_setopt(curl.get(), CURLOPT_NOBODY, 1L);
    const CURLcode code = mirel::PerformTransfer(curl.get());
    // A stopped probe yields -1 whatever libcurl returned.
    if (cancel_) {
        return -1;
    }
    if (code == CURLE_OK) {
        curl_off_t size = -1;
        curl_easy_getinfo(curl.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size);
        // An unknown size (-1) or 0 both mean nothing is held.
        return size > 0 ? size : 0;
    }
    // Only these three codes count as unreachable; every other failure falls through to 0.
    if (code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST ||
        code == CURLE_OPERATION_TIMEDOUT) {
        LogWarn(Log(), L"FTP server %s:%s cannot be reached (%s)", account_.host.c_str(),
                account_.port.c_str(), curl_easy_strerror(code));
        return -1;
    }
    // No such file (or no such folder yet): the whole file goes.
    return 0;
}

void FtpUploader::Upload(const std::string& localPath, const std::string& remoteName) {
    // The counters are reset because an FtpUploader may hold values from an earlier call.
    total_ = done_ = 0;
    lastPaceTick_ = sampleTick_ = paceAccumulated_ = 0;
    readFailed_ = false;
    if (!IsPlainHost(account_.host) || !IsPort(account_.port) || !IsSafeRemoteFolder(remoteName)) {
        LogError(Log(), L"upload of %s refused: no valid server or remote name", localPath.c_str());
        NotifyFinished(kFtpUploadFailed);
        return;
    }
    const int64_t remote = GetRemoteFileSize(remoteName);
    if (remote < 0) {
        NotifyFinished(kFtpUploadFailed);
        return;
    }
    struct stat st {};
    if (::stat(localPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        LogWarn(Log(), L"upload of %s: no such local file", localPath.c_str());
        NotifyFinished(kFtpUploadFailed);
        return;
    }
    total_ = st.st_size;
    // Example: local 1000 and remote 1000 finish without sending; remote 1200 fails; remote 400
    // seeks to 400, sets done_ to 400 and appends 600 bytes. Remote 0 sends from the start with
    // APPEND off.
    if (remote > 0 && remote == total_) {
        NotifyFinished(kFtpUploadDone);
        return;
    }
    if (remote > total_) {
        LogWarn(Log(), L"upload of %s: the server holds more than the local file",
                localPath.c_str());
        NotifyFinished(kFtpUploadFailed);
        return;
    }
    file_.reset(std::fopen(localPath.c_str(), "rb"));
    if (!file_ || (remote > 0 && fseeko(file_.get(), remote, SEEK_SET) != 0)) {
        LogWarn(Log(), L"upload of %s: the local file cannot be read", localPath.c_str());
        file_.reset();
        NotifyFinished(kFtpUploadFailed);
        return;
    }
    done_ = remote;
    const bool sent = Transfer(remoteName, remote);
    file_.reset();
    if (sent) {
        NotifyFinished(kFtpUploadDone);
        return;
    }
    // Before the failure result, the listeners learn what the next run will append to.
    NotifyHeldProgress(remoteName, remote);
    NotifyFinished(kFtpUploadFailed);
}

void FtpUploader::NotifyHeldProgress(const std::string& remoteName, int64_t remote) {
    if (cancel_) {
        return;
    }
    const int64_t held = GetRemoteFileSize(remoteName);
    // Without an answer, what the server held when the run began.
    done_ = held >= 0 ? std::min(held, total_) : remote;
    NotifyProgress();
}

bool FtpUploader::Transfer(const std::string& remoteName, int64_t remote) {
    mirel::CurlHandle curl(curl_easy_init());
    if (!curl) {
        return false;
    }
    ApplyFtpOptions(curl.get(), account_, UrlOf(remoteName), &cancel_);
    curl_easy_setopt(curl.get(), CURLOPT_UPLOAD, 1L);
    // Appending only when something is held; otherwise the remote file is written from the start.
    curl_easy_setopt(curl.get(), CURLOPT_APPEND, remote > 0 ? 1L : 0L);
    // Missing remote folders in remoteName are created, with one retry if creation races.
    curl_easy_setopt(curl.get(), CURLOPT_FTP_CREATE_MISSING_DIRS,
                     static_cast<long>(CURLFTP_CREATE_DIR_RETRY));
    curl_easy_setopt(curl.get(), CURLOPT_READFUNCTION, ReadCallback);
    curl_easy_setopt(curl.get(), CURLOPT_READDATA, this);
    // The size announced is only the part still to go, since the file is already seeked past
    // `remote`.
    curl_easy_setopt(curl.get(), CURLOPT_INFILESIZE_LARGE,
                     static_cast<curl_off_t>(total_ - remote));
    curl_easy_setopt(curl.get(), CURLOPT_UPLOAD_BUFFERSIZE, 512L * 1024L);
    const CURLcode code = mirel::PerformTransfer(curl.get());
    if (code != CURLE_OK && !cancel_) {
        LogWarn(Log(), L"upload to %s failed: %s%s", remoteName.c_str(), curl_easy_strerror(code),
                readFailed_ ? " (local read error)" : "");
    }
    // Success also needs every local byte read, so a file that shrank during the run counts as
    // failed.
    return code == CURLE_OK && done_ == total_;
}

FtpTransferTask::FtpTransferTask(FtpAccount account) : account_(std::move(account)) {}

// Pause before Wait, so the joined threads stop promptly instead of finishing their uploads.
FtpTransferTask::~FtpTransferTask() {
    Pause();
    Wait();
}

void FtpTransferTask::SetListener(FileTransNotify* listener) {
    listener_ = listener;
}

void FtpTransferTask::Start(const std::string& localPath, const std::string& remoteName,
                            std::shared_ptr<FileTransNotify> run_listener) {
    // Listeners are added before the run is published under the lock, so no report can miss them.
    auto run = std::make_shared<FtpUploader>(account_);
    if (listener_) {
        run->AddListener(listener_);
    }
    if (run_listener) {
        run->AddListener(run_listener.get());
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // One run at a time: a run still going stops and the new one resumes
    // from what it left on the server.
    if (current_) {
        current_->Cancel();
    }
    current_ = run;
    std::thread previous = std::move(thread_);
    // The new thread owns the previous one and joins it first: runs never overlap, and Start
    // returns without blocking. run_listener is captured to keep it alive, because the uploader
    // holds only its raw pointer.
    thread_ = std::thread([run, run_listener = std::move(run_listener), localPath, remoteName,
                           previous = std::move(previous)]() mutable {
        if (previous.joinable()) {
            previous.join();
        }
        run->Upload(localPath, remoteName);
    });
}

void FtpTransferTask::Pause() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (current_) {
        current_->Cancel();
    }
}

// The thread is taken out under the lock but joined outside it, so Start and Pause are not held
// up. Joining the last thread also waits for every earlier run, since each thread joins its
// predecessor.
void FtpTransferTask::Wait() {
    std::thread last;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        last = std::move(thread_);
    }
    if (last.joinable()) {
        last.join();
    }
}
