/*
 * Runs the upload stages off the UI thread and reports to windows only through PostMessageW, with
 * the row key in lParam. PackJob packs a row's files into a part file and renames it into place.
 * UploadWorkers owns the threads of unzip and delete requests and of file removal, and UploadSlots
 * decides which rows may transfer at once. A packing's rename and RequestCancel share one mutex,
 * so once RequestCancel returns the zip's place is not written. RemoveUploadZip relies on this to
 * move the zip aside at once and delete files on a worker afterwards.
 */
#include "desk/transfer/upload/upload_pipeline.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string_view>
#include <utility>

#include "common/logger/logger.h"
#include "common/net/http_request.h"
#include "common/net/service_root.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/transfer/upload/upload_names.h"
#include "platform/win/files.h"
#include "platform/win/ui/window.h"
#include "platform/win/unique_fd.h"
#include "platform/zip/zip_writer.h"

namespace {

CLogger* Log() {
    return GetLogger(L"MirelDesk");
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool NamesArePlain(const UploadPackItem& item) {
    if (!HasUploadNames(item.localZipPath, item.ftpName, item.serviceId, item.microCourse)) {
        return false;
    }
    for (const auto& [source, name] : item.files) {
        // Every source must be an absolute path and every entry name must pass
        // zip::IsSafeZipEntryName; one bad pair refuses the whole item.
        if (source.empty() || source.front() != '/' || !zip::IsSafeZipEntryName(name)) {
            return false;
        }
    }
    return true;
}

PackResult FailPacking(const std::string& part, PackResult result) {
    ::unlink(part.c_str());
    return result;
}

bool IsInUploadFolder(const std::string& path) {
    const std::string folder = UploadTempFolder();
    // The prefix includes the slash, so a sibling such as "<folder>Other/x" is refused; any "/../"
    // or "/./" inside the path is refused too, and an unknown data folder refuses every path.
    return !folder.empty() && path.compare(0, folder.size() + 1, folder + "/") == 0 &&
           path.find("/../") == std::string::npos && path.find("/./") == std::string::npos;
}

PackResult ResultOfAdd(zip::ZipResult added) {
    switch (added) {
        case zip::kZipSourceUnavailable:
            return PackResult::kSourceUnavailable;
        case zip::kZipCancelled:
            return PackResult::kCancelled;
        case zip::kZipBadName:
            return PackResult::kBadName;
        default:
            // Any other add result, listed or not, counts as a plain write failure.
            return PackResult::kFailed;
    }
}

bool IsDecimal(std::string_view text) {
    // Up to ten digits, but the value is not range-checked: "9999999999" passes.
    return !text.empty() && text.size() <= 10 &&
           text.find_first_not_of("0123456789") == std::string_view::npos;
}

// "<id>.zip.<key>.part" or "<id>.zip.<key>.removed", as PackPartPath and
// RemoveUploadZip write them: an id without leading zeros, a key of digits.
bool IsLeftoverName(std::string_view name) {
    for (std::string_view suffix : {std::string_view(".part"), std::string_view(".removed")}) {
        if (name.size() <= suffix.size() || name.substr(name.size() - suffix.size()) != suffix) {
            continue;
        }
        const std::string_view stem = name.substr(0, name.size() - suffix.size());
        const size_t zip = stem.find(".zip.");
        // The stem is never empty, because name is longer than the suffix. stem[0] refuses a
        // leading zero: "12.zip.5.part" gives stem "12.zip.5", id "12" and key "5".
        if (zip == std::string_view::npos || stem[0] == '0') {
            return false;
        }
        return IsDecimal(stem.substr(0, zip)) && IsDecimal(stem.substr(zip + 5));
    }
    return false;
}

// The leftovers directly in one folder, reached from its parent without
// following a link.
int RemoveLeftoversIn(int parent, const char* name, const std::string& shown) {
    // With O_NOFOLLOW a "video" or "course" that is a link is not opened; a missing folder counts
    // zero.
    win::UniqueFd folder(openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder) {
        return 0;
    }
    // fdopendir takes over the descriptor it gets and closedir closes it, so the listing gets a
    // duplicate while folder stays open for fstatat and unlinkat.
    const int listed = fcntl(folder.get(), F_DUPFD_CLOEXEC, 0);
    std::unique_ptr<DIR, int (*)(DIR*)> entries(listed < 0 ? nullptr : fdopendir(listed),
                                                &closedir);
    if (!entries) {
        // When fdopendir fails the duplicate is still ours to close.
        if (listed >= 0) {
            ::close(listed);
        }
        return 0;
    }
    int removed = 0;
    while (const dirent* entry = readdir(entries.get())) {
        struct stat info;
        // An entry is skipped unless its name fits, it is a regular file when stat does not follow
        // links, and the effective user owns it. A link or another user's file with such a name
        // stays.
        if (!IsLeftoverName(entry->d_name) ||
            fstatat(folder.get(), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode) || info.st_uid != geteuid()) {
            continue;
        }
        // A failed unlink is skipped silently and not counted.
        if (unlinkat(folder.get(), entry->d_name, 0) == 0) {
            LogInfo(Log(), L"leftover %s/%s removed", shown.c_str(), entry->d_name);
            ++removed;
        }
    }
    return removed;
}

}  // namespace

// A zip ".../video/12.zip" of row key 5 packs into ".../video/12.zip.5.part", a name
// IsLeftoverName accepts.
std::string PackPartPath(const UploadPackItem& item) {
    return item.localZipPath + "." + std::to_string(item.key) + ".part";
}

PackResult PackUploadFiles(const UploadPackItem& item, const std::atomic<bool>& cancel,
                           std::mutex* placing) {
    if (!NamesArePlain(item)) {
        LogError(Log(), L"upload %s: its zip or a name inside it is refused",
                 item.serviceId.c_str());
        return PackResult::kBadName;
    }
    if (!win::CreateSystemDirectoryTree(FolderOf(item.localZipPath))) {
        LogError(Log(), L"upload folder of %s cannot be made", item.localZipPath.c_str());
        return PackResult::kFailed;
    }
    // Written beside its place and renamed into it once complete.
    const std::string part = PackPartPath(item);
    std::unique_ptr<zip::ZipWriter> archive = zip::CreateZip(part);
    if (!archive) {
        LogError(Log(), L"upload zip %s cannot be created", part.c_str());
        return PackResult::kFailed;
    }
    for (const auto& [source, name] : item.files) {
        const zip::ZipResult added = zip::ZipAdd(*archive, name, source, &cancel);
        if (added != zip::kZipOk) {
            if (added != zip::kZipCancelled) {
                LogWarn(Log(), L"upload %s: %s cannot be packed (%d)", item.serviceId.c_str(),
                        source.c_str(), static_cast<int>(added));
            }
            archive.reset();
            return FailPacking(part, ResultOfAdd(added));
        }
    }
    if (zip::CloseZip(std::move(archive)) != zip::kZipOk) {
        LogError(Log(), L"upload zip %s cannot be written", item.localZipPath.c_str());
        return FailPacking(part, PackResult::kFailed);
    }
    // This lock pairs with PackJob::RequestCancel, which sets cancel under the same mutex. Either
    // the rename completes before the cancel, or the cancel is seen below and the place stays
    // untouched.
    std::unique_lock<std::mutex> lock;
    if (placing) {
        lock = std::unique_lock<std::mutex>(*placing);
    }
    // A packing told to stop never takes the place: it may be another
    // row's by now.
    if (cancel) {
        return FailPacking(part, PackResult::kCancelled);
    }
    if (std::rename(part.c_str(), item.localZipPath.c_str()) != 0) {
        LogError(Log(), L"upload zip %s cannot be written", item.localZipPath.c_str());
        return FailPacking(part, PackResult::kFailed);
    }
    return PackResult::kReady;
}

PackJob::PackJob(UploadPackItem item, win::HWND window) {
    // The thread captures this, so members must outlive it; the destructor's Cancel joins it
    // first.
    thread_ = std::thread([this, item = std::move(item), window] {
        const PackResult result = PackUploadFiles(item, cancel_, &placing_);
        // Checking cancel_ again also drops the ready post when the cancel came after the packing
        // finished.
        if (result == PackResult::kCancelled || cancel_) {
            return;
        }
        if (result == PackResult::kReady) {
            win::PostMessageW(window, WM_MRDK_UPLOAD_ZIP_READY, 0, item.key);
            return;
        }
        // kFailed, and any other result, maps to kPackZipFailed; the reason goes in wParam and the
        // key in lParam.
        const PackFailure why = result == PackResult::kSourceUnavailable ? kPackSourceUnavailable
                                : result == PackResult::kBadName         ? kPackBadName
                                                                         : kPackZipFailed;
        win::PostMessageW(window, WM_MRDK_UPLOAD_ZIP_FAILED, static_cast<win::WPARAM>(why),
                          item.key);
    });
}

PackJob::~PackJob() {
    Cancel();
}

void PackJob::RequestCancel() {
    // Taking placing_ waits out a rename in progress, which is what lets the caller count on the
    // place staying unwritten.
    std::lock_guard<std::mutex> lock(placing_);
    cancel_ = true;
}

void PackJob::Cancel() {
    RequestCancel();
    // After the first join the thread is no longer joinable, so the destructor's Cancel after an
    // explicit one does nothing.
    if (thread_.joinable()) {
        thread_.join();
    }
}

struct UploadWorkers::Worker {
    std::thread thread;
    std::atomic<bool> done{false};
};

UploadWorkers::UploadWorkers() = default;

UploadWorkers::~UploadWorkers() {
    Stop();
}

void UploadWorkers::Run(std::function<void()> work) {
    // Ended workers are joined first, so the list does not grow with every request.
    Reap();
    auto worker = std::make_unique<Worker>();
    Worker* raw = worker.get();
    // The thread is started and stored under mutex_, so Stop and Reap never see a half-added
    // worker. raw stays valid, because a Worker is only released after its join.
    std::lock_guard<std::mutex> lock(mutex_);
    raw->thread = std::thread([raw, work = std::move(work)] {
        work();
        raw->done = true;
    });
    workers_.push_back(std::move(worker));
}

bool UploadWorkers::Sleep(std::chrono::milliseconds pause) {
    std::unique_lock<std::mutex> lock(mutex_);
    // wait_for with a predicate returns true when stopping_ was set, so Sleep is false on a stop
    // and true after the full pause.
    return !wake_.wait_for(lock, pause, [this] { return stopping_; });
}

void UploadWorkers::RequestStop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Sleep's wait reads stopping_ under mutex_, while transfers poll the atomic stop_ without
        // the lock, so both are set.
        stopping_ = true;
        stop_ = true;
    }
    wake_.notify_all();
}

void UploadWorkers::Stop() {
    RequestStop();
    std::vector<std::unique_ptr<Worker>> workers;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Joining happens outside the lock, because a worker in Sleep needs mutex_ to wake and
        // return.
        workers = std::move(workers_);
    }
    for (auto& worker : workers) {
        worker->thread.join();
    }
}

void UploadWorkers::Reap() {
    std::vector<std::unique_ptr<Worker>> ended;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = workers_.begin(); it != workers_.end();) {
            // done is the work's last write, so this join returns at once.
            if ((*it)->done) {
                ended.push_back(std::move(*it));
                it = workers_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& worker : ended) {
        worker->thread.join();
    }
}

std::string UnzipRequestUrl(int32_t serviceId, bool microCourse) {
    return mirel::ServiceRoot() +
           (microCourse ? "/service/msct/video/unzipVedio?vedioId="
                        : "/service/msct/course/unzipCourseware?courseId=") +
           std::to_string(serviceId);
}

bool RequestUnzipBlocking(const std::string& url, const UnzipRetry& retry, UploadWorkers* workers) {
    // With the defaults there are four GETs with 2-second pauses between them and none after the
    // last. A tries of zero or less sends nothing and returns false.
    for (int attempt = 1; attempt <= retry.tries; ++attempt) {
        std::string reply;
        mirel::HttpGet(url, reply, mirel::NewEasyHandle(workers ? workers->StopFlag() : nullptr));
        if (reply == "1") {
            return true;
        }
        // The flag is checked after the reply, so a "1" that arrived just before a stop still
        // counts.
        if (workers && workers->StopFlag()->load()) {
            return false;
        }
        if (attempt == retry.tries) {
            break;
        }
        // Without a worker group the pause is a plain sleep that cannot be cut short.
        if (!workers) {
            std::this_thread::sleep_for(retry.pause);
        } else if (!workers->Sleep(retry.pause)) {
            return false;
        }
    }
    LogWarn(Log(), L"the service did not unzip %s", url.c_str());
    return false;
}

void RequestServerUnzip(int32_t serviceId, bool microCourse, int key, win::HWND window,
                        UploadWorkers* workers, UnzipRetry retry) {
    const std::string url = UnzipRequestUrl(serviceId, microCourse);
    // The work captures workers by value and dereferences it, so it must not be null and the group
    // must outlive the work; its destructor joins it.
    workers->Run([=] {
        const bool unzipped = RequestUnzipBlocking(url, retry, workers);
        // Once the group is stopping nothing is posted, even for a finished request.
        if (workers->StopFlag()->load()) {
            return;
        }
        win::PostMessageW(window,
                          unzipped ? WM_MRDK_UPLOAD_UNZIP_DONE : WM_MRDK_UPLOAD_UNZIP_FAILED,
                          static_cast<win::WPARAM>(serviceId), key);
    });
}

std::string DeleteRequestUrl(int32_t serviceId, bool microCourse) {
    const std::string id = std::to_string(serviceId);
    return microCourse ? mirel::ServiceRoot() + "/service/msct/video/deleteVedio?vedioId=" + id
                       : mirel::ServiceRoot() + "/service/msct/course/updateCourse?courseId=" + id +
                             "&status=0";
}

void RequestServerDelete(int32_t serviceId, bool microCourse, int key, win::HWND uploadWindow,
                         win::HWND mainWindow, UploadWorkers* workers) {
    const std::string url = DeleteRequestUrl(serviceId, microCourse);
    workers->Run([=] {
        std::string reply;
        // Only the CURLcode decides the outcome; the reply body is not looked at.
        const CURLcode code = mirel::HttpGet(
            url, reply, mirel::NewEasyHandle(workers ? workers->StopFlag() : nullptr));
        if (workers->StopFlag()->load()) {
            return;
        }
        const auto id = static_cast<win::WPARAM>(serviceId);
        if (code != CURLE_OK) {
            LogWarn(Log(), L"the service did not take the deletion %s: %s", url.c_str(),
                    curl_easy_strerror(code));
            win::PostMessageW(uploadWindow, WM_MRDK_UPLOAD_DELETE_FAILED, id, key);
            return;
        }
        // The main window hears first, with lParam 0, then the upload window with the row key.
        win::PostMessageW(
            mainWindow, microCourse ? WM_MRDK_UPLOAD_VIDEO_DELETED : WM_MRDK_UPLOAD_COURSE_DELETED,
            id, 0);
        win::PostMessageW(uploadWindow, WM_MRDK_UPLOAD_DELETE_DONE, id, key);
    });
}

bool DeleteLocalFile(const std::string& path) {
    // Paths outside the upload folder are refused, so a bad stored name never removes another
    // file; a missing file just returns false.
    if (!IsInUploadFolder(path)) {
        LogError(Log(), L"%s is no temporary upload zip; not removed", path.c_str());
        return false;
    }
    return ::unlink(path.c_str()) == 0;
}

void RemoveUploadZip(std::string localZipPath, int key, std::unique_ptr<PackJob> pack,
                     std::unique_ptr<UploadTask> task, UploadWorkers* workers) {
    if (pack) {
        // Only a request, so the caller never blocks on a packing; once it returns no rename can
        // land, so the move below is final.
        pack->RequestCancel();
    }
    if (task) {
        task->Suspend();
    }
    // From here on the zip's place is free for a new upload of the id.
    const std::string removed = localZipPath + "." + std::to_string(key) + ".removed";
    const bool moved =
        IsInUploadFolder(localZipPath) && std::rename(localZipPath.c_str(), removed.c_str()) == 0;
    const std::string part = localZipPath + "." + std::to_string(key) + ".part";
    // std::function needs a copyable callable, so the owning pointers become shared ones; the
    // lambda holds the only references.
    std::shared_ptr<PackJob> packing(std::move(pack));
    std::shared_ptr<UploadTask> sending(std::move(task));
    workers->Run([removed, part, moved, packing = std::move(packing),
                  sending = std::move(sending)]() mutable {
        // Neither thread touches the row's files once these return.
        packing.reset();
        sending.reset();
        if (moved) {
            DeleteLocalFile(removed);
        }
        // The part file is deleted whether or not the zip was moved.
        DeleteLocalFile(part);
    });
}

int RemoveUploadLeftovers() {
    const std::string temporary = UploadTempFolder();
    if (temporary.empty()) {
        return 0;
    }
    // The temporary folder is also opened with O_NOFOLLOW, so nothing under a linked folder is
    // entered.
    win::UniqueFd folder(open(temporary.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder) {
        return 0;
    }
    return RemoveLeftoversIn(folder.get(), "video", temporary + "/video") +
           RemoveLeftoversIn(folder.get(), "course", temporary + "/course");
}

bool UploadSlots::TakeOrWait(int key) {
    // A key that already runs keeps its one slot, so asking twice never takes two.
    if (running_.count(key)) {
        return true;
    }
    if (static_cast<int>(running_.size()) < limit_) {
        // A waiting key that now gets a slot leaves the waiting set.
        waiting_.erase(key);
        running_.insert(key);
        return true;
    }
    // The set ignores duplicates, so a key waits at most once.
    waiting_.insert(key);
    return false;
}

bool UploadSlots::Release(int key) {
    waiting_.erase(key);
    return running_.erase(key) > 0;
}

std::optional<int> UploadSlots::Advance() {
    if (waiting_.empty() || static_cast<int>(running_.size()) >= limit_) {
        return std::nullopt;
    }
    // The smallest key goes first; keys grow as rows are added, so this is the oldest waiting row.
    const int key = *waiting_.begin();
    waiting_.erase(waiting_.begin());
    running_.insert(key);
    return key;
}
