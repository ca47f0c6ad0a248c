#include "desk/pages/answer/answer_desk.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "desk/pages/answer/answer_detail.h"
#include "desk/pages/answer/answer_requests.h"
#include "desk/pages/answer/select_subject.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/window.h"

// The answer fetches run one after the other on one thread. A new question
// replaces the one still waiting and stops the transfer of the one running,
// whose records would only be dropped. Records go to the desk as a task on
// the UI thread; once the desk is gone they reach nothing.
class ZnjfAnswerDesk::Fetcher {
public:
    // Where records go: the desk while it lives (touched on the UI thread
    // only).
    struct Inbox {
        ZnjfAnswerDesk* desk = nullptr;
    };

    Fetcher(std::string serviceRoot, ZnjfAnswerDesk* desk)
        : m_ServiceRoot(std::move(serviceRoot)), m_Inbox(std::make_shared<Inbox>(Inbox{desk})) {}

    ~Fetcher() {
        m_Inbox->desk = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Quit = true;
            m_Next.reset();
            m_Abandon = true;
        }
        m_Wake.notify_all();
        if (m_Thread.joinable()) {
            m_Thread.join();
        }
    }

    void Start(int load, int quesId, std::wstring subject) {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Next = Job{load, quesId, std::move(subject)};
            m_Abandon = true;
            if (!m_Thread.joinable()) {
                m_Thread = std::thread([this] { Run(); });
            }
        }
        m_Wake.notify_all();
    }

private:
    struct Job {
        int load = 0;
        int quesId = 0;
        std::wstring subject;
    };

    void Run() {
        std::unique_lock<std::mutex> lock(m_Mutex);
        for (;;) {
            m_Wake.wait(lock, [this] { return m_Quit || m_Next.has_value(); });
            if (m_Quit) {
                return;
            }
            Job job = std::move(*m_Next);
            m_Next.reset();
            m_Abandon = false;
            lock.unlock();
            auto records = std::make_shared<ZnjfAnswerRecords>(
                mirel::FetchZnjfAnswerRecords(m_ServiceRoot, job.quesId, job.subject, m_Abandon));
            win::PostTask([inbox = m_Inbox, load = job.load, records] {
                if (inbox->desk) {
                    inbox->desk->TakeRecords(load, std::move(*records));
                }
            });
            lock.lock();
        }
    }

    const std::string m_ServiceRoot;
    const std::shared_ptr<Inbox> m_Inbox;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::optional<Job> m_Next;
    bool m_Quit = false;
    // The running transfer ends early: a newer question or the end.
    std::atomic<bool> m_Abandon{false};
    std::thread m_Thread;
};

ZnjfAnswerDesk::ZnjfAnswerDesk(std::string serviceRoot)
    : m_ServiceRoot(std::move(serviceRoot)),
      m_Fetcher(std::make_unique<Fetcher>(m_ServiceRoot, this)) {}

ZnjfAnswerDesk::~ZnjfAnswerDesk() {
    m_Fetcher.reset();
    if (m_AnswerDetailWnd && win::IsWindow(m_AnswerDetailWnd->GetHWND())) {
        win::DestroyWindow(m_AnswerDetailWnd->GetHWND());
    }
    if (m_SelectSubjectWnd && win::IsWindow(m_SelectSubjectWnd->GetHWND())) {
        win::DestroyWindow(m_SelectSubjectWnd->GetHWND());
    }
}

void ZnjfAnswerDesk::getZNJFAnswerDetailVO(int quesId, const std::wstring& subject) {
    m_Records = ZnjfAnswerRecords();
    ++m_Load;
    m_Loaded = false;
    m_Fetcher->Start(m_Load, quesId, subject);
}

void ZnjfAnswerDesk::TakeRecords(int load, ZnjfAnswerRecords records) {
    if (load != m_Load) {
        return;
    }
    m_Records = std::move(records);
    m_Loaded = true;
    // A window opened for this question before its records came shows them
    // now, as it would have had the click waited for them.
    if (m_AnswerDetailWnd && m_WindowLoad == load) {
        m_AnswerDetailWnd->answers = m_Records.answers;
        m_AnswerDetailWnd->sections = m_Records.sections;
        m_AnswerDetailWnd->RenderAnswerHtml();
    }
}

void ZnjfAnswerDesk::ShowAnswerDetail(win::HWND mainWindow) {
    const bool made = !m_AnswerDetailWnd;
    if (made) {
        auto* window = new CZNJFAnswerDetail(m_ServiceRoot, [this] {
            m_AnswerDetailWnd = nullptr;
            m_WindowLoad = 0;
        });
        if (!window->CreateDetailWnd(mainWindow)) {
            delete window;
            return;
        }
        m_AnswerDetailWnd = window;
    }
    m_WindowLoad = m_Load;
    m_AnswerDetailWnd->answers = m_Records.answers;
    m_AnswerDetailWnd->sections = m_Records.sections;
    m_AnswerDetailWnd->RenderAnswerHtml();
    if (made) {
        m_AnswerDetailWnd->CenterWindow();
    }
    m_AnswerDetailWnd->ShowWindow(true, true);
}

void ZnjfAnswerDesk::CloseDetail() {
    if (m_AnswerDetailWnd) {
        m_AnswerDetailWnd->CloseDetail();
    }
}

void ZnjfAnswerDesk::ShowExistingDetail() {
    if (m_AnswerDetailWnd) {
        m_AnswerDetailWnd->ShowWindow(true, false);
    }
}

void ZnjfAnswerDesk::ShowSubjectChooser(win::HWND mainWindow, const std::wstring& first,
                                        const std::wstring& second) {
    // One chooser window at a time: a second request while one is open
    // (its modal loop runs) brings that one forward.
    if (m_SelectSubjectWnd) {
        win::SetForegroundWindow(m_SelectSubjectWnd->GetHWND());
        return;
    }
    auto* chooser = new CZNJFSelectSubject([this] { m_SelectSubjectWnd = nullptr; });
    chooser->option1 = first;
    chooser->option2 = second;
    if (!chooser->CreateSubjectWnd(mainWindow)) {
        delete chooser;
        return;
    }
    m_SelectSubjectWnd = chooser;
    chooser->ShowModal();
}
