// The main window in this process, on the real engine and the product's
// skins, against the local test service: navigation between the section
// browsers, the areas, the address given to window.open, the exit through
// the browser layer and the updater of the installation.

#include "desk/mainwnd/main_frame.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "common/sysutil/app_folders.h"
#include "common/sysutil/download_folder.h"
#include "common/sysutil/update_process.h"
#include "desk/browser/client_app.h"
#include "desk/browser/dom_page_message.h"
#include "desk/browser/page_transfer.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/feedback/feedback_wnd.h"
#include "desk/mainwnd/load_watchdog.h"
#include "desk/mainwnd/tests/main_frame_fixture.h"
#include "desk/mainwnd/tests/main_frame_test_access.h"
#include "desk/mainwnd/tests/recording_parts.h"
#include "desk/settings/main_settings_window.h"
#include "desk/settings/settings_wnd.h"
#include "desk/shell/collaborators.h"
#include "desk/shell/load_watchdog_role.h"
#include "desk/shell/tray_icon_role.h"
#include "desk/shell/voice_recorder_role.h"
#include "desk/ui/latest_version_wnd.h"
#include "desk/voice/voice_page_rows.h"
#include "platform/cef/tests/cef_harness.h"
#include "platform/win/codepage.h"
#include "platform/win/files.h"
#include "platform/win/folders.h"
#include "platform/win/spawn.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/window.h"
#include "tests/support/poll.h"
#include "tests/support/test_home.h"
#include "tests/support/test_service.h"

namespace {

using cef_test::RunUntil;

using MainFrameTest = main_frame_test::MainFrameFixture;

TEST_F(MainFrameTest, OneSectionBrowserIsShownAtATime) {
    MainFrame* frame = Open();
    WebClient& client = *web_client_;
    CefRefPtr<CefBrowser> msct = client.Sections().Browsers().find(2)->second;
    EXPECT_EQ(frame->Navigator().CurrentTab(), 2);
    EXPECT_EQ(frame->Sections().TabTitle(), L"名师辅导");
    EXPECT_TRUE(Visible(msct));
    EXPECT_FALSE(Visible(client.GetBrowser()));

    // A section never opened: a browser of its own, made current.
    frame->Sections().NavigateTab(Url("/html/xt/index.html"), 1);
    ASSERT_TRUE(RunUntil([&] { return client.Sections().Browsers().count(1) == 1; }));
    CefRefPtr<CefBrowser> xt = client.Sections().Browsers().find(1)->second;
    ASSERT_TRUE(RunUntil([&] { return Visible(xt) && !Visible(msct); }));
    EXPECT_TRUE(client.Sections().IsLoaded(kSectionTx));

    // Back to a loaded section that is not current: switched, not reloaded.
    frame->Navigator().SetCurrentTab(1);
    frame->Sections().NavigateTab(Url("/html/msct/index.html?currentEdu=2"), 2);
    EXPECT_EQ(frame->Navigator().CurrentTab(), 2);
    EXPECT_TRUE(Visible(msct));
    EXPECT_FALSE(Visible(xt));
    EXPECT_EQ(client.Sections().Browsers().count(2), 1u);

    // The home section shows the main browser and hides the others.
    frame->Sections().SetTabTitle(L"选题");
    frame->LoadHomePage();
    EXPECT_EQ(frame->Navigator().CurrentTab(), 0);
    EXPECT_EQ(frame->Sections().TabTitle(), L"检测");
    EXPECT_TRUE(Visible(client.GetBrowser()));
    EXPECT_FALSE(Visible(msct));
    EXPECT_FALSE(Visible(xt));

    // Every browser lies on the browser area.
    DuiLib::RECT area = frame->GetPaintManager()->FindControl(L"layout_browser")->GetPos();
    win::RECT placed;
    win::GetWindowRect(xt->GetHost()->GetWindowHandle(), &placed);
    EXPECT_EQ(placed.right - placed.left, area.right - area.left);
    EXPECT_EQ(placed.bottom - placed.top, area.bottom - area.top);
}

// Each feature's region of the skin finds the controls the feature works on
// and none of another part of the window, also where a name is looked up
// that the region's roots lack (a lookup there must not fall back to the
// whole window); what a page builds joins its own region only.
TEST_F(MainFrameTest, EachRegionFindsItsOwnControlsAndNoneOfAnothers) {
    MainFrame* frame = Open();
    const ControlRegion home = static_cast<HomeListArea&>(*frame).HomeListRegion();
    const ControlRegion member = static_cast<MainWindowHost&>(*frame).MemberArea();
    ControlRegion famous = frame->Sections().FamousSchoolRegion();
    const ControlRegion search = frame->Sections().CodeSearchRegion();
    struct Case {
        const ControlRegion* region;
        const wchar_t* own;
        const wchar_t* other;
    };
    const Case cases[] = {
        {&home, L"Buttonyuwen", L"layout_browser"},
        {&home, L"ButtonMSCT21", L"ContainerMSCT1"},
        {&home, L"recommendteacher", L"layoutZNJF"},
        {&home, L"teacher_list_tab", L"loginBtn"},
        {&member, L"ButtonLoginPic", L"productTitle"},
        {&member, L"loginBtn", L"educationSelbtn"},
        {&member, L"loginKeMu", L"educationSelbtn"},
        {&famous, L"ButtonCareMXHJ2", L"BtnZNJFBack"},
        {&search, L"TextZNJFTitle", L"layoutSY"},
        {&search, L"btnZNJFXzstMsg", L"ButtonBackMXHJ"},
    };
    for (const Case& c : cases) {
        DuiLib::CControlUI* own = c.region->Find(c.own);
        ASSERT_NE(own, nullptr) << c.own;
        EXPECT_EQ(own, frame->GetPaintManager()->FindControl(c.own)) << c.own;
        EXPECT_NE(frame->GetPaintManager()->FindControl(c.other), nullptr) << c.other;
        EXPECT_EQ(c.region->Find(c.other), nullptr) << c.other;
    }
    EXPECT_EQ(home.Find(L"RightNavigator"),
              frame->GetPaintManager()->FindControl(L"RightNavigator"));
    EXPECT_EQ(ControlRegion{}.Find(L"layoutSY"), nullptr);

    auto* page = new DuiLib::CVerticalLayoutUI;
    page->SetName(L"builtPage");
    ASSERT_TRUE(famous.Adopt(page));
    EXPECT_EQ(famous.Find(L"builtPage"), page);
    EXPECT_EQ(search.Find(L"builtPage"), nullptr);
    EXPECT_EQ(page->GetParent(), MainFrameTestAccess::Controls(*frame).m_ExceptTop);
}

TEST_F(MainFrameTest, AreasSwitchTheNativeContainers) {
    MainFrame* frame = Open();
    frame->Sections().ShowArea(0);
    EXPECT_TRUE(ControlVisible(frame, L"mainchildlayout"));
    EXPECT_TRUE(ControlVisible(frame, L"TopNavigator"));
    EXPECT_TRUE(ControlVisible(frame, L"RightNavigator"));
    EXPECT_TRUE(ControlVisible(frame, L"layoutSY"));
    EXPECT_FALSE(ControlVisible(frame, L"MXHJTopLayout"));
    EXPECT_FALSE(MainFrameTestAccess::Controls(*frame).m_MsctPage->IsVisible());

    frame->Sections().ShowArea(2);
    EXPECT_FALSE(ControlVisible(frame, L"layoutSY"));
    EXPECT_TRUE(MainFrameTestAccess::Controls(*frame).m_MsctPage->IsVisible());

    frame->Sections().ShowArea(3);
    EXPECT_TRUE(ControlVisible(frame, L"MXHJTopLayout"));
    EXPECT_FALSE(MainFrameTestAccess::Controls(*frame).m_MsctPage->IsVisible());
    EXPECT_FALSE(ControlVisible(frame, L"layoutSY"));

    frame->Sections().ShowArea(9);
    EXPECT_TRUE(ControlVisible(frame, L"MXHJTopLayout"));
    EXPECT_TRUE(ControlVisible(frame, L"layoutSY"));
    EXPECT_FALSE(ControlVisible(frame, L"TopNavigator"));

    frame->Sections().ShowArea(1);
    EXPECT_FALSE(ControlVisible(frame, L"mainchildlayout"));
    frame->Sections().ShowArea(7);
    EXPECT_TRUE(ControlVisible(frame, L"mainchildlayout"));
    EXPECT_FALSE(ControlVisible(frame, L"RightNavigator"));
    EXPECT_FALSE(ControlVisible(frame, L"layoutXT")) << "always hidden";
}

TEST_F(MainFrameTest, TheAddressGivenToWindowOpenIsOnlyAnAddress) {
    MainFrame* frame = Open();
    WebClient& client = *web_client_;
    int owned = 0;
    client.MessageDelegates().Add("owned", "|v*", [&owned](const PageMessage&) {
        ++owned;
        return true;
    });
    // An address that would end the script's string and run script of its
    // own if it were pasted in as it is.
    const std::wstring url =
        Url("/html/ctbj/index.html?q=');app.sendMessage('owned',[]);('\\");  //</script>");
    frame->Sections().NavigateTab(url, 5);
    ASSERT_TRUE(RunUntil([&] { return client.Sections().Browsers().count(5) == 1; }));
    CefRefPtr<CefBrowser> ctbj = client.Sections().Browsers().find(5)->second;
    ASSERT_TRUE(
        RunUntil([&] { return !ctbj->IsLoading() && !ctbj->GetMainFrame()->GetURL().empty(); }));
    cef_test::RunFor(500);
    EXPECT_EQ(owned, 0) << "the address ran as script";
    std::string loaded = ctbj->GetMainFrame()->GetURL().ToString();
    EXPECT_NE(loaded.find("/html/ctbj/index.html?q="), std::string::npos) << loaded;
    EXPECT_NE(loaded.find("sendMessage"), std::string::npos) << loaded;
}

// The recorder as the main window and the pages ask for it: the recorder's
// own page rows over a recorder that records nothing and keeps the paths it
// was asked to record into.
class RecorderStandIn : public VoiceRecorder {
public:
    void RouteMessages(MessageRoutes& routes, MainWindowHost& window) override {
        routes.AddPageRows(
            [this, &window](PageMessageTable& rows) { AddVoicePageRows(rows, *this, window); });
    }
    void InitDevices(win::HWND) override {}
    void StartRecording(const std::wstring& path) override { paths.push_back(path); }
    bool IsReady() override { return true; }
    void Stop() override {}
    bool GetLineControl(int) override { return false; }
    bool SetLineControl(int, bool) override { return true; }
    std::vector<std::wstring> paths;
};

TEST_F(MainFrameTest, ThePressOfAPagesRecordButtonStartsTheRecorder) {
    InitAppDataDir();
    RecorderStandIn recorder;
    MainFrameParts parts;
    parts.recorder = &recorder;
    frame_parts_ = parts;
    MainFrame* frame = Open();
    WebClient& client = *web_client_;
    frame->Sections().NavigateTab(Url("/html/test_a/section.html"), 5);
    ASSERT_TRUE(RunUntil([&] { return client.Sections().Browsers().count(5) == 1; }));
    CefRefPtr<CefBrowser> ctbj = client.Sections().Browsers().find(5)->second;
    ASSERT_TRUE(RunUntil([&] { return ctbj->GetFrame(CefString("right")) != nullptr; }));

    // The page message and the press travel the same way to the page, so
    // the button is hooked before it is pressed.
    SendDomPageMessage(ctbj, 2, &frame->Sections());
    ctbj->GetFrame(CefString("right"))->ExecuteJavaScript("press('mousedown');", "", 0);
    ASSERT_TRUE(RunUntil([&] { return !recorder.paths.empty(); }));
    EXPECT_EQ(recorder.paths, std::vector<std::wstring>{GetAppDataDir() + L"/mr.mp3"});
    EXPECT_EQ(client.PendingVoiceAnswer().m_VoiceAnswerFile, GetAppDataDir() + L"/mr.mp3");

    // The folder the chooser gives is the run's (the settings window's
    // field follows the settings).
    frame->Sections().SetDownloadFolder(L"/data/下载/");
    EXPECT_EQ(user_settings_.GetDownloadFolder(), L"/data/下载/");
    frame->SetParts(MainFrameParts());
}

// Transfers that keep the window they were attached to.
class AttachedTransfers : public main_frame_test::RecordingParts {
public:
    void AttachMainWindow(MainWindowHost& frame) override { attached = &frame; }
    MainWindowHost* attached = nullptr;
};

TEST_F(MainFrameTest, TransfersGivenAfterTheWindowIsMadeFollowItAsTheFirstOnesDid) {
    MainFrame* frame = Open();
    AttachedTransfers transfers;
    MainFrameParts parts = frame->Parts();
    parts.transfers = &transfers;
    frame->SetParts(parts);
    EXPECT_EQ(transfers.attached, static_cast<MainWindowHost*>(frame));
    frame->SetParts(MainFrameParts());
}

TEST_F(MainFrameTest, ExitClosesEveryBrowserThroughTheLayerBeforeTheWindowGoes) {
    MainFrame* frame = Open();
    frame->Sections().NavigateTab(Url("/html/xt/index.html"), 1);
    ASSERT_TRUE(RunUntil([this] { return web_client_->BrowserCount() == 3; }));
    win::HWND hwnd = frame->GetHWND();

    win::PostMessageW(hwnd, win::WM_CLOSE, CloseParam(MainWindowClose::kExit), 0);
    win::UINT_PTR guard = win::SetTimer(
        nullptr, 0, 15000,
        [](win::HWND, win::UINT, win::UINT_PTR, win::DWORD) { win::QuitMessageLoop(99); });
    int code = win::RunMessageLoop();
    win::KillTimer(nullptr, guard);
    EXPECT_EQ(code, 0) << "the last browser's close ends the loop";
    EXPECT_EQ(web_client_->BrowserCount(), 0);
    EXPECT_TRUE(win::IsWindow(hwnd)) << "the window outlives its browsers";
    EXPECT_FALSE(win::IsWindowVisible(hwnd));
    EXPECT_TRUE(web_client_->Sections().Browsers().empty());

    // The window's end takes the object; nothing keeps pointing at it.
    win::DestroyWindow(hwnd);
    EXPECT_TRUE(frame_alive_.expired());
    EXPECT_EQ(web_client_->Owner(), nullptr);
    EXPECT_EQ(web_client_->MainWindow(), nullptr);
}

TEST_F(MainFrameTest, TheUpdatersMessagesShowTheLatestVersionWindowAndTheAlerts) {
    MainFrame* frame = Open();
    win::HWND hwnd = frame->GetHWND();
    win::SendMessageW(hwnd, WM_MRDK_SHOW_LATEST_VERSION, 0, 0);
    win::HWND latest = MainFrameTestAccess::LatestVersionHwnd(*frame);
    ASSERT_TRUE(latest);
    ASSERT_TRUE(latest);
    EXPECT_EQ(win::GetWindowTextString(latest), L"提示窗口");
    EXPECT_EQ(win::GetWindowOwner(latest), hwnd);
    EXPECT_TRUE(win::IsWindowVisible(latest));
    // Every further message shows the same window again.
    win::ShowWindow(latest, win::SW_HIDE);
    win::SendMessageW(hwnd, WM_MRDK_SHOW_LATEST_VERSION, 0, 0);
    EXPECT_EQ(MainFrameTestAccess::LatestVersionHwnd(*frame), latest);
    EXPECT_TRUE(win::IsWindowVisible(latest));

    // Each alert message makes an alert of its own.
    win::SendMessageW(hwnd, WM_MRDK_SHOW_RIGHT_BOTTOM_ALERT, 0, 0);
    win::HWND first = win::FindWindowW(L"RightBottomAlert", nullptr);
    ASSERT_TRUE(first);
    EXPECT_EQ(win::GetWindowOwner(first), hwnd);
    win::SendMessageW(hwnd, WM_MRDK_SHOW_RIGHT_BOTTOM_ALERT, 0, 0);
    win::DestroyWindow(first);
    win::HWND second = win::FindWindowW(L"RightBottomAlert", nullptr);
    EXPECT_TRUE(second);
    EXPECT_NE(second, first);
}

// A section page that never comes is replaced by the error page under its
// address once the watchdog's limit has passed; a page that was sent on
// elsewhere and loaded there stays. The limit leaves a loaded machine time
// to load the page that does come.
TEST_F(MainFrameTest, AStalledSectionPageShowsTheErrorPageAndALoadedOneStays) {
    setenv("MIREL_PAGE_LOAD_TIMEOUT_MS", "4000", 1);
    watchdog_ = std::make_unique<PageLoadWatchdog>();
    MainFrameParts parts;
    parts.watchdog = watchdog_.get();
    frame_parts_ = parts;
    LayOutErrorPage();
    ASSERT_TRUE(service_.SetRule(
        R"({"path": "/html/ctbj/index.html", "stall": true, "stall_seconds": 60})"));
    ASSERT_TRUE(service_.SetRule(R"({"path": "/html/xfdq/index.html", "status": 302, )"
                                 R"("headers": {"Location": "/html/xt/index.html?moved=1"}})"));
    MainFrame* frame = Open();
    WebClient& client = *web_client_;

    ClickControl(frame, L"ctbj");
    ASSERT_TRUE(RunUntil([&] { return client.Sections().BrowserOf(kSectionCtbj) != nullptr; }));
    CefRefPtr<CefBrowser> ctbj = client.Sections().BrowserOf(kSectionCtbj);
    ASSERT_TRUE(RunUntil([&] { return cef_test::TitleOf(ctbj) == "页面暂时无法打开"; }, 15000))
        << "shows \"" << cef_test::TitleOf(ctbj) << "\"";
    EXPECT_EQ(ctbj->GetMainFrame()->GetURL().ToWString(), Url("/html/ctbj/index.html"));
    EXPECT_FALSE(client.Sections().IsLoaded(kSectionCtbj)) << "the section opens anew next time";
    EXPECT_NE(Log().find(win::WideToUtf16Le(L"加载URL：5超时！")), std::string::npos);

    ClickControl(frame, L"xfdjq");
    ASSERT_TRUE(RunUntil([&] { return client.Sections().BrowserOf(kSectionXfdjq) != nullptr; }));
    CefRefPtr<CefBrowser> xfdq = client.Sections().BrowserOf(kSectionXfdjq);
    ASSERT_TRUE(RunUntil([&] { return cef_test::TitleOf(xfdq) == "选题"; }));
    cef_test::RunFor(3000);
    EXPECT_EQ(cef_test::TitleOf(xfdq), "选题") << "a loaded page was replaced";
    EXPECT_EQ(Log().find(win::WideToUtf16Le(L"加载URL：6超时！")), std::string::npos);
}

// A page of the main browser that belongs to a section with a browser of
// its own goes there; the main browser keeps its page.
TEST_F(MainFrameTest, APersonalCentrePageAskedForInTheHomePageOpensInItsSection) {
    MainFrame* frame = Open();
    WebClient& client = *web_client_;
    frame->LoadHomePage();
    CefRefPtr<CefBrowser> main = client.GetBrowser();
    ASSERT_TRUE(RunUntil([&] { return !main->IsLoading(); }));
    const std::wstring home = main->GetMainFrame()->GetURL().ToWString();
    main->GetMainFrame()->ExecuteJavaScript(
        "location.href = '" + service_.BaseUrl() + "/html/grzx/index.html?flag=3';", "", 0);
    ASSERT_TRUE(RunUntil([&] { return client.Sections().BrowserOf(kSectionGrzx) != nullptr; }));
    CefRefPtr<CefBrowser> grzx = client.Sections().BrowserOf(kSectionGrzx);
    ASSERT_TRUE(RunUntil([&] {
        return !grzx->IsLoading() &&
               grzx->GetMainFrame()->GetURL().ToWString() == Url("/html/grzx/index.html?flag=3");
    }));
    EXPECT_EQ(frame->Navigator().CurrentTab(), kSectionGrzx);
    EXPECT_EQ(client.Sections().CurrentKind(), kSectionGrzx);
    EXPECT_EQ(client.Sections().PendingKind(), kPopupNone);
    EXPECT_TRUE(RunUntil([&] { return Visible(grzx) && !Visible(main); }));
    EXPECT_EQ(main->GetMainFrame()->GetURL().ToWString(), home);
}

std::string FakeUpdater() {
    return std::string(std::getenv("MIREL_TEST_SCRATCH")) + "/../fake_updater";
}

std::string ReadPid(const std::string& file) {
    std::string text = mirel::test::ReadFile(file);
    while (!text.empty() && (text.back() == '\n')) {
        text.pop_back();
    }
    return text;
}

TEST_F(MainFrameTest, TheUpdaterOfThisInstallationIsRestartedAndNoOtherIsTouched) {
    // The installation's updater, running from an earlier start, and a
    // program of the same name elsewhere.
    const std::string own = program_folder_ + "/Update";
    const std::string other_folder = home_.Root() + "/elsewhere";
    ASSERT_TRUE(win::CreateDirectoryTree(win::FromSystemPath(other_folder)));
    const std::string other = other_folder + "/Update";
    ASSERT_TRUE(win::CopyFile(win::FromSystemPath(FakeUpdater()), win::FromSystemPath(own), false));
    ASSERT_TRUE(
        win::CopyFile(win::FromSystemPath(FakeUpdater()), win::FromSystemPath(other), false));
    win::DWORD earlier = 0;
    win::DWORD stranger = 0;
    ASSERT_TRUE(win::StartProgram(win::FromSystemPath(own), {}, &earlier));
    ASSERT_TRUE(win::StartProgram(win::FromSystemPath(other), {}, &stranger));
    ASSERT_TRUE(RunUntil([&] { return !ReadPid(own + ".pid").empty(); }, 5000));
    ASSERT_TRUE(RunUntil([&] { return !ReadPid(other + ".pid").empty(); }, 5000));
    unlink((own + ".pid").c_str());

    Open();
    ASSERT_TRUE(RunUntil([&] { return !ReadPid(own + ".pid").empty(); }, 5000))
        << "the updater was not started";
    std::string started = ReadPid(own + ".pid");
    EXPECT_NE(started, std::to_string(earlier));
    EXPECT_TRUE(RunUntil([&] { return kill(static_cast<pid_t>(earlier), 0) != 0; }, 5000))
        << "the earlier updater still runs";
    EXPECT_EQ(kill(static_cast<pid_t>(stranger), 0), 0) << "a stranger's program was ended";
    kill(static_cast<pid_t>(stranger), SIGKILL);
    kill(static_cast<pid_t>(std::stoi(started)), SIGKILL);
}

// The window's start-up makes the tray icon, restarts the installation's
// updater and sets the microphone up before the window first shows, and
// before the loop runs: a close to the tray in the first moments leaves the
// icon that brings the window back.
TEST_F(MainFrameTest, TheTrayIconTheUpdaterAndTheMicrophoneComeBeforeTheWindowShows) {
    struct Tray : TrayIcon {
        void Update(win::HWND window) override {
            calls.push_back(win::IsWindowVisible(window) ? "Update shown" : "Update hidden");
        }
        void Remove(win::HWND) override { calls.push_back("Remove"); }
        std::vector<std::string> calls;
    } tray;
    struct Recorder : RecorderStandIn {
        void InitDevices(win::HWND window) override {
            calls.push_back(win::IsWindowVisible(window) ? "InitDevices shown"
                                                         : "InitDevices hidden");
        }
        std::vector<std::string> calls;
    } recorder;
    const std::string updater = program_folder_ + "/Update";
    ASSERT_TRUE(
        win::CopyFile(win::FromSystemPath(FakeUpdater()), win::FromSystemPath(updater), false));
    MainFrameParts parts;
    parts.tray = &tray;
    parts.recorder = &recorder;
    frame_parts_ = parts;

    auto* frame = new MainFrame(session_, user_settings_, frame_parts_);
    frame_alive_ = frame->Lifetime();
    main_window_ = frame->Create(nullptr, L"MirelDesk", win::WS_VISIBLE | win::WS_OVERLAPPEDWINDOW,
                                 0, 0, 0, 980, 640);
    ASSERT_TRUE(main_window_);
    EXPECT_EQ(tray.calls, std::vector<std::string>{"Update hidden"});
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"InitDevices hidden"});
    // Started already: no turn of the loop has run.
    EXPECT_TRUE(mirel::test::Poll([&] { return !ReadPid(updater + ".pid").empty(); }, 5000))
        << "the updater was not started";
    web_client_ = frame->GetWebClient();
    EXPECT_TRUE(RunUntil([this] { return web_client_ && web_client_->GetBrowser(); }));
    EXPECT_TRUE(RunUntil([this] { return web_client_->Sections().Browsers().count(2) == 1; }));
    const std::string started = ReadPid(updater + ".pid");
    if (!started.empty()) {
        kill(static_cast<pid_t>(std::stoi(started)), SIGKILL);
    }
    win::DestroyWindow(main_window_);
    EXPECT_EQ(tray.calls.back(), "Remove");
    EXPECT_EQ(recorder.calls.size(), 1u);
}

TEST_F(MainFrameTest, AMissingSkinLeavesAnEmptyWindowThatStillCloses) {
    DuiLib::CPaintManagerUI::SetResourcePath(win::FromSystemPath(home_.Root() + "/").c_str());
    auto* frame = new MainFrame(session_, user_settings_);
    const std::weak_ptr<const void> alive = frame->Lifetime();
    win::HWND hwnd = frame->Create(nullptr, L"MirelDesk",
                                   win::WS_VISIBLE | win::WS_OVERLAPPEDWINDOW, 0, 0, 0, 980, 640);
    ASSERT_TRUE(hwnd);
    EXPECT_FALSE(frame->GetWebClient()) << "no window start-up without a skin";
    win::PostMessageW(hwnd, win::WM_CLOSE, CloseParam(MainWindowClose::kExit), 0);
    win::UINT_PTR guard = win::SetTimer(
        nullptr, 0, 10000,
        [](win::HWND, win::UINT, win::UINT_PTR, win::DWORD) { win::QuitMessageLoop(99); });
    EXPECT_EQ(win::RunMessageLoop(), 0) << "with no browser the close ends the loop itself";
    win::KillTimer(nullptr, guard);
    // Start-up then destroys the window, as after any exit.
    win::DestroyWindow(hwnd);
    EXPECT_TRUE(alive.expired());
}

// The window reads its sections' settings when it is made: the tab-click
// interval, and the skip-home choice, with which the famous-teacher section
// opens past its home page.
TEST_F(MainFrameTest, TheSectionSettingsAreReadWhenTheWindowIsMade) {
    ASSERT_TRUE(win::CreateDirectoryTree(win::FromSystemPath(home_.ConfigHome() + "/Mirel")));
    mirel::test::WriteFile(home_.ConfigHome() + "/Mirel/config.ini",
                           "[ClickedTime]\nTime=7\n[SetSkipHomeUrl]\nMSCTHtml=1\n");
    MainFrame* frame = Open();
    EXPECT_EQ(frame->Navigator().TabClickInterval(), 7);
    EXPECT_TRUE(frame->Navigator().MsctSkipHome());
    CefRefPtr<CefBrowser> msct = web_client_->Sections().BrowserOf(kSectionMsct);
    ASSERT_TRUE(msct);
    EXPECT_TRUE(RunUntil([&] {
        return msct->GetMainFrame()->GetURL().ToWString().find(L"&msctSkipHome=1") !=
               std::wstring::npos;
    }));
}

TEST_F(MainFrameTest, TheSettingsAndFeedbackWindowsServeTheMainWindow) {
    // The user's settings say: hide to the tray.
    ASSERT_TRUE(win::CreateDirectoryTree(win::FromSystemPath(home_.ConfigHome() + "/Mirel")));
    mirel::test::WriteFile(home_.ConfigHome() + "/Mirel/config.ini",
                           "[FirstRun]\nFirstTime=1\n[CloseButtonSetting]\nType=1\n");
    mirel::test::WriteFile(program_folder_ + "/config/clientversion.ini",
                           "[version]\nversion=V2.3.4.5\n");
    MainFrame* frame = Open();
    MainSettingsWindow settings_window(user_settings_);
    MainWindowSettingsLink link(*frame,
                                [frame](unsigned char choice) { frame->SetCloseChoice(choice); });
    ASSERT_TRUE(settings_window.CreateSettingsWindow(frame->GetHWND(), &link));
    SettingsOprater* settings_object = settings_window.Window();
    ASSERT_NE(settings_object, nullptr);
    EXPECT_EQ(settings_object->GetClientVersion(), L"V2.3.4.5");
    win::HWND settings = settings_object->GetHWND();
    EXPECT_EQ(win::GetWindowOwner(settings), frame->GetHWND());
    EXPECT_FALSE(win::IsWindowVisible(settings)) << "shown by the tray menu only";
    EXPECT_EQ(settings_object->GetFolderText(), user_settings_.GetDownloadFolder());

    // The feedback button opens one feedback window, owned by the main
    // window and host of the feedback page's browser.
    auto click_feedback = [&] {
        DuiLib::RECT r = frame->GetPaintManager()->FindControl(L"fdbkbtn")->GetPos();
        win::LPARAM at = win::MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        win::SendMessageW(frame->GetHWND(), win::WM_MOUSEMOVE, 0, at);
        win::SendMessageW(frame->GetHWND(), win::WM_LBUTTONDOWN, win::MK_LBUTTON, at);
        win::SendMessageW(frame->GetHWND(), win::WM_LBUTTONUP, 0, at);
    };
    click_feedback();
    win::HWND feedback = MainFrameTestAccess::FeedbackHwnd(*frame);
    ASSERT_NE(feedback, nullptr);
    EXPECT_EQ(win::GetClassNameString(feedback), L"FeedbackWnd");
    EXPECT_EQ(win::GetWindowOwner(feedback), frame->GetHWND());
    EXPECT_EQ(web_client_->FeedbackWindow(), feedback);
    win::ShowWindow(feedback, win::SW_HIDE);
    click_feedback();
    EXPECT_EQ(MainFrameTestAccess::FeedbackHwnd(*frame), feedback) << "the open one is shown again";
    EXPECT_TRUE(win::IsWindowVisible(feedback));

    // Gone, it leaves nothing behind in the main window or the browser client.
    win::DestroyWindow(feedback);
    EXPECT_EQ(MainFrameTestAccess::FeedbackHwnd(*frame), nullptr);
    EXPECT_EQ(web_client_->FeedbackWindow(), nullptr);
}

}  // namespace
