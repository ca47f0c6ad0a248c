/*
 * Tests HttpFileDownloader against a local TestService: how AddDownloadJob turns a folder target
 * into a file path and creates the folders, how one worker downloads every queued job, and that an
 * unknown expected size skips the request. Further tests check that a cut, failing or stalled
 * transfer leaves the existing file as it was, and that the size probe uses HEAD with a time
 * bound. The Downloader fixture points MIREL_SERVICE_ROOT at the service for each test and removes
 * it afterwards. Captured lets tests count requests per path.
 */
#include "desk/core/net/file_downloader.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "desk/core/net/service_root.h"
#include "desk/core/net/tests/captured.h"
#include "tests/support/test_home.h"
#include "tests/support/test_service.h"

namespace {

using mirel::HttpFileDownloader;
using mirel::test::Captured;
using mirel::test::PathExists;
using mirel::test::ReadFile;
using mirel::test::TestHome;
using mirel::test::TestService;
using mirel::test::WriteFile;
using namespace std::chrono_literals;

using mirel::kVersionFilePath;

// Reads a fixture's bytes from tests/service/fixtures under the source tree named by
// MIREL_SOURCE_DIR, for comparison with what was downloaded.
std::string Fixture(const std::string& path) {
    return ReadFile(std::string(getenv("MIREL_SOURCE_DIR")) + "/tests/service/fixtures" + path);
}

// Matches the captured path exactly, so two different files never add to each other's count.
size_t RequestsFor(TestService& service, const std::string& path) {
    auto requests = Captured(service);
    return std::count_if(requests.begin(), requests.end(),
                         [&](const auto& request) { return request.path == path; });
}

// A local path ending in a slash, or whose last part has no extension after its dot ("b",
// "ends."), is a folder and gets the URL's file name without the query. For example, "/a/b"
// becomes "/a/b/clientversion.ini". "file.ini" is kept as the file itself.
TEST(AddDownloadJob, FoldersGetTheUrlsFileName) {
    TestHome home;
    const std::string root = home.Tmp();
    struct Case {
        std::string local;
        std::string expected;
    } cases[] = {
        {root + "/tmp/", root + "/tmp/clientversion.ini"},
        {root + "/a/b", root + "/a/b/clientversion.ini"},
        {root + "/ends.", root + "/ends./clientversion.ini"},
        {root + "/c/file.ini", root + "/c/file.ini"},
    };
    HttpFileDownloader downloader;
    for (const auto& c : cases) {
        ASSERT_TRUE(downloader.AddDownloadJob(
            {"http://h/source/upgrade/client/clientversion.ini?t=1&x=2", c.local}));
    }
    auto jobs = downloader.Jobs();
    ASSERT_EQ(jobs.size(), std::size(cases));
    for (size_t i = 0; i < jobs.size(); ++i) {
        EXPECT_EQ(jobs[i].localPath, cases[i].expected);
    }
    // The folders are created when the job is added, not when it runs.
    EXPECT_TRUE(std::filesystem::is_directory(root + "/a/b"));
    EXPECT_TRUE(std::filesystem::is_directory(root + "/c"));

    // No job without a folder, or without a file name for a folder.
    WriteFile(root + "/plain", "x");
    // A folder below a plain file cannot be created, so the job is refused.
    EXPECT_FALSE(downloader.AddDownloadJob({"http://h/f.ini", root + "/plain/sub/"}));
    // A URL ending in a slash gives no file name for a folder target.
    EXPECT_FALSE(downloader.AddDownloadJob({"http://h/dir/", root + "/tmp/"}));
    // Refused jobs leave the list as it was.
    EXPECT_EQ(downloader.JobCount(), std::size(cases));
}

class Downloader : public testing::Test {
protected:
    void SetUp() override {
        // Overwrites any earlier value. GetRemoteVersionFileSize reads this on each call, as the
        // last test shows by changing it mid-test.
        setenv("MIREL_SERVICE_ROOT", service_.BaseUrl().c_str(), 1);
        // The trailing slash makes the fixture's jobs folder targets, so target_ is where the
        // version file lands.
        folder_ = home_.Tmp() + "/tmp/";
        target_ = folder_ + "clientversion.ini";
    }
    void TearDown() override { unsetenv("MIREL_SERVICE_ROOT"); }
    std::string Url(const std::string& path = kVersionFilePath) const {
        return service_.BaseUrl() + path;
    }

    TestHome home_;
    TestService service_;
    HttpFileDownloader downloader_;
    std::string folder_;
    std::string target_;
};

TEST_F(Downloader, FetchesTheFileWhole) {
    downloader_.SetExpectedSize(downloader_.GetRemoteVersionFileSize());
    downloader_.QueueDownloadJob(Url(), folder_);
    ASSERT_TRUE(downloader_.WaitForWorker(10s));
    EXPECT_EQ(downloader_.State(), HttpFileDownloader::kDone);
    EXPECT_EQ(ReadFile(target_), Fixture(kVersionFilePath));
    // Exactly one entry, so nothing temporary is left beside the downloaded file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 1);
}

TEST_F(Downloader, AnUnknownSizeSkipsTheJob) {
    // Both 0 and -1 count as unknown. Each queued job ends without a file and, as checked below,
    // without any request for it.
    for (double size : {0.0, -1.0}) {
        downloader_.SetExpectedSize(size);
        downloader_.QueueDownloadJob(Url(), folder_);
        ASSERT_TRUE(downloader_.WaitForWorker(10s));
        EXPECT_FALSE(PathExists(target_));
    }
    EXPECT_EQ(RequestsFor(service_, kVersionFilePath), 0u);
}

// Whatever goes wrong, the file is the old one or the whole new one.
TEST_F(Downloader, AFailedTransferKeepsTheOldFile) {
    // The rules give three ways to fail: the connection closes after 5 of 50 announced bytes, a
    // 500 reply with an HTML body, and a 30-second stall that must be abandoned well within 10
    // seconds.
    ASSERT_TRUE(service_.SetRule(R"({"path": "/cut.ini", "body": "0123456789",
                                     "content_length": 50, "close_after": 5})"));
    ASSERT_TRUE(service_.SetRule(R"({"path": "/err.ini", "status": 500, "body": "<html>"})"));
    ASSERT_TRUE(service_.SetRule(R"({"path": "/slow.ini", "stall": true, "stall_seconds": 30})"));
    downloader_.SetExpectedSize(10);
    std::filesystem::create_directories(folder_);
    for (const char* path : {"/cut.ini", "/err.ini", "/slow.ini"}) {
        SCOPED_TRACE(path);
        std::string target = home_.Tmp() + "/tmp" + path;
        WriteFile(target, "old");
        auto start = std::chrono::steady_clock::now();
        downloader_.QueueDownloadJob(Url(path), folder_);
        ASSERT_TRUE(downloader_.WaitForWorker(15s));
        EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
        EXPECT_EQ(ReadFile(target), "old");
    }
    // Only the three "old" files remain; no partial or temporary file is left.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 3);
}

TEST_F(Downloader, OneWorkerRunsTheListAndANewOneRunsItAgain) {
    // The one-second delay on the first file still lets both jobs finish in a single worker run.
    ASSERT_TRUE(service_.SetRule(R"({"path": "/first.ini", "body": "first", "delay": 1})"));
    ASSERT_TRUE(service_.SetRule(R"({"path": "/second.ini", "body": "second"})"));
    downloader_.SetExpectedSize(5);
    downloader_.QueueDownloadJob(Url("/first.ini"), folder_);
    downloader_.QueueDownloadJob(Url("/second.ini"), folder_);
    ASSERT_TRUE(downloader_.WaitForWorker(10s));
    EXPECT_EQ(ReadFile(folder_ + "first.ini"), "first");
    EXPECT_EQ(ReadFile(folder_ + "second.ini"), "second");
    EXPECT_EQ(RequestsFor(service_, "/first.ini"), 1u);

    // A job queued after the worker ended starts a new worker that runs the whole kept list again:
    // first.ini is fetched a second time and three jobs are held.
    downloader_.QueueDownloadJob(Url(), folder_);
    ASSERT_TRUE(downloader_.WaitForWorker(10s));
    EXPECT_EQ(RequestsFor(service_, "/first.ini"), 2u);
    EXPECT_EQ(downloader_.JobCount(), 3u);
    EXPECT_EQ(downloader_.State(), HttpFileDownloader::kDone);
}

TEST_F(Downloader, TheSizeRequestAsksWithoutTheBodyAndIsBounded) {
    EXPECT_EQ(downloader_.GetRemoteVersionFileSize(),
              static_cast<double>(Fixture(kVersionFilePath).size()));
    auto requests = Captured(service_);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "HEAD");

    // "times": 1 makes the 404 apply to one request only, before the stall rule replaces it.
    ASSERT_TRUE(service_.SetRule(std::string(R"({"path": ")") + kVersionFilePath +
                                 R"(", "status": 404, "times": 1})"));
    EXPECT_EQ(downloader_.GetRemoteVersionFileSize(), -1);

    ASSERT_TRUE(service_.SetRule(std::string(R"({"path": ")") + kVersionFilePath +
                                 R"(", "stall": true, "stall_seconds": 30})"));
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(downloader_.GetRemoteVersionFileSize(), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 8s);

    // Port 1 refuses the connection; that gives 0, unlike the -1 for a bad reply or a stall.
    setenv("MIREL_SERVICE_ROOT", "http://127.0.0.1:1", 1);
    EXPECT_EQ(downloader_.GetRemoteVersionFileSize(), 0);
}

}  // namespace
