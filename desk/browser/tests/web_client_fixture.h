#pragma once

// The main browser client on the engine, for its tests: real section pages
// from the local test service in real web views with the render side
// loaded, a top-level window standing in for the main window that records
// what the client posts to it, and an owner that records what the client
// asks of the main window.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/settings/settings_file.h"
#include "common/settings/user_settings.h"
#include "desk/browser/load_watch.h"
#include "desk/browser/page_binding.h"
#include "desk/browser/web_client.h"
#include "desk/ui/modal_turn.h"
#include "platform/cef/tests/cef_harness.h"
#include "tests/support/test_home.h"
#include "tests/support/test_service.h"

namespace web_client_test {

// A message posted (or sent) to the stand-in main window.
struct Posted {
    win::UINT msg;
    win::WPARAM wparam;
    win::LPARAM lparam;
};
// Everything the stand-in main window received, in order.
extern std::vector<Posted> g_posted;
size_t CountPosted(win::UINT msg);

// A top-level window of the class (registered with `proc` on first use).
win::HWND MakeWindowOfClass(const wchar_t* class_name, win::WNDPROC proc, win::DWORD style);

class RecordingOwner : public WebClientOwner, public ClientTransfers {
public:
    struct Navigation {
        std::wstring url;
        int kind;
        bool show;
    };
    void LoadHomePage() override;
    void NavigateTab(const std::wstring& url, int kind, bool show) override;
    SectionNavigator& Navigator() override { return navigator; }
    void SetDownloadFolder(const std::wstring& folder) override {
        download_folder = folder;
        settings.SetDownloadFolder(folder);
        ++folders_set;
    }
    UserSettings* Settings() const override { return &settings; }
    DownloadList* DownloadTasks() override { return downloads; }
    DownloadPrompter* DownloadPrompts() override { return prompts; }
    int UploadItemCount() const override { return upload_items; }

    SectionNavigator navigator;
    int home_loads = 0;
    // Loads the home page into this browser, as the main window does.
    CefRefPtr<CefBrowser> home_browser;
    std::wstring home_url;
    std::vector<Navigation> navigations;
    // The run's settings over the test home's file; the folder the client
    // reads.
    mutable UserSettings settings{SettingsFilePath()};
    // The folder a page's chooser set last.
    std::wstring download_folder;
    int folders_set = 0;
    // Borrowed from the test; null: the client's downloads start nothing.
    DownloadList* downloads = nullptr;
    DownloadPrompter* prompts = nullptr;
    int upload_items = 0;
    ModalTurns turns;
};

// The main window's table of the features' rows, as far as a test lends
// the client one: none here; tests override with the rows they watch.
class StandInRows {
public:
    virtual ~StandInRows() = default;
    virtual const PageMessageTable* FeatureRows() const { return nullptr; }
};

class WebClientTest : public ::testing::Test {
protected:
    WebClientTest() = default;
    // A service of these options in place of the default one.
    explicit WebClientTest(const mirel::test::TestService::Options& options) : service_(options) {}

    void SetUp() override;
    void TearDown() override;

    std::string Url(const std::string& path) const { return service_.BaseUrl() + path; }
    std::wstring WideUrl(const std::string& path) const;

    // The main browser, as the main window creates it.
    CefRefPtr<CefBrowser> OpenMain(const std::string& path);
    // Opens a page from the main browser as the main window does for a
    // section; the browser filed.
    CefRefPtr<CefBrowser> OpenFromPage(CefRefPtr<CefBrowser> main, int kind,
                                       const std::string& path);
    // The arguments the desktop's web browser was started with, one a line.
    std::string OpenedInWebBrowser() const;

    mirel::test::TestHome home_;
    mirel::test::TestService service_;
    // The watch over the section pages' loads, which the client ends.
    LoadWatchList load_watches_;
    std::unique_ptr<cef_test::Runtime> runtime_;
    win::HWND main_ = nullptr;
    RecordingOwner owner_;
    CefRefPtr<WebClient> client_;
    std::string opened_log_;
};

}  // namespace web_client_test
