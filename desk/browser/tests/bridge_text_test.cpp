// The bridge's text rules, without an engine: which addresses are the
// service's, and how a JsInvoke2 call is written.

#include <gtest/gtest.h>

#include "desk/browser/js_invoke.h"
#include "desk/browser/page_origin.h"

namespace {

TEST(UrlOrigin, NamesSchemeHostAndPortOfWebAddressesOnly) {
    struct Case {
        const char* url;
        const char* origin;
    } cases[] = {
        {"http://127.0.0.1", "http://127.0.0.1:80"},
        {"http://127.0.0.1:80/html/x.html?a=b#c", "http://127.0.0.1:80"},
        {"HTTP://Example.COM:8080/", "http://example.com:8080"},
        {"https://example.com/", "https://example.com:443"},
        {"http://user:pw@example.com/", "http://example.com:80"},
        {"http://127.0.0.1@evil.example/", "http://evil.example:80"},
        {"http://evil.example\\@127.0.0.1/", "http://evil.example:80"},
        {"http://[::1]:8080/x", "http://[::1]:8080"},
        {"http://127.0.0.1:0080/", "http://127.0.0.1:80"},
        {"http://127.0.0.1:99999999/", ""},
        {"http://127.0.0.1:8a/", ""},
        {"http:///nohost", ""},
        {"about:blank", ""},
        {"data:text/html,x", ""},
        {"javascript:alert(1)", ""},
        {"file:///etc/passwd", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UrlOrigin(c.url), c.origin) << c.url;
    }
}

TEST(BuildInvokeScript, EveryValueBecomesOneStringLiteral) {
    using OslTools::JsInvoke::BuildInvokeScript;
    EXPECT_EQ(BuildInvokeScript("f", {"a", "b"}), "f('a','b')");
    EXPECT_EQ(BuildInvokeScript("f", {}), "f()");
    EXPECT_EQ(BuildInvokeScript("page.api.f", {"x"}), "page.api.f('x')");
    EXPECT_EQ(BuildInvokeScript("f", {"it's"}), "f('it\\'s')");
    EXPECT_EQ(BuildInvokeScript("f", {"C:\\dl\\"}), "f('C:\\\\dl\\\\')");
    EXPECT_EQ(BuildInvokeScript("f", {"a\nb\r\"</script>"}),
              "f('a\\x0ab\\x0d\\\"\\x3c/script\\x3e')");
    EXPECT_EQ(BuildInvokeScript("f", {"\xE2\x80\xA8"}), "f('\\u2028')");
    EXPECT_EQ(BuildInvokeScript("f", {std::string("a\0b", 3)}), "f('a\\x00b')");
    EXPECT_EQ(BuildInvokeScript("f", {"\xFF"}), "f('\xEF\xBF\xBD')") << "not UTF-8: replaced";
    for (const char* bad : {"", "f()", "f;g", "1f", "f.", ".f", "f g", "a['b']"}) {
        EXPECT_EQ(BuildInvokeScript(bad, {"x"}), "") << bad;
    }
}

}  // namespace
