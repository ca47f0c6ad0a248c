/*
 * Runs the feedback window's network work, a host reachability check or a multipart post, one job
 * at a time on a detached thread. The worker and the thread's lambda share each Job, so the Job
 * outlives whichever lets go first. The thread stores the result and reply under the Job's mutex,
 * marks it ended, then posts the window a message unless stop was set. The window then calls
 * TakeReply or Finish to free the worker; until then Busy refuses new jobs.
 */
#include "desk/feedback/feedback_worker.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <utility>

#include "common/net/reachability.h"
#include "common/net/service_root.h"
#include "common/sysutil/detached_work.h"
#include "desk/core/posted/mrdk_messages.h"
#include "platform/win/ui/window.h"

// stop is atomic because the network calls poll it through a pointer without the mutex; ended,
// result and reply change only under the mutex.
struct FeedbackWorker::Job {
    std::atomic<bool> stop{false};
    std::mutex mutex;
    bool ended = false;
    int result = -1;
    std::string reply;
};

namespace {

using Job = FeedbackWorker::Job;

// Runs `work` for the job on a thread nobody waits for; the window hears
// of the end only once the result is in the job.
bool Start(const std::shared_ptr<Job>& job, win::HWND notify, win::UINT message,
           std::function<int(Job&, std::string*)> work) {
    return mirel::RunDetached([job, notify, message, work = std::move(work)] {
        std::string reply;
        const int result = work(*job, &reply);
        {
            std::lock_guard<std::mutex> lock(job->mutex);
            job->result = result;
            job->reply = std::move(reply);
            job->ended = true;
        }
        // stop set means the destructor ran, so the window may be gone and nothing is posted.
        if (!job->stop) {
            win::PostMessageW(notify, message, static_cast<win::WPARAM>(result), 0);
        }
    });
}

}  // namespace

FeedbackWorker::~FeedbackWorker() {
    if (m_Job) {
        // No join: the thread's own shared_ptr keeps the Job alive until it returns.
        m_Job->stop = true;
    }
}

bool FeedbackWorker::Ended() const {
    if (!m_Job) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_Job->mutex);
    return m_Job->ended;
}

void FeedbackWorker::CheckHost(win::HWND notify) {
    if (Busy()) {
        return;
    }
    auto job = std::make_shared<Job>();
    if (Start(job, notify, WM_MRDK_FEEDBACK_HOST_CHECKED, [](Job& job, std::string*) {
            return mirel::IsUrlHostReachable(mirel::ServiceRoot().c_str(), &job.stop) ? 1 : 0;
        })) {
        // m_Job is set only when the thread started, so a failed start leaves the worker free.
        m_Job = std::move(job);
    }
}

bool FeedbackWorker::Post(win::HWND notify, std::wstring url,
                          std::vector<mirel::HttpFormField> fields) {
    if (Busy()) {
        return false;
    }
    auto job = std::make_shared<Job>();
    if (!Start(job, notify, WM_MRDK_HTTP_REPLY_READY,
               [url = std::move(url), fields = std::move(fields)](Job& job, std::string* reply) {
                   mirel::CHttpHelper helper;
                   return helper.PostMultipart(url, fields.data(), static_cast<int>(fields.size()),
                                               *reply, nullptr, 0, &job.stop);
               })) {
        return false;
    }
    m_Job = std::move(job);
    return true;
}

int FeedbackWorker::TakeReply(std::string* reply) {
    if (!Ended()) {
        return -1;
    }
    // The local copy keeps the Job alive while its mutex is held, though m_Job is already empty.
    std::shared_ptr<Job> job = std::move(m_Job);
    std::lock_guard<std::mutex> lock(job->mutex);
    *reply = std::move(job->reply);
    return job->result;
}

void FeedbackWorker::Finish() {
    if (Ended()) {
        // A running job is kept, so Busy stays true until it ends.
        m_Job.reset();
    }
}
