// The page bridge end to end: real pages from the local test service in real
// web views, with MirelDesk's render side loaded into the engine's web
// processes.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <memory>

#include "desk/browser/client_app.h"
#include "desk/browser/js_invoke.h"
#include "platform/cef/tests/cef_harness.h"
#include "tests/support/test_home.h"
#include "tests/support/test_service.h"

namespace {

using cef_test::RecordingClient;
using cef_test::RunUntil;

class BridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service_.Running());
        setenv("MIREL_SERVICE_ROOT", service_.BaseUrl().c_str(), 1);
        runtime_ = std::make_unique<cef_test::Runtime>(new ClientApp());
        ASSERT_TRUE(runtime_->started());
        client_ = new RecordingClient();
    }
    void TearDown() override { runtime_.reset(); }

    std::string Url(const std::string& page) const {
        return service_.BaseUrl() + "/bridge/" + page;
    }

    // Opens a page and waits until it has reported itself through the bridge.
    CefRefPtr<CefBrowser> OpenReady(const std::string& page) {
        size_t before = client_->CountOf("page-ready");
        CefRefPtr<CefBrowser> browser = runtime_->Open(client_, Url(page));
        if (!browser || !client_->WaitForMessage("page-ready", before + 1)) {
            ADD_FAILURE() << "page " << page << " not ready: browser "
                          << (browser ? "made" : "none") << ", loads " << client_->loads.size()
                          << ", errors " << client_->load_errors.size() << ", messages "
                          << client_->messages.size();
            return nullptr;
        }
        return browser;
    }

    void Run(CefRefPtr<CefBrowser> browser, const std::string& script) {
        browser->GetMainFrame()->ExecuteJavaScript(script, "", 0);
    }

    mirel::test::TestHome home_;
    mirel::test::TestService service_;
    std::unique_ptr<cef_test::Runtime> runtime_;
    CefRefPtr<RecordingClient> client_;
};

TEST_F(BridgeTest, PageMessageReachesTheProgramAndJsInvokeCallsTheRegisteredFunction) {
    // The program answers the page's message by calling the page back.
    client_->on_message = [](CefRefPtr<CefBrowser> browser, CefRefPtr<CefProcessMessage> message) {
        if (message->GetName() == "page-ready") {
            SendJsInvoke(browser, "done", 2, "1", "0");
            return true;
        }
        return false;
    };
    CefRefPtr<CefBrowser> browser = OpenReady("echo.html");
    ASSERT_TRUE(browser);
    auto ready = client_->MessagesNamed("page-ready");
    EXPECT_EQ(ready[0].arguments->GetString(0).ToString(), Url("echo.html"));

    ASSERT_TRUE(client_->WaitForMessage("done-called"));
    auto call = client_->MessagesNamed("done-called")[0].arguments;
    ASSERT_EQ(call->GetSize(), 3u);
    EXPECT_EQ(call->GetString(0).ToString(), "1");
    EXPECT_EQ(call->GetString(1).ToString(), "0");
    EXPECT_TRUE(call->GetBool(2)) << "the function is called with window as this";
}

}  // namespace
