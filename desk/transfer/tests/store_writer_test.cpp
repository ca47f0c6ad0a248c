// The store's worker: what it has taken is written before the program
// ends, a newer state of a task is never written over by an older one, and
// a stalled download does not keep rewriting the store.

#include <limits.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "desk/transfer/download_sequences.h"
#include "desk/transfer/download_store.h"
#include "desk/transfer/download_store_writer.h"
#include "desk/transfer/tests/held_store_write.h"
#include "desk/transfer/tests/transfer_fixture.h"
#include "grablet/grbDownLoadManager.h"

extern char** environ;

namespace transfer_test {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using namespace store_writer_test;

std::string ChildPath() {
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        return {};
    }
    std::string path(self, static_cast<size_t>(n));
    return path.substr(0, path.rfind('/')) + "/store_end_child";
}

class StoreWriterTest : public TransferTest {
protected:
    DownloadTaskInfo Task(const std::string& name, double progress) {
        DownloadTaskInfo task;
        task.name = name;
        task.dir = folder_;
        task.extension = name.substr(name.rfind('.'));
        task.url = Url("/" + name);
        task.progress = progress;
        task.status = progress >= 100 ? kDownloadFinished : kDownloadRunning;
        task.size = 3000;
        return task;
    }
    // The store's records as the next start lists them.
    std::vector<DownloadTaskInfo> Reload() {
        DownloadList list;
        list.SetPath(list_.Path());
        LoadDownloadList(list, list_.Path());
        return list.Copy();
    }
    // The attribute text of the task's record in the store, empty without one.
    std::string StoredProgress(const std::string& name) {
        for (const DownloadTaskInfo& task : Reload()) {
            if (task.name == name) {
                return std::to_string(static_cast<int>(task.progress));
            }
        }
        return "";
    }
    int RunChild(const std::string& name, int hold_ms, int slow_ms = 0) {
        const std::string child = ChildPath();
        const std::string hold = std::to_string(hold_ms);
        const std::string slow = std::to_string(slow_ms);
        char* argv[] = {const_cast<char*>(child.c_str()),
                        const_cast<char*>(store_.c_str()),
                        const_cast<char*>(folder_.c_str()),
                        const_cast<char*>(name.c_str()),
                        const_cast<char*>(hold.c_str()),
                        slow_ms > 0 ? const_cast<char*>(slow.c_str()) : nullptr,
                        nullptr};
        pid_t pid = -1;
        if (posix_spawn(&pid, child.c_str(), nullptr, nullptr, argv, environ) != 0) {
            return -1;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// A program that queues a record and ends at once, while its worker has
// taken the record and is writing it: the end waits for that write. A
// write held past the end's bound is cut off and the store keeps its last
// whole write.
TEST_F(StoreWriterTest, TheEndWaitsForTheWriteInProgress) {
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(
            SaveDownloadRecord(Task("old" + std::to_string(i) + ".pdf", 100), list_.Path()));
        WriteFile(folder_ + "old" + std::to_string(i) + ".pdf", "x");
    }
    struct Case {
        const char* name;
        int hold_ms;
        bool stored;
    };
    const Case cases[] = {
        {"now.pdf", 0, true},
        {"held.pdf", 300, true},
        {"past.pdf", 3000 + static_cast<int>(kStoreEndWait.count()), false},
    };
    size_t records = 50;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(RunChild(c.name, c.hold_ms), 0);
        EXPECT_EQ(StoredProgress(c.name), c.stored ? "40" : "");
        // Never half a store: every earlier record is still there.
        records += c.stored ? 1 : 0;
        EXPECT_EQ(Reload().size(), records);
    }
}

// On a slow disk the end is bounded as a whole: the write in progress
// ends within the bound, and the write of what was queued meanwhile, which
// would take longer than is left, is cut off by the process's end rather
// than keeping it alive; the store keeps its last whole write.
TEST_F(StoreWriterTest, TheWholeEndIsBoundedOnASlowDisk) {
    const int hold_ms = static_cast<int>(kStoreEndWait.count()) / 2;
    const int slow_ms = 3 * static_cast<int>(kStoreEndWait.count());
    ASSERT_EQ(RunChild("slow.pdf", hold_ms, slow_ms), 0);
    const auto ended = std::chrono::steady_clock::now();
    // From main's return (the child marks it; the monotonic clock is the
    // machine's) to the process's end: the end's wait, not the child's
    // start, which a sanitizer's build on a busy machine makes slow.
    const std::string returned = ReadFile(folder_ + "main-returned");
    ASSERT_FALSE(returned.empty());
    const std::chrono::steady_clock::time_point main_returned(
        std::chrono::steady_clock::duration(std::stoll(returned)));
    EXPECT_LT(ended - main_returned, 2 * kStoreEndWait);
    EXPECT_EQ(StoredProgress("slow.pdf"), "40");
    EXPECT_EQ(StoredProgress("later-slow.pdf"), "");
}

// A task queued at 40 % and then, while the worker holds its write of the
// 40 %, at 100 %: the store ends at 100.
TEST_F(StoreWriterTest, ANewerStateQueuedDuringAWriteIsNotWrittenOver) {
    HoldNextWriteOf("a.pdf", seconds(30));
    QueueDownloadRecord(Task("a.pdf", 40), list_.Path());
    ASSERT_TRUE(WaitUntilHeld(seconds(30)));
    QueueDownloadRecord(Task("a.pdf", 100), list_.Path());
    Release();
    ASSERT_TRUE(FlushDownloadRecords(list_.Path()));
    WriteFile(folder_ + "a.pdf", "done");
    EXPECT_EQ(StoredProgress("a.pdf"), "100");
}

// A file that comes to stand at a new task's partial name while its record
// is being stored (another program's plain file, or a second name of a file
// of the user's elsewhere) is left as it was: the task opens, empties and
// writes nothing there, asks the server for nothing, takes its record back
// and fails, telling the user which name was taken.
TEST_F(StoreWriterTest, AFileThatTakesTheNameWhileTheRecordIsStoredIsLeftAlone) {
    const std::string keep = home_.Tmp() + "/keep.txt";
    WriteFile(keep, "the user's own text");
    std::vector<std::string> told;
    list_.SetFailureNotice([&told](const std::string& text) { told.push_back(text); });
    struct Case {
        const char* what;
        std::string name;
        std::function<void(const std::string&)> take;  // puts a file at the path
    } cases[] = {
        {"another program's file", "race.mr",
         [](const std::string& path) { WriteFile(path, "another program's"); }},
        {"a second name of keep.txt", "linked.mr",
         [&](const std::string& path) { ASSERT_EQ(link(keep.c_str(), path.c_str()), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Serve(c.name, 300000, 5);
        const std::string partial = folder_ + c.name + ".temp";
        HoldNextWriteOf(c.name, seconds(30));
        int id = -1;
        ASSERT_EQ(CreateDownloadTask(list_, Task(c.name, 0), &id), TaskCreation::kStarted);
        ASSERT_TRUE(WaitUntilHeld(seconds(30)));
        c.take(partial);
        const std::string before = ReadFile(partial);
        Release();
        ASSERT_TRUE(win::PumpUntil([&] { return Entry(id).status == kDownloadFailed; }, 30000));
        EXPECT_EQ(Entry(id).message, "创建任务失败");
        EXPECT_EQ(ReadFile(partial), before);
        EXPECT_FALSE(PathExists(folder_ + c.name));
        EXPECT_EQ(service_->CountRequests(Url("/" + c.name)), 0u);
        EXPECT_EQ(StoredProgress(c.name), "") << "its record stays";
        ASSERT_FALSE(told.empty());
        EXPECT_NE(told.back().find(c.name + ".temp"), std::string::npos) << told.back();
        EXPECT_NE(told.back().find("(" + c.name + ")"), std::string::npos) << told.back();
    }
    EXPECT_EQ(ReadFile(keep), "the user's own text");
    list_.SetFailureNotice(nullptr);
}

// A download stalled for 10 s after a burst writes the store at most once
// meanwhile; reports that change nothing (an engine that reports a stall
// each second) write nothing.
TEST_F(StoreWriterTest, AStallWritesTheStoreAtMostOnce) {
    Serve("stall.bin", 2 * 1024 * 1024, 4);
    ASSERT_TRUE(service_->SetRule(R"({"path": "/stall.bin", "file": "stall.bin",
        "stall_after": 1048576, "stall_seconds": 60, "times": 2})"));
    int id = -1;
    ASSERT_EQ(CreateDownloadTask(list_, Task("stall.bin", 0), &id), TaskCreation::kStarted);
    const std::string partial = folder_ + "stall.bin.temp";
    ASSERT_TRUE(win::PumpUntil([&] { return ReadFile(partial).size() >= 1048576; }, 60000));
    const int before = WritesOf("stall.bin");
    std::this_thread::sleep_for(seconds(10));
    ASSERT_TRUE(FlushDownloadRecords(list_.Path()));
    EXPECT_LE(WritesOf("stall.bin") - before, 1);
    EXPECT_EQ(Entry(id).progress, 50);

    const int after_stall = WritesOf("stall.bin");
    for (int i = 0; i < 5; ++i) {
        callbackParam report;
        report.totalSize = 2 * 1024 * 1024;
        report.percent = 50;
        report.id = id;
        report.extension = ".bin";
        DownloadTaskCallback(&report, &list_);
    }
    ASSERT_TRUE(FlushDownloadRecords(list_.Path()));
    EXPECT_EQ(WritesOf("stall.bin"), after_stall);
    EXPECT_EQ(StoredProgress("stall.bin"), "50");
}

}  // namespace
}  // namespace transfer_test
