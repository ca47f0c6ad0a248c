// Load events of the main browser client on the engine: what the main
// window is told when a page has loaded, the section pages' download
// folder, the end of a watched load, and the program's error page in place
// of a page that failed or stalled, against the local test service and
// servers that misbehave.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "common/sysutil/download_folder.h"
#include "common/sysutil/text_conversion.h"
#include "desk/browser/load_watch.h"
#include "desk/browser/tests/web_client_fixture.h"
#include "desk/browser/web_client.h"
#include "desk/browser/web_client_addresses.h"
#include "desk/core/posted/mrdk_messages.h"
#include "platform/win/codepage.h"
#include "platform/win/files.h"

namespace {

using cef_test::RunUntil;
using cef_test::TitleOf;
using web_client_test::CountPosted;
using web_client_test::g_posted;
using web_client_test::WebClientTest;

// The title of the program's error page (erroinfo/erroinfo.html).
constexpr char kErrorTitle[] = "页面暂时无法打开";

class LoadTest : public WebClientTest {
protected:
    // Loads the address into the browser and waits until it shows a page
    // (its own, or the error page) that has finished loading.
    void Load(CefRefPtr<CefBrowser> browser, const std::string& url, const std::string& shown) {
        browser->GetMainFrame()->LoadURL(url);
        EXPECT_TRUE(RunUntil([&] {
            return !browser->IsLoading() && browser->GetMainFrame()->GetURL().ToString() == shown;
        })) << url;
        cef_test::RunFor(200);
    }

    // Loads the address into the browser and waits for its load end: the
    // famous-school tab is put back on every load end (no famous-school page
    // is asked for in these tests). What the client posted is kept from the
    // load's start.
    void LoadToItsEnd(CefRefPtr<CefBrowser> browser, const std::string& url) {
        g_posted.clear();
        browser->GetMainFrame()->LoadURL(url);
        EXPECT_TRUE(RunUntil([&] {
            return CountPosted(WM_MRDK_MXHJ_TAB_RESTORE) > 0 && !browser->IsLoading();
        })) << url;
        cef_test::RunFor(100);
    }

    std::string Log() const {
        return mirel::test::ReadFile(home_.DataHome() + "/Mirel/crashdump/MRlog/MirelDesk.log");
    }
    size_t LogCount(const std::wstring& text) const {
        const std::string log = Log();
        const std::string needle = win::WideToUtf16Le(text);
        size_t count = 0;
        for (size_t at = log.find(needle); at != std::string::npos;
             at = log.find(needle, at + needle.size())) {
            ++count;
        }
        return count;
    }
};

TEST_F(LoadTest, FailedLoadsShowTheErrorPageUnderTheirAddress) {
    ASSERT_NE(client_->ErrorPage().find(kErrorTitle), std::string::npos)
        << "the error page of the program folder was not read";
    CefRefPtr<CefBrowser> main = OpenMain("/html/home/detector/detectleft.html");
    ASSERT_TRUE(main);
    // A server that takes the request and hangs up without a reply.
    ASSERT_TRUE(service_.SetRule(
        R"({"path": "/html/ctbj/index.html", "stall": true, "stall_seconds": 1})"));
    struct Case {
        std::string url;
        int section;  // whose opened mark the failure clears; -1 none
    };
    const Case cases[] = {
        {"http://127.0.0.1:9/html/xt/index.html", -1},
        {"http://no-such-host.invalid/html/xt/index.html", -1},
        {Url("/html/ctbj/index.html"), kSectionCtbj},
        {"x-no-such-scheme:thing", -1},
    };
    for (const Case& c : cases) {
        if (c.section >= 0) {
            client_->Sections().SetLoaded(c.section, true);
        }
        main->GetMainFrame()->LoadURL(c.url);
        EXPECT_TRUE(RunUntil([&] {
            return TitleOf(main) == kErrorTitle &&
                   main->GetMainFrame()->GetURL().ToString() == c.url && !main->IsLoading();
        })) << c.url
            << " shows \"" << TitleOf(main) << "\"";
        if (c.section >= 0) {
            EXPECT_FALSE(client_->Sections().IsLoaded(c.section)) << c.url;
        }
        // Back to a page of the service between the cases.
        Load(main, Url("/html/xt/index.html"), Url("/html/xt/index.html"));
        ASSERT_NE(TitleOf(main), kErrorTitle);
    }
    EXPECT_GE(LogCount(L"OnLoadError:"), std::size(cases));

    // A page that the server does not have is no failed load: its page shows.
    Load(main, Url("/html/no/such/page.html"), Url("/html/no/such/page.html"));
    EXPECT_NE(TitleOf(main), kErrorTitle);
}

// Every failed load leaves its line in the log, however many fail; a
// refusal that a page can bring about as often as it likes is written in
// full only at first, then now and then with how often it was asked.
TEST_F(LoadTest, EveryFailedLoadIsLoggedAndOnlyRefusalsAreThinned) {
    CefRefPtr<CefBrowser> main = OpenMain("/html/xt/index.html");
    ASSERT_TRUE(main);
    const size_t before = LogCount(L"OnLoadError:");
    constexpr int kFailedLoads = 14;  // past the refusals' full lines
    for (int i = 0; i < kFailedLoads; ++i) {
        const std::string url = "http://127.0.0.1:9/html/xt/index.html?try=" + std::to_string(i);
        main->GetMainFrame()->LoadURL(url);
        ASSERT_TRUE(RunUntil([&] {
            return TitleOf(main) == kErrorTitle &&
                   main->GetMainFrame()->GetURL().ToString() == url && !main->IsLoading();
        })) << url;
    }
    ASSERT_TRUE(RunUntil([&] { return LogCount(L"OnLoadError:") >= before + kFailedLoads; }))
        << LogCount(L"OnLoadError:") - before << " of " << kFailedLoads << " failed loads logged";

    // A message that no page sent, a thousand times: the first ten, the
    // 100th and the 1,000th are written.
    ASSERT_TRUE(
        client_->MessageDelegates().Add("texts", "|s*", [](const PageMessage&) { return true; }));
    for (int i = 0; i < 1000; ++i) {
        client_->OnProcessMessageReceived(
            main, PID_RENDERER,
            CefProcessMessage::CreateReceived("texts", CefListValue::Create(), 0));
    }
    EXPECT_EQ(LogCount(L"message \"texts\" refused: no page sent it"), 12u);
    EXPECT_EQ(LogCount(L"(the 1000th time; only some are logged)"), 1u);
}

// A cancelled load, and a link to a music player's address: the page stays
// as it was, and no program of the desktop is started for the link.
TEST_F(LoadTest, CancelledLoadsAndOtherProgramsLinksLeaveThePage) {
    CefRefPtr<CefBrowser> main = OpenMain("/html/xt/index.html");
    ASSERT_TRUE(main);
    const std::string page = Url("/html/xt/index.html");
    const size_t aborted = LogCount(L"OnLoadError:-3");
    main->GetMainFrame()->LoadURL(win::ToSystemPath(AnswerDetailPseudoUrl()));
    ASSERT_TRUE(RunUntil([&] { return LogCount(L"OnLoadError:-3") == aborted + 1; }));

    main->GetMainFrame()->ExecuteJavaScript("location.href = 'spotify:track:1';", "", 0);
    ASSERT_TRUE(RunUntil([&] { return LogCount(L"OnLoadError:-302") == 1; }));
    cef_test::RunFor(300);
    EXPECT_EQ(main->GetMainFrame()->GetURL().ToString(), page);
    EXPECT_NE(TitleOf(main), kErrorTitle);

    bool allow = true;
    client_->OnProtocolExecution(main, "spotify:track:1", allow);
    EXPECT_FALSE(allow);
}

TEST_F(LoadTest, TheMainWindowLearnsWhichSectionsPageHasLoaded) {
    CefRefPtr<CefBrowser> main = OpenMain("/html/xt/index.html");
    ASSERT_TRUE(main);
    const win::LPARAM window = reinterpret_cast<win::LPARAM>(main->GetHost()->GetWindowHandle());
    mirel::test::TestService::Options elsewhere;
    elsewhere.host = mirel::test::UniqueLoopbackAddress();
    mirel::test::TestService foreign(elsewhere);
    ASSERT_TRUE(foreign.Running());
    SectionState& sections = client_->Sections();

    // Nothing asked for: each load puts the three tabs back, with the
    // current section.
    cef_test::RunFor(300);
    owner_.navigator.SetCurrentTab(kSectionCtbj);
    LoadToItsEnd(main, Url("/html/ctbj/index.html"));
    for (win::UINT restore :
         {WM_MRDK_MSCT_TAB_RESTORE, WM_MRDK_GRZX_TAB_RESTORE, WM_MRDK_MXHJ_TAB_RESTORE}) {
        ASSERT_EQ(CountPosted(restore), 1u) << restore;
    }
    for (const auto& posted : g_posted) {
        EXPECT_EQ(posted.wparam, static_cast<win::WPARAM>(kSectionCtbj));
        EXPECT_EQ(posted.lparam, window);
    }

    // The msct page asked for is on show: its tab alone, its move done.
    sections.SetOnlyPending(kSectionMsct);
    sections.SetRedirecting(kSectionMsct, 1);
    LoadToItsEnd(main, Url("/html/msct/index.html?currentEdu=2"));
    EXPECT_EQ(CountPosted(WM_MRDK_MSCT_TAB_SELECT), 1u);
    EXPECT_EQ(CountPosted(WM_MRDK_MSCT_TAB_RESTORE), 0u);
    EXPECT_EQ(CountPosted(WM_MRDK_GRZX_TAB_RESTORE), 1u);
    EXPECT_EQ(sections.Redirecting(kSectionMsct), 0);

    // Another origin's page of the same path is not the section's.
    sections.SetRedirecting(kSectionMsct, 1);
    LoadToItsEnd(main, foreign.BaseUrl() + "/html/msct/index.html");
    EXPECT_EQ(CountPosted(WM_MRDK_MSCT_TAB_SELECT), 0u);
    EXPECT_EQ(sections.Redirecting(kSectionMsct), 1);
    sections.SetOnlyPending(kPopupNone);

    // The home page in the main frame; the code-search pages unless the
    // video view is current.
    LoadToItsEnd(main, Url("/html/home/detector/detectleft.html?subject=YW&flag=2"));
    EXPECT_EQ(CountPosted(WM_MRDK_HOME_PAGE_LOADED), 1u);
    for (int current : {static_cast<int>(kSectionZnjf), static_cast<int>(kVideoPageKind)}) {
        owner_.navigator.SetCurrentTab(current);
        LoadToItsEnd(main, Url("/html/snmr/index.html?n=" + std::to_string(current)));
        EXPECT_EQ(CountPosted(WM_MRDK_ZNJF_PAGE_LOADED), current == kSectionZnjf ? 1u : 0u);
        EXPECT_EQ(CountPosted(WM_MRDK_HOME_PAGE_LOADED), 0u);
    }

    // The teaching page learns how many uploads there are, when any (on
    // each change of its loading state).
    for (int uploads : {0, 3}) {
        owner_.upload_items = uploads;
        LoadToItsEnd(main, Url("/html/msct/teach_main.html"));
        EXPECT_EQ(CountPosted(WM_MRDK_UPLOAD_COMPLETED) > 0, uploads > 0) << uploads;
        for (const auto& posted : g_posted) {
            if (posted.msg == WM_MRDK_UPLOAD_COMPLETED) {
                EXPECT_EQ(posted.wparam, 3u);
            }
        }
    }
    EXPECT_TRUE(owner_.navigator.PageLoadDone());
}

// The question page gets the download folder as it is: quotes, backslashes,
// a script's end and Chinese text reach the page unchanged.
TEST_F(LoadTest, SectionPagesGetTheDownloadFolderAsItIs) {
    std::vector<std::string> got;
    ASSERT_TRUE(
        client_->MessageDelegates().Add("initial-path-got", "s", [&got](const PageMessage& page) {
            got.push_back(page.arguments->GetString(0).ToString());
            return true;
        }));
    CefRefPtr<CefBrowser> main = OpenMain("/html/xt/index.html");
    ASSERT_TRUE(main);
    owner_.settings.SetDownloadFolder(L"/home/李雷/下载 'it\\'s\" </script>\\/");
    main->GetMainFrame()->LoadURL(Url("/html/xt/ques/index.html"));
    ASSERT_TRUE(RunUntil([&] { return got.size() == 1; }));
    EXPECT_EQ(got[0], WideToUtf8(owner_.settings.GetDownloadFolder()));

    // Without a folder from the main window: the user's download folder, as
    // everywhere else, never the program folder (not writable once
    // installed).
    owner_.settings.SetDownloadFolder(L"");
    main->GetMainFrame()->LoadURL(Url("/html/xt/ques/index.html?again=1"));
    ASSERT_TRUE(RunUntil([&] { return got.size() == 2; }));
    EXPECT_EQ(got[1], WideToUtf8(DefaultDownloadFolder()));
    EXPECT_EQ(got[1].rfind(std::getenv("MIREL_PRODUCT_DIR"), 0), std::string::npos);
}

// A watched load ends when its page has loaded, also under an address in
// other escapes or after a redirect; a stalled one gets the error page under
// the watched address.
TEST_F(LoadTest, WatchedLoadsEndWhenTheirPageHasLoadedAndStalledOnesShowTheErrorPage) {
    CefRefPtr<CefBrowser> main = OpenMain("/html/xt/index.html");
    ASSERT_TRUE(main);
    const std::uint64_t far_later = LoadWatchTick() + 3600 * 1000;

    // The engine sends the address with its text escaped.
    const std::wstring raw = WideUrl("/html/ctbj/index.html?name=中文 a+b");
    load_watches_.StartLoadWatch(1, raw);
    main->GetMainFrame()->LoadURL(raw);
    ASSERT_TRUE(RunUntil([&] {
        return !main->IsLoading() &&
               main->GetMainFrame()->GetURL().ToString().find("%E4%B8%AD") != std::string::npos;
    }));
    cef_test::RunFor(200);
    EXPECT_TRUE(load_watches_.TakeLateLoadWatches(far_later, 20000).empty());

    // A section's browser that was sent on elsewhere.
    ASSERT_TRUE(service_.SetRule(R"({"path": "/html/xfdq/old.html", "status": 302, )"
                                 R"("headers": {"Location": "/html/xfdq/index.html"}})"));
    load_watches_.StartLoadWatch(kSectionXfdjq, WideUrl("/html/xfdq/old.html"));
    CefRefPtr<CefBrowser> xfdq = OpenFromPage(main, kSectionXfdjq, "/html/xfdq/old.html");
    ASSERT_TRUE(xfdq);
    ASSERT_TRUE(RunUntil([&] {
        return !xfdq->IsLoading() &&
               xfdq->GetMainFrame()->GetURL().ToString() == Url("/html/xfdq/index.html");
    }));
    cef_test::RunFor(200);
    EXPECT_TRUE(load_watches_.TakeLateLoadWatches(far_later, 20000).empty())
        << "a loaded page timed out";

    // A page that never comes.
    ASSERT_TRUE(service_.SetRule(
        R"({"path": "/html/ctbj/index.html", "stall": true, "stall_seconds": 30})"));
    const std::string stalled = Url("/html/ctbj/index.html");
    load_watches_.StartLoadWatch(kSectionCtbj, win::FromSystemPath(stalled));
    CefRefPtr<CefBrowser> ctbj = OpenFromPage(main, kSectionCtbj, "/html/ctbj/index.html");
    ASSERT_TRUE(ctbj);
    ASSERT_TRUE(client_->Sections().IsLoaded(kSectionCtbj));
    cef_test::RunFor(500);
    EXPECT_EQ(load_watches_.TakeLateLoadWatches(far_later, 20000), std::vector<int>{kSectionCtbj});
    client_->ShowLoadTimeoutPage(ctbj->GetMainFrame(), kSectionCtbj);
    ASSERT_TRUE(RunUntil([&] {
        return TitleOf(ctbj) == kErrorTitle && ctbj->GetMainFrame()->GetURL().ToString() == stalled;
    }));
    EXPECT_FALSE(client_->Sections().IsLoaded(kSectionCtbj)) << "the section opens anew";

    // A tab never watched: the error page under no address.
    client_->ShowLoadTimeoutPage(xfdq->GetMainFrame(), 42);
    ASSERT_TRUE(RunUntil([&] { return TitleOf(xfdq) == kErrorTitle; }));
}

TEST(LoadRules, AFailedStartPageClearsItsSectionsOpenedMark) {
    mirel::test::TestHome home;
    setenv("MIREL_SERVICE_ROOT", "http://svc.test", 1);
    CefRefPtr<WebClient> client = new WebClient();
    struct Case {
        const wchar_t* url;
        int cleared;  // -1: none
    };
    const Case cases[] = {
        {L"http://svc.test/html/home/detector/detectleft.html?subject=YW&flag=2", 0},
        {L"http://svc.test/html/xt/index.html", 1},
        {L"http://svc.test/html/msct/index.html?currentEdu=2&msctSkipHome=1", 2},
        {L"http://svc.test/html/mxhj/index.html", 3},
        {L"http://svc.test/html/snmr/index.html", 4},
        {L"http://svc.test/html/ctbj/index.html", 5},
        {L"http://svc.test/html/xfdq/index.html", 6},
        {L"http://svc.test/html/grzx/index.html?currentEdu=1", 7},
        {L"http://svc.test/html/grzx/index.html", 7},
        {L"http://svc.test/html/grzx/index.html?flag=1", -1},
        {L"http://svc.test/html/xt/index.html?x=1", -1},
        {L"http://elsewhere.example/html/msct/index.html", -1},
        {L"", -1},
    };
    for (const Case& c : cases) {
        for (int kind = 0; kind < kSectionCount; ++kind) {
            client->Sections().SetLoaded(kind, true);
        }
        client->ResetSectionLoaded(c.url);
        for (int kind = 0; kind < kSectionCount; ++kind) {
            EXPECT_EQ(client->Sections().IsLoaded(kind), kind != c.cleared)
                << win::ToSystemPath(c.url) << " kind " << kind;
        }
    }

    // A missing error page file gives an empty page.
    client->LoadErrorPage(win::FromSystemPath(home.Root() + "/no/erroinfo.html"));
    EXPECT_TRUE(client->ErrorPage().empty());
    // The product's page: UTF-8 text, read line by line.
    client->LoadErrorPage(win::FromSystemPath(std::string(std::getenv("MIREL_PRODUCT_DIR")) +
                                              "/erroinfo/erroinfo.html"));
    const std::string page = client->ErrorPage();
    ASSERT_NE(page.find("<title>页面暂时无法打开</title>"), std::string::npos);
    EXPECT_EQ(page.back(), '\n');
    EXPECT_EQ(Utf8ToWide(page).find(L'\xFFFD'), std::wstring::npos);
    EXPECT_EQ(page.find("http"), std::string::npos) << "the page fetches nothing";
}

}  // namespace
