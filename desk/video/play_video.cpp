#include "desk/video/play_video.h"

#include "desk/browser/bridge_log.h"
#include "desk/browser/web_client_addresses.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/core/sysutil/text_conversion.h"
#include "desk/ui/program_icon.h"
#include "platform/cef/cef_browser.h"
#include "platform/win/ui/window.h"

using namespace DuiLib;

namespace {

constexpr DWORD kVideoStyle = 0x96C80000;  // pop-up, visible, frame, clipping
constexpr int kVideoWidth = 604;
constexpr int kVideoHeight = 513;
constexpr wchar_t kLayoutName[] = L"hLayoutPupupMain";

bool SameNameIgnoringCase(const CDuiString& name, const wchar_t* wanted) {
    return name.CompareNoCase(wanted) == 0;
}

}  // namespace

CPlayVideo::CPlayVideo(Owner owner) : m_Owner(std::move(owner)) {}

CPlayVideo::~CPlayVideo() {
    if (m_Client) {
        // Browsers still closing report to no window and no page target.
        m_Client->SetOwnerWindow(nullptr);
        m_Client->SetPageTarget(nullptr);
    }
}

LPCTSTR CPlayVideo::GetWindowClassName() const {
    return L"PopupWindow";
}

CDuiString CPlayVideo::GetSkinFolder() {
    return L"skin\\";
}

CDuiString CPlayVideo::GetSkinFile() {
    return L"PopupWindow.xml";
}

HWND CPlayVideo::ShowVideoWindow(HWND owner) {
    HWND hwnd = Create(owner, m_Title.c_str(), kVideoStyle, 0, 0, 0, kVideoWidth, kVideoHeight);
    if (!hwnd) {
        return nullptr;
    }
    g_VideoWindow = hwnd;
    SetIcon(kProgramIconSmall);
    CenterWindow();
    ShowWindow(false, true);
    return hwnd;
}

void CPlayVideo::InitWindow() {
    m_pLayout = m_PaintManager.FindControl(kLayoutName);
    m_pTitle = m_PaintManager.FindControl(L"TextPopupWndTitle");
    if (m_pTitle) {
        m_pTitle->SetAttribute(L"endellipsis", L"true");
    }
    if (m_Client) {
        return;
    }
    m_Client = new CZNJFAnswerBroswerClient();
    m_Client->SetOwnerWindow(m_hWnd);
    m_Client->SetPageTarget(m_Owner.pages);
    m_Client->SetMainClient(m_Owner.main_client);
    CefWindowInfo info;
    info.SetAsChild(m_hWnd, CefRect(0, 0, 1, 1));
    info.transparent_painting = false;
    // Default settings: no universal access from file addresses, since the
    // browser plays only the service's pages.
    if (!CefBrowserHost::CreateBrowser(info, m_Client.get(), CefString(), CefBrowserSettings())) {
        BridgeLog(BridgeLogLevel::kError, "the video pop-up's browser could not be created");
    }
}

void CPlayVideo::PlaceBrowser(CefRefPtr<CefBrowser> browser) {
    if (m_pLayout) {
        m_BrowserRect = m_pLayout->GetPos();
    }
    win::MoveWindow(browser->GetHost()->GetWindowHandle(), m_BrowserRect.left, m_BrowserRect.top,
                    m_BrowserRect.right - m_BrowserRect.left,
                    m_BrowserRect.bottom - m_BrowserRect.top, TRUE);
}

void CPlayVideo::LoadVideo() {
    CefRefPtr<CefBrowser> browser = m_Client ? m_Client->GetBrowser() : nullptr;
    if (!browser) {
        return;
    }
    PlaceBrowser(browser);
    if (m_pTitle) {
        m_pTitle->SetText(m_Title.c_str());
        win::SetWindowTextW(m_hWnd, m_Title.c_str());
    }
    if (!IsServiceAddress(m_VideoUrl)) {
        BridgeLog(BridgeLogLevel::kWarn, "a video address outside the service was not loaded");
        return;
    }
    browser->GetMainFrame()->LoadURL(m_VideoUrl);
    win::ShowWindow(browser->GetHost()->GetWindowHandle(), win::SW_SHOW);
}

void CPlayVideo::NoteClosed() {
    if (m_bClosed) {
        return;
    }
    m_bClosed = true;
    if (g_VideoWindow == m_hWnd || !m_hWnd) {
        g_VideoWindow = nullptr;
    }
    if (m_Owner.closed) {
        m_Owner.closed();
    }
}

void CPlayVideo::CloseVideo() {
    NoteClosed();
    Close(1);
}

void CPlayVideo::OnClick(TNotifyUI& msg) {
    if (msg.pSender && msg.pSender->GetName() == L"closebtn") {
        NoteClosed();
    }
    WindowImplBase::OnClick(msg);
}

// A size change of the layout only moves the browser: reloading would start
// the video again from its beginning.
void CPlayVideo::Notify(TNotifyUI& msg) {
    if (msg.sType == DUI_MSGTYPE_SIZECHANGED && msg.pSender &&
        SameNameIgnoringCase(msg.pSender->GetName(), kLayoutName)) {
        if (CefRefPtr<CefBrowser> browser = m_Client ? m_Client->GetBrowser() : nullptr) {
            PlaceBrowser(browser);
        }
        return;
    }
    WindowImplBase::Notify(msg);
}

LRESULT CPlayVideo::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    ++m_nHandling;
    LRESULT result = 0;
    if (uMsg == win::WM_SYSCOMMAND && wParam == win::SC_CLOSE) {
        NoteClosed();
        Close(1);
    } else {
        result = WindowImplBase::HandleMessage(uMsg, wParam, lParam);
    }
    if (--m_nHandling == 0 && m_bGone) {
        delete this;
    }
    return result;
}

LRESULT CPlayVideo::HandleCustomMessage(UINT uMsg, WPARAM, LPARAM, BOOL& bHandled) {
    if (uMsg == WM_MRDK_POPUP_BROWSER_CREATED) {
        LoadVideo();
    }
    bHandled = FALSE;
    return 0;
}

void CPlayVideo::OnFinalMessage(HWND hWnd) {
    WindowImplBase::OnFinalMessage(hWnd);
    // Gone some other way (its owner went): the owner still lets go.
    NoteClosed();
    m_bGone = true;
    if (m_nHandling == 0) {
        delete this;
    }
}
