// A MirelDesk process killed in the middle of a download: the next start
// lists the task from the store as paused and resuming it completes the file
// with the right bytes, asking only for the part that was missing.
//
// The killed process is this test binary again, running the hidden case
// DownloaderChild.RunsUntilKilled with the task's texts in the environment.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "desk/transfer/download_sequences.h"
#include "desk/transfer/download_store.h"
#include "desk/transfer/tests/transfer_fixture.h"

extern char** environ;

namespace transfer_test {
namespace {

constexpr char kChildStore[] = "MIREL_TRANSFER_CHILD_STORE";
constexpr char kChildFolder[] = "MIREL_TRANSFER_CHILD_FOLDER";
constexpr char kChildUrl[] = "MIREL_TRANSFER_CHILD_URL";

TEST(DownloaderChild, RunsUntilKilled) {
    const char* store = std::getenv(kChildStore);
    if (!store) {
        GTEST_SKIP() << "run by RestartTest only";
    }
    // Kept to the end: this process is killed mid-download.
    DownloadList list_;
    list_.SetPath(win::FromSystemPath(store));
    DownloadTaskInfo task;
    task.name = "big.pdf";
    task.dir = std::getenv(kChildFolder);
    task.extension = ".pdf";
    task.url = std::getenv(kChildUrl);
    ASSERT_EQ(CreateDownloadTask(list_, task), TaskCreation::kStarted);
    for (;;) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
}

using RestartTest = TransferTest;

TEST_F(RestartTest, AKilledDownloadResumesToTheRightBytesAfterTheNextStart) {
    const std::string bytes = Serve("big.pdf", 3 * 1024 * 1024, 11);
    ASSERT_TRUE(service_->SetRule(
        "{\"path\": \"/big.pdf\", \"file\": \"big.pdf\", \"stall_after\": 524288, "
        "\"stall_seconds\": 120, \"times\": 2}"));
    setenv(kChildStore, store_.c_str(), 1);
    setenv(kChildFolder, folder_.c_str(), 1);
    setenv(kChildUrl, Url("/big.pdf").c_str(), 1);
    std::string self(4096, '\0');
    self.resize(static_cast<size_t>(readlink("/proc/self/exe", &self[0], self.size())));
    std::string filter = "--gtest_filter=DownloaderChild.RunsUntilKilled";
    char* argv[] = {&self[0], &filter[0], nullptr};
    pid_t child = -1;
    ASSERT_EQ(posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, environ), 0);
    unsetenv(kChildStore);

    const std::string temp = folder_ + "big.pdf.temp";
    const bool received = win::PumpUntil([&] { return ReadFile(temp).size() >= 524288; }, 60000);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(received) << "the first process never received";
    const size_t kept = ReadFile(temp).size();

    // The next start: the task is listed from the store, paused.
    ASSERT_TRUE(LoadDownloadList(list_, win::FromSystemPath(store_)));
    ASSERT_EQ(list_.Count(), 1u);
    DownloadTaskInfo entry = list_.Copy().front();
    EXPECT_EQ(entry.status, kDownloadPaused);
    EXPECT_EQ(entry.FullPath(), folder_ + "big.pdf");
    {
        DownloadListGuard guard(list_.Lock());
        ASSERT_TRUE(ResumeDownloadSequence(list_, list_.At(0)));
    }
    ASSERT_TRUE(WaitForStatus(entry.id, kDownloadFinished));
    EXPECT_TRUE(ReadFile(folder_ + "big.pdf") == bytes);
    EXPECT_NE(service_->Requests().find("bytes=" + std::to_string(kept) + "-"), std::string::npos);
    EXPECT_NE(ReadFile(store_).find("进度=\"100\" 状态=\"0\""), std::string::npos);
}

}  // namespace
}  // namespace transfer_test
