// A page that asks for hundreds of downloads from a server that keeps them
// waiting: only a few Grablet runs (threads, sockets) exist at once, a few
// more wait in the list and start as runs end, are paused or removed, the
// rest are refused, and every one taken lands. Pausing a waiting task and
// taking back a stop keep the bound.

#include <algorithm>
#include <string>
#include <vector>

#include "desk/transfer/download_queue.h"
#include "desk/transfer/download_routes.h"
#include "desk/transfer/download_sequences.h"
#include "desk/transfer/download_store_writer.h"
#include "desk/transfer/tests/transfer_fixture.h"
#include "tests/support/process_counts.h"

namespace transfer_test {
namespace {

class QueueTest : public TransferTest {
protected:
    void SetUp() override {
        TransferTest::SetUp();
        host_.user_folder = win::FromSystemPath(folder_);
        host_.list = &list_;
    }

    // The first `stalled` requests for the path are taken and never answered.
    void StallFirst(const std::string& path, int stalled) {
        ASSERT_TRUE(service_->SetRule("{\"path\": \"" + path +
                                      "\", \"stall\": true, \"stall_seconds\": 600, \"times\": " +
                                      std::to_string(stalled) + "}"));
    }

    // A page's own download; its id, or -1 when it was refused.
    int TryStart(const std::wstring& name, const std::string& path) {
        int id = -1;
        const RouteResult result =
            StartPreparedDownload(host_, host_.user_folder, name, Url(path), &id);
        EXPECT_TRUE(result == RouteResult::kStarted || result == RouteResult::kRefused);
        // A new task runs or waits once the store's worker has its record.
        EXPECT_TRUE(FlushDownloadRecords(list_.Path()));
        return result == RouteResult::kStarted ? id : -1;
    }
    int Start(const std::wstring& name, const std::string& path) {
        const int id = TryStart(name, path);
        EXPECT_GE(id, 0);
        return id;
    }

    struct Counts {
        int running = 0;
        int waiting = 0;
        int finished = 0;
        int rows = 0;
    };
    Counts Count() {
        DownloadListGuard guard(list_.Lock());
        Counts counts;
        counts.running = RunningDownloads(list_);
        for (size_t i = 0; i < list_.Count(); ++i) {
            const DownloadTaskInfo& task = list_.At(i);
            counts.waiting += IsWaitingDownload(task) ? 1 : 0;
            counts.finished += task.status == kDownloadFinished ? 1 : 0;
            ++counts.rows;
        }
        return counts;
    }

    int PageRuns() {
        DownloadListGuard guard(list_.Lock());
        return RunningDownloads(list_, DownloadCause::kPageAlone);
    }

    // What the window's pause does.
    void Pause(int id) {
        DownloadListGuard guard(list_.Lock());
        DownloadTaskInfo& task = list_.At(static_cast<size_t>(list_.FindIndexById(id)));
        StopDownloadSequence(task);
        task.status = kDownloadPaused;
        StartWaitingDownloads(list_);
    }
    void Resume(int id) {
        DownloadListGuard guard(list_.Lock());
        ASSERT_TRUE(ResumeDownloadSequence(list_, list_.At(list_.FindIndexById(id))));
    }

    // Waits for `finished` tasks to finish; no more than the bound ever run.
    bool WaitForFinished(int finished) {
        int most = 0;
        const bool done = win::PumpUntil(
            [&] {
                const Counts counts = Count();
                most = std::max(most, counts.running);
                return counts.finished >= finished;
            },
            240000);
        EXPECT_LE(most, kDownloadsAtOnce);
        return done;
    }

    DownloadHost host_;
};

TEST_F(QueueTest, ABurstOfPageDownloadsRunsAFewAtATimeAndEveryOneTakenLands) {
    constexpr int kBurst = 200;
    constexpr int kTaken = kDownloadsAtOnce + static_cast<int>(kPageDownloadsWaiting);
    const std::string bytes = Serve("paper.mr", 20 * 1024, 9);
    StallFirst("/paper.mr", kBurst);
    const int idle_threads = mirel::test::CountThreads();
    const int idle_descriptors = mirel::test::CountDescriptors();

    std::vector<int> ids;
    for (int i = 0; i < kBurst; ++i) {
        const int id = TryStart(L"试卷", "/paper.mr");
        if (id >= 0) {
            ids.push_back(id);
        }
    }
    ASSERT_EQ(ids.size(), size_t{kTaken});
    // The runs have connected and wait on the server.
    win::PumpMessages(500);
    // Each run: a manager and a receive thread, a socket and its partial
    // file; a few more for what the process itself may open meanwhile.
    EXPECT_LE(mirel::test::CountThreads(), idle_threads + 2 * kDownloadsAtOnce + 4);
    EXPECT_LE(mirel::test::CountDescriptors(), idle_descriptors + 2 * kDownloadsAtOnce + 4);
    Counts counts = Count();
    EXPECT_EQ(counts.rows, kTaken);
    EXPECT_EQ(counts.running, kDownloadsAtOnce);
    EXPECT_EQ(counts.waiting, kTaken - kDownloadsAtOnce);
    // Each waiting task has its name, its partial file and its record.
    EXPECT_TRUE(PathExists(folder_ + "试卷(" + std::to_string(kTaken - 1) + ").mr.temp"));
    EXPECT_FALSE(PathExists(folder_ + "试卷(" + std::to_string(kTaken) + ").mr.temp"));
    EXPECT_EQ(std::count_if(ids.begin(), ids.end(), [&](int id) { return Entry(id).id == id; }),
              kTaken);

    // The server answers again; the stalled three are paused and the
    // waiting ones take their places.
    ASSERT_TRUE(service_->Reset());
    std::vector<int> stalled;
    {
        DownloadListGuard guard(list_.Lock());
        for (size_t i = 0; i < list_.Count(); ++i) {
            if (list_.At(i).manager) {
                stalled.push_back(list_.At(i).id);
            }
        }
    }
    ASSERT_EQ(stalled.size(), size_t{kDownloadsAtOnce});
    for (int id : stalled) {
        Pause(id);
    }
    ASSERT_TRUE(WaitForFinished(kTaken - kDownloadsAtOnce));
    for (int id : stalled) {
        Resume(id);
    }
    ASSERT_TRUE(WaitForFinished(kTaken));
    counts = Count();
    EXPECT_EQ(counts.waiting, 0);
    EXPECT_EQ(counts.running, 0);
    for (int id : ids) {
        const DownloadTaskInfo task = Entry(id);
        ASSERT_TRUE(ReadFile(task.FullPath()) == bytes) << task.name;
        ASSERT_FALSE(PathExists(PartialPath(task))) << task.name;
    }
}

// A waiting task the user pauses stays paused when places free; resumed, it
// is the user's and runs in a place of the user's, past the page's tasks. A
// stop taken back while another task took the place makes the task wait,
// not run past the bound.
TEST_F(QueueTest, PausedAndRestartedTasksKeepTheBound) {
    Serve("slow.bin", 10 * 1024, 4);
    const std::string bytes = Serve("quick.pdf", 10 * 1024, 5);
    StallFirst("/slow.bin", 100);
    std::vector<int> running;
    for (int i = 0; i < kDownloadsAtOnce; ++i) {
        running.push_back(Start(L"slow" + std::to_wstring(i), "/slow.bin"));
    }
    const int paused = Start(L"paused", "/quick.pdf");
    const int queued = Start(L"queued", "/quick.pdf");
    ASSERT_EQ(Count().waiting, 2);

    Pause(paused);
    EXPECT_EQ(Entry(paused).status, kDownloadPaused);
    Pause(running[0]);
    // The place went to the task still waiting, not to the paused one.
    ASSERT_TRUE(WaitForStatus(queued, kDownloadFinished));
    EXPECT_EQ(Entry(paused).status, kDownloadPaused);
    EXPECT_EQ(Entry(paused).manager, nullptr);

    // A stop taken back: the window stops the task and marks it removed
    // while it asks; meanwhile two new tasks of the page take the two free
    // places of the page's, and the resumed task one of the user's.
    {
        DownloadListGuard guard(list_.Lock());
        DownloadTaskInfo& task = list_.At(list_.FindIndexById(running[1]));
        StopDownloadSequence(task);
        task.status = kDownloadRemoved;
    }
    StallFirst("/quick.pdf", 100);
    Resume(paused);
    const int fresh = Start(L"new", "/slow.bin");
    Start(L"newer", "/slow.bin");
    EXPECT_EQ(PageRuns(), kDownloadsAtOnce);
    EXPECT_EQ(Count().running, kDownloadsAtOnce + 1);
    {
        DownloadListGuard guard(list_.Lock());
        DownloadTaskInfo& task = list_.At(list_.FindIndexById(running[1]));
        task.status = kDownloadStarted;
        RestartDownloadSequence(list_, task);
        task.status = kDownloadRunning;
        EXPECT_TRUE(IsWaitingDownload(task));
    }
    EXPECT_EQ(PageRuns(), kDownloadsAtOnce);
    // A place of the user's is not the page's to take.
    Pause(paused);
    EXPECT_TRUE(IsWaitingDownload(Entry(running[1])));
    // The first place of the page's that frees is the restarted task's.
    Pause(fresh);
    EXPECT_FALSE(IsWaitingDownload(Entry(running[1])));
    EXPECT_NE(Entry(running[1]).manager, nullptr);
    EXPECT_EQ(PageRuns(), kDownloadsAtOnce);
}

// A page that asks again as each paper lands writes no more than a run lets
// pages write on their own; past that its requests are refused, and a
// download the user chose still runs.
TEST_F(QueueTest, PagesDownloadOnTheirOwnNoMoreBytesThanARunAllows) {
    constexpr size_t kPaper = 100 * 1024;
    // A paper's bound and two and a half papers: three papers land.
    const uint64_t bound = kMaxPaperBytes + 5 * kPaper / 2;
    {
        DownloadListGuard guard(list_.Lock());
        list_.PageBytes().SetBound(bound);
    }
    const std::string bytes = Serve("paper.mr", kPaper, 11);
    std::vector<int> landed;
    int refused = 0;
    for (int i = 0; i < 10; ++i) {
        const int id = TryStart(L"卷", "/paper.mr");
        if (id < 0) {
            ++refused;
            continue;
        }
        ASSERT_TRUE(WaitForStatus(id, kDownloadFinished));
        landed.push_back(id);
    }
    EXPECT_EQ(landed.size(), 3u);
    EXPECT_EQ(refused, 7);
    uint64_t written = 0;
    for (int id : landed) {
        written += BytesOnDisk(Entry(id));
    }
    EXPECT_LE(written, bound);

    // A paused page's run gives back what it did not write.
    {
        DownloadListGuard guard(list_.Lock());
        list_.PageBytes().SetBound(bound + kPaper);
    }
    StallFirst("/paper.mr", 1);
    const int stalled = Start(L"停", "/paper.mr");
    Pause(stalled);
    EXPECT_GE(TryStart(L"又", "/paper.mr"), 0);

    // The user's own choice is not the page's to spend.
    DownloadTaskInfo task;
    task.dir = folder_;
    task.name = "mine.mr";
    task.extension = ".mr";
    task.url = Url("/paper.mr");
    int mine = -1;
    ASSERT_EQ(CreateDownloadTask(list_, task, &mine), TaskCreation::kStarted);
    ASSERT_TRUE(WaitForStatus(mine, kDownloadFinished));
    EXPECT_EQ(ReadFile(folder_ + "mine.mr"), bytes);
}

}  // namespace
}  // namespace transfer_test
