#pragma once

// The sign-in window's network work, off the UI thread: one job at a time
// on a thread of its own, whose end is posted to the window, which takes
// the result on its own thread. The job's state is shared with the thread,
// so a window that goes while a request is still on its way neither waits
// for it nor is written to by it afterwards.

#include <memory>
#include <string>

#include "desk/core/posted/mrdk_messages.h"
#include "platform/win/ui/types.h"

class LoginWorker {
public:
    LoginWorker() = default;
    ~LoginWorker();
    LoginWorker(const LoginWorker&) = delete;
    LoginWorker& operator=(const LoginWorker&) = delete;

    // A job has been started and its result not taken yet.
    bool Busy() const { return m_Job != nullptr; }

    // Tests whether the service's host accepts connections. False when a
    // job is running or no thread could be started.
    bool CheckHost(win::HWND notify);
    // Posts the form body to the sign-in address. The body holds the
    // password's cipher text: it is wiped once sent.
    bool SignIn(win::HWND notify, std::string url, std::string body);
    // The ended job's result: the host check's answer (1 or 0) or the
    // request's result code with its reply. Ends the job.
    int TakeReply(std::string* reply);

    struct Job;

private:
    std::shared_ptr<Job> m_Job;
};
