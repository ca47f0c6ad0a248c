#include "desk/browser/tests/web_client_fixture.h"

#include <stdlib.h>

#include "desk/browser/client_app.h"
#include "platform/win/ui/window.h"

namespace web_client_test {

using cef_test::RunUntil;

std::vector<Posted> g_posted;

namespace {

win::LRESULT RecorderProc(win::HWND hwnd, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam) {
    if (msg >= win::WM_USER) {
        g_posted.push_back({msg, wparam, lparam});
        return 0;
    }
    return win::DefWindowProcW(hwnd, msg, wparam, lparam);
}

}  // namespace

win::HWND MakeWindowOfClass(const wchar_t* class_name, win::WNDPROC proc, win::DWORD style) {
    static std::set<std::wstring> registered;
    if (registered.insert(class_name).second) {
        win::WNDCLASSW wc;
        wc.lpfnWndProc = proc;
        wc.lpszClassName = class_name;
        EXPECT_NE(win::RegisterClassW(&wc), 0) << "class registration";
    }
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

void WebClientTest::SetUp() {
    ASSERT_TRUE(service_.Running());
    setenv("MIREL_SERVICE_ROOT", service_.BaseUrl().c_str(), 1);
    runtime_ = std::make_unique<cef_test::Runtime>(new ClientApp());
    ASSERT_TRUE(runtime_->started());
    g_posted.clear();
    g_BrowserCount = 0;
    main_ = MakeWindowOfClass(L"WebClientTestMain", RecorderProc, win::WS_VISIBLE);
    ASSERT_TRUE(main_);
    client_ = new WebClient();
    client_->m_MainHwnd = main_;
    client_->m_Owner = &owner_;
    client_->m_TabRect = win::RECT{10, 100, 610, 500};
    g_WebClient = client_;
}

void WebClientTest::TearDown() {
    g_WebClient = nullptr;
    client_ = nullptr;
    runtime_.reset();
    win::DestroyWindow(main_);
}

CefRefPtr<CefBrowser> WebClientTest::OpenMain(const std::string& path) {
    CefWindowInfo info;
    info.SetAsChild(main_, CefRect(0, 0, 400, 300));
    EXPECT_TRUE(
        CefBrowserHost::CreateBrowser(info, client_.get(), Url(path), CefBrowserSettings()));
    EXPECT_TRUE(RunUntil([&] { return client_->m_Browser.get() != nullptr; }));
    CefRefPtr<CefBrowser> browser = client_->GetBrowser();
    EXPECT_TRUE(browser && RunUntil([&] { return !browser->IsLoading(); }));
    return browser;
}

void WebClientTest::OpenFromPage(CefRefPtr<CefBrowser> main, int kind, const std::string& path) {
    client_->m_Sections.SetPendingKind(kind);
    size_t before = client_->m_Sections.Browsers().size();
    main->GetMainFrame()->ExecuteJavaScript("window.open('" + Url(path) + "');", "", 0);
    ASSERT_TRUE(RunUntil([&] { return client_->m_Sections.Browsers().size() == before + 1; }))
        << path;
}

}  // namespace web_client_test
