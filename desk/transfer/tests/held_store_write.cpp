/*
 * Stands in for SaveDownloadRecords under the linker's wrap, so each write of download records by
 * the store worker is counted and may be held or slowed before the real save runs. Every call
 * shares one Writes object behind its mutex. Test threads set it (HoldNextWriteOf, SlowEveryWrite,
 * Release) or read it (WaitUntilHeld, WritesOf), and the wrapper reads it on the worker's thread.
 * A hold works in order: HoldNextWriteOf before the write, WaitUntilHeld, then Release.
 */
#include "desk/transfer/tests/held_store_write.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "desk/transfer/download_store.h"

// The linker's names of the store's SaveDownloadRecords: the real one and
// the one its callers in other objects reach instead (-Wl,--wrap).
#define MIREL_SAVE_RECORDS                                                               \
    "_Z19SaveDownloadRecordsRKSt6vectorI16DownloadTaskInfoSaIS0_EERKNSt7__cxx1112basic_" \
    "stringIwSt11char_traitsIwESaIwEEE"
bool RealSaveDownloadRecords(const std::vector<DownloadTaskInfo>& tasks,
                             const std::wstring& path) __asm__("__real_" MIREL_SAVE_RECORDS);
bool WrappedSaveDownloadRecords(const std::vector<DownloadTaskInfo>& tasks,
                                const std::wstring& path) __asm__("__wrap_" MIREL_SAVE_RECORDS);

namespace store_writer_test {
namespace {

struct Writes {
    std::mutex lock;
    std::condition_variable changed;
    std::map<std::string, int> counts;
    // Empty means no hold is set; a write that takes the hold clears it, so only one write waits.
    std::string hold_name;
    std::chrono::milliseconds hold{0};
    bool held = false;
    bool released = false;
    std::chrono::milliseconds slow{0};
};

// Never destroyed: the store's worker may still write while the process ends.
Writes& State() {
    static Writes* writes = new Writes;
    return *writes;
}

}  // namespace

void HoldNextWriteOf(const std::string& name, std::chrono::milliseconds hold) {
    Writes& w = State();
    std::lock_guard<std::mutex> lock(w.lock);
    w.hold_name = name;
    w.hold = hold;
    // Reset so that a Release or hold from an earlier round does not end this one at once.
    w.held = false;
    w.released = false;
}

bool WaitUntilHeld(std::chrono::milliseconds limit) {
    Writes& w = State();
    std::unique_lock<std::mutex> lock(w.lock);
    // The predicate's value is returned, so a timeout with no held write gives false.
    return w.changed.wait_for(lock, limit, [&] { return w.held; });
}

void Release() {
    Writes& w = State();
    {
        std::lock_guard<std::mutex> lock(w.lock);
        w.released = true;
    }
    w.changed.notify_all();
}

void SlowEveryWrite(std::chrono::milliseconds slow) {
    Writes& w = State();
    std::lock_guard<std::mutex> lock(w.lock);
    w.slow = slow;
}

int WritesOf(const std::string& name) {
    Writes& w = State();
    std::lock_guard<std::mutex> lock(w.lock);
    // An unseen name gets a zero count inserted, so it reads 0.
    return w.counts[name];
}

}  // namespace store_writer_test

bool WrappedSaveDownloadRecords(const std::vector<DownloadTaskInfo>& tasks,
                                const std::wstring& path) {
    using namespace store_writer_test;
    Writes& w = State();
    {
        std::unique_lock<std::mutex> lock(w.lock);
        bool hold = false;
        for (const DownloadTaskInfo& task : tasks) {
            // Counted per record, so one write holding two records of the same name adds 2.
            ++w.counts[task.name];
            hold = hold || (!w.hold_name.empty() && task.name == w.hold_name);
        }
        if (hold) {
            w.hold_name.clear();
            w.held = true;
            w.changed.notify_all();
            // Ends on Release or after w.hold; either way the real save follows.
            w.changed.wait_for(lock, w.hold, [&] { return w.released; });
        } else if (w.slow.count() > 0) {
            const std::chrono::milliseconds slow = w.slow;
            // Unlocked before sleeping so test calls are not blocked by the slow write.
            lock.unlock();
            std::this_thread::sleep_for(slow);
        }
    }
    return RealSaveDownloadRecords(tasks, path);
}
