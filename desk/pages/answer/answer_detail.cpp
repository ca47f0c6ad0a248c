#include "desk/pages/answer/answer_detail.h"

#include <utility>

#include "desk/browser/bridge_log.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/pages/answer/answer_page.h"
#include "desk/pages/answer/run_once.h"
#include "platform/cef/cef_browser.h"
#include "platform/win/ui/window.h"

using namespace DuiLib;

namespace {

constexpr DWORD kDetailStyle = 0x96C80000;  // pop-up, visible, frame, clipping
constexpr int kDetailWidth = 364;
constexpr int kDetailHeight = 55;
constexpr wchar_t kLayoutName[] = L"hLayoutZNJFAnswerDetail";
// The browser keeps off the layout's edge by this much on every side.
constexpr int kBrowserInset = 2;

}  // namespace

CZNJFAnswerDetail::CZNJFAnswerDetail(std::string serviceRoot, std::function<void()> closed)
    : m_ServiceRoot(std::move(serviceRoot)), m_Closed(std::move(closed)) {}

CZNJFAnswerDetail::~CZNJFAnswerDetail() {
    if (client) {
        // A browser still closing reports to no window.
        client->SetOwnerWindow(nullptr);
    }
}

LPCTSTR CZNJFAnswerDetail::GetWindowClassName() const {
    return L"ZNJFAnserDetail";
}

CDuiString CZNJFAnswerDetail::GetSkinFolder() {
    return L"skin\\";
}

CDuiString CZNJFAnswerDetail::GetSkinFile() {
    return L"ZNJFAnserDetail.xml";
}

HWND CZNJFAnswerDetail::CreateDetailWnd(HWND parentWindow) {
    parent = parentWindow;
    HWND hwnd = Create(parent, L"", kDetailStyle, 0, 0, 0, kDetailWidth, kDetailHeight);
    if (!hwnd) {
        return nullptr;
    }
    CenterWindow();
    ShowWindow(false, false);
    return hwnd;
}

void CZNJFAnswerDetail::InitWindow() {
    layout = m_PaintManager.FindControl(kLayoutName);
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

void CZNJFAnswerDetail::PlaceBrowser(HWND window) {
    if (layout) {
        layoutRect = layout->GetPos();
    }
    win::MoveWindow(window, layoutRect.left + kBrowserInset, layoutRect.top + kBrowserInset,
                    layoutRect.right - layoutRect.left - 2 * kBrowserInset,
                    layoutRect.bottom - layoutRect.top - 2 * kBrowserInset, TRUE);
}

void CZNJFAnswerDetail::RenderAnswerHtml() {
    std::string page = mirel::BuildAnswerHtml(answers, sections, m_ServiceRoot);
    if (layout) {
        layoutRect = layout->GetPos();
    }
    CefRefPtr<CefBrowser> browser = client ? client->GetBrowser() : nullptr;
    if (!browser) {
        return;  // loaded once the browser is there
    }
    PlaceBrowser(browser->GetHost()->GetWindowHandle());
    browser->GetMainFrame()->LoadString(page, mirel::kAnswerPageUrl);
    m_LoadedPage = std::move(page);
    ++m_PageLoads;
}

void CZNJFAnswerDetail::CloseDetail() {
    mirel::RunOnce(m_Closed);
    Close(1);
}

void CZNJFAnswerDetail::OnClick(TNotifyUI& msg) {
    if (msg.pSender && msg.pSender->GetName() == L"closebtn") {
        mirel::RunOnce(m_Closed);
    }
    WindowImplBase::OnClick(msg);
}

void CZNJFAnswerDetail::OnSizeChanged(TNotifyUI& msg) {
    if (msg.pSender && msg.pSender->GetName().CompareNoCase(kLayoutName) == 0) {
        RenderAnswerHtml();
    }
}

void CZNJFAnswerDetail::Notify(TNotifyUI& msg) {
    if (msg.sType == DUI_MSGTYPE_SIZECHANGED) {
        OnSizeChanged(msg);
    }
    WindowImplBase::Notify(msg);
}

LRESULT CZNJFAnswerDetail::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    ++m_nHandling;
    LRESULT result = 0;
    if (uMsg == win::WM_SYSCOMMAND && wParam == win::SC_CLOSE) {
        CloseDetail();
    } else {
        result = WindowImplBase::HandleMessage(uMsg, wParam, lParam);
    }
    if (--m_nHandling == 0 && m_bGone) {
        delete this;
    }
    return result;
}

LRESULT CZNJFAnswerDetail::HandleCustomMessage(UINT uMsg, WPARAM, LPARAM lParam, BOOL& bHandled) {
    bHandled = FALSE;
    if (uMsg != WM_MRDK_POPUP_BROWSER_CREATED) {
        return 0;
    }
    browserWindow = reinterpret_cast<HWND>(lParam);
    PlaceBrowser(browserWindow);
    // The page asked for before the browser was there comes now.
    RenderAnswerHtml();
    return 0;
}

void CZNJFAnswerDetail::OnFinalMessage(HWND hWnd) {
    WindowImplBase::OnFinalMessage(hWnd);
    mirel::RunOnce(m_Closed);
    m_bGone = true;
    if (m_nHandling == 0) {
        delete this;
    }
}
