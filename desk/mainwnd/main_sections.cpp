// Sections and navigation: which browser is current, where the browsers
// lie, which native containers show, and the home (detection) page.

#include "desk/mainwnd/main_sections.h"
#include "common/logger/logger.h"
#include "desk/browser/js_invoke.h"
#include "desk/browser/load_watch.h"
#include "desk/browser/web_client_addresses.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/shell/collaborators.h"
#include "desk/shell/home_lists_role.h"
#include "desk/shell/load_watchdog_role.h"
#include "desk/shell/native_pages_role.h"
#include "desk/shell/transfer_windows_role.h"
#include "platform/win/files.h"

namespace {

win::HWND WindowOf(const CefRefPtr<CefBrowser>& browser) {
    return browser ? browser->GetHost()->GetWindowHandle() : nullptr;
}

void Place(win::HWND hwnd, const win::RECT& rect) {
    win::MoveWindow(hwnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                    TRUE);
}

void SetVisible(DuiLib::CControlUI* control, int state) {
    if (control && state >= 0) {
        control->SetVisible(state != 0);
    }
}

bool IsSectionBrowserKind(int kind) {
    return kind >= 0 && kind <= kLastSectionBrowserKind;
}

// Shows the browsers of the current kind and hides the other section
// browsers; the main browser is hidden first.
void ShowCurrentKind(WebClient& client) {
    win::ShowWindow(WindowOf(client.GetBrowser()), win::SW_HIDE);
    const int current = client.Sections().CurrentKind();
    for (const auto& [kind, browser] : client.Sections().Browsers()) {
        if (kind == current) {
            win::ShowWindow(WindowOf(browser), win::SW_SHOW);
        } else if (IsSectionBrowserKind(kind)) {
            win::ShowWindow(WindowOf(browser), win::SW_HIDE);
        }
    }
}

// A browser of the kind that was there before this navigation loads the
// address; a browser the navigation opened loads it already.
void LoadInto(const CefRefPtr<CefBrowser>& browser, const std::wstring& url) {
    if (browser) {
        browser->GetMainFrame()->LoadURL(url);
    }
}

}  // namespace

MainSections::MainSections(MainWindowHost& window, HomeListArea& home,
                           DuiLib::CPaintManagerUI& skin, MainFrameControls& controls,
                           Session& session, UserSettings& settings, const MainFrameParts& parts,
                           WindowHooks hooks)
    : m_Window(window),
      m_Home(home),
      m_PaintManager(skin),
      m_Controls(controls),
      m_Account(session),
      m_Settings(settings),
      m_Parts(parts),
      m_Hooks(std::move(hooks)) {
    m_Navigator.SetTabClickInterval(m_Settings.TabClickInterval());
    m_Navigator.SetMsctSkipHome(m_Settings.ReadSkipHomeFlag());
    for (const Section& section : kSections) {
        m_TabFlags[section.key] = section.shows_browser;
    }
}

MainSections::~MainSections() {
    if (TransferWindows* transfers = m_Parts.transfers) {
        transfers->SetMainClient(nullptr);
    }
    if (m_WebClient) {
        m_WebClient->WithdrawOwner(this);
    }
}

void MainSections::CreateMainBrowser(const PageMessageTable* rows) {
    LoadWatchdog* watchdog = m_Parts.watchdog;
    CefRefPtr<WebClient> client = new WebClient(watchdog ? &watchdog->Watches() : nullptr);
    m_WebClient = client;
    client->SetOwner(GetHWND(), this, rows);
    client->SetTransfers(m_Parts.transfers, m_Parts.turns);
    if (TransferWindows* transfers = m_Parts.transfers) {
        transfers->SetMainClient(client.get());
    }
    CefWindowInfo info;
    info.SetAsChild(GetHWND(), CefRect(0, 0, 1, 1));
    CefBrowserSettings settings;
    settings.default_encoding = "UTF-8";
    settings.universal_access_from_file_urls = STATE_ENABLED;
    // Made now, inside the window's start-up: the engine's web process
    // starts and the first page is asked for while the window is mapped and
    // painted, not after.
    CefBrowserHost::CreateBrowserSync(info, client.get(), HomeDetectorUrl(), settings);
    WatchPageLoad(-1, ServiceRootW() + L"/html/home/question/indexleft.html?subject=YW&flag=1");
}

void MainSections::LayoutCurrentBrowser() {
    if (!m_WebClient) {
        return;
    }
    WebClient& client = *m_WebClient;
    if (m_Controls.m_TopNavigator) {
        client.SetTopNavigatorRect(m_Controls.m_TopNavigator->GetPos());
    }
    if (client.HasMainBrowser() && m_Controls.m_BrowserArea) {
        win::RECT rect = m_Controls.m_BrowserArea->GetPos();
        client.SetTabRect(rect);
        if (!win::IsRectEmpty(&rect)) {
            Place(WindowOf(client.GetBrowser()), rect);
        }
    }
    const int current = client.Sections().CurrentKind();
    for (const auto& [kind, browser] : client.Sections().Browsers()) {
        win::HWND hwnd = WindowOf(browser);
        if (kind == kVideoPageKind) {
            win::ShowWindow(hwnd, win::SW_HIDE);
            continue;
        }
        Place(hwnd, client.TabRect());
        win::ShowWindow(hwnd, kind == current ? win::SW_SHOW : win::SW_HIDE);
    }
}

void MainSections::NavigateTab(const std::wstring& url, int kind, bool show) {
    if (!m_WebClient || kind < 0 || kind >= kKindFlags) {
        return;
    }
    WebClient& client = *m_WebClient;
    SectionState& sections = client.Sections();
    sections.SetCurrentKind(kind);
    const bool was_loaded = sections.IsLoaded(kind);
    if (was_loaded && kind != m_Navigator.CurrentTab()) {
        m_Navigator.SetCurrentTab(kind);
    } else {
        SendJsContextClear();
        CefRefPtr<CefBrowser> before = sections.BrowserOf(kind);
        if (!was_loaded) {
            // The browser layer opens it from the main browser: no script
            // runs in the page, which may have replaced window.open.
            client.OpenProgramPopup(kind, url);
            // Kinds beyond the sections count as opened at once, so that
            // the next navigation loads into the browser on its way.
            if (!IsSectionKind(kind)) {
                sections.SetLoaded(kind, true);
            }
        }
        LoadInto(before, url);
    }
    if (show) {
        ShowCurrentKind(client);
    }
}

void MainSections::NavigateTabQuiet(const std::wstring& url, int kind) {
    if (!m_WebClient || kind < 0 || kind >= kKindFlags) {
        return;
    }
    WebClient& client = *m_WebClient;
    SectionState& sections = client.Sections();
    sections.SetCurrentKind(kind);
    if (sections.IsLoaded(kind) && kind != m_Navigator.CurrentTab()) {
        m_Navigator.SetCurrentTab(kind);
        return;
    }
    SendJsContextClear();
    CefRefPtr<CefBrowser> before = sections.BrowserOf(kind);
    if (!sections.IsLoaded(kind)) {
        client.OpenProgramPopup(kind, url);
    }
    LoadInto(before, url);
}

void MainSections::ShowArea(int area) {
    // Per area: main child layout, top navigator, right navigator, layoutSY,
    // famous-teacher page, famous-school header, code-search container
    // (1 shown, 0 hidden, -1 left as it is). The native pages show and hide
    // themselves with the area.
    static const int kAreas[kVideoViewArea + 1][7] = {
        {1, 1, 1, 1, 0, 0, 0},  {0, 0, 0, 0, 0, 0, 0},  {1, 0, 0, 0, 1, 0, 0},
        {1, 0, -1, 0, 0, 1, 0}, {1, 0, 0, 0, 0, 0, -1}, {1, 0, 0, 1, 0, 0, 0},
        {1, 0, 0, 1, 0, 0, 0},  {1, 0, 0, 1, 0, 0, 0},  {1, 0, 0, 1, 0, 0, 0},
        {1, 0, 0, 1, 0, 1, 0},  {1, 0, 0, 1, 0, 0, 0},
    };
    const MainFrameControls& c = m_Controls;
    if (area >= 0 && area <= kVideoViewArea) {
        const int* row = kAreas[area];
        SetVisible(c.m_MainChildLayout, row[0]);
        SetVisible(c.m_TopNavigator, row[1]);
        SetVisible(c.m_RightNavigator, row[2]);
        SetVisible(c.m_LayoutSY, row[3]);
        SetVisible(c.m_MsctPage, row[4]);
        SetVisible(c.m_MxhjTop, row[5]);
        SetVisible(c.m_ZnjfArea, row[6]);
        if (NativePages* pages = m_Parts.pages) {
            pages->OnAreaShown(*this, area);
        }
    }
    SetVisible(c.m_LayoutXT, 0);
}

void MainSections::LoadHomePage() {
    const Section& home = kSections[kSectionSy];
    // Not only a click on its tab comes here (a change of user, a dead web
    // process): the home section becomes the one every later layout shows,
    // and its tab the strip's choice, or the section left behind would show
    // its browser over the home section's strip and panel.
    if (m_WebClient) {
        m_WebClient->Sections().SetCurrentKind(kSectionSy);
    }
    m_Controls.SelectQuickbarItem(kSectionSy);
    ShowArea(home.area);
    LayoutCurrentBrowser();
    if (!m_WebClient) {
        return;
    }
    m_WebClient->Sections().MakeOnlyActive(kSectionSy);
    HomeLists* lists = m_Parts.lists;
    if (m_TabTitle == home.title) {
        // The home section again: back to its first subject and mode.
        if (lists) {
            lists->ResetSwitchButton(m_Home);
            lists->SelectSubjectButton(m_Home, L"语文");
        }
        m_SyFlag = L"2";
        m_SubjectCode = L"YW";
        const std::wstring url = HomeDetectorUrl();
        WatchPageLoad(kSectionSy, url);
        LoadMainBrowserPage(url);
        if (lists) {
            lists->LoadHomeLists(m_Home, m_Account.HomeAreaId());
        }
    } else {
        const std::wstring page =
            m_SyFlag == L"1" ? L"question/indexleft.html" : L"detector/detectleft.html";
        LoadHomeSectionPage(ServiceRootW() + home.folder, page, m_SubjectCode, m_SyFlag);
        win::PostMessageW(GetHWND(), WM_MRDK_REFRESH_HOME_LIST, 0, 0);
    }
    m_TabTitle = home.title;
    m_Navigator.SetCurrentTab(kSectionSy);
}

void MainSections::ResetHomeSubject() {
    HomeLists* lists = m_Parts.lists;
    if (lists) {
        lists->ResetSwitchButton(m_Home);
    }
    LoadDetectorPage(L"YW");
    if (lists) {
        lists->SelectSubjectButton(m_Home, L"语文");
    }
    m_SyFlag = L"2";
    m_SubjectCode = L"YW";
}

void MainSections::ChooseHomeSubject(const std::wstring& name, const std::wstring& code) {
    if (HomeLists* lists = m_Parts.lists) {
        lists->SelectSubjectButton(m_Home, name);
    }
    LoadDetectorPage(code);
    m_SubjectCode = code;
}

void MainSections::LoadMainBrowserPage(const std::wstring& url) {
    if (!m_WebClient) {
        return;
    }
    WebClient& client = *m_WebClient;
    SectionState& sections = client.Sections();
    if (sections.IsLoaded(kSectionSy) && m_Navigator.CurrentTab() != kSectionSy) {
        m_Navigator.SetCurrentTab(kSectionSy);
    } else if (client.GetBrowser()) {
        SendJsContextClear();
        client.GetBrowser()->GetMainFrame()->LoadURL(url);
        sections.SetLoaded(kSectionSy, true);
    }
    if (sections.IsActive(kSectionSy)) {
        win::ShowWindow(WindowOf(client.GetBrowser()), win::SW_SHOW);
        for (const auto& [kind, browser] : sections.Browsers()) {
            if (IsSectionBrowserKind(kind)) {
                win::ShowWindow(WindowOf(browser), win::SW_HIDE);
            }
        }
    }
}

void MainSections::LoadHomeSectionPage(const std::wstring& base, const std::wstring& path,
                                       const std::wstring& code, const std::wstring& flag) {
    LoadMainBrowserPage(base + path + L"?subject=" + code + L"&flag=" + flag);
}

void MainSections::LoadDetectorPage(const std::wstring& code) {
    LoadHomeSectionPage(ServiceRootW() + kSections[kSectionSy].folder, L"detector/detectleft.html",
                        code, L"2");
}

void MainSections::LoadMainBrowserUrl(const std::wstring& url) {
    if (!m_WebClient || !m_WebClient->GetBrowser()) {
        return;
    }
    SendJsContextClear();
    m_WebClient->GetBrowser()->GetMainFrame()->LoadURL(url);
}

void MainSections::SendJsContextClear() {
    if (!m_WebClient || !m_WebClient->GetBrowser()) {
        return;
    }
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create("JsContextClear");
    CefRefPtr<CefListValue> slot = CefListValue::Create();
    slot->SetInt(0, 0);
    message->GetArgumentList()->SetList(0, slot);
    m_WebClient->GetBrowser()->SendProcessMessage(PID_RENDERER, message);
}

void MainSections::ResetTabBrowsers() {
    if (!m_WebClient) {
        return;
    }
    // Every tab browser but the home section's, and the two kinds after the
    // sections.
    constexpr int kLastResetKind = 10;
    SectionState& sections = m_WebClient->Sections();
    for (int kind = kSectionTx; kind <= kLastResetKind; ++kind) {
        if (!sections.IsLoaded(kind) || !sections.BrowserOf(kind)) {
            continue;
        }
        sections.SetActive(kind, true);
        if (kind == m_Navigator.CurrentTab()) {
            continue;
        }
        // Closed through the browser layer, which takes its window down.
        m_WebClient->CloseSectionBrowser(kind);
        sections.SetLoaded(kind, false);
        sections.SetActive(kind, false);
    }
    LoadMainBrowserUrl(HomeDetectorUrl());
}

void MainSections::HideAllBrowsers() {
    if (!m_WebClient) {
        return;
    }
    win::ShowWindow(WindowOf(m_WebClient->GetBrowser()), win::SW_HIDE);
    for (const auto& entry : m_WebClient->Sections().Browsers()) {
        win::ShowWindow(WindowOf(entry.second), win::SW_HIDE);
    }
}

void MainSections::BlankZnjfVideoPages() {
    if (!m_WebClient) {
        return;
    }
    const std::wstring address = VideoPagePseudoUrl();
    for (const auto& [kind, browser] : m_WebClient->Sections().Browsers()) {
        if (kind == kSectionZnjf || kind == kVideoPageKind) {
            browser->GetMainFrame()->LoadString("<html>\n<body></body>\n</html>", address);
            win::ShowWindow(WindowOf(browser), win::SW_HIDE);
        }
    }
}

void MainSections::HideTabBrowsers() {
    if (!m_WebClient) {
        return;
    }
    LayoutCurrentBrowser();
    ShowCurrentKind(*m_WebClient);
}

void MainSections::SelectMsctTab() {
    m_Controls.SelectQuickbarItem(kSectionMsct);
}

std::wstring MainSections::MsctHomeUrl() const {
    std::wstring url = SectionPageUrl(kSections[kSectionMsct], m_Account.EducationLevel());
    if (m_Navigator.MsctSkipHome()) {
        url += L"&msctSkipHome=1";
    }
    return url;
}

void MainSections::ReopenMsctSection() {
    ShowArea(kSections[kSectionMsct].area);
    LayoutCurrentBrowser();
    if (!m_WebClient) {
        return;
    }
    SectionState& sections = m_WebClient->Sections();
    sections.MakeOnlyActive(kSectionMsct);
    sections.SetPending(kSectionMsct, true);
    if (sections.IsSettling(kSectionMsct) && sections.BrowserOf(kSectionMsct)) {
        // The last reopen's browser is still on its way (or the one before
        // it still closing): it takes this ask in place of another browser.
        sections.SetCurrentKind(kSectionMsct);
        SendJsContextClear();
        LoadInto(sections.BrowserOf(kSectionMsct), MsctHomeUrl());
        ShowCurrentKind(*m_WebClient);
        return;
    }
    sections.SetLoaded(kSectionMsct, false);
    // The section opens in a new browser; the old one is closed rather
    // than left open (and shown) behind it.
    while (m_WebClient->CloseSectionBrowser(kSectionMsct)) {
    }
    NavigateTab(MsctHomeUrl(), kSectionMsct);
}

void MainSections::OpenMsctPage() {
    ReopenMsctSection();
    // A code-search video still playing in its hidden browser stops.
    BlankZnjfVideoPages();
    m_TabTitle = kSections[kSectionMsct].title;
    m_Navigator.SetCurrentTab(kSectionMsct);
    win::PostMessageW(GetHWND(), WM_MRDK_MSCT_TAB_SELECT, 0, 0);
}

// Another member: the current section's page is loaded again for them. The
// native pages look after their own (they follow the session).
void MainSections::ReloadCurrentTab(bool msct_opens_next) {
    if (m_Navigator.CurrentTab() == kSectionTx && m_WebClient) {
        m_WebClient->Sections().MakeOnlyActive(kSectionTx);
        NavigateTab(SectionPageUrl(kSections[kSectionTx], m_Account.EducationLevel()), kSectionTx);
    }
    if (m_Navigator.CurrentTab() == kSectionMsct && !msct_opens_next) {
        ReopenMsctSection();
        m_Navigator.SetCurrentTab(kSectionMsct);
    }
}

void MainSections::OpenGrzxPage(bool navigate) {
    const Section& grzx = kSections[kSectionGrzx];
    m_Navigator.SetCurrentTab(kSectionGrzx);
    ShowArea(grzx.area);
    LayoutCurrentBrowser();
    if (m_WebClient) {
        SectionState& sections = m_WebClient->Sections();
        sections.SetOnlyPending(kSectionGrzx);
        if (navigate) {
            sections.MakeOnlyActive(kSectionGrzx);
            NavigateTab(SectionPageUrl(grzx, m_Account.EducationLevel()), kSectionGrzx);
        }
    }
    m_TabTitle = grzx.title;
    if (m_Hooks.member_page_shown) {
        m_Hooks.member_page_shown();
    }
}

void MainSections::OnLoadTimeout(int id) {
    // The main browser (ids -1 and 0) is not among the section browsers:
    // a late home page is only logged.
    const LoadWatchList* watches = m_WebClient ? m_WebClient->LoadWatches() : nullptr;
    if (watches && watches->FindLoadWatch(id, nullptr)) {
        if (CefRefPtr<CefBrowser> browser = m_WebClient->Sections().BrowserOf(id)) {
            m_WebClient->ShowLoadTimeoutPage(browser->GetMainFrame(), id);
        }
    }
    LogWarn(GetLogger(L"MirelDesk"), L"加载URL：%d超时！", id);
}

// Once per run the home page checks who is signed in.
void MainSections::CheckSignedInOnce() {
    if (!m_HomePageChecked && m_WebClient && m_WebClient->GetBrowser()) {
        m_HomePageChecked = true;
        SendJsInvoke(m_WebClient->GetBrowser(), "checkUserj", 0);
    }
}

bool MainSections::GetTabFlag(const std::string& key) const {
    if (key.empty()) {
        return false;
    }
    auto it = m_TabFlags.find(key);
    return it != m_TabFlags.end() && it->second;
}

void MainSections::SetTabFlag(const std::string& key, bool value) {
    m_TabFlags[key] = value;
}

void MainSections::WatchPageLoad(int id, const std::wstring& url) {
    if (LoadWatchdog* watchdog = m_Parts.watchdog) {
        watchdog->StartLoadWatch(id, url);
    }
}

void MainSections::SetDownloadFolder(const std::wstring& folder) {
    // The settings window's path field follows the settings.
    m_Settings.SetDownloadFolder(folder);
}
