#include "desk/browser/tests/web_client_fixture.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <set>

#include "desk/browser/client_app.h"
#include "platform/win/files.h"
#include "platform/win/folders.h"
#include "platform/win/ui/window.h"

namespace web_client_test {

using cef_test::RunUntil;

// This is shared by every test and window of this process, in arrival order, and SetUp clears it.
std::vector<Posted> g_posted;

namespace {

// Messages below WM_USER go to default handling; the rest are recorded and answered with 0.
win::LRESULT RecorderProc(win::HWND hwnd, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam) {
    if (msg >= win::WM_USER) {
        g_posted.push_back({msg, wparam, lparam});
        return 0;
    }
    return win::DefWindowProcW(hwnd, msg, wparam, lparam);
}

}  // namespace

win::HWND MakeWindowOfClass(const wchar_t* class_name, win::WNDPROC proc, win::DWORD style) {
    // A class name is registered only once per process. A later call with another proc reuses the
    // first registration's proc.
    static std::set<std::wstring> registered;
    if (registered.insert(class_name).second) {
        win::WNDCLASSW wc;
        wc.lpfnWndProc = proc;
        wc.lpszClassName = class_name;
        EXPECT_NE(win::RegisterClassW(&wc), 0) << "class registration";
    }
    // A top-level 800x600 window with no parent, so the client's browsers can be made its
    // children.
    return win::CreateWindowExW(0, class_name, L"main", style, 0, 0, 800, 600, nullptr, nullptr,
                                nullptr, nullptr);
}

size_t CountPosted(win::UINT msg) {
    size_t n = 0;
    for (const Posted& p : g_posted) {
        n += p.msg == msg;
    }
    return n;
}

void RecordingOwner::LoadHomePage() {
    ++home_loads;
    // The call is counted every time, but a page is loaded only if the test has set home_browser.
    if (home_browser) {
        home_browser->GetMainFrame()->LoadURL(home_url);
    }
}

void RecordingOwner::NavigateTab(const std::wstring& url, int kind, bool show) {
    navigations.push_back({url, kind, show});
}

void WebClientTest::SetUp() {
    ASSERT_TRUE(service_.Running());
    setenv("MIREL_SERVICE_ROOT", service_.BaseUrl().c_str(), 1);
    runtime_ = std::make_unique<cef_test::Runtime>(new ClientApp());
    ASSERT_TRUE(runtime_->started());
    g_posted.clear();
    // The program folder: the product's, with the error page.
    win::OverrideModuleFolderForTest(win::FromSystemPath(std::getenv("MIREL_PRODUCT_DIR")));
    main_ = MakeWindowOfClass(L"WebClientTestMain", RecorderProc, win::WS_VISIBLE);
    ASSERT_TRUE(main_);
    client_ = new WebClient(&load_watches_);
    client_->SetOwner(main_, &owner_, nullptr);
    client_->SetTransfers(&owner_, &owner_.turns);
    client_->SetTabRect(win::RECT{10, 100, 610, 500});
    // The desktop's web browser: a stand-in that writes down its arguments.
    opened_log_ = home_.Root() + "/opened.txt";
    const std::string opener = home_.Root() + "/web-browser";
    mirel::test::WriteFile(
        opener,
        "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" + opened_log_ + "'\n");
    chmod(opener.c_str(), 0755);
    client_->SetDesktopBrowser(opener);
}

void WebClientTest::TearDown() {
    // The client is released before the runtime shuts down, and the window, parent of the
    // browsers, is destroyed only after that.
    client_ = nullptr;
    runtime_.reset();
    win::DestroyWindow(main_);
    win::OverrideModuleFolderForTest(L"");
}

std::wstring WebClientTest::WideUrl(const std::string& path) const {
    return win::FromSystemPath(Url(path));
}

CefRefPtr<CefBrowser> WebClientTest::OpenMain(const std::string& path) {
    CefWindowInfo info;
    info.SetAsChild(main_, CefRect(0, 0, 400, 300));
    EXPECT_TRUE(
        CefBrowserHost::CreateBrowser(info, client_.get(), Url(path), CefBrowserSettings()));
    // First waits for the client to register its browser, then for the first load to finish.
    EXPECT_TRUE(RunUntil([&] { return client_->GetBrowser().get() != nullptr; }));
    CefRefPtr<CefBrowser> browser = client_->GetBrowser();
    EXPECT_TRUE(browser && RunUntil([&] { return !browser->IsLoading(); }));
    return browser;
}

CefRefPtr<CefBrowser> WebClientTest::OpenFromPage(CefRefPtr<CefBrowser> main, int kind,
                                                  const std::string& path) {
    // Popups may be opened only from the client's own main browser.
    EXPECT_TRUE(main && main->IsSame(client_->GetBrowser()));
    CefRefPtr<CefBrowser> opened = client_->OpenProgramPopup(kind, WideUrl(path));
    EXPECT_TRUE(opened) << path;
    return opened;
}

std::string WebClientTest::OpenedInWebBrowser() const {
    return mirel::test::ReadFile(opened_log_);
}

}  // namespace web_client_test
