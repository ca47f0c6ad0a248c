// Where the navigations of the client's browsers go: a page of the msct,
// grzx or mxhj section asked for in another browser moves into the
// section's own browser; the pseudo addresses are never fetched. Real
// browsers on the local test service, and a service of another origin.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desk/browser/tests/web_client_fixture.h"
#include "desk/browser/web_client.h"
#include "desk/browser/web_client_addresses.h"
#include "platform/win/files.h"

namespace {

using cef_test::RunUntil;
using web_client_test::WebClientTest;

// Adds three helpers to the client fixture: one resets the section state, one asks the client to
// judge a navigation, and one reads back what the main window was asked to show.
class NavigationTest : public WebClientTest {
protected:
    // No section's page asked for, no move under way.
    void ClearMarks() {
        // The section state outlives each loop case, so without this reset a previous case's
        // active, pending or redirect marks would change the next case's outcome.
        SectionState& sections = client_->Sections();
        sections.MakeOnlyActive(kPopupNone);
        sections.SetOnlyPending(kPopupNone);
        for (SectionKind kind : {kSectionMsct, kSectionGrzx, kSectionMxhj}) {
            // The redirect count restarts at zero for each of the three sections, so a single
            // hand-over shows as exactly 1 in the check below.
            sections.SetRedirecting(kind, 0);
        }
    }

    // Builds a request that carries only the address and passes it to OnBeforeBrowse with
    // is_redirect false; true means the client cancelled the navigation in `from`.
    bool Judge(CefRefPtr<CefBrowser> from, const std::string& url) {
        CefRefPtr<CefRequest> request = CefRequest::Create();
        request->SetURL(url);
        return client_->OnBeforeBrowse(from, from->GetMainFrame(), request, false);
    }

    // Every recorded navigation must carry the same address, converted to wide form, and ask to be
    // shown. The kinds are returned in order so the test can compare whole sequences, for example
    // {2, 2} for a browser made current and then loaded into.
    std::vector<int> NavigatedKinds(const std::string& url) const {
        std::vector<int> kinds;
        for (const auto& navigation : owner_.navigations) {
            EXPECT_EQ(navigation.url, win::FromSystemPath(url));
            EXPECT_TRUE(navigation.show);
            kinds.push_back(navigation.kind);
        }
        return kinds;
    }
};

TEST_F(NavigationTest, SectionPagesMoveIntoTheSectionsOwnBrowser) {
    CefRefPtr<CefBrowser> main = OpenMain("/html/home/detector/detectleft.html");
    ASSERT_TRUE(main);
    // The msct page opened from the main page is filed as that section's own browser. The
    // assertion after it checks this because the cases depend on that browser already existing.
    CefRefPtr<CefBrowser> msct = OpenFromPage(main, kSectionMsct, "/html/msct/index.html");
    ASSERT_TRUE(msct);
    ASSERT_EQ(client_->Sections().OwnBrowserId(kSectionMsct), msct->GetIdentifier());
    // A second service on another loopback address gives the same paths under a different origin.
    mirel::test::TestService::Options elsewhere;
    elsewhere.host = mirel::test::UniqueLoopbackAddress();
    mirel::test::TestService foreign(elsewhere);
    ASSERT_TRUE(foreign.Running());

    // kCleared resets the marks before the case. kKept carries over what the previous case left.
    // kQuestionSectionAsked clears the marks and then makes kSectionTx the only active section.
    enum Marks { kCleared, kKept, kQuestionSectionAsked };
    struct Case {
        const char* name;
        bool from_main;  // else from the msct section's own browser
        std::string url;
        Marks marks;
        bool cancelled;
        std::vector<int> navigated;  // the kinds the main window was asked for
    };
    const std::string root = service_.BaseUrl();
    // The order of the cases matters. "again before it has loaded" is kKept and relies on the
    // pending and redirect marks the first case leaves behind.
    const Case cases[] = {
        // The msct browser exists: made current, then loaded into.
        {"teacher page in the main browser",
         true,
         root + "/html/msct/teacher/t.html?id=1",
         kCleared,
         true,
         {2, 2}},
        {"again before it has loaded",
         true,
         root + "/html/msct/teacher/t.html?id=2",
         kKept,
         false,
         {}},
        {"in the section's own browser",
         false,
         root + "/html/msct/teacher/t.html?id=3",
         kCleared,
         false,
         {2}},
        {"a page that loads in place",
         true,
         root + "/html/msct/search/msctListTeacher.html?key=a",
         kCleared,
         false,
         {}},
        {"while the question section was asked for",
         true,
         root + "/html/msct/index.html",
         kQuestionSectionAsked,
         false,
         {}},
        {"personal centre", true, root + "/html/grzx/index.html?flag=1", kCleared, true, {7}},
        {"famous-school paper",
         true,
         root + "/html/mxhj/SchoolPaper.html?flag=1",
         kCleared,
         true,
         {3}},
        {"another origin's section page",
         true,
         foreign.BaseUrl() + "/html/msct/index.html",
         kCleared,
         false,
         {}},
        {"the service root as a parameter",
         true,
         foreign.BaseUrl() + "/html/xt/index.html?to=" + root + "/html/grzx/index.html",
         kCleared,
         false,
         {}},
        {"the folder deeper in the path",
         true,
         root + "/other/html/msct/x.html",
         kCleared,
         false,
         {}},
        {"another section", true, root + "/html/xt/index.html", kCleared, false, {}},
    };
    for (const Case& c : cases) {
        if (c.marks != kKept) {
            ClearMarks();
        }
        if (c.marks == kQuestionSectionAsked) {
            client_->Sections().MakeOnlyActive(kSectionTx);
        }
        // Each case starts with no recorded navigations and kSectionSy as the current tab, so the
        // checks see only this case's effects.
        owner_.navigations.clear();
        owner_.navigator.SetCurrentTab(kSectionSy);
        EXPECT_EQ(Judge(c.from_main ? main : msct, c.url), c.cancelled) << c.name;
        EXPECT_EQ(NavigatedKinds(c.url), c.navigated) << c.name;
        if (c.navigated.empty()) {
            // When nothing was handed over, the current tab must still be the one set before the
            // case.
            EXPECT_EQ(owner_.navigator.CurrentTab(), kSectionSy) << c.name;
            continue;
        }
        // The first kind asked for is the tab made current. That section must then show one
        // redirect and be both active and pending.
        const int kind = c.navigated[0];
        EXPECT_EQ(owner_.navigator.CurrentTab(), kind) << c.name;
        EXPECT_EQ(client_->Sections().Redirecting(kind), 1) << c.name;
        EXPECT_TRUE(client_->Sections().IsActive(kind)) << c.name;
        EXPECT_TRUE(client_->Sections().IsPending(kind)) << c.name;
    }
}

// A hand-over to mxhj leaves grzx pending but clears msct. A hand-over to msct clears grzx.
TEST_F(NavigationTest, TheFamousSchoolHandOverKeepsThePersonalCentreMark) {
    CefRefPtr<CefBrowser> main = OpenMain("/html/home/detector/detectleft.html");
    ASSERT_TRUE(main);
    SectionState& sections = client_->Sections();
    sections.SetPending(kSectionGrzx, true);
    sections.SetPending(kSectionMsct, true);
    EXPECT_TRUE(Judge(main, Url("/html/mxhj/SchoolPaper.html?flag=2")));
    EXPECT_TRUE(sections.IsPending(kSectionMxhj));
    EXPECT_TRUE(sections.IsPending(kSectionGrzx));
    EXPECT_FALSE(sections.IsPending(kSectionMsct));

    // Resets between the halves so the marks left by the mxhj hand-over cannot affect the msct
    // half.
    ClearMarks();
    sections.SetPending(kSectionGrzx, true);
    EXPECT_TRUE(Judge(main, Url("/html/msct/teacher/t.html")));
    EXPECT_TRUE(sections.IsPending(kSectionMsct));
    EXPECT_FALSE(sections.IsPending(kSectionGrzx));
}

// A page's own navigation meets the same rules: the personal centre's page
// goes to its section, the page stays; the pseudo addresses are refused
// before any request.
TEST_F(NavigationTest, APagesOwnNavigationIsHandedOverAndPseudoAddressesAreNeverFetched) {
    // This is the address the main frame must still show once the page's own navigation is
    // cancelled.
    const std::string home = Url("/html/home/detector/detectleft.html");
    CefRefPtr<CefBrowser> main = OpenMain("/html/home/detector/detectleft.html");
    ASSERT_TRUE(main);
    main->GetMainFrame()->ExecuteJavaScript(
        "location.href = '" + Url("/html/grzx/index.html?flag=2") + "';", "", 0);
    ASSERT_TRUE(RunUntil([&] { return owner_.navigations.size() == 1; }));
    EXPECT_EQ(owner_.navigations[0].kind, kSectionGrzx);
    EXPECT_EQ(owner_.navigations[0].url, WideUrl("/html/grzx/index.html?flag=2"));
    // Gives a cancelled load time to reach the service if it were going to, before the request
    // count is read.
    cef_test::RunFor(300);
    EXPECT_EQ(main->GetMainFrame()->GetURL().ToString(), home);
    EXPECT_EQ(service_.CountRequests("/html/grzx/"), 0u) << "the cancelled page was fetched";

    // Each pseudo address is refused by OnBeforeResourceLoad, which returns true, and is then also
    // loaded into the frame for real.
    for (const std::wstring& pseudo : {AnswerDetailPseudoUrl(), VideoPagePseudoUrl()}) {
        CefRefPtr<CefRequest> request = CefRequest::Create();
        request->SetURL(pseudo);
        EXPECT_TRUE(client_->OnBeforeResourceLoad(main, main->GetMainFrame(), request));
        main->GetMainFrame()->LoadURL(pseudo);
    }
    CefRefPtr<CefRequest> ordinary = CefRequest::Create();
    ordinary->SetURL(Url("/pseudo/answerdetail?x"));
    // A service address whose path merely resembles a pseudo address is not refused. It is only
    // judged here, never loaded, so the request count below stays zero.
    EXPECT_FALSE(client_->OnBeforeResourceLoad(main, main->GetMainFrame(), ordinary));
    cef_test::RunFor(500);
    EXPECT_EQ(service_.CountRequests("/pseudo/"), 0u);
    EXPECT_EQ(main->GetMainFrame()->GetURL().ToString(), home);
}

}  // namespace
