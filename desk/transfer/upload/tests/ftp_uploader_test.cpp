/*
 * Drives the FTP uploader against a local test server and checks what it reports through
 * FileTransNotify. Listener collects progress percents, finish codes and rate texts under one
 * mutex, and FtpUploaderTest starts the server, writes the local file and runs blocking uploads.
 * The tests cover a whole upload through UploadTask to a window, resuming after a cut connection,
 * the size check that decides without sending, single failure reports, URL characters in a
 * password, and pause and cancel on FtpTransferTask and FtpUploader. Two free functions are also
 * checked: the account read from environment settings and the remaining-time text.
 */
#include "desk/transfer/upload/ftp_uploader.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "desk/transfer/upload/tests/upload_fixture.h"
#include "desk/transfer/upload/upload_task.h"
#include "tests/support/ftp_server.h"
#include "tests/support/poll.h"
#include "tests/support/silent_server.h"

namespace upload_test {
namespace {

// Records what an uploader reports, from its thread.
class Listener : public FileTransNotify {
public:
    // Runs on the uploader's thread. The onProgress hook is called with mutex_ held, so a hook
    // must not call Finished() or another locking member here, because std::mutex is not
    // recursive.
    void OnProgress(int percent) override {
        std::lock_guard<std::mutex> lock(mutex_);
        progress.push_back(percent);
        if (onProgress) {
            onProgress(percent);
        }
    }
    void OnFinished(int result) override {
        std::lock_guard<std::mutex> lock(mutex_);
        finished.push_back(result);
    }
    void OnRateText(std::string text) override {
        std::lock_guard<std::mutex> lock(mutex_);
        rates.push_back(std::move(text));
    }
    // Copies under the lock, so it can be read while a run may still report; the public vectors
    // are read directly only once the run has ended.
    std::vector<int> Finished() {
        std::lock_guard<std::mutex> lock(mutex_);
        return finished;
    }

    std::vector<int> progress;
    std::vector<int> finished;
    std::vector<std::string> rates;
    // Optional hook run after each progress value is stored; the pause test uses it to pause from
    // inside the uploader's own report.
    std::function<void(int)> onProgress;

private:
    std::mutex mutex_;
};

class FtpUploaderTest : public UploadTest {
protected:
    // cutAfter 0 keeps the connection whole; the resume test passes 1 MiB and then expects the
    // server to hold exactly that many bytes. A failed ASSERT here returns only from this helper,
    // not from the test.
    void StartServer(long long cutAfter = 0) {
        mirel::test::FtpTestServer::Options options;
        options.root = Tmp("ftproot");
        options.cut_after = cutAfter;
        server_ = std::make_unique<mirel::test::FtpTestServer>(options);
        ASSERT_TRUE(server_->Running());
    }
    FtpAccount Account() const {
        FtpAccount account;
        account.host = server_->Host();
        account.port = std::to_string(server_->Port());
        account.user = server_->Account().user;
        account.password = server_->Account().password;
        return account;
    }
    // Every call rewrites the same local.zip and bytes_, so bytes_ is always the content of the
    // file written last.
    std::string Local(size_t size, uint32_t seed = 1) {
        bytes_ = MakeBytes(size, seed);
        WriteFile(Tmp("local.zip"), bytes_);
        return Tmp("local.zip");
    }
    // One blocking run; what it reported.
    std::vector<int> UploadOnce(const std::string& local, const std::string& remote,
                                Listener* listener, FtpAccount account) {
        // Upload blocks until the run ends, which is why finished can be read here without the
        // lock.
        FtpUploader uploader(std::move(account));
        uploader.AddListener(listener);
        uploader.Upload(local, remote);
        return listener->finished;
    }
    std::vector<int> UploadOnce(const std::string& local, const std::string& remote) {
        Listener listener;
        return UploadOnce(local, remote, &listener, Account());
    }

    std::unique_ptr<mirel::test::FtpTestServer> server_;
    std::string bytes_;
};

TEST_F(FtpUploaderTest, WholeUploadIntoMissingFoldersReportsToTheWindowByKey) {
    StartServer();
    UploadFileRecord record;
    record.key = 7;
    record.localZipPath = Local(3 << 20);
    // None of the folders in this remote name exists yet, so the run has to create them before it
    // stores the file.
    record.ftpName = "video/2026/12/42.zip";
    UploadTask task(window_, record, Account());
    task.StartTransfer();
    ASSERT_EQ(WaitFor({WM_MRDK_UPLOAD_FTP_DONE, WM_MRDK_UPLOAD_FTP_FAILED}),
              WM_MRDK_UPLOAD_FTP_DONE);
    EXPECT_TRUE(ReadFile(server_->PathOf(record.ftpName)) == bytes_);
    // Each message of this run carries key 7 and run number 1, packed into lparam and split again
    // by UploadReportKey and UploadReportRun.
    for (const Posted& p : Received()) {
        EXPECT_EQ(UploadReportKey(p.lparam), 7) << p.msg;
        EXPECT_EQ(UploadReportRun(p.lparam), 1u) << p.msg;
    }
    const auto progress = Of(WM_MRDK_UPLOAD_PROGRESS);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back().wparam, 100u);
    const auto rates = Of(WM_MRDK_UPLOAD_TIME_TEXT);
    ASSERT_FALSE(rates.empty());
    EXPECT_EQ(rates.front().text, "正在计算剩余时间...");
}

TEST_F(FtpUploaderTest, ResumesAfterTheConnectionWasCutByteForByte) {
    // The server keeps 1 MiB of the 5 MiB file, which is one fifth. The first run's last progress
    // must therefore be 20, and the second run's first progress at least 20.
    StartServer(1 << 20);
    const std::string local = Local(5 << 20);
    Listener first;
    EXPECT_EQ(UploadOnce(local, "c/9.zip", &first, Account()),
              std::vector<int>{kFtpUploadFailed});  // a cut is a failure, not silence
    struct stat st {};
    ASSERT_EQ(stat(server_->PathOf("c/9.zip").c_str(), &st), 0);
    ASSERT_EQ(st.st_size, 1 << 20);
    // The last share told is what the server kept, not what libcurl was
    // handed before the cut.
    ASSERT_FALSE(first.progress.empty());
    EXPECT_EQ(first.progress.back(), 20);

    Listener second;
    EXPECT_EQ(UploadOnce(local, "c/9.zip", &second, Account()), std::vector<int>{kFtpUploadDone});
    EXPECT_TRUE(ReadFile(server_->PathOf("c/9.zip")) == bytes_);
    // Counted from what the server held.
    ASSERT_FALSE(second.progress.empty());
    EXPECT_GE(second.progress.front(), 20);
}

TEST_F(FtpUploaderTest, WhatTheServerHoldsDecidesWithoutSending) {
    StartServer();
    const std::string local = Local(100000);
    const std::string sameSize = MakeBytes(100000, 9);
    // d/1.zip has the local size but content from another seed, and d/2.zip is one byte longer.
    // Equal size alone makes the run report done with no progress and nothing sent; a larger
    // remote file fails and stays as it was.
    mkdir(server_->PathOf("d").c_str(), 0755);
    WriteFile(server_->PathOf("d/1.zip"), sameSize);
    WriteFile(server_->PathOf("d/2.zip"), MakeBytes(100001, 9));

    Listener equal;
    EXPECT_EQ(UploadOnce(local, "d/1.zip", &equal, Account()), std::vector<int>{kFtpUploadDone});
    EXPECT_TRUE(equal.progress.empty());
    EXPECT_TRUE(ReadFile(server_->PathOf("d/1.zip")) == sameSize);  // nothing sent

    EXPECT_EQ(UploadOnce(local, "d/2.zip"), std::vector<int>{kFtpUploadFailed});
    EXPECT_EQ(ReadFile(server_->PathOf("d/2.zip")).size(), 100001u);
}

TEST_F(FtpUploaderTest, FailuresAreReportedOnce) {
    StartServer();
    const std::string local = Local(1000);
    FtpAccount wrongPassword = Account();
    wrongPassword.password = "wrong";
    FtpAccount closedPort = Account();
    // Port 1, where nothing listens.
    closedPort.port = "1";
    FtpAccount hostWithPath = Account();
    hostWithPath.host = "127.0.0.1/../x";
    struct Case {
        const char* what;
        std::string local;
        std::string remote;
        FtpAccount account;
    } cases[] = {
        {"missing local file", Tmp("nowhere.zip"), "e/1.zip", Account()},
        {"local folder", Tmp(""), "e/2.zip", Account()},
        {"no server on the port", local, "e/3.zip", closedPort},
        {"wrong password", local, "e/4.zip", wrongPassword},
        {"remote name leaving its folder", local, "../e/5.zip", Account()},
        {"absolute remote name", local, "/e/6.zip", Account()},
        {"host that is no host", local, "e/7.zip", hostWithPath},
    };
    // Each case must yield a list of exactly one failure code: neither empty nor repeated.
    for (const Case& c : cases) {
        Listener listener;
        EXPECT_EQ(UploadOnce(c.local, c.remote, &listener, c.account),
                  std::vector<int>{kFtpUploadFailed})
            << c.what;
    }
    // Failing leaves nothing behind: the missing local file is not created, and neither is the e
    // folder on the server.
    EXPECT_FALSE(PathExists(Tmp("nowhere.zip")));
    EXPECT_FALSE(PathExists(server_->PathOf("e")));
}

TEST_F(FtpUploaderTest, APasswordWithUrlCharactersStillLogsIn) {
    mirel::test::FtpTestServer::Options options;
    options.root = Tmp("ftproot");
    // Characters that have a meaning inside a URL; logging in with them must still work.
    options.password = "p@ss:w/rd#?";
    server_ = std::make_unique<mirel::test::FtpTestServer>(options);
    ASSERT_TRUE(server_->Running());
    EXPECT_EQ(UploadOnce(Local(5000), "f/1.zip"), std::vector<int>{kFtpUploadDone});
    EXPECT_TRUE(ReadFile(server_->PathOf("f/1.zip")) == bytes_);
}

TEST_F(FtpUploaderTest, APausedRunReportsNothingAndTheNextOneResumes) {
    StartServer();
    const std::string local = Local(16 << 20);
    Listener listener;
    FtpTransferTask task(Account());
    task.SetListener(&listener);
    bool paused = false;
    // Runs on the uploader's thread. paused makes Pause happen once, at the first report of 20 or
    // more, so the resumed run is left to finish.
    listener.onProgress = [&](int percent) {
        if (!paused && percent >= 20) {
            paused = true;
            task.Pause();
        }
    };
    task.Start(local, "g/3.zip");
    task.Wait();
    EXPECT_TRUE(listener.Finished().empty());
    struct stat st {};
    ASSERT_EQ(stat(server_->PathOf("g/3.zip").c_str(), &st), 0);
    EXPECT_LT(st.st_size, 16 << 20);

    // Same task and same names: the second run resumes into the partial file and reports done
    // exactly once.
    task.Start(local, "g/3.zip");
    task.Wait();
    EXPECT_EQ(listener.Finished(), std::vector<int>{kFtpUploadDone});
    EXPECT_TRUE(ReadFile(server_->PathOf("g/3.zip")) == bytes_);
}

// A stop is seen at once whatever the server does, and a stopped run tells
// nothing: not while its probe waits for a server that never greets, and
// not when the next run is started meanwhile.
TEST_F(FtpUploaderTest, AStoppedRunEndsAtOnceAndTellsNothingWhateverTheServerDoes) {
    // Accepts connections but never greets, so a run's probe waits until it is stopped; Taken
    // counts the connections accepted so far.
    mirel::test::SilentServer silent;
    ASSERT_TRUE(silent.Running());
    FtpAccount account = {silent.Address().substr(0, silent.Address().find(':')),
                          std::to_string(silent.Port()), "u", "p", false};
    const std::string local = Local(1000);
    using Clock = std::chrono::steady_clock;
    auto seconds = [](Clock::time_point since) {
        return std::chrono::duration<double>(Clock::now() - since).count();
    };

    // One run, stopped while its probe waits.
    Listener alone;
    FtpUploader uploader(account);
    uploader.AddListener(&alone);
    std::thread run([&] { uploader.Upload(local, "h/1.zip"); });
    // Cancel only after the probe has connected, so the stop reaches it while it waits.
    ASSERT_TRUE(mirel::test::Poll([&] { return silent.Taken() == 1; }, 10000));
    Clock::time_point stopped = Clock::now();
    uploader.Cancel();
    run.join();
    EXPECT_LT(seconds(stopped), 2.0);
    EXPECT_TRUE(alone.Finished().empty());
    EXPECT_TRUE(alone.progress.empty());

    // Paused, then started again while the probe waits: the first run ends
    // without a word, the second runs until it is paused in turn.
    Listener listener;
    FtpTransferTask task(account);
    task.SetListener(&listener);
    task.Start(local, "h/2.zip");
    ASSERT_TRUE(mirel::test::Poll([&] { return silent.Taken() == 2; }, 10000));
    task.Pause();
    // Restarting right after Pause: the first run must end silently, and the second run makes the
    // third connection.
    task.Start(local, "h/2.zip");
    ASSERT_TRUE(mirel::test::Poll([&] { return silent.Taken() == 3; }, 10000));
    stopped = Clock::now();
    task.Pause();
    task.Wait();
    EXPECT_LT(seconds(stopped), 2.0);
    EXPECT_TRUE(listener.Finished().empty());
}

TEST(UploadAccountTest, ComesFromTheSettings) {
    // With user, password and TLS unset, the defaults show, and a host without a port gives port
    // 21. Variables set here stay set for the rest of the process.
    unsetenv("MIREL_FTP_USER");
    unsetenv("MIREL_FTP_PASSWORD");
    unsetenv("MIREL_FTP_TLS");
    setenv("MIREL_UPLOAD_HOST", "ftp.example.org", 1);
    FtpAccount account = UploadAccountFromSettings();
    EXPECT_EQ(account.host, "ftp.example.org");
    EXPECT_EQ(account.port, "21");
    EXPECT_EQ(account.user, "upl");
    EXPECT_EQ(account.password, "Up10adPassw0rd");
    EXPECT_FALSE(account.tls);

    // address:port is split into host and port, and the value on turns TLS on.
    setenv("MIREL_UPLOAD_HOST", "127.0.0.1:2121", 1);
    setenv("MIREL_FTP_USER", "u2", 1);
    setenv("MIREL_FTP_PASSWORD", "p2", 1);
    setenv("MIREL_FTP_TLS", "on", 1);
    account = UploadAccountFromSettings();
    EXPECT_EQ(account.host, "127.0.0.1");
    EXPECT_EQ(account.port, "2121");
    EXPECT_EQ(account.user, "u2");
    EXPECT_EQ(account.password, "p2");
    EXPECT_TRUE(account.tls);
}

TEST(RateTextTest, UnitsAmountsAndSpeed) {
    // 1024 bytes in 1000 ms is 1 KiB/s, so KiB left equals seconds left. 3600 shows as 60 in
    // minutes, 60 shows as 60 in seconds, and 3601 passes the hour and shows 1. Totals are in MiB
    // to two places: 3600 KiB is 3.515625 MiB, printed 3.52.
    const int64_t MiB = 1 << 20;
    struct Case {
        int64_t done, total, sent, elapsedMs;
        const char* text;
    } cases[] = {
        // 1 KiB/s: the remaining KiB are the remaining seconds.
        {0, 3600 * 1024, 1024, 1000, "剩余60分 - 0.00/3.52MB(1.00 KB/秒)"},
        {0, 60 * 1024, 1024, 1000, "剩余60秒 - 0.00/0.06MB(1.00 KB/秒)"},
        {0, 3601 * 1024, 1024, 1000, "剩余1小时 - 0.00/3.52MB(1.00 KB/秒)"},
        // Past 1024 KiB done the speed is in MB/秒, however slow.
        {MiB + 1024, 2 * MiB, 1024, 1000, "剩余17分 - 1.00/2.00MB(0.00  MB/秒)"},
        {MiB, 2 * MiB, 1024, 1000, "剩余17分 - 1.00/2.00MB(1.00 KB/秒)"},
        // No speed known: no text.
        {10, 100, 0, 1000, ""},
        {10, 100, 10, 0, ""},
    };
    // In the middle pair, 1 MiB + 1 KiB done leaves 1023 KiB, which is 1023 s and shows as 17
    // minutes. With exactly 1 MiB done, 1024 s still shows 17, and the speed stays in KiB because
    // done has not passed 1024 KiB.
    for (const Case& c : cases) {
        EXPECT_EQ(BuildRateText(c.done, c.total, c.sent, c.elapsedMs), c.text) << c.text;
    }
}

}  // namespace
}  // namespace upload_test
