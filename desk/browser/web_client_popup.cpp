// Where windows that pages open go: child browsers of the program's windows
// for the service's pages, the desktop's web browser for other web pages,
// nowhere for anything else.
//
// The program opens its own browsers from the main browser through the
// browser layer (OpenProgramPopup), never by running window.open in the
// page, which the page may have replaced. Every window that reaches
// OnBeforePopup is a page's, and a page's script can open windows without
// end: it becomes a browser only on the user's action (a page's script that
// opens windows on its own gets none), and only while the pages' pop-ups
// alive are few; a page's own web page for the desktop's browser counts
// against the few openings a minute that pages alone get.

#include <optional>

#include "common/sysutil/desktop_opener.h"
#include "desk/browser/bridge_log.h"
#include "desk/browser/popup_bound.h"
#include "desk/browser/web_client.h"
#include "desk/browser/web_client_addresses.h"
#include "platform/win/files.h"
#include "platform/win/spawn.h"

namespace {

// WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP
constexpr unsigned kChildStyle = 0x56010000u;

void MakeChild(CefWindowInfo& info, CefWindowHandle parent, bool transparent) {
    info.style = kChildStyle;
    info.parent_window = parent;
    info.x = 0;
    info.y = 0;
    info.width = 1;
    info.height = 1;
    info.transparent_painting = transparent;
}

// The desktop's opener, which starts the user's web browser (the one
// xdg-settings names as default-web-browser) for a web address.
std::wstring FindDesktopOpener() {
    return win::FindProgramOnPath(L"xdg-open");
}

}  // namespace

std::optional<WebClient::ChildPlace> WebClient::ChildPlaceOf(const std::wstring& target) const {
    if (target == ServiceRootW() + L"/html/feedback/feedback.html") {
        return ChildPlace{m_FeedbackHwnd, true};
    }
    if (target == AnswerDetailPseudoUrl()) {
        return ChildPlace{m_AnswerDetailHwnd, true};
    }
    if (target == VideoPagePseudoUrl()) {
        return ChildPlace{m_MainHwnd, true};
    }
    if (!IsOutsideHomeSections(target) || target == PaymentControlInstallerUrl()) {
        return ChildPlace{m_MainHwnd, false};
    }
    return std::nullopt;
}

bool WebClient::MayOpenPagePopup(const std::wstring& target,
                                 const CefPopupFeatures& features) const {
    return ::MayOpenPagePopup(win::ToSystemPath(target), features.userGesture,
                              m_Sections.PagePopups());
}

CefRefPtr<CefBrowser> WebClient::OpenProgramPopup(int kind, const std::wstring& url) {
    CefRefPtr<CefBrowser> main = GetBrowser();
    const std::optional<ChildPlace> place = ChildPlaceOf(url);
    if (!main || !place) {
        BridgeLog(BridgeLogLevel::kWarn, "the program's pop-up %s was not opened",
                  win::ToSystemPath(url).c_str());
        return nullptr;
    }
    CefWindowInfo info;
    MakeChild(info, place->parent, place->transparent);
    m_Sections.SetPendingKind(kind);
    m_OpeningProgramPopup = true;
    CefRefPtr<CefBrowser> popup = main->GetHost()->CreatePopupBrowserSync(info, this, url);
    m_OpeningProgramPopup = false;
    return popup;
}

bool WebClient::CloseSectionBrowser(int kind) {
    CefRefPtr<CefBrowser> browser = m_Sections.Remove(kind);
    if (!browser) {
        return false;
    }
    m_Sections.NoteClosing(kind, browser);
    browser->GetHost()->CloseBrowser(true);
    return true;
}

bool WebClient::OnBeforePopup(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/,
                              const CefString& target_url, const CefString& /*target_frame_name*/,
                              const CefPopupFeatures& popupFeatures, CefWindowInfo& windowInfo,
                              CefRefPtr<CefClient>& /*client*/, CefBrowserSettings& /*settings*/,
                              bool* /*no_javascript_access*/) {
    const std::wstring target = target_url.ToWString();
    if (std::optional<ChildPlace> place = ChildPlaceOf(target)) {
        if (!MayOpenPagePopup(target, popupFeatures)) {
            return true;
        }
        MakeChild(windowInfo, place->parent, place->transparent);
        return false;
    }
    if (target.find(PaymentGatewayUrl()) != std::wstring::npos) {
        m_Sections.NextPaymentKind();
    }
    // Only a web address reaches the web browser (OpenWithDefaultBrowser).
    OpenWithDefaultBrowser(target, popupFeatures.userGesture ? mirel::OpenCause::kUserAction
                                                             : mirel::OpenCause::kPageAlone);
    return true;
}

// On Linux the default web browser is the desktop's: the program that
// starts it is xdg-open, which asks the desktop (xdg-settings'
// default-web-browser) which browser that is. Empty without xdg-open.
void WebClient::SetDesktopBrowser(const std::string& program) {
    m_DefaultBrowserA = program;
    m_DefaultBrowserW = win::FromSystemPath(program);
}

void WebClient::ReadDefaultBrowserW() {
    m_DefaultBrowserW = FindDesktopOpener();
}

void WebClient::ReadDefaultBrowserA() {
    m_DefaultBrowserA = win::ToSystemPath(FindDesktopOpener());
}

// The address is the program's one argument (no shell reads it), and only
// an http or https address is handed over: a file, script or other
// scheme's address would have the desktop run or open something else. The
// desktop's opener takes one launch at a time (mirel::OpenOnDesktop), so a
// burst of pop-ups or payment pages starts no burst of programs.
void WebClient::OpenWithDefaultBrowser(const std::wstring& url, mirel::OpenCause cause) {
    if (!IsWebAddress(url)) {
        BridgeRefusal("not opened in a web browser: %s", win::ToSystemPath(url).c_str());
        return;
    }
    mirel::OpenOnDesktop(url, mirel::OpenKind::kWebAddress, {}, m_DefaultBrowserW, cause);
}

void WebClient::OpenWithDefaultBrowserA(const std::string& url) {
    const std::wstring wide = win::FromSystemPath(url);
    if (!IsWebAddress(wide)) {
        BridgeRefusal("not opened in a web browser: %s", url.c_str());
        return;
    }
    mirel::OpenOnDesktop(wide, mirel::OpenKind::kWebAddress, {},
                         win::FromSystemPath(m_DefaultBrowserA), mirel::OpenCause::kPageAlone);
}
