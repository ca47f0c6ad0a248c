#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/support/test_home.h"
#include "tests/support/test_service.h"

namespace {

using mirel::test::TestService;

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

    std::string requests = service.Requests();
    EXPECT_NE(requests.find("\"/data.bin\""), std::string::npos);
    EXPECT_NE(requests.find("\"/broken\""), std::string::npos);
}

}  // namespace
