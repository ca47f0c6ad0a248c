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
};

// Lives for the whole process (never destroyed), so that a record queued
// by a thread still running at the end never meets a destroyed writer.
class StoreWriter {
public:
    static StoreWriter& Instance() {
        static StoreWriter* writer = new StoreWriter();
        return *writer;
    }

    void Queue(const DownloadTaskInfo& task, const std::wstring& path) {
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
        }
        m_Wake.notify_one();
    }

    std::vector<DownloadTaskInfo> Take(const std::wstring& path) {
        std::lock_guard<std::mutex> lock(m_Lock);
        auto queued = m_Queued.find(path);
        if (queued == m_Queued.end()) {
            return {};
        }
        std::vector<DownloadTaskInfo> tasks = std::move(queued->second.tasks);
        m_Queued.erase(queued);
        return tasks;
    }

    std::recursive_timed_mutex& Turn() { return m_Turn; }

    // At the program's end: the write in progress ends, then what is still
    // queued is written, within kStoreEndWait. The turn is kept then, so no
    // write begins while the process ends; a write cut off would leave the
    // store as its last whole write left it.
    void WriteAll() {
        const auto deadline = std::chrono::steady_clock::now() + kStoreEndWait;
        std::unique_lock<std::recursive_timed_mutex> turn(m_Turn, deadline);
        if (!turn.owns_lock()) {
            LogWarn(Log(), L"download store still being written at the end; newer states are lost");
            return;
        }
        turn.release();
        for (;;) {
            std::wstring path;
            {
                std::lock_guard<std::mutex> lock(m_Lock);
                if (m_Queued.empty()) {
                    return;
                }
                path = m_Queued.begin()->first;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                LogWarn(Log(), L"download store %ls not written at the end: no time left",
                        path.c_str());
                return;
            }
            DownloadStoreTurn store_turn(path);
        }
    }

private:
    StoreWriter() = default;

    void Start() {
        std::thread([this] { Run(); }).detach();
        std::atexit([] { Instance().WriteAll(); });
    }

    // Each round writes everything queued for a store by the time the
    // store's turn comes: records queued during a write go together in the
    // next one.
    void Run() {
        for (;;) {
            std::wstring path;
            {
                std::unique_lock<std::mutex> lock(m_Lock);
                m_Wake.wait(lock, [this] { return !m_Queued.empty(); });
                path = m_Queued.begin()->first;
            }
            DownloadStoreTurn turn(path);
        }
    }

    std::once_flag m_Started;
    std::mutex m_Lock;  // guards m_Queued; never held while a store is written
    std::condition_variable m_Wake;
    std::map<std::wstring, QueuedRecords> m_Queued;
    std::recursive_timed_mutex m_Turn;  // held while a store is read or written
};

}  // namespace

void QueueDownloadRecord(const DownloadTaskInfo& task, const std::wstring& path) {
    StoreWriter::Instance().Queue(task, path);
}

bool FlushDownloadRecords(const std::wstring& path) {
    return DownloadStoreTurn(path).QueueWritten();
}

void QueueDownloadRecordChange(const DownloadTaskInfo& before, const DownloadTaskInfo& task,
                               const std::wstring& path) {
    if (!SameDownloadRecord(before, task)) {
        QueueDownloadRecord(task, path);
    }
}

DownloadStoreTurn::DownloadStoreTurn(const std::wstring& path)
    : m_Turn(StoreWriter::Instance().Turn()) {
    if (t_WritingTaken) {
        return;
    }
    const std::vector<DownloadTaskInfo> queued = StoreWriter::Instance().Take(path);
    if (!queued.empty()) {
        WritingTaken writing;
        m_Written = SaveDownloadRecords(queued, path);
    }
}
