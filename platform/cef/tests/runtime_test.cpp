// The browser layer on the real engine, without any render side: tasks,
// loads, navigation policy, pop-ups, closing, cookies and downloads.

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <stdlib.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/cef/cef_cookie.h"
#include "platform/cef/cef_task.h"
#include "platform/cef/tests/cef_harness.h"
#include "platform/win/ui/window.h"
#include "tests/support/test_home.h"
#include "tests/support/test_service.h"

namespace {

using cef_test::RecordingClient;
using cef_test::RunUntil;

// A client whose request, life-span and download decisions a test chooses.
class PolicyClient : public RecordingClient, public CefDownloadHandler {
public:
    // Returning null when downloads_enabled is false leaves the client without a download handler,
    // so OnBeforeDownload is never called; the last part of the download test relies on this by
    // checking that suggested stays at three entries.
    CefRefPtr<CefDownloadHandler> GetDownloadHandler() override {
        return downloads_enabled ? this : nullptr;
    }

    // Records every navigation's address, then cancels it (returns true) when the address contains
    // refuse_browse. The emptiness check is needed because find of an empty string matches at
    // position 0 in any address, so an unset pattern would otherwise refuse every navigation.
    bool OnBeforeBrowse(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefRequest> request,
                        bool) override {
        browsed.push_back(request->GetURL().ToString());
        return request->GetURL().ToString().find(refuse_browse) != std::string::npos &&
               !refuse_browse.empty();
    }
    // Runs for each resource request, including the first load of a page opened by the fixture, so
    // resource_loads is at least 1 right after Open. The counter and the thread flag are atomics
    // because this hook writes them on the IO thread while the test thread reads them.
    bool OnBeforeResourceLoad(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame,
                              CefRefPtr<CefRequest> request) override {
        // AND-ing with the previous value latches the flag: a single call made off the IO thread
        // keeps it false for the rest of the test, even if every later call is on the IO thread.
        resource_on_io = resource_on_io && CefCurrentlyOn(TID_IO);
        ++resource_loads;
        // An exact match with build_for makes the hook put its own page into the frame under
        // built_url and return false, leaving the request uncancelled; the test then expects the
        // built page's title and address to stand, with no load error.
        if (!build_for.empty() && request->GetURL().ToString() == build_for) {
            // A page made by the program in place of the address.
            frame->LoadString("<html><head><title>built</title></head></html>", built_url);
            return false;
        }
        // Uses the same substring rule as OnBeforeBrowse. A refusal here stops the request before
        // the service sees it, which the test checks by expecting zero requests for that path.
        return request->GetURL().ToString().find(refuse_resource) != std::string::npos &&
               !refuse_resource.empty();
    }
    // Records the target address and whether a user gesture opened the pop-up, then places it as a
    // 200 by 100 child of popup_parent at 10,10. Returning refuse_popups as true blocks the
    // pop-up, so created gains no entry for it.
    bool OnBeforePopup(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString& target_url,
                       const CefString&, const CefPopupFeatures& features,
                       CefWindowInfo& windowInfo, CefRefPtr<CefClient>&, CefBrowserSettings&,
                       bool*) override {
        popups_asked.push_back(target_url.ToString());
        popup_gestures.push_back(features.userGesture);
        // The pop-up test reads these sizes back from the window's client rectangle as right 200
        // and bottom 100.
        windowInfo.SetAsChild(popup_parent, CefRect(10, 10, 200, 100));
        return refuse_popups;
    }
    // Only records the address and leaves the allow flag untouched, so the engine's own decision
    // stands; the protocol test then expects ERR_UNKNOWN_URL_SCHEME as the load error.
    void OnProtocolExecution(CefRefPtr<CefBrowser>, const CefString& url, bool&) override {
        protocols.push_back(url.ToString());
    }
    // Counts close requests and returns false so the engine carries on with its own close. The
    // pop-up test expects two: one for the pop-up its page closes and one for the opener.
    bool DoClose(CefRefPtr<CefBrowser>) override {
        ++do_close;
        return false;
    }

    // Each download that reaches the handler adds one suggested name, including those it cancels.
    // With cancel_before it cancels before a destination is chosen; otherwise it continues to
    // download_path with false as the second argument, so no save dialog is shown.
    void OnBeforeDownload(CefRefPtr<CefBrowser>, CefRefPtr<CefDownloadItem> item,
                          const CefString& suggested_name,
                          CefRefPtr<CefBeforeDownloadCallback> callback) override {
        suggested.push_back(suggested_name.ToString());
        download_url = item->GetURL().ToString();
        if (cancel_before) {
            callback->Cancel();
            return;
        }
        callback->Continue(download_path, false);
    }
    // Completion and cancellation are checked first, so cancel_downloads acts only on a download
    // still in progress. The cancel leads to a later update where IsCanceled is true, which counts
    // it. received keeps the byte count of the last completed download.
    void OnDownloadUpdated(CefRefPtr<CefBrowser>, CefRefPtr<CefDownloadItem> item,
                           CefRefPtr<CefDownloadItemCallback> callback) override {
        if (item->IsComplete()) {
            ++completed;
            received = item->GetReceivedBytes();
        } else if (item->IsCanceled()) {
            ++canceled;
        } else if (cancel_downloads) {
            callback->Cancel();
        }
    }

    // These are substrings of addresses to refuse, one for each hook; an empty string refuses
    // nothing.
    std::string refuse_browse;
    std::string refuse_resource;
    // build_for is an exact address, not a substring; built_url is the address the made page is
    // shown under.
    std::string build_for;
    std::string built_url;
    bool refuse_popups = false;
    // Set in SetUp to the runtime's container, so every allowed pop-up becomes a child of that
    // window.
    CefWindowHandle popup_parent = nullptr;
    std::vector<std::string> browsed;
    std::vector<std::string> popups_asked;
    std::vector<bool> popup_gestures;
    std::vector<std::string> protocols;
    // resource_on_io starts true, so it ends up saying whether every resource hook call so far ran
    // on the IO thread.
    std::atomic<int> resource_loads{0};
    std::atomic<bool> resource_on_io{true};
    int do_close = 0;

    // downloads_enabled, cancel_downloads and cancel_before are switched by the download test
    // between its downloads to steer each one down a different path.
    bool downloads_enabled = true;
    bool cancel_downloads = false;
    bool cancel_before = false;
    std::string download_path;
    std::string download_url;
    std::vector<std::string> suggested;
    // completed and canceled count the final updates of downloads; the download test waits on them
    // to know when each download is over.
    int completed = 0;
    int canceled = 0;
    int64_t received = 0;

private:
    // The engine holds clients through CefRefPtr, so the class needs its own reference count.
    IMPLEMENT_REFCOUNTING(PolicyClient);
};

// Empties every page menu, as the program's clients do.
class MenuClient : public RecordingClient, public CefContextMenuHandler {
public:
    // Returning this makes the client its own context-menu handler, so OnBeforeContextMenu is
    // called for every menu the view would show.
    CefRefPtr<CefContextMenuHandler> GetContextMenuHandler() override { return this; }
    // For each menu it records the type flags and the item count before and after. Menus on a page
    // or frame are cleared to zero items; other menus are left as they are.
    void OnBeforeContextMenu(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                             CefRefPtr<CefContextMenuParams> params,
                             CefRefPtr<CefMenuModel> model) override {
        flags.push_back(params->GetTypeFlags());
        items_before.push_back(model->GetCount());
        // This is a bit test: a menu whose flags include page or frame is cleared even if it also
        // carries other flags.
        if (params->GetTypeFlags() & (CM_TYPEFLAG_PAGE | CM_TYPEFLAG_FRAME)) {
            model->Clear();
        }
        items_after.push_back(model->GetCount());
    }
    std::vector<int> flags;
    std::vector<int> items_before;
    std::vector<int> items_after;

private:
    IMPLEMENT_REFCOUNTING(MenuClient);
};

// Each test gets a runtime started with no arguments, client_ as a PolicyClient, service_ as the
// local test service, and home_ for temporary files.
class RuntimeTest : public cef_test::BrowserTest<PolicyClient> {
protected:
    void SetUp() override {
        Start(nullptr);
        // container() is read only after Start has succeeded without a fatal failure.
        if (!HasFatalFailure()) {
            client_->popup_parent = runtime_->container();
        }
    }

    // Addresses are the service's base address plus a path, so "/bridge/layer.html" names a page
    // on the local service.
    std::string Url(const std::string& path) const { return service_.BaseUrl() + path; }

    // Tests call service_.Reset before counting, so a count of 1 means exactly one request since
    // that reset.
    size_t RequestsFor(const std::string& path) { return service_.CountRequests(path); }
};

// Five UI tasks must run in the order they were posted, and the task delayed by 30 ms must run
// after all of them, giving 0 to 4 and then 99. The IO task checks which thread it runs on and
// posts io_done back to the UI thread.
TEST_F(RuntimeTest, TasksRunInOrderOnTheirThreads) {
    std::vector<int> order;
    std::atomic<bool> io_ok{false};
    std::atomic<bool> io_done{false};
    EXPECT_TRUE(CefCurrentlyOn(TID_UI));
    EXPECT_FALSE(CefCurrentlyOn(TID_IO));
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(CefPostTask(TID_UI, CefCreateClosureTask([&order, i] { order.push_back(i); })));
    }
    ASSERT_TRUE(
        CefPostDelayedTask(TID_UI, CefCreateClosureTask([&order] { order.push_back(99); }), 30));
    ASSERT_TRUE(CefPostTask(TID_IO, CefCreateClosureTask([&] {
                                io_ok = CefCurrentlyOn(TID_IO) && !CefCurrentlyOn(TID_UI);
                                // Back to the UI thread, as the program's IO tasks report.
                                CefPostTask(TID_UI, CefCreateClosureTask([&] { io_done = true; }));
                            })));
    // The wait ends only when all six UI entries and the IO round trip are in, so the checks below
    // cannot run before them.
    ASSERT_TRUE(RunUntil([&] { return order.size() == 6 && io_done; }));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 99}));
    EXPECT_TRUE(io_ok);

    // The program's loop runs until something quits it.
    ASSERT_TRUE(CefPostDelayedTask(TID_UI, CefCreateClosureTask([] { CefQuitMessageLoop(); }), 20));
    // This blocks until the quit task posted 20 ms earlier runs; without that task it would not
    // return.
    CefRunMessageLoop();

    // Resetting runtime_ shuts the runtime down; after that, posting to either thread must fail.
    runtime_.reset();
    EXPECT_FALSE(CefPostTask(TID_UI, CefCreateClosureTask([] {})));
    EXPECT_FALSE(CefPostTask(TID_IO, CefCreateClosureTask([] {})));
}

// A finished load records its status and address in loads. The title arrives only after that, so
// the test waits for it.
TEST_F(RuntimeTest, LoadsReportTheirEndTheirStatusAndTheirErrors) {
    CefRefPtr<CefBrowser> browser = runtime_->Open(client_.get(), Url("/bridge/layer.html"));
    ASSERT_TRUE(browser);
    EXPECT_EQ(client_->loads.back().status, 200);
    EXPECT_EQ(client_->loads.back().url, Url("/bridge/layer.html"));
    EXPECT_EQ(browser->GetMainFrame()->GetURL().ToString(), Url("/bridge/layer.html"));
    ASSERT_TRUE(RunUntil([&] { return !client_->titles.empty(); }));
    EXPECT_EQ(client_->titles.back(), "layer");

    // A 404 still ends its load, with status 404, rather than producing a load error.
    size_t loads = client_->loads.size();
    browser->GetMainFrame()->LoadURL(Url("/bridge/missing.html"));
    ASSERT_TRUE(RunUntil([&] { return client_->loads.size() > loads; }));
    EXPECT_EQ(client_->loads.back().status, 404);

    // Nothing listens on a high port of a loopback address of our own
    // (a stopped service's port could be taken by a test running beside us).
    std::string dead_url = "http://" + mirel::test::UniqueLoopbackAddress() + ":65001/gone.html";
    // The snapshot of loads lets the test show that a connection that fails adds an error but no
    // load end; RunFor 200 gives a late load end time to appear.
    loads = client_->loads.size();
    browser->GetMainFrame()->LoadURL(dead_url);
    ASSERT_TRUE(RunUntil([&] { return !client_->load_errors.empty(); }));
    EXPECT_TRUE(client_->load_errors[0] == ERR_CONNECTION_REFUSED ||
                client_->load_errors[0] == ERR_CONNECTION_FAILED)
        << client_->load_errors[0];
    cef_test::RunFor(200);
    EXPECT_EQ(client_->loads.size(), loads) << "a failed load has no load end";

    // A port the engine refuses to use (discard, 9) fails like any other
    // load: the engine itself only shows an empty page for it.
    size_t errors = client_->load_errors.size();
    loads = client_->loads.size();
    browser->GetMainFrame()->LoadURL("http://127.0.0.1:9/gone.html");
    ASSERT_TRUE(RunUntil([&] { return client_->load_errors.size() > errors; }, 10000));
    EXPECT_EQ(client_->load_errors.back(), ERR_UNSAFE_PORT);
    cef_test::RunFor(200);
    EXPECT_EQ(client_->loads.size(), loads) << "a refused load has no load end";
    // The program may show a page of its own under that address.
    browser->GetMainFrame()->LoadString("<html><head><title>own page</title></head></html>",
                                        "http://127.0.0.1:9/gone.html");
    // A page shown with LoadString under the refused address makes no request, so the only error
    // since the snapshot is the port-9 refusal.
    ASSERT_TRUE(RunUntil([&] { return client_->titles.back() == "own page"; }));
    EXPECT_EQ(client_->load_errors.size(), errors + 1);
    loads = client_->loads.size();

    // A pop-up of such an address fails the same way; a page that goes
    // there itself is left as it is (the engine starts no load at all).
    browser->GetMainFrame()->LoadURL(Url("/bridge/layer.html"));
    // The layer page is loaded again so the script below runs from a page on the service.
    ASSERT_TRUE(RunUntil([&] { return client_->loads.size() > loads; }));
    errors = client_->load_errors.size();
    // The script opens a pop-up and changes location in one go. Only the pop-up yields an error;
    // RunFor 300 gives a second error time to appear, and the main frame must keep its address.
    browser->GetMainFrame()->ExecuteJavaScript(
        "window.open('http://127.0.0.1:9/popup.html'); location.href = 'http://127.0.0.1:9/';", "",
        0);
    ASSERT_TRUE(RunUntil([&] { return client_->load_errors.size() > errors; }, 10000));
    EXPECT_EQ(client_->load_errors.back(), ERR_UNSAFE_PORT);
    cef_test::RunFor(300);
    EXPECT_EQ(client_->load_errors.size(), errors + 1);
    EXPECT_EQ(browser->GetMainFrame()->GetURL().ToString(), Url("/bridge/layer.html"));
}

// Whichever hook refuses, the load ends with ERR_ABORTED and the service never sees the request.
TEST_F(RuntimeTest, TheRequestHandlerDecidesNavigationsButNotTheProgramsOwnContent) {
    client_->refuse_browse = "/bridge/refused-by-browse.html";
    client_->refuse_resource = "/bridge/refused-by-resource.html";
    CefRefPtr<CefBrowser> browser = runtime_->Open(client_.get(), Url("/bridge/layer.html"));
    ASSERT_TRUE(browser);
    EXPECT_GE(client_->resource_loads, 1);

    for (const char* refused :
         {"/bridge/refused-by-browse.html", "/bridge/refused-by-resource.html"}) {
        size_t errors = client_->load_errors.size();
        browser->GetMainFrame()->LoadURL(Url(refused));
        ASSERT_TRUE(RunUntil([&] { return client_->load_errors.size() > errors; })) << refused;
        EXPECT_EQ(client_->load_errors.back(), ERR_ABORTED);
        // Zero requests shows the refusal happens before anything is sent.
        EXPECT_EQ(RequestsFor(refused), 0u) << refused;
    }
    EXPECT_TRUE(client_->resource_on_io) << "the resource hook runs on the IO thread";

    // Content the program shows under an address is not requested from it.
    int resource_loads = client_->resource_loads;
    size_t browsed = client_->browsed.size();
    browser->GetMainFrame()->LoadString("<html><head><title>own</title></head></html>",
                                        Url("/bridge/refused-by-resource.html"));
    ASSERT_TRUE(
        RunUntil([&] { return !client_->titles.empty() && client_->titles.back() == "own"; }));
    EXPECT_EQ(browser->GetMainFrame()->GetURL().ToString(),
              Url("/bridge/refused-by-resource.html"));
    EXPECT_EQ(client_->resource_loads, resource_loads);
    EXPECT_EQ(client_->browsed.size(), browsed);
}

// The first window.open is refused, so it is asked about but created keeps only the opener. RunFor
// 200 gives a pop-up made anyway time to show up.
TEST_F(RuntimeTest, PopUpsAreAskedForPlacedAndClosed) {
    CefRefPtr<CefBrowser> opener = runtime_->Open(client_.get(), Url("/bridge/layer.html"));
    ASSERT_TRUE(opener);
    client_->refuse_popups = true;
    opener->GetMainFrame()->ExecuteJavaScript("window.open('/bridge/layer.html?refused');", "", 0);
    ASSERT_TRUE(RunUntil([&] { return client_->popups_asked.size() == 1; }));
    cef_test::RunFor(200);
    EXPECT_EQ(client_->created.size(), 1u);
    EXPECT_EQ(client_->popups_asked[0], Url("/bridge/layer.html?refused"));

    // With pop-ups allowed, created[1] is the new pop-up, placed by OnBeforePopup inside the
    // container.
    client_->refuse_popups = false;
    opener->GetMainFrame()->ExecuteJavaScript("window.open('/bridge/layer.html?shown');", "", 0);
    ASSERT_TRUE(RunUntil([&] { return client_->created.size() == 2; }));
    CefRefPtr<CefBrowser> popup = client_->created[1];
    EXPECT_TRUE(popup->IsPopup());
    EXPECT_FALSE(opener->IsPopup());
    CefWindowHandle window = popup->GetHost()->GetWindowHandle();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(win::GetParent(window), runtime_->container());
    win::RECT placed;
    win::GetClientRect(window, &placed);
    EXPECT_EQ(placed.right, 200);
    EXPECT_EQ(placed.bottom, 100);
    EXPECT_EQ(popup->GetHost()->GetOpenerWindowHandle(), opener->GetHost()->GetWindowHandle());
    ASSERT_TRUE(RunUntil([&] {
        return popup->GetMainFrame()->GetURL().ToString() == Url("/bridge/layer.html?shown");
    }));

    // A page closes its own pop-up; the program closes the opener.
    popup->GetMainFrame()->ExecuteJavaScript("window.close();", "", 0);
    ASSERT_TRUE(RunUntil([&] { return client_->closed == 1; }));
    EXPECT_EQ(popup->GetHost()->GetWindowHandle(), nullptr);
    // Forcing the opener closed brings closed to 2 and do_close to 2. RunFor 100 then checks that
    // nothing is closed a second time.
    opener->GetHost()->CloseBrowser(true);
    ASSERT_TRUE(RunUntil([&] { return client_->closed == 2; }));
    EXPECT_EQ(client_->do_close, 2);
    cef_test::RunFor(100);
    EXPECT_EQ(client_->closed, 2);
}

// Whether the user's action opened a window: a page's script on its own
// asks without one, a click on the page with one.
TEST_F(RuntimeTest, PopUpsTellWhetherTheUsersActionOpenedThem) {
    // All pop-ups are refused, so the page stays alone. Loading it gives three asks, all without a
    // gesture.
    client_->refuse_popups = true;
    CefRefPtr<CefBrowser> page = runtime_->Open(client_.get(), Url("/html/xt/popups.html?n=3"));
    ASSERT_TRUE(page);
    ASSERT_TRUE(RunUntil([&] { return client_->popups_asked.size() == 3; }));
    EXPECT_EQ(client_->popup_gestures, std::vector<bool>(3, false));

    // A click inside the view at 320,240 must give a fourth ask, made with a gesture, for
    // index.html?w=0.
    cef_test::ClickView(cef_test::ViewOf(page), 320, 240);
    ASSERT_TRUE(RunUntil([&] { return client_->popups_asked.size() == 4; }));
    EXPECT_TRUE(client_->popup_gestures[3]);
    EXPECT_EQ(client_->popups_asked[3], Url("/html/xt/index.html?w=0"));
}

// Collects "name=value" for each visited cookie; returning true keeps the visit going over the
// rest.
class CookieVisitor : public CefCookieVisitor {
public:
    bool Visit(const CefCookie& cookie, int, int, bool&) override {
        seen.push_back(cookie.name.ToString() + "=" + cookie.value.ToString());
        return true;
    }
    std::vector<std::string> seen;

private:
    IMPLEMENT_REFCOUNTING(CookieVisitor);
};

// OnComplete sets done when the manager finishes the flush this handler was passed to; tests poll
// done with RunUntil.
class Flushed : public CefCompletionHandler {
public:
    void OnComplete() override { done = true; }
    bool done = false;

private:
    IMPLEMENT_REFCOUNTING(Flushed);
};

TEST_F(RuntimeTest, CookiesSetOnTheIoThreadReachTheServiceUntilDeleted) {
    CefRefPtr<CefCookieManager> manager = CefCookieManager::GetGlobalManager();
    ASSERT_TRUE(manager);
    std::string root = service_.BaseUrl();
    std::atomic<bool> set{false};
    // The cookie is set from a task on the IO thread, and set is atomic because that thread writes
    // it. Its value carries literal double quotes, so the request check below looks for them
    // escaped with backslashes in the service's record.
    CefPostTask(TID_IO, CefCreateClosureTask([&] {
                    CefCookie cookie;
                    cookie.name = "OSL_SESSION_KEY";
                    cookie.value = "\"abc\"";
                    cookie.domain = service_.Host();
                    cookie.path = "/";
                    set = manager->SetCookie(root, cookie);
                }));
    // A string that is not an address and a domain that does not cover the address are both
    // rejected at once with false.
    EXPECT_FALSE(manager->SetCookie("not an address", CefCookie()));
    CefCookie foreign;
    foreign.name = "x";
    foreign.domain = "example.org";
    EXPECT_FALSE(manager->SetCookie(root, foreign)) << "a domain the address is not in";

    // The flush starts only once set is true, so the cookie is already in the manager when the
    // store is written.
    CefRefPtr<Flushed> flushed = new Flushed();
    ASSERT_TRUE(RunUntil([&] { return set.load(); }));
    ASSERT_TRUE(manager->FlushStore(flushed.get()));
    ASSERT_TRUE(RunUntil([&] { return flushed->done; }));

    // The reset comes before the open, so the cookie search looks only at the requests the open
    // made.
    service_.Reset();
    CefRefPtr<CefBrowser> browser = runtime_->Open(client_.get(), Url("/bridge/layer.html"));
    ASSERT_TRUE(browser);
    EXPECT_NE(service_.Requests().find("OSL_SESSION_KEY=\\\"abc\\\""), std::string::npos)
        << service_.Requests();
    CefRefPtr<CookieVisitor> visitor = new CookieVisitor();
    // Passing true includes HttpOnly cookies in the visit.
    ASSERT_TRUE(manager->VisitUrlCookies(root, true, visitor.get()));
    ASSERT_TRUE(RunUntil([&] { return !visitor->seen.empty(); }));
    EXPECT_EQ(visitor->seen, (std::vector<std::string>{"OSL_SESSION_KEY=\"abc\""}));

    // The cookie is deleted, flushed and the page reloaded. One new request shows the reload
    // reached the service, and its record must not contain the cookie name; the Cookies file shows
    // the store is on disk.
    ASSERT_TRUE(manager->DeleteCookies(root, "OSL_SESSION_KEY"));
    CefRefPtr<Flushed> deleted = new Flushed();
    manager->FlushStore(deleted.get());
    ASSERT_TRUE(RunUntil([&] { return deleted->done; }));
    service_.Reset();
    browser->Reload();
    ASSERT_TRUE(RunUntil([&] { return RequestsFor("/bridge/layer.html") == 1; }));
    EXPECT_EQ(service_.Requests().find("OSL_SESSION_KEY"), std::string::npos);
    EXPECT_TRUE(mirel::test::PathExists(cef_test::TestCachePath() + "/Cookies"));
}

// A sign-out followed at once by the program's end: the deletion asked for
// just before the runtime ends is in the store at the next start.
TEST_F(RuntimeTest, ACookieChangeAskedForJustBeforeTheEndReachesTheStore) {
    // Both cookies get an expiry date, so they are persistent rather than session cookies and can
    // outlive the runtime. The second cookie reuses the struct, keeping the same path and expiry.
    std::string root = service_.BaseUrl();
    CefCookie cookie;
    cookie.name = "OSL_SESSION_KEY";
    cookie.value = "\"abc\"";
    cookie.path = "/";
    cookie.has_expires = true;
    cookie.expires.year = 2100;
    cookie.expires.month = 1;
    cookie.expires.day_of_month = 1;
    CefRefPtr<CefCookieManager> manager = CefCookieManager::GetGlobalManager();
    ASSERT_TRUE(manager->SetCookie(root, cookie));
    cookie.name = "kept";
    cookie.value = "1";
    ASSERT_TRUE(manager->SetCookie(root, cookie));
    // Both cookies are flushed so they are in the store before the deletion.
    CefRefPtr<Flushed> flushed = new Flushed();
    ASSERT_TRUE(manager->FlushStore(flushed.get()));
    ASSERT_TRUE(RunUntil([&] { return flushed->done; }));

    // The runtime ends right after the deletion, with no flush. Visiting all cookies after a fresh
    // Start must then find only "kept=1".
    ASSERT_TRUE(manager->DeleteCookies(root, "OSL_SESSION_KEY"));
    runtime_.reset();

    Start(nullptr);
    ASSERT_FALSE(HasFatalFailure());
    CefRefPtr<CookieVisitor> visitor = new CookieVisitor();
    ASSERT_TRUE(CefCookieManager::GetGlobalManager()->VisitAllCookies(visitor.get()));
    ASSERT_TRUE(RunUntil([&] { return !visitor->seen.empty(); }));
    EXPECT_EQ(visitor->seen, (std::vector<std::string>{"kept=1"}));
}

// The service serves 100000 bytes as an attachment whose header suggests "paper.mr". The test
// expects the click on the element with id "file" to start this download.
TEST_F(RuntimeTest, DownloadsGoWhereTheHandlerSaysOrStopWhenCancelled) {
    std::string body(100000, 'z');
    ASSERT_TRUE(service_.SetRule(
        "{\"path\": \"/bridge/download.bin\", \"body\": \"" + body +
        "\", \"headers\": {\"Content-Disposition\": \"attachment; filename=\\\"paper.mr\\\"\","
        " \"Content-Type\": \"application/octet-stream\"}}"));
    client_->download_path = home_.Tmp() + "/saved.mr";
    CefRefPtr<CefBrowser> browser = runtime_->Open(client_.get(), Url("/bridge/layer.html"));
    ASSERT_TRUE(browser);
    browser->GetMainFrame()->ExecuteJavaScript("document.getElementById('file').click();", "", 0);
    ASSERT_TRUE(RunUntil([&] { return client_->completed == 1; }));
    EXPECT_EQ(client_->suggested, (std::vector<std::string>{"paper.mr"}));
    EXPECT_EQ(client_->download_url, Url("/bridge/download.bin"));
    EXPECT_EQ(client_->received, static_cast<int64_t>(body.size()));
    EXPECT_EQ(mirel::test::ReadFile(client_->download_path), body);

    // The second download is cancelled at its first progress update, so completed stays at 1.
    client_->cancel_downloads = true;
    client_->download_path = home_.Tmp() + "/cancelled.mr";
    browser->GetHost()->StartDownload(Url("/bridge/download.bin"));
    ASSERT_TRUE(RunUntil([&] { return client_->canceled == 1; }));
    EXPECT_EQ(client_->completed, 1);

    // Cancelled before a destination is chosen: nothing is written anywhere.
    client_->cancel_downloads = false;
    // The third download is cancelled in OnBeforeDownload. That handler still ran, so suggested
    // grows to three.
    client_->cancel_before = true;
    browser->GetHost()->StartDownload(Url("/bridge/download.bin"));
    ASSERT_TRUE(RunUntil([&] { return client_->canceled == 2; }));
    EXPECT_EQ(client_->completed, 1);
    EXPECT_EQ(client_->suggested.size(), 3u);
    client_->cancel_before = false;

    // Without a download handler nothing is downloaded.
    client_->downloads_enabled = false;
    client_->download_path = home_.Tmp() + "/never.mr";
    browser->GetHost()->StartDownload(Url("/bridge/download.bin"));
    cef_test::RunFor(500);
    EXPECT_FALSE(mirel::test::PathExists(home_.Tmp() + "/never.mr"));
    EXPECT_EQ(client_->suggested.size(), 3u);
}

// The view is realized so it has a GDK window. Then a right-button press (button 3) at 300,300 is
// built with the default seat's pointer as device and sent straight to the widget.
TEST_F(RuntimeTest, PageMenusCanBeEmptied) {
    CefRefPtr<MenuClient> menus = new MenuClient();
    CefRefPtr<CefBrowser> browser = runtime_->Open(menus.get(), Url("/bridge/layer.html"));
    ASSERT_TRUE(browser);
    GtkWidget* view = cef_test::ViewOf(browser);
    ASSERT_NE(view, nullptr);
    gtk_widget_realize(view);
    cef_test::RunFor(100);
    GdkEvent* press = gdk_event_new(GDK_BUTTON_PRESS);
    // The reference is taken because gdk_event_free releases the event's window.
    press->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(view)));
    press->button.button = 3;
    press->button.x = 300;
    press->button.y = 300;
    press->button.time = GDK_CURRENT_TIME;
    gdk_event_set_device(
        press, gdk_seat_get_pointer(gdk_display_get_default_seat(gtk_widget_get_display(view))));
    gtk_widget_event(view, press);
    gdk_event_free(press);
    ASSERT_TRUE(RunUntil([&] { return !menus->flags.empty(); }, 10000));
    // A click on plain page area must carry exactly the page flag, with a menu that had items
    // before the handler cleared it.
    EXPECT_EQ(menus->flags[0], CM_TYPEFLAG_PAGE);
    EXPECT_GT(menus->items_before[0], 0);
    EXPECT_EQ(menus->items_after[0], 0);
}

// The ".invalid" names are reserved and do not resolve. RunFor 300 checks that the built page is
// not replaced later and that no load error appears.
TEST_F(RuntimeTest, AResourceHookMayShowAPageOfTheProgramsOwnInstead) {
    CefRefPtr<CefBrowser> browser = runtime_->Open(client_.get(), Url("/bridge/layer.html"));
    ASSERT_TRUE(browser);
    client_->build_for = "http://page-trigger.invalid/build";
    client_->built_url = "http://page.invalid/page.html";
    size_t errors = client_->load_errors.size();
    browser->GetMainFrame()->LoadURL(client_->build_for);
    ASSERT_TRUE(
        RunUntil([&] { return !client_->titles.empty() && client_->titles.back() == "built"; }));
    cef_test::RunFor(300);
    EXPECT_EQ(client_->titles.back(), "built");
    EXPECT_EQ(browser->GetMainFrame()->GetURL().ToString(), client_->built_url);
    EXPECT_EQ(client_->load_errors.size(), errors);
}

TEST_F(RuntimeTest, AUserStyleSheetStylesEveryPageBelowThePagesOwnStyles) {
    // "body{margin-left:37px}p{color:rgb(1,2,3)}", once Base64 and once
    // percent-encoded.
    const char* locations[] = {
        "data:text/"
        "css;charset=utf-8;base64,Ym9keXttYXJnaW4tbGVmdDozN3B4fXB7Y29sb3I6cmdiKDEsMiwzKX0=",
        "data:text/css,body%7Bmargin-left%3A37px%7Dp%7Bcolor%3Argb(1%2C2%2C3)%7D"};
    // Each location gives a new browser with that user style sheet. The page writes its body
    // margin and its paragraph color into the title. The user sheet must set the margin, while the
    // inline color still wins over it.
    for (const char* location : locations) {
        SCOPED_TRACE(location);
        CefBrowserSettings settings;
        settings.user_style_sheet_location = location;
        CefWindowInfo info;
        info.SetAsChild(runtime_->container(), CefRect(0, 0, 200, 100));
        CefRefPtr<CefBrowser> browser =
            CefBrowserHost::CreateBrowserSync(info, client_.get(), CefString(), settings);
        ASSERT_TRUE(browser);
        browser->GetMainFrame()->LoadString(
            "<html><body onload=\"document.title = getComputedStyle(document.body).marginLeft"
            " + ' ' + getComputedStyle(document.getElementById('own')).color\">"
            "<p id='own' style='color: rgb(4, 5, 6)'>x</p></body></html>",
            "http://page.invalid/styled.html");
        // EXPECT rather than ASSERT lets the browser be closed and the titles cleared even on
        // failure, so the next location's wait does not see an old title.
        EXPECT_TRUE(RunUntil([&] {
            return !client_->titles.empty() && client_->titles.back() == "37px rgb(4, 5, 6)";
        }));
        browser->GetHost()->CloseBrowser(true);
        client_->titles.clear();
    }
}

// The GET is built with Set and no post data, carrying one custom header. The POST carries its
// body as one byte element. Each request is counted after service_.Reset.
TEST_F(RuntimeTest, RequestsCarryTheirMethodHeadersAndBody) {
    CefRefPtr<CefBrowser> browser = runtime_->Open(client_.get(), Url("/bridge/layer.html"));
    ASSERT_TRUE(browser);
    service_.Reset();
    CefRefPtr<CefRequest> get = CefRequest::Create();
    CefRequest::HeaderMap headers;
    headers.emplace("X-Mirel-Test", "yes");
    get->Set(Url("/bridge/layer.html?get"), "GET", nullptr, headers);
    browser->GetMainFrame()->LoadRequest(get);
    ASSERT_TRUE(RunUntil([&] { return RequestsFor("/bridge/layer.html?get") == 1; }));
    EXPECT_NE(service_.Requests().find("X-Mirel-Test"), std::string::npos);

    CefRefPtr<CefRequest> post = CefRequest::Create();
    CefRefPtr<CefPostData> data = CefPostData::Create();
    CefRefPtr<CefPostDataElement> element = CefPostDataElement::Create();
    std::string body = "code=a%26b&name=x%20y";
    element->SetToBytes(body.size(), body.data());
    data->AddElement(element);
    post->SetURL(Url("/bridge/form"));
    post->SetMethod("POST");
    post->SetPostData(data);
    browser->GetMainFrame()->LoadRequest(post);
    ASSERT_TRUE(RunUntil([&] { return RequestsFor("/bridge/form") == 1; }));
    std::string requests = service_.Requests();
    EXPECT_NE(requests.find("\"method\": \"POST\""), std::string::npos) << requests;
    // The service captures bodies in Base64: "code=a%26b&name=x+y".
    EXPECT_NE(requests.find("Y29kZT1hJTI2YiZuYW1lPXgreQ=="), std::string::npos) << requests;
}

// An address with a scheme the engine does not know goes to OnProtocolExecution and then fails
// with ERR_UNKNOWN_URL_SCHEME.
TEST_F(RuntimeTest, AddressesOfUnknownSchemesGoToTheProtocolHook) {
    CefRefPtr<CefBrowser> browser = runtime_->Open(client_.get(), Url("/bridge/layer.html"));
    ASSERT_TRUE(browser);
    browser->GetMainFrame()->LoadURL("mirel-unknown:thing");
    ASSERT_TRUE(RunUntil([&] { return !client_->load_errors.empty(); }));
    EXPECT_EQ(client_->protocols, (std::vector<std::string>{"mirel-unknown:thing"}));
    EXPECT_EQ(client_->load_errors.back(), ERR_UNKNOWN_URL_SCHEME);
}

// The browser's window is a visible child of the container. Moving it to 300 by 200 must resize
// the view, and hiding it must hide the view.
TEST_F(RuntimeTest, ABrowsersWindowIsAWindowOfTheProgram) {
    CefRefPtr<CefBrowser> browser = runtime_->Open(client_.get(), Url("/bridge/layer.html"));
    ASSERT_TRUE(browser);
    CefWindowHandle window = browser->GetHost()->GetWindowHandle();
    ASSERT_TRUE(win::IsWindow(window));
    EXPECT_EQ(win::GetParent(window), runtime_->container());
    EXPECT_TRUE(win::IsWindowVisible(window));

    // The view follows its window's size.
    win::MoveWindow(window, 10, 20, 300, 200, TRUE);
    GtkWidget* view = cef_test::ViewOf(browser);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(RunUntil([&] {
        GtkAllocation size;
        gtk_widget_get_allocation(view, &size);
        return size.width == 300 && size.height == 200;
    }));
    win::ShowWindow(window, win::SW_HIDE);
    EXPECT_FALSE(gtk_widget_is_visible(view));
    win::ShowWindow(window, win::SW_SHOW);

    // The program destroys the window: the browser closes with it.
    win::DestroyWindow(window);
    ASSERT_TRUE(RunUntil([&] { return client_->closed == 1; }));
    EXPECT_EQ(browser->GetHost()->GetWindowHandle(), nullptr);
    EXPECT_FALSE(browser->GetMainFrame()->IsValid());

    // Closing the parent closes the browsers inside it.
    CefRefPtr<CefBrowser> second = runtime_->Open(client_.get(), Url("/bridge/layer.html"));
    ASSERT_TRUE(second);
    // Destroying the container closes the second browser too. After that, a browser asked for
    // under the gone container is never made, and created is unchanged.
    win::DestroyWindow(runtime_->container());
    ASSERT_TRUE(RunUntil([&] { return client_->closed == 2; }));

    // A parent that is gone gives no browser at all.
    CefWindowInfo orphan;
    orphan.SetAsChild(runtime_->container(), CefRect(0, 0, 100, 100));
    size_t created = client_->created.size();
    EXPECT_EQ(CefBrowserHost::CreateBrowserSync(orphan, client_.get(), Url("/bridge/layer.html"),
                                                CefBrowserSettings()),
              nullptr);
    EXPECT_EQ(client_->created.size(), created);
}

// The opener has no client and starts on an empty address. Its script must still open a pop-up,
// which the test looks for as a window by class name.
TEST_F(RuntimeTest, ABrowserWithoutAClientStillOpensPopUps) {
    CefWindowInfo info;
    info.SetAsChild(runtime_->container(), CefRect(0, 0, 320, 240));
    CefRefPtr<CefBrowser> opener =
        CefBrowserHost::CreateBrowserSync(info, nullptr, "", CefBrowserSettings());
    ASSERT_TRUE(opener);
    opener->GetMainFrame()->LoadString("<script>window.open('about:blank');</script>",
                                       Url("/bridge/opener.html"));
    // The pop-up is a top-level window of its own; the opener is a child.
    EXPECT_TRUE(RunUntil([] { return win::FindLocalWindow(L"MirelBrowserWindow", nullptr); }));
}

}  // namespace
