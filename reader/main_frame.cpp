/*
 * Builds and drives the reader's main window. InitWindow finds the browser area, creates the
 * WebClientHandler that shares the DocumentChoice, and asks for a child browser with scripts off
 * and the program folder's style sheet as its user sheet. When the browser-created message
 * arrives, the browser is fitted to the area and the trigger address is loaded. That address
 * always goes through the client's RequestPage, while any other address goes straight to the main
 * frame. The open and answers buttons change shared state and then reload through the trigger, and
 * a close request is refused while the open dialog runs.
 */
#include "reader/main_frame.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "common/crypto/base64.h"
#include "platform/cef/cef_client.h"
#include "platform/win/debug.h"
#include "platform/win/files.h"
#include "platform/win/folders.h"
#include "platform/win/ui/dialogs.h"
#include "reader/web_client_handler.h"

using namespace DuiLib;

namespace mirel::reader {

namespace {

constexpr UINT kReaderIconResource = 131;
// Child, visible, clipping siblings and children, tab stop.
constexpr unsigned kBrowserStyle = 0x56010000u;

// The program folder's "style.css" lays the page's classes out (option rows,
// answers, the answer sheet); the page itself carries no style sheet. None
// when it cannot be read.
CefString PageStyleSheet() {
    std::string css;
    if (!win::ReadWholeFile(win::GetModuleFolder() + L"/style.css", &css) || css.empty()) {
        return CefString();
    }
    std::string encoded;
    // The sheet travels inside the address itself as base64, so the settings carry its content
    // rather than a file path; an unreadable or empty file gives an empty string and no user
    // sheet.
    Base64Encode(reinterpret_cast<const std::uint8_t*>(css.data()), css.size(), encoded);
    return "data:text/css;charset=utf-8;base64," + encoded;
}

}  // namespace

DUI_BEGIN_MESSAGE_MAP(MainFrame, WindowImplBase)
DUI_ON_MSGTYPE(DUI_MSGTYPE_SIZECHANGED, OnSizeChanged)
DUI_END_MESSAGE_MAP()

MainFrame::MainFrame() : m_Document(std::make_shared<DocumentChoice>()) {}

MainFrame::~MainFrame() = default;

void MainFrame::SetCommandLinePath(const std::wstring& path) {
    m_Document->SetCommandLinePath(path);
}

CefRefPtr<WebClientHandler> MainFrame::GetClient() const {
    return m_Client;
}

LPCTSTR MainFrame::GetWindowClassName() const {
    return kMainFrameClassName;
}

CDuiString MainFrame::GetSkinFolder() {
    return L"skin\\";
}

CDuiString MainFrame::GetSkinFile() {
    return L"main_frame.xml";
}

void MainFrame::InitWindow() {
    m_pBrowserArea = m_PaintManager.FindControl(L"layout_browser");
    SetIcon(kReaderIconResource);

    m_Client = new WebClientHandler(m_Document);
    m_Client->SetMainWindow(m_hWnd);

    CefWindowInfo info;
    // Starts at 1 x 1: ResizeBrowser sets the real size once the client holds the browser and the
    // layout has a non-empty position.
    info.SetAsChild(m_hWnd, CefRect(0, 0, 1, 1));
    info.style = kBrowserStyle;
    CefBrowserSettings settings;
    settings.default_encoding = "UTF-8";
    settings.image_loading = STATE_ENABLED;
    settings.image_shrink_standalone_to_fit = STATE_ENABLED;
    settings.author_and_user_styles = STATE_ENABLED;
    settings.user_style_sheet_location = PageStyleSheet();
    // Documents come from outside and carry HTML of their own: none of
    // their scripts may run.
    settings.javascript = STATE_DISABLED;
    CefBrowserHost::CreateBrowser(info, m_Client.get(), CefString(), settings);
}

LRESULT MainFrame::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    // Every WM_SIZE resizes, but ResizeBrowser does nothing until a browser exists, so early size
    // messages are harmless.
    if (uMsg == win::WM_SIZE) {
        ResizeBrowser();
    }
    return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

void MainFrame::OnFinalMessage(HWND hWnd) {
    WindowImplBase::OnFinalMessage(hWnd);
    // CreateMainWindow allocates the frame with new and nothing else deletes it, so no member may
    // be touched after this line.
    delete this;
}

void MainFrame::OnSizeChanged(TNotifyUI& msg) {
    if (msg.pSender && msg.pSender->GetName().CompareNoCase(L"layout_browser") == 0) {
        ResizeBrowser();
    }
}

LRESULT MainFrame::OnClose(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    if (m_bDialogOpen) {
        bHandled = TRUE;
        return 0;
    }
    // The browser is told before the default close runs; setting bHandled to FALSE lets that close
    // go on.
    if (CefRefPtr<CefBrowser> browser = m_Client ? m_Client->GetBrowser() : nullptr) {
        browser->GetHost()->ParentWindowWillClose();
    }
    bHandled = FALSE;
    return 0;
}

LRESULT MainFrame::HandleCustomMessage(UINT uMsg, WPARAM, LPARAM, BOOL& bHandled) {
    if (uMsg == WM_MRDK_MAIN_BROWSER_CREATED) {
        ResizeBrowser();
        // The first page load waits for this message, because before it GetBrowser has nothing to
        // load into or resize.
        LoadUrl(kPageTriggerUrl);
    }
    bHandled = FALSE;
    return 0;
}

void MainFrame::ResizeBrowser() {
    CefRefPtr<CefBrowser> browser = m_Client ? m_Client->GetBrowser() : nullptr;
    if (!browser || !m_pBrowserArea) {
        return;
    }
    RECT area = m_pBrowserArea->GetPos();
    // The layout may not have placed the area yet; moving the browser to an empty rectangle would
    // hide it.
    if (win::IsRectEmpty(&area)) {
        return;
    }
    win::MoveWindow(browser->GetHost()->GetWindowHandle(), area.left, area.top,
                    area.right - area.left, area.bottom - area.top, TRUE);
}

void MainFrame::LoadUrl(const char* url) {
    if (!m_Client) {
        return;
    }
    // The trigger address goes through the client, the only way a build is
    // let through.
    if (std::string(url) == kPageTriggerUrl) {
        m_Client->RequestPage();
    } else if (CefRefPtr<CefBrowser> browser = m_Client->GetBrowser()) {
        browser->GetMainFrame()->LoadURL(url);
    }
}

void MainFrame::OnClick(TNotifyUI& msg) {
    WindowImplBase::OnClick(msg);
    win::OutputDebugString(L"点击打开按钮");
    CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
    if (name == L"prt") {
        if (CefRefPtr<CefBrowser> browser = m_Client ? m_Client->GetBrowser() : nullptr) {
            browser->GetHost()->Print();
        }
    } else if (name == L"cs") {
        OpenDocument();
    } else if (name == L"SwitchAnsShow") {
        SwitchAnswers();
    }
}

void MainFrame::OpenDocument() {
    win::OPENFILENAMEW ofn;
    ofn.hwndOwner = m_hWnd;
    ofn.lpstrFilter = L"Mirel文件(*.mr)\0*.mr\0\0";
    // The dialog writes only when a file is chosen; the page build reads the
    // path meanwhile, so the dialog works on a copy.
    wchar_t file[kPathChars] = {};
    const std::wstring last = m_Document->DialogPath();
    // At most kPathChars - 1 characters are copied, so the zero-filled buffer keeps its NUL; for
    // example, a 5000-character path keeps its first 4095.
    std::copy_n(last.begin(), std::min<size_t>(last.size(), kPathChars - 1), std::begin(file));
    ofn.lpstrFile = file;
    ofn.nMaxFile = kPathChars;
    ofn.lpstrFileTitle = m_szDialogFileTitle;
    ofn.nMaxFileTitle = kPathChars;
    ofn.lpstrTitle = L"打开试题";
    ofn.Flags = win::OFN_EXPLORER;
    win::OutputDebugString(L"打开选题框");
    // The flag covers the modal call, during which OnClose refuses to close the window that the
    // running click still uses.
    m_bDialogOpen = true;
    win::BOOL chosen = win::GetOpenFileNameW(&ofn);
    m_bDialogOpen = false;
    win::OutputDebugString(L"打开框返回值" + std::to_wstring(chosen));
    // Zero means cancel or failure: the choice is left as it was and the page is not rebuilt.
    if (!chosen) {
        return;
    }
    m_Document->SetDialogPath(file);
    LoadUrl(kPageTriggerUrl);
}

void MainFrame::SwitchAnswers() {
    if (!m_Client) {
        return;
    }
    // Any nonzero flag becomes 0 and 0 becomes 1, so the button text and the flag always agree
    // after a click.
    const int shown = m_Client->GetAnswersFlag() == 0 ? 1 : 0;
    m_Client->SetAnswersFlag(shown);
    if (CControlUI* button = m_PaintManager.FindControl(L"SwitchAnsShow")) {
        button->SetText(shown ? L"隐藏答案" : L"显示答案");
    }
    // Rebuilding through the trigger makes the page read the document again with the new flag.
    LoadUrl(kPageTriggerUrl);
}

}  // namespace mirel::reader
