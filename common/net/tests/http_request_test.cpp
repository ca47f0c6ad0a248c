/*
 * Runs the libcurl-based HTTP helpers against a local TestService that records every request, and
 * checks the form encoder. The request helpers take a handle from curl_easy_init, append the reply
 * to the caller's string and return a CURLcode. Error statuses, cut or overlong bodies and
 * non-HTTP schemes each end in their own code. The Https fixture serves with a freshly made
 * certificate; the MIREL_CA_FILE and MIREL_DEBUG variables change verification and tracing. The
 * download tests check that a target file is only replaced by a complete, accepted body, and that
 * no temporary file stays behind.
 */
#include "common/net/http_request.h"
#include "common/net/url_encode.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>

#include "common/net/tests/captured.h"
#include "tests/support/test_home.h"
#include "tests/support/test_service.h"

namespace {

using mirel::test::Captured;
using mirel::test::ReadFile;
using mirel::test::TestHome;
using mirel::test::TestService;
using mirel::test::WriteFile;

std::wstring Wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Names in a folder, so a test sees leftovers of a download.
std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(HttpGet, AppendsTheReplyAndCleansUpTheCallersHandle) {
    TestService service;
    ASSERT_TRUE(service.SetRule(R"({"path": "/service/ping", "body": "pong"})"));
    // The "kept:" prefix shows that the helper appends to reply rather than overwriting it.
    std::string reply = "kept:";
    EXPECT_EQ(mirel::HttpGet(service.BaseUrl() + "/service/ping?x=1", reply, curl_easy_init()),
              CURLE_OK);
    EXPECT_EQ(reply, "kept:pong");
    auto requests = Captured(service);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    // The query string goes out together with the path.
    EXPECT_EQ(requests[0].path, "/service/ping?x=1");
}

TEST(HttpGet, WithoutAHandleSendsNothing) {
    TestService service;
    std::string reply;
    // A null handle fails before anything is sent, for GET and POST alike, as the empty capture
    // below confirms.
    EXPECT_EQ(mirel::HttpGet(service.BaseUrl() + "/x", reply, nullptr), CURLE_FAILED_INIT);
    EXPECT_EQ(mirel::HttpPost(service.BaseUrl() + "/x", "a=1", reply, nullptr), CURLE_FAILED_INIT);
    EXPECT_TRUE(Captured(service).empty());
}

// An error page is never handed over as an answer: callers that do not look
// at the code still see an empty reply.
TEST(HttpGet, ErrorStatusesFailWithoutTheirPage) {
    TestService service;
    for (int status : {400, 404, 500, 503}) {
        SCOPED_TRACE(status);
        // The rule for "/err" is replaced on each pass, so the same path answers with each status
        // in turn.
        ASSERT_TRUE(service.SetRule(R"({"path": "/err", "status": )" + std::to_string(status) +
                                    R"(, "body": "<html>error page</html>"})"));
        std::string reply;
        EXPECT_EQ(mirel::HttpGet(service.BaseUrl() + "/err", reply, curl_easy_init()),
                  CURLE_HTTP_RETURNED_ERROR);
        // reply starts empty, so this checks that the error page was not written into it.
        EXPECT_EQ(reply, "");
    }
}

// Callers that judge the service's error text get the page and its status.
TEST(HttpGet, WithTheStatusAnErrorReplyIsDeliveredWhole) {
    TestService service;
    struct Case {
        int status;
        const char* body;
    };
    const Case cases[] = {{200, "fine"}, {400, "bad code"}, {503, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        ASSERT_TRUE(service.SetRule(R"({"path": "/err", "status": )" + std::to_string(c.status) +
                                    R"(, "body": ")" + c.body + R"("})"));
        std::string reply = "kept:";
        long status = -1;
        // With a status pointer, the call reports CURLE_OK for 400 and 503 as well. The caller
        // reads the code from status, and the page, even an empty one, is appended after "kept:".
        EXPECT_EQ(
            mirel::HttpGetWithStatus(service.BaseUrl() + "/err", reply, &status, curl_easy_init()),
            CURLE_OK);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(reply, std::string("kept:") + c.body);
        reply.clear();
        // reply was cleared just before, so the POST result can be compared with the bare body.
        EXPECT_EQ(mirel::HttpPostWithStatus(service.BaseUrl() + "/err", "a=1", reply, &status,
                                            curl_easy_init()),
                  CURLE_OK);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(reply, c.body);
    }
    std::string reply;
    long status = -1;
    EXPECT_EQ(mirel::HttpGetWithStatus(service.BaseUrl() + "/x", reply, &status, nullptr),
              CURLE_FAILED_INIT);
    // A failed setup still writes 0 over the -1, so the caller never reads a stale status.
    EXPECT_EQ(status, 0);
}

TEST(UrlEncode, FormValuesKeepEveryCharacter) {
    struct Case {
        const char* value;
        const char* encoded;
    };
    // Letters, digits and "-_.~" stay as they are. Every other byte becomes "%" plus two
    // upper-case hex digits, including the space (%20, not "+"). A multi-byte character is encoded
    // byte by byte: its three bytes give "%E5%90%8D".
    const Case cases[] = {
        {"plain-_.~09AZaz", "plain-_.~09AZaz"},
        {"a&b=c+d%e", "a%26b%3Dc%2Bd%25e"},
        {"a b/c?d#e", "a%20b%2Fc%3Fd%23e"},
        {"\xE5\x90\x8D", "%E5%90%8D"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mirel::UrlEncode(c.value), c.encoded) << c.value;
    }
    // FormBody encodes each value and joins the pairs with "=" and "&". "me@x" becomes "me%40x"
    // and "&=" becomes "%26%3D", so a value cannot split the body.
    EXPECT_EQ(mirel::FormBody({{"loginName", "me@x"}, {"password", "&="}}),
              "loginName=me%40x&password=%26%3D");
    // The length-3 constructor keeps the NUL, which comes out as "%00" instead of ending the text.
    EXPECT_EQ(mirel::UrlEncode(std::string("a\0b", 3)), "a%00b");
}

TEST(HttpGet, BadRepliesEndInLibcurlsCode) {
    TestHome home;
    // The file is one byte over kMaxReplyBytes, so the helper has to refuse the reply.
    WriteFile(home.Tmp() + "/big.bin", std::string(mirel::kMaxReplyBytes + 1, 'x'));
    TestService service(TestService::Options::Serving(home.Tmp()));
    // The server promises 100 bytes and closes after 10. The helper returns CURLE_PARTIAL_FILE and
    // leaves the 10 bytes that did arrive in reply.
    ASSERT_TRUE(service.SetRule(
        R"({"path": "/cut", "body": "0123456789", "content_length": 100, "close_after": 10})"));
    std::string reply;
    EXPECT_EQ(mirel::HttpGet(service.BaseUrl() + "/cut", reply, curl_easy_init()),
              CURLE_PARTIAL_FILE);
    EXPECT_EQ(reply, "0123456789");

    reply.clear();
    // Past the limit, the transfer ends with CURLE_WRITE_ERROR, and what was appended never
    // exceeds kMaxReplyBytes.
    EXPECT_EQ(mirel::HttpGet(service.BaseUrl() + "/big.bin", reply, curl_easy_init()),
              CURLE_WRITE_ERROR);
    EXPECT_LE(reply.size(), mirel::kMaxReplyBytes);

    reply.clear();
    // A file URL is refused as an unsupported protocol, and reply stays empty.
    EXPECT_EQ(mirel::HttpGet("file:///etc/hostname", reply, curl_easy_init()),
              CURLE_UNSUPPORTED_PROTOCOL);
    EXPECT_EQ(reply, "");
}

TEST(HttpsGet, AServiceThatNeverAnswersTimesOut) {
    TestService service;
    // The server holds its answer for 30 seconds. HttpsGet on the plain http address must give up
    // with a timeout in under 6 seconds.
    ASSERT_TRUE(service.SetRule(R"({"path": "/stall", "stall": true, "stall_seconds": 30})"));
    std::string reply;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(mirel::HttpsGet(service.BaseUrl() + "/stall", reply), CURLE_OPERATION_TIMEDOUT);
    EXPECT_LT(SecondsSince(start), 6.0);
}

TEST(HttpPost, SendsTheBodyAsFormFieldsAndAnEmptyBodyAsAnEmptyPost) {
    TestService service;
    ASSERT_TRUE(service.SetRule(R"({"path": "/service/user/member/pclogin", "body": "ok"})"));
    std::string reply;
    // The 13-byte body holds a NUL near its end. It must reach the server whole, so its full
    // length counts, not its C text.
    EXPECT_EQ(mirel::HttpPost(service.BaseUrl() + "/service/user/member/pclogin",
                              std::string("name=a&pw=b\0c", 13), reply, curl_easy_init()),
              CURLE_OK);
    EXPECT_EQ(reply, "ok");
    EXPECT_EQ(mirel::HttpPost(service.BaseUrl() + "/service/user/member/pclogin", "", reply,
                              curl_easy_init()),
              CURLE_OK);
    auto requests = Captured(service);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body, std::string("name=a&pw=b\0c", 13));
    EXPECT_EQ(requests[0].Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].body, "");
    // An empty body still goes out as a POST with Content-Length 0.
    EXPECT_EQ(requests[1].Header("Content-Length"), "0");
}

// libcurl's trace prints cookies and bodies: only the debug setting shows it.
TEST(HttpGet, TracesOnlyWithTheDebugSetting) {
    TestService service;
    std::string reply;
    // Unset first, so a value left in the environment cannot switch tracing on for the first
    // request.
    unsetenv("MIREL_DEBUG");
    testing::internal::CaptureStderr();
    mirel::HttpGet(service.BaseUrl() + "/index.html", reply, curl_easy_init());
    // The trace would print the request line "GET /index.html" to stderr. Without MIREL_DEBUG that
    // line must not appear.
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("GET /index.html"), std::string::npos);

    setenv("MIREL_DEBUG", "1", 1);
    testing::internal::CaptureStderr();
    mirel::HttpGet(service.BaseUrl() + "/index.html", reply, curl_easy_init());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("GET /index.html"), std::string::npos);

    // An address with a secret in it stays out of the trace.
    testing::internal::CaptureStderr();
    EXPECT_EQ(mirel::HttpGetUntraced(service.BaseUrl() + "/index.html?key=secret", reply,
                                     curl_easy_init()),
              CURLE_OK);
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("secret"), std::string::npos);
    // Unset again so that later tests run untraced.
    unsetenv("MIREL_DEBUG");
}

class Https : public testing::Test {
protected:
    void SetUp() override {
        // Writes cert.pem and key.pem into the test folder; the service then serves TLS with them.
        ASSERT_TRUE(mirel::test::MakeTestCertificate(home_.Tmp())) << "openssl req failed";
        mirel::test::TestService::Options options;
        options.tls_cert = home_.Tmp() + "/cert.pem";
        options.tls_key = home_.Tmp() + "/key.pem";
        service_ = std::make_unique<mirel::test::TestService>(options);
        ASSERT_TRUE(service_->Running());
    }
    // Otherwise the CA file setting would carry over and make later tests trust the test
    // certificate.
    void TearDown() override { unsetenv("MIREL_CA_FILE"); }

    TestHome home_;
    std::unique_ptr<mirel::test::TestService> service_;
};

// The certificate and the host name are checked: against the system's CA
// store (which does not know the test's certificate), or the CA file setting.
TEST_F(Https, VerifiesThePeerAndItsName) {
    std::string reply;
    // Without MIREL_CA_FILE, GET and POST both fail verification and reply stays empty.
    EXPECT_EQ(mirel::HttpsGet(service_->BaseUrl() + "/index.html", reply),
              CURLE_PEER_FAILED_VERIFICATION);
    EXPECT_EQ(mirel::HttpsPost(service_->BaseUrl() + "/index.html", "a=1", reply),
              CURLE_PEER_FAILED_VERIFICATION);
    EXPECT_EQ(reply, "");

    setenv("MIREL_CA_FILE", (home_.Tmp() + "/cert.pem").c_str(), 1);
    EXPECT_EQ(mirel::HttpsGet(service_->BaseUrl() + "/index.html", reply), CURLE_OK);
    // The body must equal the fixture file found under the source tree named by MIREL_SOURCE_DIR.
    EXPECT_EQ(reply, ReadFile(std::string(getenv("MIREL_SOURCE_DIR")) +
                              "/tests/service/fixtures/index.html"));
    reply.clear();
    EXPECT_EQ(mirel::HttpsPost(service_->BaseUrl() + "/index.html", "a=1", reply), CURLE_OK);

    // The certificate names 127.0.0.1 only.
    std::string by_name = "https://localhost:" + std::to_string(service_->Port()) + "/index.html";
    // Even with the CA file trusted, the name "localhost" does not match the certificate, so
    // verification fails.
    EXPECT_EQ(mirel::HttpsGet(by_name, reply), CURLE_PEER_FAILED_VERIFICATION);
}

TEST_F(Https, DownloadsOverTls) {
    setenv("MIREL_CA_FILE", (home_.Tmp() + "/cert.pem").c_str(), 1);
    std::string target = home_.Tmp() + "/page.html";
    // HttpDownloadFile takes wide strings and returns 0 on success.
    EXPECT_EQ(mirel::HttpDownloadFile(Wide(service_->BaseUrl() + "/index.html"), Wide(target)), 0);
    EXPECT_FALSE(ReadFile(target).empty());
}

class Download : public testing::Test {
protected:
    std::string Path(const std::string& name) const { return home_.Tmp() + "/" + name; }
    // Builds the URL from the service's base address and the target path inside the test folder,
    // and returns HttpDownloadFile's result unchanged.
    int Fetch(const std::string& url_path, const std::string& name) {
        return mirel::HttpDownloadFile(Wide(service_.BaseUrl() + url_path), Wide(Path(name)));
    }

    TestHome home_;
    TestService service_;
};

TEST_F(Download, ReplacesAnExistingFileOnlyWithACompleteBody) {
    WriteFile(Path("a.bin"), "old content");
    ASSERT_TRUE(service_.SetRule(R"({"path": "/a.bin", "body": "new content"})"));
    EXPECT_EQ(Fetch("/a.bin", "a.bin"), 0);
    EXPECT_EQ(ReadFile(Path("a.bin")), "new content");
    // Only a.bin is listed, so no temporary file from the download is left beside it.
    EXPECT_EQ(FolderEntries(home_.Tmp()), std::vector<std::string>{"a.bin"});
}

// Each failure leaves the old file as it was and no temporary file behind.
TEST_F(Download, FailuresKeepTheOldFile) {
    ASSERT_TRUE(service_.SetRule(
        R"({"path": "/nf", "status": 404, "body": "<html>\r\n<head><title>404 Not Found</title></head>\r\n<body>\r\n<center><h1>404 Not Found</h1></center>\r\n</body>\r\n</html>"})"));
    ASSERT_TRUE(service_.SetRule(R"({"path": "/empty", "body": ""})"));
    ASSERT_TRUE(service_.SetRule(R"({"path": "/error", "status": 500, "body": "oops"})"));
    ASSERT_TRUE(service_.SetRule(R"({"path": "/moved", "status": 302, "body": "elsewhere",
                                     "headers": {"Location": "/a.bin"}})"));
    ASSERT_TRUE(service_.SetRule(
        R"({"path": "/cut", "body": "0123456789", "content_length": 100, "close_after": 10})"));
    struct Case {
        const char* path;
        int result;
    } cases[] = {{"/nf", mirel::kDownloadNothingWritten},
                 {"/empty", mirel::kDownloadNothingWritten},
                 {"/error", CURLE_HTTP_RETURNED_ERROR},
                 {"/moved", CURLE_HTTP_RETURNED_ERROR},
                 {"/cut", CURLE_PARTIAL_FILE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The old file is rewritten on each pass, so every case starts from the same content.
        WriteFile(Path("keep.bin"), "old content");
        EXPECT_EQ(Fetch(c.path, "keep.bin"), c.result);
        EXPECT_EQ(ReadFile(Path("keep.bin")), "old content");
        EXPECT_EQ(FolderEntries(home_.Tmp()), std::vector<std::string>{"keep.bin"});
    }
    // Where there was no old file, a failure must not create one.
    EXPECT_EQ(Fetch("/nf", "new.bin"), mirel::kDownloadNothingWritten);
    EXPECT_FALSE(mirel::test::PathExists(Path("new.bin")));
}

// A server that sends far more than it should, announcing it or not: the
// download ends once the limit is passed, and nothing of it is kept.
TEST_F(Download, ALimitEndsAnOverlongBodyAndKeepsNothing) {
    // 64 KiB is 65536 bytes: "/limit" sends exactly that many and "/over" one more.
    constexpr std::uint64_t kLimit = 64 * 1024;
    // 1u << 30 is 1073741824, written into the rules as the length to repeat "x" to.
    const std::string gigabyte = std::to_string(1u << 30);
    ASSERT_TRUE(
        service_.SetRule(R"({"path": "/announced", "body": "x", "repeat_to": )" + gigabyte + "}"));
    ASSERT_TRUE(service_.SetRule(R"({"path": "/unannounced", "body": "x", "repeat_to": )" +
                                 gigabyte + R"(, "content_length": []})"));
    ASSERT_TRUE(service_.SetRule(R"({"path": "/lying", "body": "x", "repeat_to": )" + gigabyte +
                                 R"(, "content_length": 100})"));
    ASSERT_TRUE(service_.SetRule(R"({"path": "/limit", "body": "x", "repeat_to": 65536})"));
    ASSERT_TRUE(service_.SetRule(R"({"path": "/over", "body": "x", "repeat_to": 65537,
                                     "content_length": []})"));
    struct Case {
        const char* path;
        int result;
        const char* kept;
    } cases[] = {{"/announced", mirel::kDownloadTooLarge, "old content"},
                 {"/unannounced", mirel::kDownloadTooLarge, "old content"},
                 {"/over", mirel::kDownloadTooLarge, "old content"},
                 {"/lying", 0, nullptr},  // the length it declares is all that is read
                 {"/limit", 0, nullptr}};
    mirel::DownloadLimits limits;
    limits.max_bytes = kLimit;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        WriteFile(Path("keep.bin"), "old content");
        EXPECT_EQ(
            mirel::DownloadUrlToFile(service_.BaseUrl() + c.path, Path("keep.bin"), 5, 60, limits),
            c.result);
        const std::string kept = ReadFile(Path("keep.bin"));
        if (c.kept) {
            EXPECT_EQ(kept, c.kept);
        } else {
            // Succeeding cases keep the new body: 100 bytes for "/lying" and 65536 for "/limit".
            EXPECT_EQ(kept.size(), std::string(c.path) == "/lying" ? 100u : kLimit);
        }
        EXPECT_EQ(FolderEntries(home_.Tmp()), std::vector<std::string>{"keep.bin"});
    }
}

// The judge sees the whole body before it replaces the old file.
TEST_F(Download, ARefusedBodyLeavesTheOldFile) {
    ASSERT_TRUE(service_.SetRule(R"({"path": "/a.bin", "body": "new content"})"));
    WriteFile(Path("a.bin"), "old content");
    std::string judged;
    mirel::DownloadLimits limits;
    // The callback gets the path of the temporary file that holds the whole body; returning false
    // rejects it.
    limits.accept = [&judged](const std::string& temporary) {
        judged = ReadFile(temporary);
        return false;
    };
    EXPECT_EQ(mirel::DownloadUrlToFile(service_.BaseUrl() + "/a.bin", Path("a.bin"), 5, 20, limits),
              mirel::kDownloadRefused);
    EXPECT_EQ(judged, "new content");
    EXPECT_EQ(ReadFile(Path("a.bin")), "old content");
    EXPECT_EQ(FolderEntries(home_.Tmp()), std::vector<std::string>{"a.bin"});
    // Accepting the same body lets it replace the file.
    limits.accept = [](const std::string&) { return true; };
    EXPECT_EQ(mirel::DownloadUrlToFile(service_.BaseUrl() + "/a.bin", Path("a.bin"), 5, 20, limits),
              0);
    EXPECT_EQ(ReadFile(Path("a.bin")), "new content");
}

TEST_F(Download, AnUnwritableFolderIsReportedBeforeTheRequest) {
    // The folder "missing" does not exist, so the target cannot be opened.
    EXPECT_EQ(Fetch("/index.html", "missing/a.html"), mirel::kDownloadFileNotOpened);
    if (geteuid() != 0) {  // root writes into any folder
        // Mode 0500 lets the owner read and enter the folder but not create files in it.
        mkdir(Path("locked").c_str(), 0500);
        EXPECT_EQ(Fetch("/index.html", "locked/a.html"), mirel::kDownloadFileNotOpened);
    }
    // Both failures happen before any request reaches the service.
    EXPECT_TRUE(Captured(service_).empty());
}

}  // namespace
