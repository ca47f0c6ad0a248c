#include "desk/transfer/download_store_writer.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <thread>
#include <utility>
#include <vector>

#include "common/logger/logger.h"
#include "desk/transfer/download_store.h"

namespace {

CLogger* Log() {
    return GetLogger(L"MirelDesk");
}

// Set while this thread's turn writes the records it took. The write takes
// a turn of its own, which must not take what was queued since and write
// it first: the turn's older states would then land over it.
thread_local bool t_WritingTaken = false;
// The store turns this thread holds: what goes on after a write runs only
// on a thread that holds none (it may take the list's lock, which a holder
// of the list's lock may hold while it waits for the turn).
thread_local int t_TurnsHeld = 0;

class WritingTaken {
public:
    WritingTaken() { t_WritingTaken = true; }
    ~WritingTaken() { t_WritingTaken = false; }
    WritingTaken(const WritingTaken&) = delete;
    WritingTaken& operator=(const WritingTaken&) = delete;
};

// What waits to be written to one store, in the order it was queued.
struct QueuedRecords {
    std::vector<DownloadTaskInfo> tasks;
    // A record's key (name, folder) and its place in `tasks`.
    std::map<std::pair<std::string, std::string>, size_t> places;
    // What goes on once these records are written.
    std::vector<AfterRecordStored> then;
};

// Lives for the whole process (never destroyed), so that a record queued
// by a thread still running at the end never meets a destroyed writer.
class StoreWriter {
public:
    static StoreWriter& Instance() {
        static StoreWriter* writer = new StoreWriter();
        return *writer;
    }

    void Queue(const DownloadTaskInfo& task, const std::wstring& path, AfterRecordStored then) {
        std::call_once(m_Started, [this] { Start(); });
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            QueuedRecords& queued = m_Queued[path];
            DownloadTaskInfo record = task;
            record.manager = nullptr;
            const auto key = std::make_pair(task.name, task.dir);
            auto place = queued.places.find(key);
            if (place != queued.places.end()) {
                queued.tasks[place->second] = std::move(record);
            } else {
                queued.places.emplace(key, queued.tasks.size());
                queued.tasks.push_back(std::move(record));
            }
            if (then) {
                queued.then.push_back(std::move(then));
            }
        }
        m_Wake.notify_one();
    }

    // Takes what is queued for the store; a write of it is then in flight
    // until Written.
    QueuedRecords Take(const std::wstring& path) {
        std::lock_guard<std::mutex> lock(m_Lock);
        auto queued = m_Queued.find(path);
        if (queued == m_Queued.end()) {
            return {};
        }
        QueuedRecords taken = std::move(queued->second);
        m_Queued.erase(queued);
        ++m_InFlight;
        return taken;
    }

    void Written(std::vector<AfterRecordStored> then, bool stored) {
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            --m_InFlight;
            for (AfterRecordStored& next : then) {
                m_Ready.emplace_back(std::move(next), stored);
            }
        }
        m_Wake.notify_all();
        m_Idle.notify_all();
    }

    // Runs, on the calling thread, what waits to go on after a write.
    void RunReady() {
        std::vector<std::pair<AfterRecordStored, bool>> ready;
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            if (m_Ending) {
                return;  // the process ends: the next start goes on from the store
            }
            ready.swap(m_Ready);
            m_GoingOn += ready.empty() ? 0 : 1;
        }
        if (ready.empty()) {
            return;
        }
        for (auto& [next, stored] : ready) {
            next(stored);
        }
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            --m_GoingOn;
        }
        m_Idle.notify_all();
    }

    // Until what another thread lets go on after a write has gone on.
    void WaitForGoingOn() {
        std::unique_lock<std::mutex> lock(m_Lock);
        m_Idle.wait(lock, [this] { return m_Ending || (m_GoingOn == 0 && m_Ready.empty()); });
    }

    std::recursive_timed_mutex& Turn() { return m_Turn; }

    // At the program's end: the worker finishes the write in progress and
    // writes what is still queued, all within kStoreEndWait; the end waits
    // no longer. Then the turn is kept, so no write begins while the
    // process ends; a write cut off leaves the store as its last whole
    // write left it.
    void WriteAll() {
        const auto deadline = std::chrono::steady_clock::now() + kStoreEndWait;
        std::unique_lock<std::mutex> lock(m_Lock);
        m_Ending = true;
        m_Wake.notify_all();
        const bool written = m_Idle.wait_until(
            lock, deadline, [this] { return m_Queued.empty() && m_InFlight == 0; });
        m_Stopped = true;
        m_Wake.notify_all();
        lock.unlock();
        if (!written) {
            LogWarn(Log(),
                    L"download store not written within %lld ms at the end; the states "
                    L"queued last are lost",
                    static_cast<long long>(kStoreEndWait.count()));
            return;
        }
        std::unique_lock<std::recursive_timed_mutex> turn(m_Turn, deadline);
        turn.release();
    }

private:
    StoreWriter() = default;

    void Start() {
        std::thread([this] { Run(); }).detach();
        std::atexit([] { Instance().WriteAll(); });
    }

    // Each round first lets go on what waits after a write, then writes
    // everything queued for a store by the time the store's turn comes:
    // records queued during a write go together in the next one.
    void Run() {
        for (;;) {
            std::wstring path;
            {
                std::unique_lock<std::mutex> lock(m_Lock);
                m_Wake.wait(lock, [this] {
                    return m_Stopped || !m_Queued.empty() || (!m_Ready.empty() && !m_Ending);
                });
                if (m_Stopped) {
                    return;
                }
                if (!m_Queued.empty()) {
                    path = m_Queued.begin()->first;
                }
            }
            RunReady();
            if (!path.empty()) {
                DownloadStoreTurn turn(path);
            }
        }
    }

    std::once_flag m_Started;
    std::mutex m_Lock;  // guards what follows; never held while a store is written
    std::condition_variable m_Wake;
    std::condition_variable m_Idle;  // a write in flight has ended
    std::map<std::wstring, QueuedRecords> m_Queued;
    std::vector<std::pair<AfterRecordStored, bool>> m_Ready;
    int m_InFlight = 0;
    int m_GoingOn = 0;                  // threads running what goes on after a write
    bool m_Ending = false;              // the program ends: nothing goes on after a write
    bool m_Stopped = false;             // the end is over: the worker writes no more
    std::recursive_timed_mutex m_Turn;  // held while a store is read or written
};

}  // namespace

void QueueDownloadRecord(const DownloadTaskInfo& task, const std::wstring& path) {
    StoreWriter::Instance().Queue(task, path, nullptr);
}

void QueueDownloadRecord(const DownloadTaskInfo& task, const std::wstring& path,
                         AfterRecordStored then) {
    StoreWriter::Instance().Queue(task, path, std::move(then));
}

bool FlushDownloadRecords(const std::wstring& path) {
    bool written = true;
    {
        DownloadStoreTurn turn(path);
        written = turn.QueueWritten();
    }
    if (t_TurnsHeld == 0) {
        StoreWriter::Instance().RunReady();
        StoreWriter::Instance().WaitForGoingOn();
    }
    return written;
}

void QueueDownloadRecordChange(const DownloadTaskInfo& before, const DownloadTaskInfo& task,
                               const std::wstring& path) {
    if (!SameDownloadRecord(before, task)) {
        QueueDownloadRecord(task, path);
    }
}

DownloadStoreTurn::DownloadStoreTurn(const std::wstring& path)
    : m_Turn(StoreWriter::Instance().Turn()) {
    ++t_TurnsHeld;
    if (t_WritingTaken) {
        return;
    }
    QueuedRecords taken = StoreWriter::Instance().Take(path);
    if (taken.tasks.empty()) {
        return;
    }
    {
        WritingTaken writing;
        m_Written = SaveDownloadRecords(taken.tasks, path);
    }
    StoreWriter::Instance().Written(std::move(taken.then), m_Written);
}

DownloadStoreTurn::~DownloadStoreTurn() {
    --t_TurnsHeld;
}
