// Pause, resume, cancellation and the callback contract.
#include <gtest/gtest.h>

#include "grablet/tests/grablet_fixture.h"

namespace grablet_test {
namespace {

long RangeStart(const CapturedRequest& request) {
    std::string range = request.Header("Range");
    return range.rfind("bytes=", 0) == 0 ? std::stol(range.substr(6)) : -1;
}

size_t FailureCount(int id) {
    size_t failures = 0;
    for (const Report& report : ReportLog::Get().For(id)) {
        failures += report.message.empty() ? 0 : 1;
    }
    return failures;
}

using ControlTest = GrabletTest;

TEST_F(ControlTest, PauseThenStartTaskEndsByteExact) {
    const std::string data = MakeBytes(1024 * 1024, 20);
    Serve("big.bin", data);
    // The probe and the first ranged request: 256 KiB, then silence.
    auto task = StartStalled(200, "big.bin", 262144, 60);
    ASSERT_TRUE(task);
    // Part of the data is on disk (the stream buffers a few KiB at most).
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(TempPath("big.bin")).size() >= 131072; }));
    EXPECT_TRUE(task->PauseTask());
    EXPECT_TRUE(task->getTaskStatus());  // until a new run starts

    // The next probe is slow, so the new run is surely still setting up below.
    ASSERT_TRUE(SetRule(R"({"path": "/big.bin", "file": "big.bin", "delay": 0.5, "times": 1})"));
    task->StartTask();
    EXPECT_FALSE(task->getTaskStatus());
    Report last;
    ASSERT_TRUE(ReportLog::Get().WaitForEnds(200, 1, &last));
    EXPECT_EQ(last.message, "");
    EXPECT_EQ(last.percent, 100);
    EXPECT_TRUE(task->getTaskStatus());
    EXPECT_TRUE(ReadFile(FinalPath("big.bin")) == data) << "the file differs";
    EXPECT_FALSE(PathExists(TempPath("big.bin")));
    EXPECT_EQ(FailureCount(200), 0u);  // the paused run said nothing more

    auto requests = Requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_GE(RangeStart(requests[3]), 131072);
    EXPECT_LE(RangeStart(requests[3]), 262144);
}

// The bytes of a burst are told once when a stall follows them; the
// silence after makes no reports.
TEST_F(ControlTest, AStallAfterABurstIsToldOnceThenNothing) {
    const size_t size = 2 * 1024 * 1024;
    Serve("burst.bin", MakeBytes(size, 22));
    // Half the file at once, then a silence far longer than the waits below.
    auto task = StartStalled(205, "burst.bin", size / 2, 60);
    ASSERT_TRUE(task);
    auto burst_told = [] {
        for (const Report& report : ReportLog::Get().For(205)) {
            if (report.percent == 50) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(WaitUntil(burst_told)) << "the stalled run never showed its bytes";
    EXPECT_EQ(ReadFile(TempPath("burst.bin")).size(), size / 2);
    const size_t reports_at_burst = ReportLog::Get().For(205).size();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const std::vector<Report> reports = ReportLog::Get().For(205);
    EXPECT_EQ(reports.size(), reports_at_burst) << "the silence made reports";
    int reports_of_burst = 0;
    for (const Report& report : reports) {
        EXPECT_EQ(report.message, "");
        EXPECT_EQ(report.total, size);
        EXPECT_LE(report.percent, 50);
        reports_of_burst += report.percent == 50 ? 1 : 0;
    }
    EXPECT_EQ(reports_of_burst, 1);
    EXPECT_TRUE(task->PauseTask());
}

TEST_F(ControlTest, KillAndCancelBeforeReceivingThenStartTaskResumes) {
    const std::string data = MakeBytes(3000, 21);
    Serve("a.bin", data);
    Serve("b.bin", data);
    Serve("c.bin", data);
    WriteFile(TempPath("a.bin"), data.substr(0, 300));
    ASSERT_TRUE(SetRule(R"({"path": "/*", "file": "a.bin", "delay": 1.0, "times": 3})"));

    // Stopped while its probe waits for the slow server, and never started again.
    auto b = Start(210, "b.bin");
    b->killManagerThread();
    b->cancelDownload();
    EXPECT_FALSE(b->getTaskStatus());
    b.reset();
    EXPECT_TRUE(ReportLog::Get().For(210).empty());
    EXPECT_EQ(ReadFile(TempPath("b.bin")), "");
    EXPECT_FALSE(PathExists(FinalPath("b.bin")));

    // Paused while still setting up: the pause holds, though it reached no
    // receive thread.
    auto c = Start(212, "c.bin");
    EXPECT_FALSE(c->PauseTask());
    c.reset();
    EXPECT_TRUE(ReportLog::Get().For(212).empty());
    EXPECT_FALSE(PathExists(FinalPath("c.bin")));

    // Stopped the same way, then started again: it resumes from the 300 bytes.
    auto a = Start(211, "a.bin");
    a->killManagerThread();
    a->cancelDownload();
    EXPECT_FALSE(a->getTaskStatus());
    a->StartTask();
    Report last;
    ASSERT_TRUE(ReportLog::Get().WaitForEnds(211, 1, &last));
    a.reset();
    EXPECT_EQ(last.message, "");
    EXPECT_EQ(last.percent, 100);
    EXPECT_EQ(ReadFile(FinalPath("a.bin")), data);
    auto reports = ReportLog::Get().For(211);
    EXPECT_EQ(reports.size(), 1u);  // only the new run's completion

    auto requests = Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(RangeStart(requests.back()), 300);
}

// A run that made the temporary file itself (its caller had none, or
// removed it meanwhile) and is stopped before it receives takes the file
// away again: the caller's removal of a stopped task's file holds. A file
// the run found stays as it was.
TEST_F(ControlTest, AStoppedRunRemovesOnlyTheTemporaryFileItMade) {
    const std::string data = MakeBytes(3000, 23);
    Serve("made.bin", data);
    Serve("found.bin", data);
    WriteFile(TempPath("found.bin"), data.substr(0, 200));
    for (const char* name : {"made.bin", "found.bin"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(service_->Reset());
        // The probe and the ranged request each wait a second: the run has
        // opened its file while it waits for the second.
        ASSERT_TRUE(
            SetRule(std::string(R"({"path": "/*", "file": ")") + name + R"(", "delay": 1.0})"));
        const std::string before = ReadFile(TempPath(name));
        auto task = NewTask(220, name, false);
        task->CreateDownLoadTask(Url(name).c_str(), Folder().c_str(), name, true);
        ASSERT_TRUE(WaitUntil([&] { return Requests().size() >= 2; }));
        ASSERT_TRUE(PathExists(TempPath(name)));
        task->killManagerThread();
        task->cancelDownload();
        task.reset();  // waits for the run's threads
        EXPECT_TRUE(ReportLog::Get().For(220).empty());
        if (before.empty()) {
            EXPECT_FALSE(PathExists(TempPath(name)));
        } else {
            EXPECT_EQ(ReadFile(TempPath(name)), before);
        }
        EXPECT_FALSE(PathExists(FinalPath(name)));
    }
}

TEST_F(ControlTest, CreatedWithoutStartWaitsForStartTask) {
    const std::string data = MakeBytes(2000, 22);
    Serve("later.bin", data);
    auto task = NewTask(220, "later.bin");
    task->CreateDownLoadTask(Url("later.bin").c_str(), Folder().c_str(), "later.bin", false);
    EXPECT_FALSE(task->getTaskStatus());
    task->StartTask();
    Report last;
    ASSERT_TRUE(ReportLog::Get().WaitForEnds(220, 1, &last));
    task.reset();
    EXPECT_EQ(last.percent, 100);
    EXPECT_EQ(ReadFile(FinalPath("later.bin")), data);
    EXPECT_EQ(Requests().size(), 2u);  // one run only
    EXPECT_EQ(ReportLog::Get().For(220).size(), 1u);
}

TEST_F(ControlTest, StartTaskWhileReceivingIsIgnored) {
    const std::string data = MakeBytes(6000, 24);
    Serve("once.bin", data);
    auto task = StartStalled(225, "once.bin", 3000, 1);
    ASSERT_TRUE(task);
    task->StartTask();
    ASSERT_TRUE(ReportLog::Get().WaitForEnds(225, 1));
    EXPECT_TRUE(task->getTaskStatus());  // still the first run's
    task.reset();
    EXPECT_EQ(FailureCount(225), 0u);
    EXPECT_EQ(ReadFile(FinalPath("once.bin")), data);
    EXPECT_EQ(Requests().size(), 2u);
}

TEST_F(ControlTest, DestroyingATaskStopsItsRunSilently) {
    const std::string data = MakeBytes(8000, 23);
    Serve("gone.bin", data);
    auto task = StartStalled(230, "gone.bin", 5000, 3600);
    ASSERT_TRUE(task);
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(TempPath("gone.bin")).size() >= 4096; }));
    task.reset();
    EXPECT_TRUE(ReportLog::Get().For(230).empty());
    // Whatever had arrived stays, and nothing else.
    const std::string kept = ReadFile(TempPath("gone.bin"));
    EXPECT_GE(kept.size(), 4096u);
    EXPECT_TRUE(kept == data.substr(0, kept.size()));
    EXPECT_FALSE(PathExists(FinalPath("gone.bin")));
}

TEST_F(ControlTest, ReportsOfATaskComeInOrderAndNeverOverlap) {
    const size_t size = 2 * 1024 * 1024;
    const int ids[] = {240, 241};
    std::vector<std::unique_ptr<grbDownLoadManager>> tasks;
    for (int id : ids) {
        const std::string name = "t" + std::to_string(id) + ".bin";
        Serve(name, MakeBytes(size, static_cast<uint32_t>(id)));
        // Half the file, a pause longer than a second, then the rest: a
        // progress report at 50 percent is certain.
        ASSERT_TRUE(SetRule(R"({"path": "/)" + name + R"(", "file": ")" + name +
                            R"(", "stall_after": 1048576, "stall_seconds": 1.5, "times": 2})"));
    }
    for (int id : ids) {
        tasks.push_back(Start(id, "t" + std::to_string(id) + ".bin"));
    }
    for (int id : ids) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(ReportLog::Get().WaitForEnds(id, 1));
        auto reports = ReportLog::Get().For(id);
        ASSERT_GE(reports.size(), 2u);
        int previous = 0;
        bool halfway = false;
        for (size_t i = 0; i < reports.size(); ++i) {
            const Report& report = reports[i];
            EXPECT_EQ(report.id, id);
            EXPECT_EQ(report.message, "");
            EXPECT_EQ(report.reserved1, "");
            EXPECT_EQ(report.reserved2, "");
            EXPECT_EQ(report.total, size);
            EXPECT_EQ(report.extension, ".bin");
            EXPECT_GE(report.percent, previous);
            EXPECT_EQ(report.percent == 100, i + 1 == reports.size());
            EXPECT_GE(report.speed, 0);
            // The first block after the pause: half the file and at most
            // 64 KiB (3 percent) more.
            halfway = halfway || (report.percent >= 50 && report.percent <= 53);
            previous = report.percent;
        }
        EXPECT_TRUE(halfway);
        EXPECT_EQ(reports.back().speed, 0);
        EXPECT_FALSE(ReportLog::Get().Overlapped(id));
        const std::string name = "t" + std::to_string(id) + ".bin";
        EXPECT_TRUE(ReadFile(FinalPath(name)) == MakeBytes(size, static_cast<uint32_t>(id)));
    }
}

}  // namespace
}  // namespace grablet_test
