/*
 * Tests HttpFileDownloader against a local TestService whose rules script the replies: bodies,
 * statuses, redirects, stalls and cut connections. Each test checks what ends up on disk and which
 * requests the service captured. AddDownloadJob's naming of targets is tested on its own. The
 * fixture points MIREL_SERVICE_ROOT at the service and downloads into a folder of a TestHome. A
 * rule checked throughout is that a failed job leaves the old file and no temporary file beside
 * it.
 */
#include "common/net/file_downloader.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "common/net/service_root.h"
#include "common/net/tests/captured.h"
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

// Reads a fixture file from the source tree named by MIREL_SOURCE_DIR. It is the expected bytes of
// a download.
std::string Fixture(const std::string& path) {
    return ReadFile(std::string(getenv("MIREL_SOURCE_DIR")) + "/tests/service/fixtures" + path);
}

// The text as a JSON string's content: backslashes and control characters
// escaped.
std::string JsonEscaped(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        if (c == '\\' || c == '"') {
            escaped += '\\';
            escaped += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04x", c);
            escaped += code;
        } else {
            escaped += c;
        }
    }
    return escaped;
}

// Counts requests the service captured for one path, which shows whether a job asked at all or how
// often it asked.
size_t RequestsFor(TestService& service, const std::string& path) {
    auto requests = Captured(service);
    return std::count_if(requests.begin(), requests.end(),
                         [&](const auto& request) { return request.path == path; });
}

TEST(AddDownloadJob, FoldersGetTheUrlsFileName) {
    TestHome home;
    const std::string root = home.Tmp();
    // As the cases show, a path ending in "/", one like "a/b", and one ending in "." are taken as
    // folders. Each gets the URL's file name without its query. A path like "c/file.ini" is the
    // file itself.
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
    // AddDownloadJob creates the missing folders itself, both a target folder and a file's parent.
    EXPECT_TRUE(std::filesystem::is_directory(root + "/a/b"));
    EXPECT_TRUE(std::filesystem::is_directory(root + "/c"));

    // No job without a folder, or without a file name for a folder.
    WriteFile(root + "/plain", "x");
    // A folder under a regular file cannot be made, and a URL ending in "/" has no file name to
    // give a folder. Both adds fail and leave the job list as it was.
    EXPECT_FALSE(downloader.AddDownloadJob({"http://h/f.ini", root + "/plain/sub/"}));
    EXPECT_FALSE(downloader.AddDownloadJob({"http://h/dir/", root + "/tmp/"}));
    EXPECT_EQ(downloader.JobCount(), std::size(cases));
}

class Downloader : public testing::Test {
protected:
    void SetUp() override {
        // Every downloader in these tests reaches the test's own service, whose port differs on
        // each run.
        setenv("MIREL_SERVICE_ROOT", service_.BaseUrl().c_str(), 1);
        // The trailing "/" makes each job a folder target, so it takes the URL's file name.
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
    // The expected size comes from the service's own answer, so the job is not skipped.
    downloader_.SetExpectedSize(downloader_.GetRemoteVersionFileSize());
    downloader_.QueueDownloadJob(Url(), folder_);
    ASSERT_TRUE(downloader_.WaitForWorker(10s));
    EXPECT_EQ(downloader_.State(), HttpFileDownloader::kDone);
    EXPECT_EQ(ReadFile(target_), Fixture(kVersionFilePath));
    // Only the file remains in the folder, with no temporary file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 1);
}

TEST_F(Downloader, AnUnknownSizeSkipsTheJob) {
    // 0 and -1 are what GetRemoteVersionFileSize returns when it cannot learn a size.
    for (double size : {0.0, -1.0}) {
        downloader_.SetExpectedSize(size);
        downloader_.QueueDownloadJob(Url(), folder_);
        ASSERT_TRUE(downloader_.WaitForWorker(10s));
        EXPECT_FALSE(PathExists(target_));
    }
    // Zero captured requests shows the skipped jobs never asked the service.
    EXPECT_EQ(RequestsFor(service_, kVersionFilePath), 0u);
}

// Whatever goes wrong, the file is the old one or the whole new one.
TEST_F(Downloader, AFailedTransferKeepsTheOldFile) {
    // cut.ini announces 50 bytes but closes after 5, err.ini answers 500, and slow.ini stalls for
    // 30 s. The 10 s bound below shows the stalled job is given up well before the stall ends.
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
    // The three old files and nothing else: no part of a failed reply is left.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 3);
}

// first.ini is delayed by 1 s, so the second job is queued while the worker is still busy. The
// same worker still runs both jobs.
TEST_F(Downloader, OneWorkerRunsTheListAndANewOneRunsItAgain) {
    ASSERT_TRUE(service_.SetRule(R"({"path": "/first.ini", "body": "first", "delay": 1})"));
    ASSERT_TRUE(service_.SetRule(R"({"path": "/second.ini", "body": "second"})"));
    downloader_.SetExpectedSize(5);
    downloader_.QueueDownloadJob(Url("/first.ini"), folder_);
    downloader_.QueueDownloadJob(Url("/second.ini"), folder_);
    ASSERT_TRUE(downloader_.WaitForWorker(10s));
    EXPECT_EQ(ReadFile(folder_ + "first.ini"), "first");
    EXPECT_EQ(ReadFile(folder_ + "second.ini"), "second");
    // While that worker runs, each job is asked once.
    EXPECT_EQ(RequestsFor(service_, "/first.ini"), 1u);

    downloader_.QueueDownloadJob(Url(), folder_);
    ASSERT_TRUE(downloader_.WaitForWorker(10s));
    // A later queue starts a new worker that runs the whole list again: first.ini is asked a
    // second time, and the list holds three jobs.
    EXPECT_EQ(RequestsFor(service_, "/first.ini"), 2u);
    EXPECT_EQ(downloader_.JobCount(), 3u);
    EXPECT_EQ(downloader_.State(), HttpFileDownloader::kDone);
}

// A job stays on the service's origin: a redirect there is followed, one to
// another port of the same host, another host or another scheme is refused
// before anything is asked of it, as is a chain of more than five. The old
// file stays and no part of a reply is left beside it.
TEST_F(Downloader, RedirectsAreFollowedOnlyOnTheServicesOrigin) {
    TestService other_port;
    // A second loopback address stands for another host. A plain second service stands for another
    // port of the same host.
    TestService other_host(TestService::Options::Serving("", mirel::test::UniqueLoopbackAddress()));
    ASSERT_TRUE(other_port.Running() && other_host.Running());
    auto redirect = [&](const std::string& from, const std::string& to) {
        return service_.SetRule(R"({"path": ")" + from +
                                R"(", "status": 302, "body": "moved", "headers": {"Location": ")" +
                                to + R"("}})");
    };
    // The same host and port under https, so only the scheme differs.
    const std::string https = "https://127.0.0.1:" + std::to_string(service_.Port());
    ASSERT_TRUE(redirect("/same.ini", "/moved/same.ini"));
    ASSERT_TRUE(service_.SetRule(R"({"path": "/moved/same.ini", "body": "same origin"})"));
    ASSERT_TRUE(redirect("/port.ini", other_port.BaseUrl() + kVersionFilePath));
    ASSERT_TRUE(redirect("/host.ini", other_host.BaseUrl() + kVersionFilePath));
    ASSERT_TRUE(redirect("/scheme.ini", https + kVersionFilePath));
    // A self-redirect exercises the limit on the redirect chain.
    ASSERT_TRUE(redirect("/loop.ini", "/loop.ini"));
    struct Case {
        const char* path;
        const char* stored;
    } cases[] = {
        {"/same.ini", "same origin"}, {"/port.ini", "old"}, {"/host.ini", "old"},
        {"/scheme.ini", "old"},       {"/loop.ini", "old"},
    };
    downloader_.SetExpectedSize(5);
    std::filesystem::create_directories(folder_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        WriteFile(folder_ + (c.path + 1), "old");
        downloader_.QueueDownloadJob(Url(c.path), folder_);
        ASSERT_TRUE(downloader_.WaitForWorker(15s));
        EXPECT_EQ(ReadFile(folder_ + (c.path + 1)), c.stored);
    }
    // Six requests are the first request and five redirects before the chain is refused.
    EXPECT_EQ(RequestsFor(service_, "/loop.ini"), 6u) << "the first request and five redirects";
    // "[]" means the service captured nothing, so the refusal came before any connection.
    EXPECT_EQ(other_port.Requests(), "[]");
    EXPECT_EQ(other_host.Requests(), "[]");
    // One file per case shows that no refused or cut reply left a temporary file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}),
              static_cast<long>(std::size(cases)));
}

// A redirect to an address that the check and the connection could read two
// ways reaches no other server: before anything is asked of an address,
// libcurl's own reading of it must name the service (it takes
// "service\\@other" for a user part and the other host). The same address on
// the service itself is still followed.
TEST_F(Downloader, ARedirectReadTwoWaysReachesNoOtherServer) {
    TestService other_host(TestService::Options::Serving("", mirel::test::UniqueLoopbackAddress()));
    TestService other_port;
    ASSERT_TRUE(other_host.Running() && other_port.Running());
    const std::string service = "127.0.0.1:" + std::to_string(service_.Port());
    const std::string elsewhere = other_host.Host() + ":" + std::to_string(other_host.Port());
    const std::string next_port = "127.0.0.1:" + std::to_string(other_port.Port());
    ASSERT_TRUE(service_.SetRule(R"({"path": "/moved.ini", "body": "moved"})"));
    struct Case {
        std::string location;
        const char* stored;
    } cases[] = {
        {"http://" + service + "\\@" + elsewhere + "/x.ini", "old"},
        {"http://127.0.0.1\\@" + elsewhere + "/x.ini", "old"},
        {"http://" + service + "\\@" + next_port + "/x.ini", "old"},
        {"http://" + service + "@" + elsewhere + "/x.ini", "old"},
        {"http://" + service + "%2F@" + elsewhere + "/x.ini", "old"},
        {"http://" + service + "\t@" + elsewhere + "/x.ini", "old"},
        {"http://" + service + "\\\t@" + elsewhere + "/x.ini", "old"},
        {"HTTP://" + elsewhere + "/x.ini", "old"},
        {"http://[::ffff:" + other_host.Host() + "]:" + std::to_string(other_host.Port()) +
             "/x.ini",
         "old"},
        {"http://" + other_host.Host() + ".:" + std::to_string(other_host.Port()) + "/x.ini",
         "old"},
        {"http://127.1:" + std::to_string(other_port.Port()) + "/x.ini", "old"},
        {"HTTP://" + service + "/moved.ini", "moved"},
    };
    downloader_.SetExpectedSize(5);
    std::filesystem::create_directories(folder_);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.location);
        const std::string name = "hop" + std::to_string(i) + ".ini";
        // Each case gets its own path, so its stored file and its redirect rule stay apart.
        ASSERT_TRUE(service_.SetRule(R"({"path": "/)" + name +
                                     R"(", "status": 302, "headers": {"Location": ")" +
                                     JsonEscaped(c.location) + R"("}})"));
        WriteFile(folder_ + name, "old");
        downloader_.QueueDownloadJob(Url("/" + name), folder_);
        ASSERT_TRUE(downloader_.WaitForWorker(15s));
        EXPECT_EQ(ReadFile(folder_ + name), c.stored);
    }
    EXPECT_EQ(other_host.Requests(), "[]");
    EXPECT_EQ(other_port.Requests(), "[]");
    // Only the last case, the one on the service itself, reached /moved.ini.
    EXPECT_EQ(RequestsFor(service_, "/moved.ini"), 1u);
}

// A reply past the job's limit ends the job, whether it announces its
// length or not; nothing of it is kept.
TEST_F(Downloader, AReplyPastTheJobsLimitKeepsNothing) {
    // Each large body repeats the text to 32 MiB, far past the 64 KiB limit. The "announced" body
    // sends its length. The other two send none and end the body by closing the connection.
    ASSERT_TRUE(service_.SetRule(
        R"({"path": "/announced.ini", "body": "[version]\n", "repeat_to": 33554432})"));
    ASSERT_TRUE(service_.SetRule(R"({"path": "/unannounced.ini", "body": "[version]\n",
                                     "repeat_to": 33554432, "content_length": [],
                                     "headers": {"Connection": "close"}})"));
    ASSERT_TRUE(service_.SetRule(R"({"path": "/fits.ini", "body": "[version]\n",
                                     "repeat_to": 65536, "content_length": [],
                                     "headers": {"Connection": "close"}})"));
    downloader_.SetExpectedSize(5);
    std::filesystem::create_directories(folder_);
    for (const char* path : {"/announced.ini", "/unannounced.ini", "/fits.ini"}) {
        SCOPED_TRACE(path);
        WriteFile(folder_ + (path + 1), "old");
        // The third argument is the job's limit in bytes, 65536.
        downloader_.QueueDownloadJob(Url(path), folder_, 64 * 1024);
        ASSERT_TRUE(downloader_.WaitForWorker(15s));
    }
    EXPECT_EQ(ReadFile(folder_ + "announced.ini"), "old");
    EXPECT_EQ(ReadFile(folder_ + "unannounced.ini"), "old");
    // A reply of exactly the limit counts as within it and is kept whole.
    EXPECT_EQ(ReadFile(folder_ + "fits.ini").size(), 65536u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 3);
}

TEST_F(Downloader, TheSizeRequestAsksWithoutTheBodyAndIsBounded) {
    // The size comes from a HEAD request, so the body is not sent to learn it.
    EXPECT_EQ(downloader_.GetRemoteVersionFileSize(),
              static_cast<double>(Fixture(kVersionFilePath).size()));
    auto requests = Captured(service_);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "HEAD");

    ASSERT_TRUE(service_.SetRule(std::string(R"({"path": ")") + kVersionFilePath +
                                 R"(", "status": 404, "times": 1})"));
    // An error status gives -1.
    EXPECT_EQ(downloader_.GetRemoteVersionFileSize(), -1);

    ASSERT_TRUE(service_.SetRule(std::string(R"({"path": ")") + kVersionFilePath +
                                 R"(", "stall": true, "stall_seconds": 30})"));
    auto start = std::chrono::steady_clock::now();
    // A stalled reply also gives -1, within 8 s rather than the 30 s stall.
    EXPECT_EQ(downloader_.GetRemoteVersionFileSize(), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 8s);

    // When no service can be reached at the root (port 1), the size is 0 rather than -1.
    setenv("MIREL_SERVICE_ROOT", "http://127.0.0.1:1", 1);
    EXPECT_EQ(downloader_.GetRemoteVersionFileSize(), 0);
}

}  // namespace
