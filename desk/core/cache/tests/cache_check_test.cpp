#include "desk/core/cache/cache_check.h"
#include "desk/core/cache/startup_check.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "common/net/file_downloader.h"
#include "common/net/service_root.h"
#include "common/sysutil/app_folders.h"
#include "platform/win/codepage.h"
#include "platform/win/folders.h"
#include "platform/win/profile.h"
#include "tests/support/poll.h"
#include "tests/support/test_home.h"
#include "tests/support/test_service.h"

namespace {

using mirel::test::PathExists;
using mirel::test::ReadFile;
using mirel::test::TestHome;
using mirel::test::TestService;
using mirel::test::WriteFile;
using namespace std::chrono_literals;

using mirel::kVersionFilePath;

std::string Narrow(const std::wstring& text) {
    return win::WideToMultiByte(win::CodePage::Utf8, text);
}
std::wstring Wide(const std::string& text) {
    return win::MultiByteToWide(win::CodePage::Utf8, text);
}

std::string Utf16(const std::wstring& text) {
    return win::WideToUtf16Le(text);
}

class CacheCheck : public testing::Test {
protected:
    void SetUp() override {
        setenv("MIREL_SERVICE_ROOT", service_.BaseUrl().c_str(), 1);
        InitAppDataDir();
        data_ = Narrow(GetAppDataDir());
        program_ = home_.Root() + "/program";
        std::filesystem::create_directories(program_ + "/config");
        win::OverrideModuleFolderForTest(Wide(program_));
        LocalVersions("v1.0.0.1", "v1.0.0.2");
    }
    void TearDown() override {
        // The background job of a failed fetch writes into this home.
        downloader_.WaitForWorker(20s);
        win::OverrideModuleFolderForTest(L"");
        unsetenv("MIREL_SERVICE_ROOT");
        unsetenv("MIREL_REQUEST_TIMEOUT");
    }

    void LocalVersions(const std::string& client, const std::string& cache) {
        WriteFile(program_ + "/config/clientversion.ini",
                  "[version]\r\nversion=" + client + "\r\nversion1=" + cache + "\r\n");
    }
    std::string LocalCacheVersion() const {
        return Narrow(win::GetPrivateProfileString(L"version", L"version1", nullptr,
                                                   Wide(program_ + "/config/clientversion.ini")));
    }
    void ServiceVersions(const std::string& cache) {
        ASSERT_TRUE(service_.SetRule(std::string(R"({"path": ")") + kVersionFilePath +
                                     R"(", "body": "[version]\r\nversion=v1.0.0.5\r\n)" +
                                     R"([cachedel]\r\nversion=)" + cache + R"(\r\n"})"));
    }
    // A browser folder as the embedded browser leaves it.
    void FillBrowserFolder() {
        for (const char* file :
             {"main/Cache/data_1", "main/Cache/index", "main/Cookies", "main/Cookies-journal",
              "main/Local Storage/Cookies", "main/Local Storage/x.localstorage",
              "main/userinfo/Temp/FileInfoTemp.ini", "main/userinfo/other.dat", "update/setup.bin",
              "update/parts/Cookies", "outside/precious.txt"}) {
            std::filesystem::path path = data_ + "/" + file;
            std::filesystem::create_directories(path.parent_path());
            WriteFile(path.string(), "x");
        }
        std::filesystem::create_directory_symlink(data_ + "/outside", data_ + "/main/linked");
    }
    bool Exists(const std::string& relative) const { return PathExists(data_ + "/" + relative); }
    std::string RunLog() const {
        std::string folder = data_ + "/RunLog";
        if (!std::filesystem::is_directory(folder)) {
            return {};
        }
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            return ReadFile(entry.path().string());
        }
        return {};
    }

    mirel::CurlGlobal curl_;
    TestHome home_;
    TestService service_;
    std::string data_;
    std::string program_;
    // The program's start-up downloader, which a failed fetch queues on.
    mirel::HttpFileDownloader downloader_;
};

TEST_F(CacheCheck, ANewerServiceCacheVersionCleansTheBrowserFolder) {
    FillBrowserFolder();
    ServiceVersions("v1.0.0.3");
    EXPECT_TRUE(mirel::CheckBrowserCache(downloader_));

    for (const char* gone :
         {"main/Cache/data_1", "main/Cache/index", "main/Local Storage/x.localstorage",
          "main/userinfo/other.dat", "update/setup.bin", "update/parts/Cookies", "main/linked"}) {
        EXPECT_FALSE(Exists(gone)) << gone;
    }
    for (const char* kept : {"main/Cookies", "main/Cookies-journal", "main/Local Storage/Cookies",
                             "main/userinfo/Temp/FileInfoTemp.ini", "outside/precious.txt",
                             "main/Cache", "update/parts"}) {
        EXPECT_TRUE(Exists(kept)) << kept;
    }
    EXPECT_EQ(LocalCacheVersion(), "v1.0.0.3");
    EXPECT_EQ(ReadFile(data_ + "/tmp/clientversion.ini").find("version=v1.0.0.3"),
              std::string("[version]\r\nversion=v1.0.0.5\r\n[cachedel]\r\n").size());

    std::string log = RunLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(log.find(Utf16(std::wstring(77, L'=') + L"\r\n系统版本:")), 2u);
    EXPECT_NE(log.find(Utf16(L"服务器版本:v1.0.0.5  本地客户端版本:v1.0.0.1\r\n")),
              std::string::npos);
    EXPECT_NE(log.find(Utf16(L"服务器Cache版本:v1.0.0.3  客户端Cache版本:v1.0.0.2\r\n")),
              std::string::npos);
    EXPECT_NE(log.find(Utf16(L"INFO：正在删除文件\"" + Wide(data_) + L"/main/Cache/index\"\r\n")),
              std::string::npos);
    EXPECT_NE(log.find(Utf16(L"操作描述:操作描述:DeleteFile 函数文件操作返回值 1: 操作成功完成。" +
                             std::wstring(77, L'*'))),
              std::string::npos);
    EXPECT_EQ(log.find(Utf16(L"FileInfoTemp.ini")), std::string::npos);
    EXPECT_EQ(log.find(Utf16(L"Cookies")), std::string::npos);
    EXPECT_EQ(log.find(Utf16(L"setup.bin")), std::string::npos)
        << "the update folder is not logged";
    std::wstring closing = L"路径\"" + Wide(data_) + L"/main/\"中的文件已经全部成功删除完毕!\r\n";
    EXPECT_NE(log.find(Utf16(closing)), std::string::npos);
    std::string three = Utf16(std::wstring(77, L'=') + L"\r\n");
    EXPECT_EQ(log.substr(log.size() - 3 * three.size()), three + three + three);
}

TEST_F(CacheCheck, EqualVersionsLeaveEverythingAsItIs) {
    FillBrowserFolder();
    ServiceVersions("v1.0.0.2");
    EXPECT_FALSE(mirel::CheckBrowserCache(downloader_));
    EXPECT_TRUE(Exists("main/Cache/data_1"));
    EXPECT_FALSE(Exists("update/setup.bin")) << "the update folder is emptied at every start";
    EXPECT_EQ(RunLog(), "");
    EXPECT_EQ(LocalCacheVersion(), "v1.0.0.2");
}

// A version file the service fails to deliver forces a cleaning, which still
// keeps the saved sign-in; nothing that was not read is written down.
TEST_F(CacheCheck, AFailedFetchCleansButKeepsTheSignInAndTheVersion) {
    ASSERT_TRUE(service_.SetRule(std::string(R"({"path": ")") + kVersionFilePath +
                                 R"(", "status": 500, "body": "[cachedel]\r\nversion=v9.9.9.9"})"));
    FillBrowserFolder();
    EXPECT_TRUE(mirel::CheckBrowserCache(downloader_));
    EXPECT_FALSE(Exists("main/Cache/data_1"));
    EXPECT_TRUE(Exists("main/userinfo/Temp/FileInfoTemp.ini"));
    EXPECT_FALSE(Exists("tmp/clientversion.ini"));
    EXPECT_EQ(LocalCacheVersion(), "v1.0.0.2");
}

// The fetch's and the size request's limits (8 and 5 s when unset) come
// from the setting a deployment may change, so the wait here is short.
TEST_F(CacheCheck, AServiceThatNeverAnswersDelaysTheStartOnlyBriefly) {
    setenv("MIREL_REQUEST_TIMEOUT", "1", 1);
    ASSERT_TRUE(service_.SetRule(std::string(R"({"path": ")") + kVersionFilePath +
                                 R"(", "stall": true, "stall_seconds": 60})"));
    FillBrowserFolder();
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(mirel::CheckBrowserCache(downloader_));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 16s);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 8s) << "the limits set were not kept";
}

// The start's check cleans before the browser runtime starts whenever
// this start has a reason to: a raised cache version that takes a second
// to come, or a service that keeps the version file past the fetch's bound,
// which counts as a failed fetch (the file is then left to the background
// job, for a later start). Were the start not to wait for the cleaning, the
// cache file would still be there; were the fetch unbounded, the held
// answer (after a minute) would record its version.
TEST_F(CacheCheck, AtStartTheCleaningThatTheStartCallsForIsDoneBeforeTheRuntime) {
    const std::string body =
        R"("body": "[version]\r\nversion=v1.0.0.5\r\n[cachedel]\r\nversion=v1.0.0.3\r\n")";
    struct Case {
        const char* name;
        std::string rule;
        const char* recorded;  // version1 when the runtime may start
        bool failed;           // the background job fetches the file
    };
    const Case cases[] = {
        {"a raised cache version answered in 1 s", R"("delay": 1, )" + body, "v1.0.0.3", false},
        {"a silent version file", R"("hold": true, "stall_seconds": 60, )" + body, "v1.0.0.2",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(service_.Reset());
        std::filesystem::remove_all(data_);
        LocalVersions("v1.0.0.1", "v1.0.0.2");
        FillBrowserFolder();
        ASSERT_TRUE(service_.SetRule(std::string(R"({"path": ")") + kVersionFilePath + R"(", )" +
                                     c.rule + "}"));
        mirel::StartupCacheCheck check(downloader_);
        check.Start();
        check.WaitBeforeRuntime();
        EXPECT_FALSE(Exists("main/Cache/data_1"));
        EXPECT_FALSE(Exists("update/setup.bin"));
        EXPECT_TRUE(Exists("main/Cookies"));
        EXPECT_TRUE(Exists("main/userinfo/Temp/FileInfoTemp.ini"));
        EXPECT_EQ(LocalCacheVersion(), c.recorded);
        EXPECT_NE(RunLog().find(Utf16(L"INFO：正在删除文件")), std::string::npos);
        if (!c.failed) {
            ASSERT_TRUE(check.WaitForEnd(30s));
            EXPECT_EQ(service_.CountRequests(kVersionFilePath), 1u) << "nothing left to fetch";
            continue;
        }
        // The service answers again: the size request and the background
        // job bring the file that a later start reads.
        ASSERT_TRUE(service_.Reset());
        ServiceVersions("v1.0.0.3");
        ASSERT_TRUE(mirel::test::Poll(
            [&] { return service_.ReleaseHeld() && check.WaitForEnd(100ms); }, 30000));
        ASSERT_TRUE(downloader_.WaitForWorker(30s));
        EXPECT_NE(ReadFile(data_ + "/tmp/clientversion.ini").find("version=v1.0.0.3"),
                  std::string::npos);
        EXPECT_EQ(LocalCacheVersion(), "v1.0.0.2") << "the background file waits for a later start";
    }
}

// Replies that are no version file: HTML in place of the file, a broken
// version text, an empty reply.
TEST_F(CacheCheck, BadVersionFilesNeverReachTheLocalFile) {
    FillBrowserFolder();
    ServiceVersions("<script>");
    EXPECT_FALSE(mirel::CheckBrowserCache(downloader_));
    ASSERT_TRUE(service_.SetRule(std::string(R"({"path": ")") + kVersionFilePath +
                                 R"(", "body": "<html><body>maintenance</body></html>"})"));
    EXPECT_FALSE(mirel::CheckBrowserCache(downloader_));
    EXPECT_TRUE(Exists("main/Cache/data_1"));

    // An earlier start left a broken file behind and this fetch fails.
    WriteFile(data_ + "/tmp/clientversion.ini", "[cachedel]\r\nversion=v1.0.0.9 beta\r\n");
    ASSERT_TRUE(
        service_.SetRule(std::string(R"({"path": ")") + kVersionFilePath + R"(", "body": ""})"));
    EXPECT_TRUE(mirel::CheckBrowserCache(downloader_));
    EXPECT_EQ(LocalCacheVersion(), "v1.0.0.2");
}

TEST_F(CacheCheck, LaterCleaningsOfTheDayAppendAHeaderWithTheTime) {
    ServiceVersions("v1.0.0.3");
    std::filesystem::create_directories(data_ + "/main");
    EXPECT_TRUE(mirel::CheckBrowserCache(downloader_));
    LocalVersions("v1.0.0.1", "v1.0.0.2");
    EXPECT_TRUE(mirel::CheckBrowserCache(downloader_));
    std::string log = RunLog();
    EXPECT_EQ(log.rfind("\xFF\xFE"), 0u) << "one byte-order mark";
    std::string header = Utf16(std::wstring(77, L'=') + L"\r\n");
    size_t second = log.find(header + header + header);
    ASSERT_NE(second, std::string::npos);
    std::string rest = log.substr(second + 3 * header.size());
    // "YYYY-MM-DD hh:mm:ss" then CR LF and the stars.
    ASSERT_GT(rest.size(), 44u);
    EXPECT_EQ(rest.substr(38, 4), Utf16(L"\r\n"));
    EXPECT_EQ(rest.substr(42, 2), Utf16(L"*"));
}

TEST_F(CacheCheck, AMissingBrowserFolderWritesOnlyTheHeader) {
    ServiceVersions("v1.0.0.3");
    EXPECT_FALSE(mirel::CheckBrowserCache(downloader_));
    EXPECT_EQ(LocalCacheVersion(), "v1.0.0.2");
    std::string log = RunLog();
    EXPECT_NE(log.find(Utf16(L"服务器Cache版本:v1.0.0.3")), std::string::npos);
    EXPECT_EQ(log.find(Utf16(L"INFO")), std::string::npos);
}

TEST_F(CacheCheck, WithoutARunLogTheCleaningGoesOn) {
    std::filesystem::create_directories(data_);
    WriteFile(data_ + "/RunLog", "a file where the log folder belongs");
    FillBrowserFolder();
    ServiceVersions("v1.0.0.3");
    EXPECT_TRUE(mirel::CheckBrowserCache(downloader_));
    EXPECT_FALSE(Exists("main/Cache/data_1"));
    EXPECT_EQ(LocalCacheVersion(), "v1.0.0.3");
}

// What the service answers for its version file becomes the file the next
// start reads: a redirect to another server (another port of this host or
// another host) and a reply of 32 MB leave nothing there, neither from the
// fetch at start nor from the background job it queues.
TEST_F(CacheCheck, ARedirectAwayOrAHugeReplyStoresNoVersionFile) {
    TestService other_port;
    TestService other_host(TestService::Options::Serving("", mirel::test::UniqueLoopbackAddress()));
    ASSERT_TRUE(other_port.Running() && other_host.Running());
    const std::string huge = R"({"path": ")" + std::string(kVersionFilePath) +
                             R"(", "body": "[cachedel]\r\n", "repeat_to": 33554432})";
    auto redirect_to = [](const TestService& other) {
        return R"({"path": ")" + std::string(kVersionFilePath) +
               R"(", "status": 302, "body": "moved", "headers": {"Location": ")" + other.BaseUrl() +
               kVersionFilePath + R"("}})";
    };
    const std::string rules[] = {redirect_to(other_port), redirect_to(other_host), huge};
    const std::string tmp = data_ + "/tmp";
    for (const std::string& rule : rules) {
        SCOPED_TRACE(rule);
        ASSERT_TRUE(service_.Reset() && service_.SetRule(rule));
        mirel::CheckBrowserCache(downloader_);
        ASSERT_TRUE(downloader_.WaitForWorker(20s));
        // The fetch, the size request and the background job (which runs
        // the earlier cases' jobs again).
        EXPECT_GE(service_.CountRequests(kVersionFilePath), 3u);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp), {}), 0)
            << "a version file or a part of one was kept";
    }
    EXPECT_EQ(other_port.Requests(), "[]");
    EXPECT_EQ(other_host.Requests(), "[]");
    EXPECT_EQ(LocalCacheVersion(), "v1.0.0.2");
}

TEST(DescribeDeleteResult, NamesTheErrorOfAFailedDeletion) {
    win::SetLastError(win::ERROR_ACCESS_DENIED);
    EXPECT_EQ(mirel::DescribeDeleteResult(false),
              L"DeleteFile 函数文件操作失败,GetLastError返回值 5: 拒绝访问。\r\n");
    EXPECT_EQ(mirel::DescribeDeleteResult(true),
              L"操作描述:DeleteFile 函数文件操作返回值 1: 操作成功完成。");
}

}  // namespace
