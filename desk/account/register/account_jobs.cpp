/*
 * Runs each job on a detached thread and hands its result back through a mutex-guarded map keyed
 * by ticket. The thread stores the result and posts the window a message carrying that ticket;
 * Finish then moves the result out and runs the stored continuation. The destructor marks the
 * shared state abandoned, so threads that finish later drop their results and post nothing. Each
 * thread holds its own reference to that state, so the state outlives the owner for as long as a
 * thread needs it.
 */
#include "desk/account/register/account_jobs.h"

#include <system_error>
#include <thread>
#include <utility>

#include "platform/win/ui/window.h"

// What a job's thread shares with its owner: the finished results, and
// whether the owner is still there to be told.
struct AccountJobs::Shared {
    std::mutex mutex;
    bool abandoned = false;
    std::map<win::WPARAM, JobResult> results;
};

AccountJobs::AccountJobs() : m_Shared(std::make_shared<Shared>()) {}

AccountJobs::~AccountJobs() {
    std::lock_guard<std::mutex> lock(m_Shared->mutex);
    m_Shared->abandoned = true;
    m_Shared->results.clear();
}

void AccountJobs::Start(win::HWND notify, win::UINT message, Job job, Done done) {
    // Tickets start at 1 and rise by one on each Start, including a start whose thread fails, so
    // ticket 0 is never issued.
    const win::WPARAM ticket = m_NextTicket++;
    try {
        std::thread([shared = m_Shared, ticket, notify, message, job = std::move(job)] {
            JobResult result = job();
            std::lock_guard<std::mutex> lock(shared->mutex);
            if (shared->abandoned) {
                return;
            }
            shared->results[ticket] = std::move(result);
            // Under the lock, so the owner cannot go between the check and
            // the post.
            win::PostMessageW(notify, message, ticket, 0);
        }).detach();
    } catch (const std::system_error&) {
        if (done) {
            done(JobResult{});
        }
        return;
    }
    // A failed start uses up a ticket but stores no continuation for it.
    m_Done[ticket] = std::move(done);
}

bool AccountJobs::Finish(win::WPARAM ticket) {
    JobResult result;
    {
        std::lock_guard<std::mutex> lock(m_Shared->mutex);
        auto found = m_Shared->results.find(ticket);
        if (found == m_Shared->results.end()) {
            return false;
        }
        result = std::move(found->second);
        m_Shared->results.erase(found);
    }
    // A ticket whose result was found but has no continuation returns false here, and its result
    // has already been erased.
    auto done = m_Done.find(ticket);
    if (done == m_Done.end()) {
        return false;
    }
    // Moved out and erased before it runs, so a continuation that starts another job or finishes
    // another ticket cannot invalidate this entry.
    Done then = std::move(done->second);
    m_Done.erase(done);
    if (then) {
        then(result);
    }
    return true;
}
