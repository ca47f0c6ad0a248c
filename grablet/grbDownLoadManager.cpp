/*
 * Runs one download task: it stores the task's texts, builds a fresh DownLoadThreadParam for each
 * run and starts a thread on DownLoadThreadProc to carry it out. Every run shares the one
 * grbDownLoad worker, and each new thread takes over the previous run's thread and joins it before
 * downloading, so runs of one manager happen one after another. With start false, CreateDownLoad
 * only records the task, and StartTask later starts it from the stored texts. The destructor
 * cancels the worker's run, then joins the manager thread, or detaches it when called from that
 * thread.
 */
#include "grablet/grbDownLoadManager.h"

#include <system_error>
#include <utility>

#include "grablet/grbDownLoad.h"
#include "grablet/url.h"

namespace {

// The parameters come by shared_ptr, so they stay alive even if the manager is destroyed while the
// run goes on. Joining the previous thread first keeps this run from downloading while an earlier
// one is still working.
void DownLoadThreadProc(std::shared_ptr<DownLoadThreadParam> run) {
    if (run->previous.joinable()) {
        run->previous.join();
    }
    if (run->worker) {
        run->worker->DownLoadDirect(*run);
    }
    // End is reached whether or not a worker was set, so the control begun in CreateDownLoad is
    // ended once per started run.
    run->control->End();
}

}  // namespace

grbDownLoadManager::grbDownLoadManager() : worker_(std::make_shared<grbDownLoad>()) {}

grbDownLoadManager::~grbDownLoadManager() {
    if (worker_) {
        worker_->CancelRun();
    }
    if (!manager_thread_.joinable()) {
        return;
    }
    // Destroyed from inside its own callback: the run holds what it still
    // needs and ends by itself.
    if (manager_thread_.get_id() == std::this_thread::get_id()) {
        manager_thread_.detach();
    } else {
        manager_thread_.join();
    }
}

// Each setter clears the other form, so a run copies at most one kind of callback.
void grbDownLoadManager::SetCallBackFunction(DownLoadCallBack callback) {
    callback_ = callback;
    context_callback_ = nullptr;
    context_ = nullptr;
}

void grbDownLoadManager::SetCallBackFunction(DownLoadContextCallBack callback, void* context) {
    callback_ = nullptr;
    context_callback_ = callback;
    context_ = context;
}

void grbDownLoadManager::SetId(int id) {
    id_ = id;
}

// The limit is copied into a run only when it starts, so a change affects later runs only.
void grbDownLoadManager::SetMaxBytes(uint32_t max_bytes) {
    max_bytes_ = max_bytes;
}

void grbDownLoadManager::CreateDownLoadTask(const char* url, const char* folder,
                                            const char* fileName, bool start) {
    // Null or empty texts make the call a no-op, and no task is stored.
    if (!url || !*url || !folder || !*folder || !fileName || !*fileName) {
        return;
    }
    CreateDownLoad(url, folder, fileName, start);
}

void grbDownLoadManager::StartTask() {
    // Without an earlier CreateDownLoadTask, url_ is empty and nothing starts.
    if (url_.empty()) {
        return;
    }
    CreateDownLoad(url_, folder_, file_name_, true);
}

bool grbDownLoadManager::PauseTask() {
    return worker_ && worker_->PauseRun();
}

bool grbDownLoadManager::getTaskStatus() {
    return worker_ && worker_->Status();
}

void grbDownLoadManager::killManagerThread() {
    if (worker_) {
        worker_->KillSettingUpRun();
    }
}

void grbDownLoadManager::cancelDownload() {
    if (worker_) {
        worker_->CancelRun();
    }
}

bool grbDownLoadManager::CreateDownLoad(const std::string& url, const std::string& folder,
                                        const std::string& fileName, bool start) {
    if (!worker_) {
        worker_ = std::make_shared<grbDownLoad>();
    }
    // One run of a task at a time: a run that is still going keeps the task.
    if (start && worker_->RunActive()) {
        return false;
    }
    folder_ = folder;
    file_name_ = fileName;
    auto run = std::make_shared<DownLoadThreadParam>();
    grablet::SplitUrlResult parts;
    // An address of nowhere Grablet may connect leaves the host empty, and
    // the run reports that the task could not be set up.
    const bool connectable = grablet::SplitUrl(url, &parts);
    run->url = url;
    run->host = connectable ? parts.host : std::string();
    // Port and base_url come from the split even when the host was rejected.
    run->port = parts.port;
    run->base_url = grablet::AnsiToUtf8(parts.base_url.data(), parts.base_url.size());
    // The plain concatenation relies on folder ending in "/": "/data/" + "a.zip" gives
    // "/data/a.zip".
    run->local_path = folder + fileName;
    run->worker = worker_;
    run_params_ = run;
    url_ = url;
    // An unstarted task copies no callback, id or limit and starts no thread.
    if (!start) {
        return true;
    }
    run->callback = callback_;
    run->context_callback = context_callback_;
    run->context = context_;
    run->id = id_;
    run->max_bytes = max_bytes_;
    run->control = worker_->BeginRun();
    // The new run owns the old thread handle, so manager_thread_ always holds only the newest
    // thread. DownLoadThreadProc joins the older one.
    run->previous = std::move(manager_thread_);
    // If the thread cannot start, the old handle goes back and the begun control is ended, so the
    // worker is not left with a run that never runs.
    try {
        manager_thread_ = std::thread(DownLoadThreadProc, run);
    } catch (const std::system_error&) {
        manager_thread_ = std::move(run->previous);
        run->control->End();
        return false;
    }
    return true;
}
