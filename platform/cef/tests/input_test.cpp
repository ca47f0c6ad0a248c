// The user's own input on a view, as the layer lets a page's request
// through: a press of the pointer or a key that the display delivers counts
// once, within its span; a page's script and a press older than the span
// do not. A page's message tells whether the page sent it while it handled
// the user's own event, and a download whether a link the user followed set
// it off; what a page does on its own, or fakes, never says so.

#include <chrono>
#include <string>
#include <vector>

#include "platform/cef/tests/cef_harness.h"
#include "platform/cef/tests/probe_app.h"
#include "platform/win/ui/window.h"
#include "tests/support/tray_host.h"

namespace {

using cef_test::RunFor;
using cef_test::RunUntil;
using std::chrono::milliseconds;

constexpr milliseconds kSpan{5000};

// Records whether each download came of the user's gesture, and cancels it.
class DownloadClient : public cef_test::RecordingClient, public CefDownloadHandler {
public:
    CefRefPtr<CefDownloadHandler> GetDownloadHandler() override { return this; }
    void OnBeforeDownload(CefRefPtr<CefBrowser>, CefRefPtr<CefDownloadItem> item, const CefString&,
                          CefRefPtr<CefBeforeDownloadCallback> callback) override {
        gestures.push_back(item->IsStartedByUserGesture());
        callback->Cancel();
    }

    std::vector<bool> gestures;

private:
    IMPLEMENT_REFCOUNTING(DownloadClient);
};

// One button over the whole page. Its click sends "asked" (the user's
// event); a timer sends "timer" and clicks the button itself; the page also
// fakes the current event and its type before it sends "faked".
constexpr char kButtonPage[] = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>button</title>
<style>#b { position: fixed; left: 0; top: 0; width: 100%; height: 100%; }</style></head>
<body><button id="b">b</button><a id="file" href="/input/file.bin">file</a>
<script>
var b = document.getElementById('b');
b.addEventListener('click', function (e) {
  probe.sendAsPage(e.isTrusted ? 'asked' : 'synthetic', 'x');
});
var ticks = 0;
setInterval(function () {
  ticks += 1;
  probe.sendAsPage('timer', String(ticks));
  if (ticks % 5 === 0) b.click();
  if (ticks === 3) {
    try { window.event = {isTrusted: true, type: 'click'}; } catch (e) {}
    try {
      Object.defineProperty(Event.prototype, 'type', {get: function () { return 'click'; }});
    } catch (e) {}
  }
  if (ticks > 3) probe.sendAsPage('faked', String(ticks));
}, 100);
</script></body></html>)";

class InputTest : public cef_test::BrowserTest<DownloadClient> {
protected:
    void SetUp() override {
        CefSettings settings;
        settings.web_extensions_dir = PROBE_WEBEXT_DIR;
        Start(new ProbeApp(), settings);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(service_.SetRule(
            R"({"path": "/input/button.html", "headers": {"Content-Type": "text/html"}, "body": )" +
            Quoted(kButtonPage) + "}"));
        ASSERT_TRUE(service_.SetRule(
            R"({"path": "/input/file.bin", "body": "bytes", "headers": {"Content-Disposition": )"
            R"("attachment; filename=\"file.mr\"", "Content-Type": "application/octet-stream"}})"));
    }

    static std::string Quoted(const std::string& text) {
        std::string out = "\"";
        for (char c : text) {
            if (c == '"' || c == '\\') {
                out += '\\';
                out += c;
            } else if (c == '\n') {
                out += "\\n";
            } else {
                out += c;
            }
        }
        return out + "\"";
    }

    // The centre of the browser's window on the screen.
    win::POINT Centre(CefRefPtr<CefBrowser> browser) {
        win::RECT rect{};
        EXPECT_TRUE(win::GetWindowRect(browser->GetHost()->GetWindowHandle(), &rect));
        return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    }

    // Whether the browser's host takes input now, within `span`, once the
    // loop has delivered what the display sent.
    bool Taken(CefRefPtr<CefBrowser> browser, milliseconds span = kSpan) {
        return RunUntil([&] { return browser->GetHost()->TakeUserInput(span); }, 5000);
    }

    // Whether every message of the name says it came in the user's event
    // (`all`), or none does.
    bool InUserEvent(const std::string& name, bool all) {
        const std::vector<cef_test::RecordingClient::Message> sent = client_->MessagesNamed(name);
        for (const auto& message : sent) {
            if (message.in_user_event != all) {
                return false;
            }
        }
        return !sent.empty();
    }
};

TEST_F(InputTest, OnlyTheDisplaysPressesLetARequestThroughEachOnce) {
    CefRefPtr<CefBrowser> page =
        runtime_->Open(client_.get(), service_.BaseUrl() + "/input/button.html");
    ASSERT_TRUE(page);
    CefRefPtr<CefBrowserHost> host = page->GetHost();
    EXPECT_FALSE(host->TakeUserInput(kSpan)) << "no input yet";
    // The page clicking and pressing itself is no input of the user's.
    ASSERT_TRUE(client_->WaitForMessage("synthetic"));
    page->GetMainFrame()->ExecuteJavaScript(
        "document.body.dispatchEvent(new MouseEvent('mousedown', {bubbles: true}));"
        "document.body.dispatchEvent(new KeyboardEvent('keydown', {key: 'a', bubbles: true}));",
        "", 0);
    RunFor(500);
    EXPECT_FALSE(host->TakeUserInput(kSpan)) << "a page's own events";

    // The user's click: taken once; the page's message in it says so.
    const win::POINT centre = Centre(page);
    mirel::test::ClickScreen(centre.x, centre.y, 1);
    EXPECT_TRUE(Taken(page)) << "the user's click";
    EXPECT_FALSE(host->TakeUserInput(kSpan)) << "a click lets one request through";
    ASSERT_TRUE(client_->WaitForMessage("asked"));
    EXPECT_TRUE(InUserEvent("asked", true));
    // What the page sends from its timer, its own clicks and its fakes does
    // not, before the click, around it and after.
    ASSERT_TRUE(client_->WaitForMessage("faked", 20));
    EXPECT_TRUE(InUserEvent("timer", false));
    EXPECT_TRUE(InUserEvent("synthetic", false));
    EXPECT_TRUE(InUserEvent("faked", false));

    // A key the user presses on the view it focused.
    ASSERT_TRUE(mirel::test::TypeOnScreen("a"));
    EXPECT_TRUE(Taken(page)) << "the user's key";

    // A click older than the span asked for.
    mirel::test::ClickScreen(centre.x, centre.y, 1);
    RunFor(800);
    EXPECT_FALSE(host->TakeUserInput(milliseconds(300))) << "an old click";
}

// A download of a link the user clicked says it came of the user's gesture;
// the same link followed by the page's own script, or the program's
// StartDownload, does not.
TEST_F(InputTest, ADownloadSaysWhetherTheUsersClickSetItOff) {
    CefRefPtr<CefBrowser> page =
        runtime_->Open(client_.get(), service_.BaseUrl() + "/input/button.html");
    ASSERT_TRUE(page);
    // (Script the program runs counts as the user's; the page's own timer,
    // later than a gesture carries over, does not.)
    page->GetMainFrame()->ExecuteJavaScript(
        "setTimeout(function () { location.href = '/input/file.bin'; }, 1500);", "", 0);
    ASSERT_TRUE(RunUntil([&] { return client_->gestures.size() == 1; }));
    page->GetHost()->StartDownload(service_.BaseUrl() + "/input/file.bin");
    ASSERT_TRUE(RunUntil([&] { return client_->gestures.size() == 2; }));
    // The button now follows the link when the user clicks it.
    page->GetMainFrame()->ExecuteJavaScript(
        "b.addEventListener('click', function (e) {"
        "  if (e.isTrusted) document.getElementById('file').click(); });",
        "", 0);
    RunFor(300);
    const win::POINT centre = Centre(page);
    mirel::test::ClickScreen(centre.x, centre.y, 1);
    ASSERT_TRUE(RunUntil([&] { return client_->gestures.size() == 3; }));
    EXPECT_EQ(client_->gestures, (std::vector<bool>{false, false, true}));
}

// Input on one view lets only that view's page through.
TEST_F(InputTest, AClickCountsOnlyForTheViewItWasOn) {
    CefRefPtr<CefBrowser> first =
        runtime_->Open(client_.get(), service_.BaseUrl() + "/bridge/probe.html");
    ASSERT_TRUE(first);
    // The second beside the first, where a click on the first cannot land.
    CefWindowInfo info;
    info.SetAsChild(runtime_->container(), CefRect(650, 0, 140, 300));
    ASSERT_TRUE(CefBrowserHost::CreateBrowser(
        info, client_.get(), service_.BaseUrl() + "/bridge/probe.html", CefBrowserSettings()));
    ASSERT_TRUE(RunUntil([&] { return client_->created.size() == 2; }));
    CefRefPtr<CefBrowser> second = client_->created[1];

    const win::POINT centre = Centre(first);
    mirel::test::ClickScreen(centre.x, centre.y, 1);
    EXPECT_TRUE(Taken(first));
    EXPECT_FALSE(second->GetHost()->TakeUserInput(kSpan));
}

}  // namespace
