// Addresses as pages and replies hand them over, read by the one reader that
// both the checks and the connections use: the host that comes out is the
// one a browser would reach, or none.

#include "weburl/web_url.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// "scheme host port rest" of an address; empty when it is no web address.
std::string Read(const std::string& url) {
    mirel::WebAddress address;
    if (!mirel::ParseWebAddress(url, address)) {
        return {};
    }
    const mirel::WebOrigin& origin = address.origin;
    return origin.scheme + " " + origin.host + " " + std::to_string(origin.port) + " " +
           address.rest;
}

TEST(WebAddress, TheHostIsTheAuthorityRightAfterTheSchemeAndNothingElse) {
    struct Case {
        std::string url;
        std::string read;
    };
    const std::vector<Case> cases = {
        {"http://127.0.0.1", "http 127.0.0.1 80 "},
        {"http://127.0.0.1:80/html/x.html?a=b#c", "http 127.0.0.1 80 /html/x.html?a=b#c"},
        {"https://example.com/", "https example.com 443 /"},
        {"https://example.com:8443", "https example.com 8443 "},
        // The scheme and the host in any case.
        {"HTTP://Svc.Example/service/mxhj/mxhj/resource",
         "http svc.example 80 /service/mxhj/mxhj/resource"},
        {"hTTpS://SVC.example:8443/a", "https svc.example 8443 /a"},
        // Another address in the query, the path or the fragment stays there.
        {"HTTP://svc.example/service/mxhj/mxhj/resource?x=http://evil.example/evil.bin",
         "http svc.example 80 /service/mxhj/mxhj/resource?x=http://evil.example/evil.bin"},
        {"http://svc.example/a/http://evil.example/b",
         "http svc.example 80 /a/http://evil.example/b"},
        {"http://svc.example?u=http://evil.example/",
         "http svc.example 80 ?u=http://evil.example/"},
        {"http://svc.example#http://evil.example/", "http svc.example 80 #http://evil.example/"},
        {"http://svc.example/x?u=http%3A%2F%2Fevil.example%2F",
         "http svc.example 80 /x?u=http%3A%2F%2Fevil.example%2F"},
        // IPv6 literals and ports.
        {"http://[::1]:8080/x", "http ::1 8080 /x"},
        {"http://[2001:DB8::1]/", "http 2001:db8::1 80 /"},
        {"http://127.0.0.1:0080/", "http 127.0.0.1 80 /"},
        {"http://host:/", "http host 80 /"},
        {"https://host:80/", "https host 80 /"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Read(c.url), c.read) << c.url;
    }
}

TEST(WebAddress, AddressesWhoseHostWouldBeReadTwoWaysAreNone) {
    const std::vector<std::string> refused = {
        // A user part: the text before "@" passes for the host to some.
        "http://user:pw@example.com/",
        "http://svc.example@evil.example/",
        "HTTP://svc.example:80@evil.example/x",
        "http://evil.example%2f@svc.example/",
        "http://@svc.example/",
        // A backslash in the authority: web engines end the authority there,
        // libcurl takes what stands before "@" as a user part.
        "http://evil.example\\@svc.example/",
        "http://svc.example:80\\@127.0.0.1:18777/f.html",
        "http://svc.example\\path",
        "http://svc.example\\",
        // Percent escapes in the host.
        "http://%73vc.example/",
        "http://svc%2eexample/",
        // No web scheme at the start.
        " http://svc.example/",
        "\thttp://svc.example/",
        "x http://svc.example/",
        "javascript:alert(1)//http://svc.example/",
        "svc.example/path?u=http://svc.example/",
        "http:/svc.example/",
        "http:\\\\svc.example\\",
        "ftp://svc.example/",
        "file:///etc/passwd",
        "data:text/html,x",
        "about:blank",
        "",
        // Hosts and ports that are no hosts and ports.
        "http:///nohost",
        "http://a b/",
        "http://svc.example:0/",
        "http://svc.example:65536/",
        "http://svc.example:99999999/",
        "http://svc.example:8a/",
        "http://svc.example:-1/",
        "http://[::1/",
        "http://[::1]x/",
        "http://[]/",
        "http://[127.0.0.1]/",
        "http://[::g]/",
    };
    for (const std::string& url : refused) {
        EXPECT_EQ(Read(url), "") << url;
    }
}

TEST(WebAddress, WrittenBackAsHostHeaderAndPolicySource) {
    struct Case {
        std::string url;
        std::string authority;
        std::string source;
    };
    const std::vector<Case> cases = {
        {"http://Svc.Example/", "svc.example", "http://svc.example:80"},
        {"http://svc.example:8080/", "svc.example:8080", "http://svc.example:8080"},
        {"https://svc.example:443/", "svc.example", "https://svc.example:443"},
        {"https://svc.example:80/", "svc.example:80", "https://svc.example:80"},
        {"http://[::1]:81/", "[::1]:81", "http://[::1]:81"},
    };
    for (const Case& c : cases) {
        mirel::WebOrigin origin;
        ASSERT_TRUE(mirel::ParseWebOrigin(c.url, origin)) << c.url;
        EXPECT_EQ(mirel::AuthorityText(origin), c.authority) << c.url;
        EXPECT_EQ(mirel::OriginSourceText(origin), c.source) << c.url;
    }
}

TEST(UrlHost, TakesTheTextBetweenTheSchemeAndThePath) {
    struct Case {
        const char* url;
        const char* host_text;
        bool parses;
        const char* host;
        int port;
    } cases[] = {
        {"http://www.example.com/a/b", "www.example.com", true, "www.example.com", 80},
        {"www.example.com/a", "www.example.com", true, "www.example.com", 80},
        // The user part stays in the text, which then names no host.
        {"http://user:pw@host.example:8080/x", "user:pw@host.example:8080", false, "", 0},
        {"http://[::1]:81/", "[::1]:81", true, "::1", 81},
        {"http://host?q=/x", "host", true, "host", 80},
        {"http://host:", "host:", true, "host", 80},
        {"", "", false, "", 0},
        {"http://host:99999/", "host:99999", false, "", 0},
        {"http://host:8x/", "host:8x", false, "", 0},
        {"http://bad host/", "bad host", false, "", 0},
        {"http://[::1/", "[::1", false, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        std::string text = mirel::UrlHostText(c.url);
        EXPECT_EQ(text, c.host_text);
        std::string host;
        int port = 0;
        ASSERT_EQ(mirel::ParseHostPort(text, host, port), c.parses);
        if (c.parses) {
            EXPECT_EQ(host, c.host);
            EXPECT_EQ(port, c.port);
        }
    }
}

}  // namespace
