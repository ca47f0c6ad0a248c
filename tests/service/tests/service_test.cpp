/*
 * Exercises the test service over raw sockets so the exact bytes it sends can be checked: byte
 * ranges, rules that bend the reply header or body, shapes that rewrite a route's own answer, and
 * the download addresses that serve the demo fixtures. Each test writes a whole HTTP/1.1 request
 * by hand with Connection: close, reads until the service closes the socket, and splits the reply
 * at the first blank line into header and body. A rule set with SetRule stays on that service
 * until Reset, so the looping tests reset before each case.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/test_home.h"
#include "tests/support/test_service.h"

namespace {

using mirel::test::TestService;

// Sends `request` as it is and returns every byte the service writes until it closes the
// connection. The read loop ends only on close or error, so each request must say Connection:
// close. A failed connect gives an empty string.
std::string Fetch(const TestService& service, const std::string& request) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(service.Port()));
    inet_pton(AF_INET, service.Host().c_str(), &address.sin_addr);
    std::string reply;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        [[maybe_unused]] auto sent = write(fd, request.data(), request.size());
        char buffer[4096];
        ssize_t n;
        while ((n = read(fd, buffer, sizeof buffer)) > 0) {
            reply.append(buffer, static_cast<size_t>(n));
        }
    }
    close(fd);
    return reply;
}

TEST(TestService, ServesRangesAppliesRulesAndCapturesRequests) {
    mirel::test::TestHome home;
    mirel::test::WriteFile(home.Tmp() + "/data.bin", "0123456789");
    TestService service(TestService::Options::Serving(home.Tmp()));
    ASSERT_TRUE(service.Running());

    // The file holds 10 bytes, so bytes=4- asks for offsets 4 through 9: a 206 with Content-Range
    // "bytes 4-9/10", and the last six bytes of the reply, "456789", are the body.
    std::string ranged = Fetch(service,
                               "GET /data.bin HTTP/1.1\r\nHost: x\r\nRange: bytes=4-\r\n"
                               "Connection: close\r\n\r\n");
    EXPECT_EQ(ranged.rfind("HTTP/1.1 206", 0), 0u) << ranged;
    EXPECT_NE(ranged.find("Content-Range: bytes 4-9/10"), std::string::npos);
    EXPECT_EQ(ranged.substr(ranged.size() - 6), "456789");

    ASSERT_TRUE(service.SetRule(R"({"path": "/broken", "status": 500, "body": "oops"})"));
    std::string broken =
        Fetch(service, "GET /broken HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(broken.rfind("HTTP/1.1 500", 0), 0u) << broken;

    // Requests() lists the requests the service has seen, each path as a quoted JSON string, which
    // is why the searched text carries the quotes.
    std::string requests = service.Requests();
    EXPECT_NE(requests.find("\"/data.bin\""), std::string::npos);
    EXPECT_NE(requests.find("\"/broken\""), std::string::npos);
}

TEST(TestService, RulesMakeItAHostileOrCarefulServer) {
    mirel::test::TestHome home;
    TestService service(TestService::Options::Serving(home.Tmp()));
    ASSERT_TRUE(service.Running());
    // Each case adds its fields to a rule on /x whose body is the 10 bytes "0123456789". Every
    // `present` text must appear in the header and `absent` must not, with an empty `absent`
    // skipping that check; `body` must equal all that follows the blank line.
    struct Case {
        const char* rule;     // on path /x
        const char* request;  // extra request header lines
        const char* status;
        std::vector<std::string> present;  // in the reply header
        const char* absent;                // not in the reply header
        const char* body;                  // what follows the header
    };
    // The chunked case sends Transfer-Encoding and Content-Length together; [4, 10] repeats
    // Content-Length; range_total changes only the total in Content-Range; no_content_range
    // answers 206 with six bytes from the start; If-Range gets the whole 200 reply when its
    // validator differs (v1 against v2, or a date before Last-Modified) and the 206 range when it
    // matches.
    const Case cases[] = {
        {R"("chunked": true)",
         "",
         "200",
         {"Transfer-Encoding: chunked\r\n", "Content-Length: 10\r\n"},
         "",
         "a\r\n0123456789\r\n0\r\n\r\n"},
        {R"("content_length": [4, 10])",
         "",
         "200",
         {"Content-Length: 4\r\nContent-Length: 10\r\n"},
         "",
         "0123456789"},
        {R"("range_total": 5000)",
         "Range: bytes=4-\r\n",
         "206",
         {"Content-Range: bytes 4-9/5000\r\n", "Content-Length: 6\r\n"},
         "",
         "456789"},
        {R"("no_content_range": true)",
         "Range: bytes=4-\r\n",
         "206",
         {"Content-Length: 6\r\n"},
         "Content-Range",
         "012345"},
        {R"("etag": "\"v2\"")",
         "Range: bytes=4-\r\nIf-Range: \"v1\"\r\n",
         "200",
         {"ETag: \"v2\"\r\n"},
         "Content-Range",
         "0123456789"},
        {R"("etag": "\"v2\"")",
         "Range: bytes=4-\r\nIf-Range: \"v2\"\r\n",
         "206",
         {"Content-Range: bytes 4-9/10\r\n"},
         "",
         "456789"},
        {R"("last_modified": "Wed, 01 Jan 2020 00:00:00 GMT", "drip_header": 0.001)",
         "Range: bytes=4-\r\nIf-Range: Tue, 31 Dec 2019 00:00:00 GMT\r\n",
         "200",
         {"Last-Modified: Wed, 01 Jan 2020 00:00:00 GMT\r\n"},
         "Content-Range",
         "0123456789"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // Reset drops the previous case's rule, so only this case's fields apply.
        ASSERT_TRUE(service.Reset());
        ASSERT_TRUE(service.SetRule(std::string(R"({"path": "/x", "body": "0123456789", )") +
                                    c.rule + "}"));
        const std::string reply =
            Fetch(service, std::string("GET /x HTTP/1.1\r\nHost: x\r\nConnection: close\r\n") +
                               c.request + "\r\n");
        const size_t end = reply.find("\r\n\r\n");
        ASSERT_NE(end, std::string::npos) << reply;
        // Keeping end + 2 leaves the CRLF after the last field in `header`, so an expected field
        // written with its trailing CRLF still matches when it is the last one.
        const std::string header = reply.substr(0, end + 2);
        EXPECT_EQ(header.rfind(std::string("HTTP/1.1 ") + c.status, 0), 0u) << header;
        for (const std::string& field : c.present) {
            EXPECT_NE(header.find(field), std::string::npos) << header;
        }
        if (*c.absent) {
            EXPECT_EQ(header.find(c.absent), std::string::npos) << header;
        }
        EXPECT_EQ(reply.substr(end + 4), c.body);
    }
}

// A shape rule lets the route answer and reshapes its reply, as a real
// service may send the same answer.
TEST(TestService, ShapesReshapeTheRoutesOwnReply) {
    TestService service;
    ASSERT_TRUE(service.Running());
    // The service answers this route itself with the body "true"; a shape rule keeps that answer
    // and only changes how it is written.
    const std::string request =
        "GET /service/grzx/account/getMobileIsExist?mobile=1 HTTP/1.1\r\nHost: x\r\n"
        "Connection: close\r\n\r\n";
    auto body = [&] {
        const std::string reply = Fetch(service, request);
        const size_t end = reply.find("\r\n\r\n");
        return end == std::string::npos ? std::string() : reply.substr(end + 4);
    };
    ASSERT_EQ(body(), "true");
    struct Case {
        const char* shape;
        std::string body;
    } cases[] = {
        {R"("line")", "true\r\n"},
        {R"("spaced")", " \ttrue \n"},
        {R"(["quoted", "bom", "line"])", "\xEF\xBB\xBF\"true\"\r\n"},
        {R"("envelope")", "{\"result\": true}"},
        {R"(["quoted", "envelope"])", "{\"result\": \"true\"}"},
    };
    for (const Case& c : cases) {
        // Reset before each shape keeps rules from stacking; a list applies several shapes at
        // once, as the quoted and envelope case shows by putting the quoted text inside the
        // envelope.
        ASSERT_TRUE(service.Reset());
        ASSERT_TRUE(service.SetRule(
            std::string(R"({"path": "/service/grzx/account/getMobileIsExist", "shape": )") +
            c.shape + "}"));
        EXPECT_EQ(body(), c.body) << c.shape;
    }
}

// The demo's download page fetches something without a rule: each download
// address serves its demo file whole and in ranges, as an attachment under
// the name the page expects; a test's rule still decides, and a root without
// the demo files (a benchmark's) serves its own file there.
TEST(TestService, DownloadAddressesServeTheDemoFilesUnlessARuleOrTheRootSaysOtherwise) {
    TestService service;
    ASSERT_TRUE(service.Running());
    // The fixtures are read from the source tree named by MIREL_SOURCE_DIR so the served bytes can
    // be compared with them byte for byte.
    const std::string fixtures =
        std::string(std::getenv("MIREL_SOURCE_DIR")) + "/tests/service/fixtures/demo/";
    const std::string paper = mirel::test::ReadFile(fixtures + "paper.mr");
    const std::string pdf = mirel::test::ReadFile(fixtures + "resource.pdf");
    ASSERT_FALSE(paper.empty());
    ASSERT_EQ(pdf.rfind("%PDF-", 0), 0u);
    auto get = [](const TestService& on, const std::string& target, const std::string& extra) {
        return Fetch(
            on, "GET " + target + " HTTP/1.1\r\nHost: x\r\n" + extra + "Connection: close\r\n\r\n");
    };
    struct Case {
        const char* target;
        const char* name;
        const std::string& bytes;
    } cases[] = {
        {"/service/mxhj/mxhj/resource?id=7", "paper.mr", paper},
        {"/service/msct/problem/addDownload?id=3", "set.mr", paper},
        {"/source/paper/a.pdf?mxhjName=a%E9%A2%98.pdf", "a.pdf", pdf},
    };
    for (const Case& c : cases) {
        const std::string whole = get(service, c.target, "");
        EXPECT_EQ(whole.rfind("HTTP/1.1 200", 0), 0u) << c.target;
        EXPECT_NE(whole.find(std::string("Content-Disposition: attachment; filename=\"") + c.name +
                             "\"\r\n"),
                  std::string::npos)
            << c.target;
        EXPECT_EQ(whole.substr(whole.find("\r\n\r\n") + 4), c.bytes) << c.target;
        // bytes=100- must yield a 206 holding everything from offset 100, so each fixture has to
        // be over 100 bytes; a 150-byte file would give its last 50 bytes.
        const std::string tail = get(service, c.target, "Range: bytes=100-\r\n");
        EXPECT_EQ(tail.rfind("HTTP/1.1 206", 0), 0u) << c.target;
        EXPECT_EQ(tail.substr(tail.find("\r\n\r\n") + 4), c.bytes.substr(100)) << c.target;
    }
    // The trailing "*" lets the rule match the path with any query string, and the rule wins over
    // the built-in download reply.
    ASSERT_TRUE(service.SetRule(R"({"path": "/service/mxhj/mxhj/resource*", "body": "ruled"})"));
    const std::string ruled = get(service, "/service/mxhj/mxhj/resource?id=7", "");
    EXPECT_EQ(ruled.substr(ruled.find("\r\n\r\n") + 4), "ruled");

    mirel::test::TestHome home;
    // These folders rebuild the download path under another root, so `other` serves the file found
    // there instead of the demo fixture, while the pdf address, with no file under that root,
    // gives 404.
    ASSERT_EQ(mkdir((home.Tmp() + "/service").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((home.Tmp() + "/service/mxhj").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((home.Tmp() + "/service/mxhj/mxhj").c_str(), 0755), 0);
    mirel::test::WriteFile(home.Tmp() + "/service/mxhj/mxhj/resource", "its own");
    TestService other(TestService::Options::Serving(home.Tmp()));
    ASSERT_TRUE(other.Running());
    const std::string own = get(other, "/service/mxhj/mxhj/resource", "");
    EXPECT_EQ(own.substr(own.find("\r\n\r\n") + 4), "its own");
    EXPECT_EQ(get(other, "/source/paper/a.pdf", "").rfind("HTTP/1.1 404", 0), 0u);
}

}  // namespace
