/*
 * Runs the sign-in window's host check and sign-in post on detached threads, one job at a time.
 * CheckHost and SignIn each build a Job, give StartJob's thread its own shared pointer to it, and
 * keep it in m_Job only once the thread has started, so Busy stays false after a failed start. The
 * thread stores the result and reply under the job's mutex and then posts the result as WPARAM to
 * the window. TakeReply, called after that message, moves m_Job out and reads the job under the
 * same mutex.
 */
#include "desk/account/login_worker.h"

#include <curl/curl.h>

#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "common/crypto/secure_wipe.h"
#include "common/net/http_request.h"
#include "common/net/reachability.h"
#include "common/net/service_root.h"
#include "platform/win/ui/window.h"

// Shared by the worker and its thread; result stays -1 until the thread stores its own.
struct LoginWorker::Job {
    std::mutex mutex;
    int result = -1;
    std::string reply;
};

namespace {

// Runs `work` on a detached thread that stores its result in the job and
// then tells the window.
bool StartJob(const std::shared_ptr<LoginWorker::Job>& job, win::HWND notify, win::UINT message,
              std::function<int(std::string&)> work) {
    try {
        // The lambda holds its own copy of the shared pointer, so the job lives on if the worker
        // is destroyed first.
        std::thread([job, notify, message, work = std::move(work)] {
            std::string reply;
            const int result = work(reply);
            {
                std::lock_guard<std::mutex> lock(job->mutex);
                job->result = result;
                job->reply = std::move(reply);
            }
            // Posted after the lock is released, so a TakeReply on this message finds the result
            // already stored.
            win::PostMessageW(notify, message, static_cast<win::WPARAM>(result), 0);
        }).detach();
    } catch (const std::system_error&) {
        // A thread that cannot be started throws std::system_error; the caller then returns false
        // and keeps no job.
        return false;
    }
    return true;
}

}  // namespace

LoginWorker::~LoginWorker() = default;

bool LoginWorker::CheckHost(win::HWND notify) {
    if (Busy()) {
        return false;
    }
    auto job = std::make_shared<Job>();
    if (!StartJob(job, notify, WM_LOGIN_HOST_CHECKED, [](std::string&) {
            // The check's result is 1 when the host accepts connections and 0 otherwise; the reply
            // stays empty.
            return mirel::IsUrlHostReachable(mirel::ServiceRoot().c_str()) ? 1 : 0;
        })) {
        return false;
    }
    m_Job = std::move(job);
    return true;
}

bool LoginWorker::SignIn(win::HWND notify, std::string url, std::string body) {
    // Shared on the heap so that this function and the thread wipe the same buffer, whichever path
    // is taken.
    auto secret = std::make_shared<std::string>(std::move(body));
    if (Busy()) {
        mirel::SecureWipe(secret->data(), secret->size());
        return false;
    }
    auto job = std::make_shared<Job>();
    const bool started = StartJob(
        job, notify, WM_LOGIN_REPLY_READY, [url = std::move(url), secret](std::string& reply) {
            const int result = mirel::HttpPost(url, *secret, reply, curl_easy_init());
            // Wiped on the thread right after the post, so the cipher text does not wait in memory
            // until the job is taken.
            mirel::SecureWipe(secret->data(), secret->size());
            return result;
        });
    if (!started) {
        mirel::SecureWipe(secret->data(), secret->size());
        return false;
    }
    m_Job = std::move(job);
    return true;
}

// Returns -1 when no job is held.
int LoginWorker::TakeReply(std::string* reply) {
    if (!m_Job) {
        return -1;
    }
    // Moving m_Job out ends the job: Busy turns false and a second call returns -1.
    std::shared_ptr<Job> job = std::move(m_Job);
    std::lock_guard<std::mutex> lock(job->mutex);
    if (reply) {
        *reply = std::move(job->reply);
    }
    return job->result;
}
