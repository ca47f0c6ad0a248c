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
        ASSERT_EQ(ResumeDownloadSequence(list_, list_.At(list_.FindIndexById(id))),
                  DownloadResume::kResumed);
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
    // The bound on what pages add in a span is not what this burst meets.
    {
        DownloadListGuard guard(list_.Lock());
        list_.PageAdds().SetBound(kBurst);
    }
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
    // Places, not bytes: the bytes allow every run's reservation at once.
    {
        DownloadListGuard guard(list_.Lock());
        list_.PageBytes().SetBound(8 * uint64_t{kMaxPaperBytes});
    }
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

// What the prompt of `text` leaves in the log when no window shows it.
std::wstring PromptLine(const std::wstring& text) {
    return std::wstring(L"download prompt with no window to show it: ") + text;
}

// A page that asks for a 1 KiB paper twenty times a second for two
// minutes, with no user action: a few papers a span land, the user is told
// once, the folder and the store hold no more than the bound's papers, and
// the log keeps a few of the refusals' lines, saying how often they came.
TEST_F(QueueTest, ATwentyASecondPageAddsAFewPapersASpanAndIsToldOnce) {
    UseTestClock();
    const std::string bytes = Serve("paper.mr", 1024, 12);
    const size_t told_before =
        LogCount(LogFile(), PromptLine(PageRefusalPrompt(PageRefusal::kTooOften)));
    const std::wstring refusal = L"refused: pages added 10 downloads on their own in the last 60";
    const size_t refused_before = LogCount(LogFile(), refusal);
    constexpr int kSeconds = 120;
    constexpr int kPerSecond = 20;
    std::vector<int> ids;
    for (int second = 0; second < kSeconds; ++second) {
        for (int i = 0; i < kPerSecond; ++i) {
            const int id = TryStart(L"试卷", "/paper.mr");
            if (id >= 0) {
                ids.push_back(id);
            }
            Skip(std::chrono::milliseconds(1000 / kPerSecond));
        }
        // A second of the page's: what it added has landed meanwhile.
        ASSERT_TRUE(WaitForFinished(static_cast<int>(ids.size())));
    }
    const size_t bound = PageAddBound::kAddsPerSpan * (kSeconds / PageAddBound::kSpan.count());
    EXPECT_EQ(ids.size(), bound);
    EXPECT_EQ(list_.Count(), bound);
    EXPECT_EQ(FilesEndingIn(folder_, ".mr"), bound);
    EXPECT_EQ(FilesEndingIn(folder_, ".temp"), 0u);
    for (int id : ids) {
        ASSERT_TRUE(ReadFile(Entry(id).FullPath()) == bytes) << Entry(id).name;
    }
    ASSERT_TRUE(FlushDownloadRecords(list_.Path()));
    // The reserved entry and one record a paper.
    EXPECT_EQ(CountOf(ReadFile(store_), "<文件信息"), bound + 1);
    const size_t refusal_lines = LogCount(LogFile(), refusal) - refused_before;
    EXPECT_GE(refusal_lines, 10u);
    EXPECT_LE(refusal_lines, 20u) << "of " << kSeconds * kPerSecond - bound << " refusals";
    EXPECT_EQ(LogCount(LogFile(), refusal + L" seconds (the 1000th time; only some are logged)"),
              1u);
    EXPECT_EQ(
        LogCount(LogFile(), PromptLine(PageRefusalPrompt(PageRefusal::kTooOften))) - told_before,
        1u);

    // A quiet span later, a refusal is told again.
    Skip(PageAddBound::kSpan);
    for (size_t i = 0; i <= PageAddBound::kAddsPerSpan; ++i) {
        TryStart(L"试卷", "/paper.mr");
    }
    EXPECT_EQ(
        LogCount(LogFile(), PromptLine(PageRefusalPrompt(PageRefusal::kTooOften))) - told_before,
        2u);
}

// A student clicks fifteen papers in half a minute, one each two seconds,
// while a page asks on its own twenty times a second: every click lands,
// none is counted against the page's bound or refused, and the page still
// adds no more than its bound.
TEST_F(QueueTest, TheUsersClicksAreNeverCountedAgainstAPagesBound) {
    UseTestClock();
    const std::string bytes = Serve("paper.mr", 1024, 18);
    DownloadHost user = host_;
    user.cause = DownloadCause::kUserAction;
    std::vector<int> clicks;
    size_t page_added = 0;
    for (int tick = 0; tick < 30 * 20; ++tick) {
        if (tick % 40 == 0) {
            int id = -1;
            ASSERT_EQ(StartPreparedDownload(user, user.user_folder, L"试卷", Url("/paper.mr"), &id),
                      RouteResult::kStarted)
                << "click " << clicks.size() + 1;
            clicks.push_back(id);
        }
        page_added += TryStart(L"页", "/paper.mr") >= 0 ? 1 : 0;
        Skip(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(clicks.size(), 15u);
    EXPECT_EQ(page_added, PageAddBound::kAddsPerSpan);
    ASSERT_TRUE(WaitForFinished(static_cast<int>(clicks.size() + page_added)));
    for (int id : clicks) {
        EXPECT_EQ(CauseOfDownload(list_, id), DownloadCause::kUserAction);
        ASSERT_TRUE(ReadFile(Entry(id).FullPath()) == bytes) << Entry(id).name;
    }
}

// A page's own request the prepared route ignores (another name than the
// page prepared) is ignored even past the bound: nothing is told or
// counted; the folder is checked before the bound.
TEST_F(QueueTest, IgnoredRequestsAreNeitherCountedNorToldPastTheBound) {
    UseTestClock();
    Serve("paper.mr", 1024, 19);
    for (size_t i = 0; i < PageAddBound::kAddsPerSpan; ++i) {
        Start(L"卷", "/paper.mr");
    }
    const std::wstring refusal = L"refused: pages added 10 downloads on their own";
    const size_t refused_before = LogCount(LogFile(), refusal);
    EXPECT_EQ(StartPreparedDownload(host_, host_.user_folder, L"卷", L"paper.mr", L"other.mr",
                                    Url("/paper.mr")),
              RouteResult::kIgnored);
    EXPECT_EQ(LogCount(LogFile(), refusal), refused_before);
    EXPECT_EQ(LogCount(LogFile(), L"download prompt with no window"), 0u);
    // A folder that is gone is told as such, not as the bound.
    EXPECT_EQ(StartPreparedDownload(host_, host_.user_folder + L"gone/", L"卷", L"paper.mr",
                                    L"paper.mr", Url("/paper.mr")),
              RouteResult::kRefused);
    EXPECT_EQ(LogCount(LogFile(), refusal), refused_before);
    EXPECT_EQ(LogCount(LogFile(), PromptLine(PageRefusalPrompt(PageRefusal::kTooOften))), 0u);
    EXPECT_EQ(LogCount(LogFile(), L"download prompt with no window"), 1u);
}

// The pages' bytes of a day are what runs that ended in the last 24 hours
// wrote: a paper spent just before a day since the start still counts
// after it, and leaves 24 hours after its run ended.
TEST(PageBytesTest, TheDaysBytesAreThoseOfTheLast24Hours) {
    std::chrono::steady_clock::duration now{};
    PageByteBudget budget;
    budget.SetClock([&now] { return std::chrono::steady_clock::time_point(now); });
    constexpr uint64_t kPaper = 1000;
    auto spend = [&](int id) {
        ASSERT_TRUE(budget.Reserve(id, kPaper));
        budget.Settle(id, kPaper);
    };
    now = std::chrono::hours(23);
    spend(1);
    now = std::chrono::hours(25);
    EXPECT_EQ(budget.Spent(), kPaper) << "a paper of an hour ago";
    spend(2);
    now = std::chrono::hours(23 + 24);
    EXPECT_EQ(budget.Spent(), kPaper) << "the first left, the second stays";
    now = std::chrono::hours(25 + 24);
    EXPECT_EQ(budget.Spent(), 0u);
}

// Papers clicked while three download from a slow server: the fourth waits
// for a place and the bytes the runs hold, and all four land.
TEST_F(QueueTest, FourPaperClicksOnASlowServerAllLand) {
    const std::string bytes = Serve("paper.mr", 64 * 1024, 13);
    const int first = Start(L"先", "/paper.mr");
    ASSERT_TRUE(WaitForStatus(first, kDownloadFinished));
    ASSERT_TRUE(service_->SetRule(R"({"path": "/paper.mr", "file": "paper.mr", "hold": true})"));
    std::vector<int> clicks;
    for (int i = 0; i < 4; ++i) {
        clicks.push_back(TryStart(L"试卷", "/paper.mr"));
        ASSERT_GE(clicks.back(), 0) << "click " << i;
    }
    EXPECT_EQ(PageRuns(), kDownloadsAtOnce);
    EXPECT_EQ(Count().waiting, 1);
    ASSERT_TRUE(win::PumpUntil([&] { return service_->HeldRequests() >= 3; }, 30000));
    ASSERT_TRUE(service_->Reset());
    ASSERT_TRUE(service_->ReleaseHeld());
    ASSERT_TRUE(WaitForFinished(5));
    for (int id : clicks) {
        ASSERT_TRUE(ReadFile(Entry(id).FullPath()) == bytes) << Entry(id).name;
    }
    DownloadListGuard guard(list_.Lock());
    EXPECT_EQ(list_.PageBytes().Spent(), 5u * bytes.size());
    EXPECT_EQ(list_.PageBytes().Left(), PageByteBudget::kBytesPerSpan - 5u * bytes.size());
}

// Past the bytes of a span a page's request is refused, the log says why
// and the user is told once; the next span takes papers again.
TEST_F(QueueTest, ARunPastTheByteBoundRefusesAndTellsAndTheNextSpanAcceptsAgain) {
    UseTestClock();
    constexpr size_t kPaper = 100 * 1024;
    {
        DownloadListGuard guard(list_.Lock());
        list_.PageBytes().SetBound(kMaxPaperBytes + 3 * kPaper / 2);
    }
    const std::string bytes = Serve("paper.mr", kPaper, 14);
    const size_t told_before =
        LogCount(LogFile(), PromptLine(PageRefusalPrompt(PageRefusal::kBytesSpent)));
    for (int i = 0; i < 2; ++i) {
        const int id = Start(L"卷", "/paper.mr");
        ASSERT_TRUE(WaitForStatus(id, kDownloadFinished));
    }
    const std::wstring why = L"refused: pages have downloaded on their own " +
                             std::to_wstring(2 * kPaper) + L" bytes in the last 24 hours";
    const size_t refused_before = LogCount(LogFile(), why);
    EXPECT_LT(TryStart(L"卷", "/paper.mr"), 0);
    Skip(PageAddBound::kSpan / 2);
    EXPECT_LT(TryStart(L"卷", "/paper.mr"), 0);
    EXPECT_EQ(LogCount(LogFile(), why) - refused_before, 2u);
    EXPECT_EQ(
        LogCount(LogFile(), PromptLine(PageRefusalPrompt(PageRefusal::kBytesSpent))) - told_before,
        1u);
    EXPECT_EQ(list_.Count(), 2u);

    Skip(PageByteBudget::kSpan);
    const int next = Start(L"卷", "/paper.mr");
    ASSERT_TRUE(WaitForStatus(next, kDownloadFinished));
    EXPECT_TRUE(ReadFile(Entry(next).FullPath()) == bytes);
}

// Tasks that wait for bytes a run holds, when that run then spends what the
// span had left: they can never start in it and leave neither a record nor
// a partial file, and the user is told of each.
TEST_F(QueueTest, WaitingPageTasksPastTheBytesLeaveNoRecordNorPartialFile) {
    constexpr size_t kPaper = 200 * 1024;
    {
        DownloadListGuard guard(list_.Lock());
        list_.PageBytes().SetBound(kMaxPaperBytes + kPaper * 3 / 4);
    }
    std::vector<std::string> told;
    list_.SetFailureNotice([&told](const std::string& name) { told.push_back(name); });
    const std::string bytes = Serve("paper.mr", kPaper, 15);
    ASSERT_TRUE(service_->SetRule(R"({"path": "/paper.mr", "file": "paper.mr", "hold": true})"));
    const int running = Start(L"甲", "/paper.mr");
    const int second = Start(L"乙", "/paper.mr");
    const int third = Start(L"丙", "/paper.mr");
    EXPECT_EQ(PageRuns(), 1);
    EXPECT_EQ(Count().waiting, 2);

    ASSERT_TRUE(win::PumpUntil([&] { return service_->HeldRequests() >= 1; }, 30000));
    ASSERT_TRUE(service_->Reset());
    ASSERT_TRUE(service_->ReleaseHeld());
    ASSERT_TRUE(WaitForStatus(running, kDownloadFinished));
    ASSERT_TRUE(WaitForStatus(third, kDownloadRemoved));
    EXPECT_EQ(Entry(second).status, kDownloadRemoved);
    EXPECT_TRUE(ReadFile(folder_ + "甲.mr") == bytes);
    for (const char* name : {"乙.mr", "丙.mr"}) {
        EXPECT_FALSE(PathExists(folder_ + name)) << name;
        EXPECT_FALSE(PathExists(folder_ + name + ".temp")) << name;
    }
    ASSERT_TRUE(FlushDownloadRecords(list_.Path()));
    const std::string store = ReadFile(store_);
    EXPECT_NE(store.find("甲.mr"), std::string::npos);
    EXPECT_EQ(store.find("乙.mr"), std::string::npos);
    EXPECT_EQ(store.find("丙.mr"), std::string::npos);
    DownloadListGuard guard(list_.Lock());
    EXPECT_EQ(told, (std::vector<std::string>{"乙.mr", "丙.mr"}));
}

// The download manager's delete of a running page task stops it and asks;
// meanwhile the page asks for and starts another. Taken back, the run goes
// on (or waits, its places taken) with the reservation it held, and what
// each run wrote is charged once.
TEST_F(QueueTest, ARunTakenBackHoldsItsReservationAndEachByteIsChargedOnce) {
    constexpr size_t kPaper = 200 * 1024;
    const std::string bytes = Serve("a.mr", kPaper, 16);
    const std::string other = Serve("b.mr", 10 * 1024, 17);
    // The runs' places are what this test fills, not the bytes: every run's
    // reservation fits at once.
    {
        DownloadListGuard guard(list_.Lock());
        list_.PageBytes().SetBound(8 * uint64_t{kMaxPaperBytes});
    }
    for (const bool places_full : {false, true}) {
        SCOPED_TRACE(places_full ? "places full" : "a place free");
        list_.Clear();
        ASSERT_TRUE(service_->Reset());
        uint64_t spent_before = 0;
        {
            DownloadListGuard guard(list_.Lock());
            spent_before = list_.PageBytes().Spent();
        }
        const std::string tag = places_full ? "full" : "free";
        ASSERT_TRUE(service_->SetRule(
            R"({"path": "/a.mr", "file": "a.mr", "stall_after": 50000, "stall_seconds": 600})"));
        ASSERT_TRUE(service_->SetRule(R"({"path": "/b.mr", "file": "b.mr", "hold": true})"));
        std::vector<int> ids = {Start(win::FromSystemPath("甲" + tag), "/a.mr")};
        const int taken_back = ids[0];
        ASSERT_TRUE(win::PumpUntil([&] { return BytesOnDisk(Entry(taken_back)) > 0; }, 30000));
        if (places_full) {
            ids.push_back(Start(win::FromSystemPath("乙" + tag), "/b.mr"));
            ids.push_back(Start(win::FromSystemPath("丙" + tag), "/b.mr"));
        }
        int before = 0;
        {
            DownloadListGuard guard(list_.Lock());
            DownloadTaskInfo& task = list_.At(list_.FindIndexById(taken_back));
            before = task.status;
            StopDownloadSequence(task);
            task.status = kDownloadRemoved;
        }
        // While the question waits: the page asks, and its task takes the
        // stopped run's place.
        ids.push_back(Start(win::FromSystemPath("丁" + tag), "/b.mr"));
        ASSERT_EQ(PageRuns(), places_full ? kDownloadsAtOnce : 1);
        ASSERT_TRUE(service_->Reset());
        {
            DownloadListGuard guard(list_.Lock());
            DownloadTaskInfo& task = list_.At(list_.FindIndexById(taken_back));
            task.status = before;
            RestartDownloadSequence(list_, task);
            task.status = kDownloadRunning;
            EXPECT_EQ(IsWaitingDownload(task), places_full);
            EXPECT_TRUE(list_.PageBytes().Holds(taken_back));
        }
        ASSERT_TRUE(service_->ReleaseHeld());
        ASSERT_TRUE(WaitForFinished(static_cast<int>(ids.size())));
        uint64_t written = 0;
        for (int id : ids) {
            written += BytesOnDisk(Entry(id));
        }
        EXPECT_TRUE(ReadFile(Entry(taken_back).FullPath()) == bytes);
        DownloadListGuard guard(list_.Lock());
        EXPECT_EQ(list_.PageBytes().Spent() - spent_before, written);
        EXPECT_TRUE(list_.PageBytes().ReservedIds().empty());
    }
}

}  // namespace
}  // namespace transfer_test
