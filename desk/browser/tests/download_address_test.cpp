// Which way an engine download goes by its parsed address, and the name a
// resource address proposes.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <vector>

#include "desk/browser/page_download.h"

namespace {

using Route = BrowserDownloadRoute;

// The route depends on the parsed scheme, host and port plus a path prefix. A host in other letter
// case and an explicit default port 80 still count as the service. Lookalike hosts, user info,
// https for an http root, another port, a path hidden in the query, and file addresses all give
// kOther. The environment is set first, with overwrite, because the roots come from it.
TEST(DownloadAddresses, RoutesFollowTheParsedOriginAndPath) {
    setenv("MIREL_SERVICE_ROOT", "http://svc.example", 1);
    setenv("MIREL_PAYMENT_GATEWAY", "https://pay.example.com/", 1);
    struct Case {
        const wchar_t* url;
        Route route;
    };
    const std::vector<Case> cases = {
        {L"http://svc.example/service/mxhj/mxhj/resource?id=1", Route::kPrepared},
        {L"http://SVC.example:80/service/mxhj/mxhj/resource", Route::kPrepared},
        {L"http://svc.example/service/msct/problem/addDownload?x=1", Route::kProblemSet},
        {L"http://svc.example/source/a/b.pdf?mxhjName=b.pdf", Route::kResource},
        {L"https://pay.example.com/sec/edit/aliedit.exe", Route::kPayment},
        // Another site carrying the service's paths or address is no route.
        {L"http://evil.example/service/mxhj/mxhj/resource", Route::kOther},
        {L"http://evil.example/?u=http://svc.example/source/x.pdf", Route::kOther},
        {L"http://svc.example.evil.example/source/x.pdf", Route::kOther},
        {L"http://svc.example@evil.example/source/x.pdf", Route::kOther},
        {L"https://svc.example/source/x.pdf", Route::kOther},
        {L"http://svc.example:8080/source/x.pdf", Route::kOther},
        {L"http://svc.example/html/x?path=/source/x.pdf", Route::kOther},
        {L"file:///source/x.pdf", Route::kOther},
        {L"http://pay.example.com/sec/edit/aliedit.exe", Route::kOther},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseBrowserDownloadRoute(c.url), c.route) << c.url;
    }
}

// The name is the percent-decoded value after the first "=". "mxhjName" wins over "msvkName".
// Slashes, backslashes and the "../" parts drop out, so "..%2F..%2Fetc%2Fpasswd" gives
// "etcpasswd". With no name, or no "=", the result is empty.
TEST(DownloadAddresses, AResourceProposesTheNameOfItsAddress) {
    const std::vector<std::pair<const wchar_t*, std::wstring>> cases = {
        {L"http://s/source/a?mxhjName=a%E9%A2%98.pdf", L"a题.pdf"},
        {L"http://s/source/a?msvkName=v.flv", L"v.flv"},
        {L"http://s/source/a?mxhjName=x.pdf&v=2", L"x.pdf&v=2"},  // all after the first "="
        {L"http://s/source/a?msvkName=m.pdf&mxhjName=x.pdf", L"x.pdf"},
        {L"http://s/source/a?mxhjName=..%2F..%2Fetc%2Fpasswd", L"etcpasswd"},
        {L"http://s/source/a?mxhjName=a%5Cb.pdf", L"ab.pdf"},
        {L"http://s/source/a.pdf", L""},
        {L"http://s/source/a?mxhjName", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProposedResourceName(c.first), c.second) << c.first;
    }
    std::wstring long_name = L"http://s/source/a?mxhjName=" + std::wstring(400, L'n');
    // A 400-character name is cut to 259 characters.
    EXPECT_EQ(ProposedResourceName(long_name).size(), 259u);
}

}  // namespace
