/*
 * Runs the video pop-up: a skinned window holding one browser client that plays a video address.
 * ShowVideoWindow creates the window at a fixed size, and CreatePopupBrowser finds the title
 * control and, once per object, makes the client and asks the engine for a child browser. When the
 * engine reports that browser, OnBrowserCreated calls LoadVideo, which places it, sets the title
 * and loads the address only if it is the service's. A resize only places the browser again, and
 * the destructor detaches the client from this window.
 */
#include "desk/video/play_video.h"

#include "common/sysutil/text_conversion.h"
#include "desk/browser/bridge_log.h"
#include "desk/browser/web_client_addresses.h"
#include "desk/ui/program_icon.h"
#include "platform/cef/cef_browser.h"
#include "platform/win/ui/window.h"

using namespace DuiLib;

namespace {

// The window's starting size in pixels, passed to CreatePopup; the browser's bounds come from the
// layout instead.
constexpr int kVideoWidth = 604;
constexpr int kVideoHeight = 513;

}  // namespace

CPlayVideo::CPlayVideo(Owner owner)
    : BrowserPopupWnd(L"hLayoutPupupMain", 0, std::move(owner.closed)),
      m_Pages(owner.pages),
      m_MainClient(std::move(owner.main_client)),
      m_Keeper(owner.keeper) {}

CPlayVideo::~CPlayVideo() {
    if (m_Client) {
        // Browsers still closing report to no window and no page target.
        m_Client->SetOwnerWindow(nullptr);
        m_Client->SetPageTarget(nullptr);
        m_Client->SetVideoKeeper(nullptr);
    }
}

LPCTSTR CPlayVideo::GetWindowClassName() const {
    return L"PopupWindow";
}

CDuiString CPlayVideo::GetSkinFile() {
    return L"PopupWindow.xml";
}

HWND CPlayVideo::ShowVideoWindow(HWND owner) {
    HWND hwnd = CreatePopup(owner, m_Title.c_str(), kVideoWidth, kVideoHeight);
    if (!hwnd) {
        return nullptr;
    }
    SetIcon(kProgramIconSmall);
    ShowWindow(false, true);
    return hwnd;
}

void CPlayVideo::CreatePopupBrowser() {
    m_pTitle = m_PaintManager.FindControl(L"TextPopupWndTitle");
    if (m_pTitle) {
        m_pTitle->SetAttribute(L"endellipsis", L"true");
    }
    // A repeat call keeps the existing client, so each object asks for one browser; the title
    // control is still looked up each time.
    if (m_Client) {
        return;
    }
    m_Client = new CZNJFAnswerBroswerClient();
    m_Client->SetOwnerWindow(m_hWnd);
    m_Client->SetPageTarget(m_Pages);
    m_Client->SetMainClient(m_MainClient);
    m_Client->SetVideoKeeper(m_Keeper);
    CefWindowInfo info;
    // A 1 x 1 placeholder: PlaceBrowser gives the real bounds once the browser has reported
    // itself.
    info.SetAsChild(m_hWnd, CefRect(0, 0, 1, 1));
    info.transparent_painting = false;
    // Default settings: no universal access from file addresses, since the
    // browser plays only the service's pages.
    if (!CefBrowserHost::CreateBrowser(info, m_Client.get(), CefString(), CefBrowserSettings())) {
        BridgeLog(BridgeLogLevel::kError, "the video pop-up's browser could not be created");
    }
}

void CPlayVideo::LoadVideo() {
    // Until the engine has made the browser there is nothing to place or load.
    CefRefPtr<CefBrowser> browser = m_Client ? m_Client->GetBrowser() : nullptr;
    if (!browser) {
        return;
    }
    // Placing and titling come before the address check, so a refused address leaves the browser
    // placed and titled but empty.
    PlaceBrowser(browser->GetHost()->GetWindowHandle());
    if (m_pTitle) {
        m_pTitle->SetText(m_Title.c_str());
        win::SetWindowTextW(m_hWnd, m_Title.c_str());
    }
    if (!IsServiceAddress(m_VideoUrl)) {
        BridgeRefusal("a video address outside the service was not loaded");
        return;
    }
    browser->GetMainFrame()->LoadURL(m_VideoUrl);
    win::ShowWindow(browser->GetHost()->GetWindowHandle(), win::SW_SHOW);
}

void CPlayVideo::OnBrowserCreated(HWND) {
    LoadVideo();
}

void CPlayVideo::OnLayoutResized() {
    if (CefRefPtr<CefBrowser> browser = m_Client ? m_Client->GetBrowser() : nullptr) {
        PlaceBrowser(browser->GetHost()->GetWindowHandle());
    }
}
