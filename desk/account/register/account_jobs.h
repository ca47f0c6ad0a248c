#pragma once

// The account windows' requests, off the UI thread: each job runs on a
// thread of its own and its end is posted to the window (the message given,
// wParam the job's ticket); the window hands the message back with Finish,
// which runs the job's continuation on the window's thread. A window that
// goes while a request is on its way does not wait for it: the job's result
// is dropped and nothing is posted once the jobs' owner has gone.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "desk/core/posted/mrdk_messages.h"
#include "platform/win/ui/types.h"

struct JobResult {
    int code = -1;  // 0: the request was made and answered
    std::string reply;
};

class AccountJobs {
public:
    // Runs on the job's thread: it must not touch the window.
    using Job = std::function<JobResult()>;
    // Runs on the window's thread with the job's result.
    using Done = std::function<void(const JobResult&)>;

    AccountJobs();
    ~AccountJobs();
    AccountJobs(const AccountJobs&) = delete;
    AccountJobs& operator=(const AccountJobs&) = delete;

    // Starts the job; its end posts `message` with the ticket to `notify`.
    // When no thread can be started, the continuation runs at once with a
    // failed result.
    void Start(win::HWND notify, win::UINT message, Job job, Done done);
    // The ticket's message arrived: runs its continuation. False for a
    // ticket that is not known or not finished (a stray message).
    bool Finish(win::WPARAM ticket);
    // How many jobs have not been finished.
    size_t Pending() const { return m_Done.size(); }

    struct Shared;

private:
    std::shared_ptr<Shared> m_Shared;
    std::map<win::WPARAM, Done> m_Done;
    win::WPARAM m_NextTicket = 1;
};
