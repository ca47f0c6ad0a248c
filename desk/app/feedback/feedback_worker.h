#pragma once

// The feedback window's network work, off the UI thread: one job at a
// time on a thread of its own, whose end is posted to the window
// (WM_MRDK_FEEDBACK_HOST_CHECKED, WM_MRDK_HTTP_REPLY_READY). The window
// takes the result on its own thread; the thread is joined then, or when
// the worker goes.

#include <string>
#include <thread>
#include <vector>

#include "desk/app/net/multipart.h"
#include "platform/win/ui/types.h"

class FeedbackWorker {
public:
    FeedbackWorker() = default;
    ~FeedbackWorker();
    FeedbackWorker(const FeedbackWorker&) = delete;
    FeedbackWorker& operator=(const FeedbackWorker&) = delete;

    // A job has been started and its result not taken yet.
    bool Busy() const { return m_Thread.joinable(); }

    // Tests whether the service's host accepts connections; posts
    // WM_MRDK_FEEDBACK_HOST_CHECKED with wParam 1 (reachable) or 0.
    void CheckHost(win::HWND notify);
    // Posts the form to the URL; the post itself tells the window with
    // WM_MRDK_HTTP_REPLY_READY. False when a job is running.
    bool Post(win::HWND notify, std::wstring url, std::vector<mirel::HttpFormField> fields);
    // Waits for the job's end (at once after its message) and gives the
    // post's result and reply.
    int TakeReply(std::string* reply);
    // Waits for the job's end.
    void Join();

private:
    std::thread m_Thread;
    int m_Result = -1;
    std::string m_Reply;
};
