/*
 * Runs one network job at a time on a member thread. Post fills m_Result and m_Reply from that
 * thread, and TakeReply joins the thread before it reads them.
 */
#include "desk/app/feedback/feedback_worker.h"

#include <utility>

#include "desk/app/net/reachability.h"
#include "desk/app/net/service_root.h"
#include "desk/browser/mrdk_messages.h"
#include "platform/win/ui/window.h"

FeedbackWorker::~FeedbackWorker() {
    Join();
}

void FeedbackWorker::Join() {
    if (m_Thread.joinable()) {
        m_Thread.join();
    }
}

void FeedbackWorker::CheckHost(win::HWND notify) {
    // Assigning to a joinable std::thread ends the program, so any earlier job is waited for
    // first, even a running post.
    Join();
    m_Thread = std::thread([notify] {
        const bool reachable = mirel::IsUrlHostReachable(mirel::ServiceRoot().c_str());
        win::PostMessageW(notify, WM_MRDK_FEEDBACK_HOST_CHECKED, reachable ? 1 : 0, 0);
    });
}

bool FeedbackWorker::Post(win::HWND notify, std::wstring url,
                          std::vector<mirel::HttpFormField> fields) {
    // Busy stays true after a job ends until the thread is joined, so a result that has not been
    // taken also blocks a new post.
    if (Busy()) {
        return false;
    }
    m_Result = -1;
    m_Reply.clear();
    // The thread owns what it sends; the window reads the result only after
    // joining it.
    m_Thread = std::thread([this, notify, url = std::move(url), fields = std::move(fields)] {
        mirel::CHttpHelper helper;
        m_Result = helper.PostMultipart(url, fields.data(), static_cast<int>(fields.size()),
                                        m_Reply, notify);
    });
    return true;
}

int FeedbackWorker::TakeReply(std::string* reply) {
    Join();
    *reply = m_Reply;
    return m_Result;
}
