// A MirelDesk process killed in the middle of a download, or while it adds
// one: the next start lists the task from the store as paused and resuming
// it completes the file with the right bytes, asking only for the part that
// was missing.
//
// The killed process is this test binary again, running the hidden case
// DownloaderChild.RunsUntilKilled with the task's texts in the environment.

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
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

class RestartTest : public TransferTest {
protected:
    // A process of its own that adds the download of big.pdf into the
    // folder, recorded in the store, and runs until it is killed.
    pid_t StartDownloader() {
        setenv(kChildStore, store_.c_str(), 1);
        setenv(kChildFolder, folder_.c_str(), 1);
        setenv(kChildUrl, Url("/big.pdf").c_str(), 1);
        std::string self(4096, '\0');
        self.resize(static_cast<size_t>(readlink("/proc/self/exe", &self[0], self.size())));
        std::string filter = "--gtest_filter=DownloaderChild.RunsUntilKilled";
        char* argv[] = {&self[0], &filter[0], nullptr};
        pid_t child = -1;
        EXPECT_EQ(posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, environ), 0);
        unsetenv(kChildStore);
        return child;
    }
    static void Kill(pid_t child) {
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
    }
};

TEST_F(RestartTest, AKilledDownloadResumesToTheRightBytesAfterTheNextStart) {
    const std::string bytes = Serve("big.pdf", 3 * 1024 * 1024, 11);
    ASSERT_TRUE(service_->SetRule(
        "{\"path\": \"/big.pdf\", \"file\": \"big.pdf\", \"stall_after\": 524288, "
        "\"stall_seconds\": 120, \"times\": 2}"));
    const pid_t child = StartDownloader();
    ASSERT_GT(child, 0);

    const std::string temp = folder_ + "big.pdf.temp";
    const bool received = win::PumpUntil([&] { return ReadFile(temp).size() >= 524288; }, 60000);
    Kill(child);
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
        ASSERT_EQ(ResumeDownloadSequence(list_, list_.At(0)), DownloadResume::kResumed);
    }
    ASSERT_TRUE(WaitForStatus(entry.id, kDownloadFinished));
    EXPECT_TRUE(ReadFile(folder_ + "big.pdf") == bytes);
    EXPECT_NE(service_->Requests().find("bytes=" + std::to_string(kept) + "-"), std::string::npos);
    EXPECT_NE(ReadFile(store_).find("进度=\"100\" 状态=\"0\""), std::string::npos);
}

// Killed as soon as the new task's record reaches the store or its partial
// file appears, whichever comes first (a store of many records makes its
// write slow): the record is there, so nothing in the download folder is
// left that no record names, and the next start's resume makes the file
// and completes it.
TEST_F(RestartTest, AProcessKilledWhileItAddsADownloadLeavesItsRecordFirst) {
    const std::string bytes = Serve("big.pdf", 256 * 1024, 12);
    // The killed process's download never gets an answer.
    ASSERT_TRUE(
        service_->SetRule("{\"path\": \"/big.pdf\", \"stall\": true, \"stall_seconds\": 120}"));
    const std::string config = home_.DataHome() + "/Mirel/config";
    ASSERT_TRUE(win::CreateDirectoryTree(win::FromSystemPath(config)));
    // Downloads of a folder that is gone: kept in the store, never listed.
    std::string records = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<下载文件信息>";
    for (int i = 0; i < 10000; ++i) {
        records += "<文件信息 文件名=\"old" + std::to_string(i) + ".pdf\" 文件路径=\"" +
                   home_.Tmp() +
                   "/gone/\" 后缀名=\".pdf\" 进度=\"40\" 状态=\"2\" 时间=\"t \" 大小=\"10\" "
                   "URL=\"http://127.0.0.1/old.pdf\" />";
    }
    WriteFile(store_, records +
                          "<文件信息 文件名=\"保留\" 文件路径=\"保留\" 后缀名=\"保留\" />"
                          "</下载文件信息>\n");

    const int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, config.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE), 0);
    ASSERT_GE(inotify_add_watch(watch, folder_.c_str(), IN_CREATE), 0);
    const pid_t child = StartDownloader();
    ASSERT_GT(child, 0);
    bool seen = false;
    alignas(inotify_event) char events[4096];
    pollfd ready = {watch, POLLIN, 0};
    while (!seen && poll(&ready, 1, 60000) == 1) {
        const ssize_t got = read(watch, events, sizeof(events));
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            const std::string name = event->len ? event->name : "";
            seen = seen || name == "DownLoad.xml" || name == "big.pdf.temp";
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    Kill(child);
    close(watch);
    ASSERT_TRUE(seen) << "the process added nothing";
    EXPECT_NE(ReadFile(store_).find("文件名=\"big.pdf\""), std::string::npos)
        << "the partial file came before its record";

    // Killed before the partial file came: had the user saved a file of that
    // name before the next start, the record would stay unfinished beside
    // it, the file not being the task's.
    if (!PathExists(folder_ + "big.pdf.temp")) {
        WriteFile(folder_ + "big.pdf", "the user's own file");
        DownloadList with_the_users_file;
        ASSERT_TRUE(LoadDownloadList(with_the_users_file, win::FromSystemPath(store_)));
        ASSERT_EQ(with_the_users_file.Count(), 1u);
        EXPECT_EQ(with_the_users_file.Copy().front().status, kDownloadPaused);
        EXPECT_EQ(ReadFile(folder_ + "big.pdf"), "the user's own file");
        ASSERT_EQ(unlink((folder_ + "big.pdf").c_str()), 0);
    }

    // The next start: listed as paused, its partial file there.
    ASSERT_TRUE(service_->Reset());
    ASSERT_TRUE(LoadDownloadList(list_, win::FromSystemPath(store_)));
    ASSERT_EQ(list_.Count(), 1u);
    const DownloadTaskInfo entry = list_.Copy().front();
    EXPECT_EQ(entry.status, kDownloadPaused);
    EXPECT_EQ(entry.FullPath(), folder_ + "big.pdf");
    EXPECT_TRUE(PathExists(folder_ + "big.pdf.temp"));
    {
        DownloadListGuard guard(list_.Lock());
        ASSERT_EQ(ResumeDownloadSequence(list_, list_.At(0)), DownloadResume::kResumed);
    }
    ASSERT_TRUE(WaitForStatus(entry.id, kDownloadFinished));
    EXPECT_TRUE(ReadFile(folder_ + "big.pdf") == bytes);
}

}  // namespace
}  // namespace transfer_test
