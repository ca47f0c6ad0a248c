#pragma once

// Test support for browser tests: the runtime started for one test, a client
// that records what its browsers report, and a way to pump the UI loop until
// something happened.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/cef/cef_app.h"
#include "platform/cef/cef_client.h"
#include "platform/cef/cef_cookie.h"
#include "platform/win/ui/dialogs.h"
#include "tests/support/test_home.h"
#include "tests/support/test_service.h"

typedef struct _GtkWidget GtkWidget;

namespace cef_test {

// Pumps the UI loop until `done` answers true; false on time-out
// (win::PumpUntil with the browser tests' patience).
bool RunUntil(const std::function<bool()>& done, int timeout_ms = 20000);
// Pumps the UI loop for a while.
void RunFor(int ms);

// Every cookie of the global store, once a visit has gone through them all
// or `wait_ms` has passed (an empty store is never visited).
std::vector<CefCookie> AllCookies(int wait_ms = 300);

class RecordingClient : public CefClient,
                        public CefLifeSpanHandler,
                        public CefLoadHandler,
                        public CefRequestHandler,
                        public CefDisplayHandler {
public:
    struct Message {
        int browser_id;
        std::string name;
        CefRefPtr<CefListValue> arguments;
        // The frame whose document sent it; 0 for the render side's own.
        int64_t sender_frame_id;
        // Sent while the document handled the user's own press or key.
        bool in_user_event;
    };
    struct Load {
        int browser_id;
        bool main_frame;
        std::string frame_name;
        std::string url;
        int status;
    };

    CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
    CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
    CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }
    CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }

    bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefProcessId source_process,
                                  CefRefPtr<CefProcessMessage> message) override;
    void OnAfterCreated(CefRefPtr<CefBrowser> browser) override;
    void OnBeforeClose(CefRefPtr<CefBrowser> browser) override;
    void OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                   int httpStatusCode) override;
    void OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, ErrorCode errorCode,
                     const CefString& errorText, const CefString& failedUrl) override;
    void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser,
                                   cef_termination_status_t status) override;
    void OnTitleChange(CefRefPtr<CefBrowser> browser, const CefString& title) override;

    // Messages of that name received so far.
    std::vector<Message> MessagesNamed(const std::string& name) const;
    size_t CountOf(const std::string& name) const { return MessagesNamed(name).size(); }
    // Waits for the count-th message of that name (1: the first).
    bool WaitForMessage(const std::string& name, size_t count = 1, int timeout_ms = 20000);
    // Messages of the given names, in the order they arrived.
    std::vector<std::string> NamesInOrder() const;

    // Called first for every message; answer true to take it.
    std::function<bool(CefRefPtr<CefBrowser>, CefRefPtr<CefProcessMessage>)> on_message;

    std::vector<Message> messages;
    std::vector<Load> loads;
    std::vector<int> load_errors;
    std::vector<std::string> titles;
    std::vector<CefRefPtr<CefBrowser>> created;
    int closed = 0;
    int terminated = 0;

private:
    IMPLEMENT_REFCOUNTING(RecordingClient);
};

// The runtime for one test: a home of its own (cache and cookies inside
// it), the render side from the product folder, and a top-level window of
// the window layer that the browsers are children of. Shut down in the
// destructor.
class Runtime {
public:
    explicit Runtime(CefRefPtr<CefApp> app, CefSettings settings = CefSettings());
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    bool started() const { return started_; }
    CefWindowHandle container() const { return window_; }
    // Creates a browser on `url` as a child of the container and waits until
    // its main frame finished loading (when wait_for_load).
    CefRefPtr<CefBrowser> Open(CefRefPtr<RecordingClient> client, const std::string& url,
                               bool wait_for_load = true);

private:
    bool started_ = false;
    CefWindowHandle window_ = nullptr;
};

// A browser test: a home of its own, the test service, and the runtime with
// a client of the test's kind, started by Start and shut down after the test.
template <typename Client>
class BrowserTest : public ::testing::Test {
protected:
    // Starts the runtime for the application object; a fatal failure when
    // the service or the runtime does not run.
    void Start(CefRefPtr<CefApp> app, CefSettings settings = CefSettings()) {
        ASSERT_TRUE(service_.Running());
        runtime_ = std::make_unique<Runtime>(app, settings);
        ASSERT_TRUE(runtime_->started());
        client_ = new Client();
    }
    void TearDown() override { runtime_.reset(); }

    mirel::test::TestHome home_;
    mirel::test::TestService service_;
    std::unique_ptr<Runtime> runtime_;
    CefRefPtr<Client> client_;
};

// The web view inside a browser's window (null for no browser).
GtkWidget* ViewOf(CefRefPtr<CefBrowser> browser);
// The web views inside the process's windows, whoever made them.
size_t WebViewCount();
// Hands the view one button event (GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE) at
// a point of its own, as the display would deliver it.
void SendButton(GtkWidget* view, int type, unsigned button, double x, double y);
// A click of the first button at a point of the view: press, a moment,
// release.
void ClickView(GtkWidget* view, double x, double y);
// The title of the document a browser shows (empty without one).
std::string TitleOf(CefRefPtr<CefBrowser> browser);

// The cache folder tests give the runtime (inside the scratch home).
std::string TestCachePath();

// Process ids of the engine's web processes started by this process.
std::vector<int> WebProcessIds();

// Waits on a thread of its own for the next dialog (message box or file
// dialog) and answers it, while the UI thread sits in the dialog's loop;
// keeps what the dialog showed. Joined by the destructor.
class DialogAnswerer {
public:
    DialogAnswerer(int result, std::wstring file = std::wstring());
    ~DialogAnswerer();
    DialogAnswerer(const DialogAnswerer&) = delete;
    DialogAnswerer& operator=(const DialogAnswerer&) = delete;

    // Pumps the UI loop until the answer was given; what the dialog showed
    // (kind kNone when none came).
    const win::DialogRecord& Seen();

private:
    std::atomic<bool> finished_{false};
    win::DialogRecord seen_;
    std::thread thread_;
};

}  // namespace cef_test
