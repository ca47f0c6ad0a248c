#pragma once

// The feedback window's network work, off the UI thread: one job at a
// time on a thread of its own, whose end is posted to the window
// (WM_MRDK_FEEDBACK_HOST_CHECKED, WM_MRDK_HTTP_REPLY_READY) once its result
// is set. The job owns what it sends and what it gets; a window that goes
// while it runs asks it to end and leaves it to finish on its own thread,
// so closing the window never waits for the network.

#include <memory>
#include <string>
#include <vector>

#include "common/net/multipart.h"
#include "platform/win/ui/types.h"

class FeedbackWorker {
public:
    FeedbackWorker() = default;
    // Asks a job still running to end (its transfer stops) and returns at
    // once.
    ~FeedbackWorker();
    FeedbackWorker(const FeedbackWorker&) = delete;
    FeedbackWorker& operator=(const FeedbackWorker&) = delete;

    // A job has been started and its result not taken yet.
    bool Busy() const { return m_Job != nullptr; }
    // The job has ended: its message is the real one.
    bool Ended() const;

    // Tests whether the service's host accepts connections; posts
    // WM_MRDK_FEEDBACK_HOST_CHECKED with wParam 1 (reachable) or 0.
    void CheckHost(win::HWND notify);
    // Posts the form to the URL, then WM_MRDK_HTTP_REPLY_READY to the
    // window. False when a job is running.
    bool Post(win::HWND notify, std::wstring url, std::vector<mirel::HttpFormField> fields);
    // The ended job's result and reply (-1 without an ended job); the
    // worker is free again.
    int TakeReply(std::string* reply);
    // Forgets the ended job (the host check, whose message said it all).
    void Finish();

    struct Job;

private:
    std::shared_ptr<Job> m_Job;
};
