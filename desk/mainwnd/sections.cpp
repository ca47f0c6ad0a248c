// Sections and navigation: which browser is current, where the browsers
// lie, which native containers show, and the home (detection) page.

#include <time.h>

#include "desk/browser/js_invoke.h"
#include "desk/browser/mrdk_messages.h"
#include "desk/browser/skip_home_flag.h"
#include "desk/mainwnd/collaborators.h"
#include "desk/mainwnd/main_frame.h"
#include "platform/win/files.h"

// Tracks which section browser is current, where the main and section browsers sit, which native
// containers show for each area, and the home page with its subject and mode. Navigation goes
// through the main browser: an unloaded section is opened by running window.open in it, and the
// section browsers it produces are kept by kind in the client's popup map. The client's per-kind
// arrays drive the rest: which sections are loaded, active and pending. LayoutCurrentBrowser and
// ShowPendingKind then place the windows and show only the pending kind. The tab-click guard
// shares the last accepted click's title and time through the two globals.
std::wstring g_LastTabClickName;
// Seconds from TickSeconds at the last accepted click; a refused click leaves it, so the guard's
// interval counts from the click that passed.
unsigned g_LastTabClickTime = 0;

namespace {

constexpr int kLastSectionKind = 15;
constexpr wchar_t kHomeDetectorPath[] = L"/html/home/detector/detectleft.html?subject=YW&flag=2";

// Seconds of a clock that only moves forward (the system's tick count).
unsigned TickSeconds() {
    // The monotonic clock cannot step back when the wall clock is changed, so the guard's
    // difference stays meaningful.
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<unsigned>(now.tv_sec);
}

win::HWND WindowOf(const CefRefPtr<CefBrowser>& browser) {
    // A null browser gives a null handle; the show and place helpers below pass it on as it is.
    return browser ? browser->GetHost()->GetWindowHandle() : nullptr;
}

void Place(win::HWND hwnd, const win::RECT& rect) {
    win::MoveWindow(hwnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                    TRUE);
}

void SetVisible(DuiLib::CControlUI* control, int state) {
    // A negative state is the area table's "leave as it is" and changes nothing.
    if (control && state >= 0) {
        control->SetVisible(state != 0);
    }
}

void StartLoadWatch(int id, const std::wstring& url) {
    if (LoadWatchdog* watchdog = GetMainFrameParts().watchdog) {
        watchdog->StartLoadWatch(id, url);
    }
}

// Shows the browsers of the pending kind and hides the other section
// browsers; the main browser is hidden first.
void ShowPendingKind(WebClient& client) {
    win::ShowWindow(WindowOf(client.m_Browser), win::SW_HIDE);
    for (const auto& [kind, browser] : client.m_PopupBrowsers) {
        if (kind == client.m_PendingPopupKind) {
            win::ShowWindow(WindowOf(browser), win::SW_SHOW);
        } else if (kind >= 0 && kind <= kLastSectionKind) {
            win::ShowWindow(WindowOf(browser), win::SW_HIDE);
        }
    }
}

}  // namespace

// Refuses a click on the same title within g_TabClickInterval seconds of the last accepted one.
// For example, with an interval of 2 and a click accepted at second 100, a second click on that
// tab at 101 is refused and one at 102 passes. A click on another title always passes and becomes
// the new reference.
bool AllowTabClick(const std::wstring& title) {
    const unsigned now = TickSeconds();
    if (!g_LastTabClickName.empty() && g_LastTabClickName == title &&
        now - g_LastTabClickTime < static_cast<unsigned>(g_TabClickInterval)) {
        return false;
    }
    g_LastTabClickName = title;
    g_LastTabClickTime = now;
    return true;
}

void MainFrame::CreateMainBrowser() {
    CefRefPtr<WebClient> client = new WebClient();
    g_WebClient = client;
    {
        // Owner and window are set under the client's lock, as the client may read them from
        // another thread.
        AutoLock lock_scope(&client->m_Lock);
        client->m_MainHwnd = m_hWnd;
        client->m_Owner = this;
    }
    CefWindowInfo info;
    // Created at 1 by 1; LayoutCurrentBrowser later gives it the browser area's rectangle.
    info.SetAsChild(m_hWnd, CefRect(0, 0, 1, 1));
    CefBrowserSettings settings;
    settings.default_encoding = "UTF-8";
    settings.universal_access_from_file_urls = STATE_ENABLED;
    CefBrowserHost::CreateBrowser(info, client.get(), ServiceRootW() + kHomeDetectorPath, settings);
    StartLoadWatch(-1, ServiceRootW() + L"/html/home/question/indexleft.html?subject=YW&flag=1");
}

void MainFrame::LayoutCurrentBrowser() {
    if (!g_WebClient) {
        return;
    }
    WebClient& client = *g_WebClient;
    if (m_TopNavigator) {
        client.m_TopNavigatorRect = m_TopNavigator->GetPos();
    }
    // The main browser is placed only while the client's current browser is the main one. The
    // area's rectangle is cached in m_TabRect, and the section browsers are placed with that
    // cached value.
    if (client.m_Browser && client.m_Browser->GetIdentifier() == client.m_MainBrowserId &&
        m_BrowserArea) {
        win::RECT rect = m_BrowserArea->GetPos();
        client.m_TabRect = rect;
        if (!win::IsRectEmpty(&rect)) {
            Place(WindowOf(client.m_Browser), rect);
        }
    }
    for (const auto& [kind, browser] : client.m_PopupBrowsers) {
        win::HWND hwnd = WindowOf(browser);
        // The video page kind is hidden on every layout and never placed.
        if (kind == WebClient::kVideoPageKind) {
            win::ShowWindow(hwnd, win::SW_HIDE);
            continue;
        }
        Place(hwnd, client.m_TabRect);
        win::ShowWindow(hwnd, kind == client.m_PendingPopupKind ? win::SW_SHOW : win::SW_HIDE);
    }
}

// The loaded array is indexed by kind, so it needs at least kKindFlags entries. A loaded kind that
// is not current only becomes current, without a reload. Otherwise the JS context is cleared, an
// unloaded kind is opened through window.open, and any existing browser of that kind reloads the
// address. For example, with kind 2 loaded and tab 0 current, the call only sets g_CurrentTab to
// 2.
void MainFrame::NavigateTab(const std::wstring& url, unsigned char* loaded, int kind, bool show) {
    if (!g_WebClient || kind < 0 || kind >= WebClient::kKindFlags) {
        return;
    }
    WebClient& client = *g_WebClient;
    client.m_PendingPopupKind = kind;
    const bool was_loaded = loaded[kind] != 0;
    if (was_loaded && kind != g_CurrentTab) {
        g_CurrentTab = kind;
    } else {
        SendJsContextClear();
        if (!was_loaded && client.m_Browser) {
            // The address goes into the script as a string literal, so no
            // address can end the literal or add script of its own.
            std::string script =
                OslTools::JsInvoke::BuildInvokeScript("window.open", {win::ToSystemPath(url)});
            client.m_Browser->GetMainFrame()->ExecuteJavaScript(script + ";", "", 0);
        }
        // Only kinds above 7 are marked loaded here; for the lower kinds this function leaves the
        // flag unchanged.
        if (!was_loaded && kind > 7) {
            loaded[kind] = 1;
        }
        auto existing = client.m_PopupBrowsers.find(kind);
        if (existing != client.m_PopupBrowsers.end()) {
            existing->second->GetMainFrame()->LoadURL(url);
        }
    }
    if (show) {
        ShowPendingKind(client);
    }
}

// Works like NavigateTab, except it never marks a kind loaded and never changes which browsers
// show.
void MainFrame::NavigateTabQuiet(const std::wstring& url, unsigned char* loaded, int kind) {
    if (!g_WebClient || kind < 0 || kind >= WebClient::kKindFlags) {
        return;
    }
    WebClient& client = *g_WebClient;
    client.m_PendingPopupKind = kind;
    if (loaded[kind] && kind != g_CurrentTab) {
        g_CurrentTab = kind;
        return;
    }
    SendJsContextClear();
    if (!loaded[kind] && client.m_Browser) {
        std::string script =
            OslTools::JsInvoke::BuildInvokeScript("window.open", {win::ToSystemPath(url)});
        client.m_Browser->GetMainFrame()->ExecuteJavaScript(script + ";", "", 0);
    }
    auto existing = client.m_PopupBrowsers.find(kind);
    if (existing != client.m_PopupBrowsers.end()) {
        existing->second->GetMainFrame()->LoadURL(url);
    }
}

void MainFrame::ShowArea(int area) {
    // Per area: main child layout, top navigator, right navigator, layoutSY,
    // famous-teacher page, famous-school header, famous-school page,
    // code-search containers, answer-detail window (1 shown, 0 hidden,
    // -1 left as it is).
    static const int kAreas[11][9] = {
        {1, 1, 1, 1, 0, 0, 0, 0, 0},  {0, 0, 0, 0, 0, 0, -1, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 0},
        {1, 0, -1, 0, 0, 1, 1, 0, 0}, {1, 0, 0, 0, 0, 0, 0, -1, 0}, {1, 0, 0, 1, 0, 0, 0, 0, 0},
        {1, 0, 0, 1, 0, 0, 0, 0, 0},  {1, 0, 0, 1, 0, 0, 0, 0, 0},  {1, 0, 0, 1, 0, 0, 0, 0, 0},
        {1, 0, 0, 1, 0, 1, 0, 0, 0},  {1, 0, 0, 1, 0, 0, 0, 0, 0},
    };
    // Areas outside 0 to 10 change none of the table's controls, but layoutXT is still hidden.
    if (area >= 0 && area <= 10) {
        const int* row = kAreas[area];
        SetVisible(m_MainChildLayout, row[0]);
        SetVisible(m_TopNavigator, row[1]);
        SetVisible(m_RightNavigator, row[2]);
        SetVisible(m_LayoutSY, row[3]);
        SetVisible(m_MsctPage, row[4]);
        SetVisible(m_MxhjTop, row[5]);
        SetVisible(m_MxhjPage, row[6]);
        // Column 7 drives all three code-search containers together.
        SetVisible(m_ZnjfArea, row[7]);
        SetVisible(m_ZnjfPage, row[7]);
        SetVisible(m_ZnjfViewRoot, row[7]);
        // The answer-detail window is only ever hidden here: a 1 in its column does not show it.
        if (m_AnswerDetailWnd && row[8] == 0) {
            m_AnswerDetailWnd->ShowWindow(false);
        }
    }
    SetVisible(m_LayoutXT, 0);
}

void MainFrame::LoadHomePage() {
    ShowArea(0);
    LayoutCurrentBrowser();
    if (!g_WebClient) {
        return;
    }
    WebClient& client = *g_WebClient;
    // Every section is made inactive before the home section is marked active. LoadMainBrowserPage
    // then shows the main browser and hides the section browsers.
    for (unsigned char& active : client.m_SectionActive) {
        active = 0;
    }
    client.m_SectionActive[0] = 1;
    HomeLists* lists = GetMainFrameParts().lists;
    // Compares against the home tab's title literal, which this function also sets at its end, so
    // a repeated home click takes this branch.
    if (m_TabTitle == L"检测") {
        // The home section again: back to its first subject and mode.
        if (DuiLib::CControlUI* button = m_PaintManager.FindControl(L"ButtonSwitch")) {
            static_cast<DuiLib::CButtonUI*>(button)->SetNormalImage(L"mainWnd/btn1a.png");
        }
        if (lists) {
            lists->SelectSubjectButton(*this, L"语文");
        }
        m_SyFlag = L"2";
        m_SubjectCode = L"YW";
        const std::wstring url = ServiceRootW() + kHomeDetectorPath;
        StartLoadWatch(0, url);
        LoadMainBrowserPage(url);
        if (lists) {
            lists->LoadHomeLists(*this, g_HomeAreaId);
        }
    } else {
        // Otherwise the stored mode picks the page. For example, m_SyFlag "1" and m_SubjectCode
        // "YW" give /html/home/question/indexleft.html?subject=YW&flag=1.
        const std::wstring page = m_SyFlag == L"1" ? L"/html/home/question/indexleft.html"
                                                   : L"/html/home/detector/detectleft.html";
        LoadMainBrowserPage(ServiceRootW() + page + L"?subject=" + m_SubjectCode + L"&flag=" +
                            m_SyFlag);
        win::PostMessageW(m_hWnd, WM_MRDK_REFRESH_HOME_LIST, 0, 0);
    }
    m_TabTitle = L"检测";
    g_CurrentTab = 0;
}

void MainFrame::LoadMainBrowserPage(const std::wstring& url) {
    if (!g_WebClient) {
        return;
    }
    WebClient& client = *g_WebClient;
    // When the home page is loaded but another tab is current, the address is ignored and only the
    // current tab returns to 0.
    if (client.m_SectionLoaded[0] && g_CurrentTab != 0) {
        g_CurrentTab = 0;
    } else if (client.m_Browser) {
        SendJsContextClear();
        client.m_Browser->GetMainFrame()->LoadURL(url);
        client.m_SectionLoaded[0] = 1;
    }
    // Showing depends only on the active flag, whether or not a load was started.
    if (client.m_SectionActive[0]) {
        win::ShowWindow(WindowOf(client.m_Browser), win::SW_SHOW);
        for (const auto& [kind, browser] : client.m_PopupBrowsers) {
            if (kind >= 0 && kind <= kLastSectionKind) {
                win::ShowWindow(WindowOf(browser), win::SW_HIDE);
            }
        }
    }
}

void MainFrame::LoadHomeSectionPage(const std::wstring& base, const std::wstring& path,
                                    const std::wstring& code, const std::wstring& flag) {
    // For example, a base ending in /html/home/, path detector/detectleft.html, code YW and flag 2
    // give .../html/home/detector/detectleft.html?subject=YW&flag=2.
    LoadMainBrowserPage(base + path + L"?subject=" + code + L"&flag=" + flag);
}

void MainFrame::LoadDetectorPage(const std::wstring& code) {
    LoadHomeSectionPage(ServiceRootW() + L"/html/home/", L"detector/detectleft.html", code, L"2");
}

void MainFrame::LoadMainBrowserUrl(const std::wstring& url) {
    if (!g_WebClient || !g_WebClient->m_Browser) {
        return;
    }
    SendJsContextClear();
    g_WebClient->m_Browser->GetMainFrame()->LoadURL(url);
}

void MainFrame::SendJsContextClear() {
    if (!g_WebClient || !g_WebClient->m_Browser) {
        return;
    }
    // The argument list holds one list whose only entry is the integer 0 at index 0.
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create("JsContextClear");
    CefRefPtr<CefListValue> slot = CefListValue::Create();
    slot->SetInt(0, 0);
    message->GetArgumentList()->SetList(0, slot);
    g_WebClient->m_Browser->SendProcessMessage(PID_RENDERER, message);
}

void MainFrame::ResetTabBrowsers() {
    if (!g_WebClient) {
        return;
    }
    WebClient& client = *g_WebClient;
    // Kinds 1 to 10 with a loaded browser are marked active, and the current kind's browser is
    // kept. Every other one is removed from the map and its flags are cleared before it is closed,
    // so no map entry points at a closing browser.
    for (int kind = 1; kind <= 10; ++kind) {
        auto it = client.m_PopupBrowsers.find(kind);
        if (!client.m_SectionLoaded[kind] || it == client.m_PopupBrowsers.end()) {
            continue;
        }
        client.m_SectionActive[kind] = 1;
        if (kind == g_CurrentTab) {
            continue;
        }
        // Closed through the browser layer, which takes its window down.
        CefRefPtr<CefBrowser> browser = it->second;
        client.m_PopupBrowsers.erase(it);
        client.m_SectionLoaded[kind] = 0;
        client.m_SectionActive[kind] = 0;
        browser->GetHost()->CloseBrowser(true);
    }
    // The main browser always ends on the home detector page.
    LoadMainBrowserUrl(ServiceRootW() + kHomeDetectorPath);
}

void MainFrame::HideAllBrowsers() {
    if (!g_WebClient) {
        return;
    }
    win::ShowWindow(WindowOf(g_WebClient->m_Browser), win::SW_HIDE);
    for (const auto& entry : g_WebClient->m_PopupBrowsers) {
        win::ShowWindow(WindowOf(entry.second), win::SW_HIDE);
    }
}

void MainFrame::HideTabBrowsers() {
    if (!g_WebClient) {
        return;
    }
    LayoutCurrentBrowser();
    // Lays out the browsers, then hides the main browser and shows only the pending kind's section
    // browser.
    ShowPendingKind(*g_WebClient);
}

void MainFrame::SelectMsctTab() {
    SelectQuickbarItem(2);
}

std::wstring MainFrame::MsctHomeUrl() const {
    std::wstring url =
        ServiceRootW() + (g_EducationLevel == 1 ? L"/html/msct/index.html?currentEdu=1"
                                                : L"/html/msct/index.html?currentEdu=2");
    // The flag is appended with & because the address already carries a query.
    if (g_MsctSkipHome) {
        url += L"&msctSkipHome=1";
    }
    return url;
}

void MainFrame::OpenMsctPage() {
    ShowArea(7);
    LayoutCurrentBrowser();
    if (g_WebClient) {
        WebClient& client = *g_WebClient;
        for (unsigned char& active : client.m_SectionActive) {
            active = 0;
        }
        client.m_SectionActive[2] = 1;
        // Clearing the loaded flag makes NavigateTab below take the window.open path instead of
        // only switching tabs.
        client.m_SectionLoaded[2] = 0;
        client.m_SectionPending[0] = 1;
        // The section opens in a new browser; the old one is closed rather
        // than left open (and shown) behind it.
        for (auto it = client.m_PopupBrowsers.find(2);
             it != client.m_PopupBrowsers.end() && it->first == 2;) {
            CefRefPtr<CefBrowser> old = it->second;
            it = client.m_PopupBrowsers.erase(it);
            old->GetHost()->CloseBrowser(true);
        }
        NavigateTab(MsctHomeUrl(), client.m_SectionLoaded, 2);
    }
    m_TabTitle = L"名师辅导";
    g_CurrentTab = 2;
    win::PostMessageW(m_hWnd, WM_MRDK_MSCT_TAB_SELECT, 0, 0);
}

void MainFrame::OpenGrzxPage(bool navigate) {
    // The current tab becomes 7 before any navigation, so NavigateTab sees kind 7 as current and
    // does not take the tab-switch shortcut.
    g_CurrentTab = 7;
    ShowArea(7);
    LayoutCurrentBrowser();
    if (g_WebClient) {
        WebClient& client = *g_WebClient;
        // Of the three pending marks, only index 1 is left set.
        client.m_SectionPending[0] = 0;
        client.m_SectionPending[1] = 1;
        client.m_SectionPending[2] = 0;
        if (navigate) {
            for (unsigned char& active : client.m_SectionActive) {
                active = 0;
            }
            client.m_SectionActive[7] = 1;
            NavigateTab(
                ServiceRootW() + (g_EducationLevel == 1 ? L"/html/grzx/index.html?currentEdu=1"
                                                        : L"/html/grzx/index.html?currentEdu=2"),
                client.m_SectionLoaded, 7);
        }
    }
    m_TabTitle = L"个人中心";
    if (m_LoginOutsidePic) {
        m_LoginOutsidePic->SetBkImage(L"mainWnd/outsideImgHover.png");
    }
    m_OutsidePicHot = 1;
}
