#include "desk/pages/answer/answer_detail.h"

#include <utility>

#include "desk/browser/bridge_log.h"
#include "desk/pages/answer/answer_page.h"
#include "platform/cef/cef_browser.h"
#include "platform/win/ui/window.h"

using namespace DuiLib;

namespace {

constexpr int kDetailWidth = 364;
constexpr int kDetailHeight = 55;
// The browser keeps off the layout's edge by this much on every side.
constexpr int kBrowserInset = 2;

}  // namespace

CZNJFAnswerDetail::CZNJFAnswerDetail(std::string serviceRoot, std::function<void()> closed)
    : BrowserPopupWnd(L"hLayoutZNJFAnswerDetail", kBrowserInset, std::move(closed)),
      m_ServiceRoot(std::move(serviceRoot)) {}

CZNJFAnswerDetail::~CZNJFAnswerDetail() {
    if (client) {
        // A browser still closing reports to no window.
        client->SetOwnerWindow(nullptr);
    }
}

LPCTSTR CZNJFAnswerDetail::GetWindowClassName() const {
    return L"ZNJFAnserDetail";
}

CDuiString CZNJFAnswerDetail::GetSkinFile() {
    return L"ZNJFAnserDetail.xml";
}

HWND CZNJFAnswerDetail::CreateDetailWnd(HWND parent) {
    HWND hwnd = CreatePopup(parent, L"", kDetailWidth, kDetailHeight);
    if (!hwnd) {
        return nullptr;
    }
    ShowWindow(false, false);
    return hwnd;
}

void CZNJFAnswerDetail::CreatePopupBrowser() {
    if (client) {
        return;
    }
    client = new CZNJFAnswerBroswerClient();
    client->SetOwnerWindow(m_hWnd);
    // The page is built here and shown with LoadString; nothing in it may
    // take the window elsewhere (a clicked link opens the web browser).
    client->KeepOwnPage();
    CefWindowInfo info;
    info.SetAsChild(m_hWnd, CefRect(0, 0, 1, 1));
    CefBrowserSettings settings;
    settings.file_access_from_file_urls = STATE_ENABLED;
    // The page is the program's own and needs no script; without one, no
    // text of the service and nothing it loads can run, and the page bridge
    // (which lives in script) is never there.
    settings.javascript = STATE_DISABLED;
    if (!CefBrowserHost::CreateBrowser(info, client.get(), mirel::kAnswerPageFirstUrl, settings)) {
        BridgeLog(BridgeLogLevel::kError, "the answer window's browser could not be created");
    }
}

void CZNJFAnswerDetail::RenderAnswerHtml() {
    std::string page = mirel::BuildAnswerHtml(answers, sections, m_ServiceRoot);
    CefRefPtr<CefBrowser> browser = client ? client->GetBrowser() : nullptr;
    if (!browser) {
        return;  // loaded once the browser is there
    }
    PlaceBrowser(browser->GetHost()->GetWindowHandle());
    browser->GetMainFrame()->LoadString(page, mirel::kAnswerPageUrl);
    m_LoadedPage = std::move(page);
    ++m_PageLoads;
}

void CZNJFAnswerDetail::OnBrowserCreated(HWND browser) {
    PlaceBrowser(browser);
    // The page asked for before the browser was there comes now.
    RenderAnswerHtml();
}
