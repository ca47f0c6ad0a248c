#pragma once

// The stages of an upload around the transfer: packing the chosen files
// into the temporary zip, asking the service to unzip the sent zip, telling
// the service about a deleted upload, and removing a temporary zip once
// nothing uses it. Every stage runs on a worker thread and reports by
// posting to the upload window (messages in desk/core/posted/mrdk_messages.h);
// none touches a window or shows a prompt itself.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "desk/transfer/upload/upload_task.h"
#include "desk/transfer/upload/upload_types.h"
#include "platform/win/ui/types.h"

// wParam of WM_MRDK_UPLOAD_ZIP_FAILED: why the packing failed.
enum PackFailure : int {
    kPackZipFailed = 0,          // the zip could not be written: no prompt
    kPackSourceUnavailable = 1,  // a chosen file is missing or cannot be read:
                                 // "文件被占用，请关闭之后点击重新上传！"
    kPackBadName = 2,            // a name inside the zip or the zip path is refused
};

enum class PackResult { kReady, kFailed, kSourceUnavailable, kBadName, kCancelled };

// Packs the item's files into its zip (written beside it under a name of
// the item's row alone, "<zip>.<key>.part", then renamed into place, so a
// half-written zip never carries the upload's name). Sources open
// read-only; a missing one fails the packing. Stops between blocks once
// `cancel` is set; with `placing`, the rename into place happens under it
// and only while `cancel` is clear.
PackResult PackUploadFiles(const UploadPackItem& item, const std::atomic<bool>& cancel,
                           std::mutex* placing = nullptr);

// Where the packing of the item writes before the zip is whole.
std::string PackPartPath(const UploadPackItem& item);

// The pack thread of one row: posts WM_MRDK_UPLOAD_ZIP_READY (0, key) or
// WM_MRDK_UPLOAD_ZIP_FAILED (PackFailure, key) to the window; a cancelled
// packing posts nothing.
class PackJob {
public:
    PackJob(UploadPackItem item, win::HWND window);
    ~PackJob();  // Cancel()
    PackJob(const PackJob&) = delete;
    PackJob& operator=(const PackJob&) = delete;

    // Asks the packing to stop, without waiting: once this returns, the
    // zip's place is never written and nothing is posted.
    void RequestCancel();
    // RequestCancel, then waits for the thread (its part file gone).
    void Cancel();

private:
    std::mutex placing_;
    std::atomic<bool> cancel_{false};
    std::thread thread_;
};

// The worker threads of the upload window: each runs to its end, and the
// group waits for them all when it goes. Waits and transfers inside a
// worker end early once the group is stopping.
class UploadWorkers {
public:
    UploadWorkers();
    ~UploadWorkers();  // Stop()
    UploadWorkers(const UploadWorkers&) = delete;
    UploadWorkers& operator=(const UploadWorkers&) = delete;

    void Run(std::function<void()> work);
    // Sleeps, unless the group stops first; false when it stopped.
    bool Sleep(std::chrono::milliseconds pause);
    // Set once the group stops: the workers' transfers watch it
    // (mirel::EndTransferWhenStopped).
    const std::atomic<bool>* StopFlag() const { return &stop_; }
    // Asks every worker to end, without waiting.
    void RequestStop();
    // RequestStop, then joins every worker.
    void Stop();
    // Joins the workers that have ended so far.
    void Reap();

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::atomic<bool> stop_{false};
    struct Worker;
    std::vector<std::unique_ptr<Worker>> workers_;
};

struct UnzipRetry {
    int tries = 4;
    std::chrono::milliseconds pause{2000};
};

// The service's unzip request of an upload:
// "<service root>/service/msct/video/unzipVedio?vedioId=<id>" for a video,
// ".../course/unzipCourseware?courseId=<id>" for courseware.
std::string UnzipRequestUrl(int32_t serviceId, bool microCourse);
// Tries the request until the reply is exactly "1"; true then. False at
// once when the workers stop.
bool RequestUnzipBlocking(const std::string& url, const UnzipRetry& retry, UploadWorkers* workers);
// On a worker: WM_MRDK_UPLOAD_UNZIP_DONE or WM_MRDK_UPLOAD_UNZIP_FAILED
// (service id, key) to the window; nothing once the workers stop.
void RequestServerUnzip(int32_t serviceId, bool microCourse, int key, win::HWND window,
                        UploadWorkers* workers, UnzipRetry retry = {});

// The service's delete request: ".../video/deleteVedio?vedioId=<id>" for a
// video, ".../course/updateCourse?courseId=<id>&status=0" for courseware.
std::string DeleteRequestUrl(int32_t serviceId, bool microCourse);
// On a worker: when the service took it (an HTTP reply below 400),
// WM_MRDK_UPLOAD_VIDEO_DELETED or WM_MRDK_UPLOAD_COURSE_DELETED (id, 0) to
// the main window and WM_MRDK_UPLOAD_DELETE_DONE (id, key) to the upload
// window; otherwise WM_MRDK_UPLOAD_DELETE_FAILED (id, key) to the upload
// window, which keeps the row. Nothing once the workers stop.
void RequestServerDelete(int32_t serviceId, bool microCourse, int key, win::HWND uploadWindow,
                         win::HWND mainWindow, UploadWorkers* workers);

// Removes the files of a deleted row, and those alone: at once, the row's
// packing is told to stop (it never puts its zip in place afterwards) and
// its zip is moved out of the way under a name of the row's own, so that a
// new upload of the same id packs into a free place; on a worker, once the
// packing and the transfer (each may be null) have ended, the moved zip and
// the row's part file go. Only files inside the temporary upload folder are
// ever removed.
void RemoveUploadZip(std::string localZipPath, int key, std::unique_ptr<PackJob> pack,
                     std::unique_ptr<UploadTask> task, UploadWorkers* workers);
bool DeleteLocalFile(const std::string& path);

// The part files of packings and the moved zips of removals that an earlier
// run left behind (killed between writing and removing them):
// "<id>.zip.<key>.part" and "<id>.zip.<key>.removed" in the "video" and
// "course" folders of the temporary upload folder. Row keys live for one run,
// so no stored upload owns any of them; the stored uploads' own zips
// ("<id>.zip") stay. Called when the uploads load, before this run packs or
// removes anything. Only plain files of the user's with exactly such a name
// go; nothing is reached through a link (a folder that is a link is not
// entered, a link of such a name stays). How many were removed.
int RemoveUploadLeftovers();

// The transfer slots: at most `limit` uploads hold one at a time. A key
// that asks while all are taken waits; a freed slot goes to the waiting key
// that was added first (keys grow in the order rows are added).
class UploadSlots {
public:
    explicit UploadSlots(int limit = 3) : limit_(limit) {}

    // True: the key holds a slot now (start it); false: it waits.
    bool TakeOrWait(int key);
    // Frees the key's slot, or drops it from the waiting keys. True when it
    // held a slot: only then does the running count change.
    bool Release(int key);
    // When a slot is free and a key waits: that key takes the slot and is
    // returned (start it). At most one per call.
    std::optional<int> Advance();

    int Running() const { return static_cast<int>(running_.size()); }
    bool Holds(int key) const { return running_.count(key) > 0; }
    bool Waits(int key) const { return waiting_.count(key) > 0; }

private:
    int limit_;
    std::set<int> running_;
    std::set<int> waiting_;
};
