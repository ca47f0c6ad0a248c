// The video pop-up in the real engine against the local test service: it
// opens on the service's video page and is reused (the same video is not
// loaded again), a resize moves its
// browser without loading the page again, each of its three ways of closing
// lets the window and the object go, and an address of another origin is
// never played. Its page's flowers and purchases reach the main browser's
// page, its resource downloads land through Grablet, and its pop-ups reach
// the desktop's opener only as web addresses.

#include <stdlib.h>
#include <sys/stat.h>
#include <functional>

#include "desk/browser/answer_client.h"
#include "desk/browser/tests/download_route_fixture.h"
#include "desk/transfer/download_list.h"
#include "desk/ui/program_icon.h"
#include "desk/ui/tests/window_driver.h"
#include "desk/video/play_video.h"
#include "desk/video/video_popup.h"
#include "platform/win/files.h"
#include "platform/win/ui/dialogs.h"
#include "platform/win/ui/window.h"

namespace web_client_test {
namespace {

using cef_test::RunUntil;
using mirel::test::PathExists;
using mirel::test::ReadFile;

constexpr char kVideoPage[] = "/html/video/play.html";

class VideoPopupTest : public DownloadRouteTest {
protected:
    void SetUp() override {
        DownloadRouteTest::SetUp();
        const std::string source = getenv("MIREL_SOURCE_DIR");
        DuiLib::CPaintManagerUI::SetResourcePath(
            win::FromSystemPath(source + "/skin/MirelDesk/").c_str());
        RegisterProgramIcons();
        main_page_ = OpenMain("/html/video/main.html");
        ASSERT_TRUE(main_page_);
    }
    void TearDown() override {
        popup_.CloseVideo();
        RunUntil([&] { return !popup_.Window(); });
        cef_test::RunFor(100);
        DownloadRouteTest::TearDown();
    }

    // The pop-up on the service's page; its window once the page has loaded.
    CPlayVideo* Play(const std::string& path, const std::wstring& title = L"勾股定理") {
        const size_t loads = service_.CountRequests(path);
        popup_.ShowVideoPopup(main_, client_.get(), title, WideUrl(path));
        EXPECT_TRUE(RunUntil([&] { return service_.CountRequests(path) == loads + 1; })) << path;
        CPlayVideo* window = popup_.Window();
        EXPECT_TRUE(window && RunUntil([&] {
                        CefRefPtr<CefBrowser> browser = window->Client()->GetBrowser();
                        return browser && !browser->IsLoading();
                    }));
        return window;
    }
    CefRefPtr<CefBrowser> VideoBrowser() {
        return popup_.Window() ? popup_.Window()->Client()->GetBrowser() : nullptr;
    }
    // Waits until the window is gone and nothing holds it any more.
    bool Closed(win::HWND hwnd) {
        return RunUntil([&] { return !win::IsWindow(hwnd); }) && !popup_.Window() &&
               popup_.VideoWindow() == nullptr;
    }

    Session session_;
    PlayVideoPopup popup_{session_};
    CefRefPtr<CefBrowser> main_page_;
};

// The client's answer to a page's pop-up, as the engine asks for it.
struct Popup {
    bool refused = false;
    CefWindowInfo info;
    CefRefPtr<CefClient> client;
};
Popup OpenPopup(CZNJFAnswerBroswerClient& client, CefRefPtr<CefBrowser> page,
                const std::string& target, bool user_action = false) {
    Popup popup;
    CefBrowserSettings settings;
    bool no_script_access = false;
    CefPopupFeatures features;
    features.userGesture = user_action;
    popup.refused = client.OnBeforePopup(page, page->GetMainFrame(), target, "", features,
                                         popup.info, popup.client, settings, &no_script_access);
    return popup;
}

// The address the browser shows, from its path on.
std::string Shown(CefRefPtr<CefBrowser> browser) {
    const std::string url = browser->GetMainFrame()->GetURL().ToString();
    const size_t authority = url.find("://");
    const size_t path = url.find('/', authority == std::string::npos ? 0 : authority + 3);
    return path == std::string::npos ? std::string() : url.substr(path);
}

win::RECT WindowRect(win::HWND hwnd) {
    win::RECT rect{};
    win::GetWindowRect(hwnd, &rect);
    return rect;
}

TEST_F(VideoPopupTest, OpensOnTheVideoIsReusedAndAResizeOnlyMovesTheBrowser) {
    CPlayVideo* window = Play(kVideoPage);
    ASSERT_TRUE(window);
    const win::HWND hwnd = window->GetHWND();
    EXPECT_EQ(popup_.VideoWindow(), hwnd);
    EXPECT_TRUE(win::IsWindowVisible(hwnd));
    wchar_t caption[64] = {};
    win::GetWindowTextW(hwnd, caption, 64);
    EXPECT_EQ(std::wstring(caption), L"勾股定理");
    // The program's icon, big and small.
    const win::LRESULT icon =
        reinterpret_cast<win::LRESULT>(DuiLib::LoadResourceIcon(kProgramIconSmall));
    ASSERT_NE(icon, 0);
    EXPECT_EQ(win::SendMessageW(hwnd, win::WM_GETICON, win::ICON_BIG, 0), icon);
    EXPECT_EQ(win::SendMessageW(hwnd, win::WM_GETICON, win::ICON_SMALL, 0), icon);
    CefRefPtr<CefBrowser> browser = VideoBrowser();
    ASSERT_TRUE(browser);
    EXPECT_EQ(Shown(browser), kVideoPage);
    EXPECT_EQ(win::GetParent(browser->GetHost()->GetWindowHandle()), hwnd);

    // Larger, then smaller: the browser fills the layout each time, and the
    // page is not asked for again.
    DuiLib::CControlUI* layout = window->GetPaintManager()->FindControl(L"hLayoutPupupMain");
    ASSERT_TRUE(layout);
    for (const win::SIZE& size : {win::SIZE{900, 700}, win::SIZE{500, 400}}) {
        win::MoveWindow(hwnd, 10, 10, size.cx, size.cy, TRUE);
        EXPECT_TRUE(RunUntil([&] {
            window_test::Settle(hwnd);
            const win::RECT placed = WindowRect(browser->GetHost()->GetWindowHandle());
            const DuiLib::RECT& want = layout->GetPos();
            return placed.right - placed.left == want.right - want.left &&
                   placed.bottom - placed.top == want.bottom - want.top &&
                   want.right - want.left > size.cx - 20;
        })) << size.cx;
    }
    cef_test::RunFor(300);
    EXPECT_EQ(service_.CountRequests(kVideoPage), 1u) << "a resize reloaded the video";

    // The video already playing, asked for again: it goes on, not loaded
    // again.
    popup_.ShowVideoPopup(main_, client_.get(), L"勾股定理", WideUrl(kVideoPage));
    cef_test::RunFor(500);
    EXPECT_EQ(popup_.Window(), window);
    EXPECT_EQ(service_.CountRequests(kVideoPage), 1u) << "the same video was loaded again";

    // Another video while it is open: the same window and browser play it.
    const std::string second = std::string(kVideoPage) + "?id=2";
    EXPECT_EQ(Play(second, L"第二课"), window);
    EXPECT_EQ(VideoBrowser()->GetIdentifier(), browser->GetIdentifier());
    EXPECT_EQ(Shown(browser), second);
    win::GetWindowTextW(hwnd, caption, 64);
    EXPECT_EQ(std::wstring(caption), L"第二课");
}

// The close button, the title bar's close, CloseVideo and the session's
// sign-out each
// close the window, leave no video window on show and free the object; the next video
// makes a new window.
TEST_F(VideoPopupTest, EachWayOfClosingLetsTheWindowGo) {
    const struct {
        const char* how;
        std::function<void(CPlayVideo&)> close;
    } kWays[] = {
        {"close button",
         [](CPlayVideo& window) {
             window_test::ClickControl(window.GetHWND(),
                                       window.GetPaintManager()->FindControl(L"closebtn"));
         }},
        {"title bar",
         [](CPlayVideo& window) {
             win::SendMessageW(window.GetHWND(), win::WM_SYSCOMMAND, win::SC_CLOSE, 0);
         }},
        {"CloseVideo", [this](CPlayVideo&) { popup_.CloseVideo(); }},
        {"the session's sign-out", [this](CPlayVideo&) { session_.SignOut(); }},
    };
    for (const auto& way : kWays) {
        SCOPED_TRACE(way.how);
        CPlayVideo* window = Play(kVideoPage);
        ASSERT_TRUE(window);
        const win::HWND hwnd = window->GetHWND();
        CefRefPtr<CZNJFAnswerBroswerClient> client = window->Client();
        way.close(*window);
        EXPECT_TRUE(Closed(hwnd));
        EXPECT_TRUE(RunUntil([&] { return client->BrowserCount() == 0; }));
        EXPECT_FALSE(client->GetBrowser());
    }
}

// Only the service's own origin is played: another origin, a file, a
// script, or an address that merely carries the service's root is refused
// and opens no window; an open window keeps its video.
TEST_F(VideoPopupTest, AnAddressOfAnotherOriginIsNeverPlayed) {
    mirel::test::TestService other;
    ASSERT_TRUE(other.Running());
    const std::wstring foreign[] = {
        win::FromSystemPath(other.BaseUrl() + kVideoPage),
        L"file:///etc/passwd",
        L"javascript:alert(1)",
        win::FromSystemPath(other.BaseUrl() + "/?u=" + Url(kVideoPage)),
        win::FromSystemPath("http://" + service_.Host() + ".example.net" + kVideoPage),
    };
    for (const std::wstring& url : foreign) {
        popup_.ShowVideoPopup(main_, client_.get(), L"外", url);
        EXPECT_FALSE(popup_.Window());
        EXPECT_EQ(popup_.VideoWindow(), nullptr);
    }
    CPlayVideo* window = Play(kVideoPage);
    ASSERT_TRUE(window);
    popup_.ShowVideoPopup(main_, client_.get(), L"外", foreign[0]);
    cef_test::RunFor(300);
    EXPECT_EQ(popup_.Window(), window);
    EXPECT_EQ(Shown(VideoBrowser()), kVideoPage);
    EXPECT_EQ(other.CountRequests("/"), 0u);
}

// "flowerVideo" and "buyVideo" close the pop-up and reach the main
// browser's page functions with the page's texts.
TEST_F(VideoPopupTest, FlowersAndPurchasesCloseThePopupAndReachTheMainPage) {
    struct Case {
        const char* script;  // run in the pop-up's page
        const char* report;  // what the main page reports to the service
    } cases[] = {
        {"flower('3 朵');", "/report/giveFlower?3%20%E6%9C%B5"},
        {"buy('7', 'a&b', '');", "/report/buyVideo?7&a%26b&"},
        // Null, a number where a text belongs and a value more than the
        // message reads: the texts read as empty, the purchase goes through.
        {"app.sendMessage('buyVideo', ['8', null, 5, 'more']);", "/report/buyVideo?8&&"},
    };
    for (const Case& c : cases) {
        CPlayVideo* window = Play(kVideoPage);
        ASSERT_TRUE(window);
        win::HWND hwnd = window->GetHWND();
        Run(VideoBrowser(), c.script);
        EXPECT_TRUE(Closed(hwnd)) << c.script;
        EXPECT_TRUE(RunUntil([&] { return service_.CountRequests(c.report) == 1; })) << c.script;
    }
}

// A resource the video page links to lands through Grablet byte for byte,
// with the Save dialog over the pop-up; "downloadObject" goes the main
// client's way; another site's file is not downloaded.
TEST_F(VideoPopupTest, AResourceOfTheVideoPageLandsThroughGrablet) {
    CPlayVideo* window = Play(kVideoPage);
    ASSERT_TRUE(window);
    CefRefPtr<CefBrowser> page = VideoBrowser();

    std::string notes = ServeAttachment("/source/video/notes.pdf", "notes.pdf", 11);
    AnswerWhenShown(folder_ + "笔记.pdf", false);
    RunAsClicked(page, "document.getElementById('resource').click();");
    EXPECT_TRUE(Landed(folder_ + "笔记.pdf", notes));
    EXPECT_NE(win::GetLastDialog().text.find(L"笔记.pdf"), std::string::npos);
    EXPECT_EQ(win::GetLastDialog().owner, window->GetHWND());
    EXPECT_TRUE(RunUntil([&] { return Told("1") == 1; }));
    cef_test::RunFor(300);
    EXPECT_EQ(Told("0"), 0u) << "a download that started is not reported cancelled";
    EXPECT_FALSE(PathExists(folder_ + "notes.pdf"));

    std::string slides = ServeAttachment("/source/video/slides.mr", "slides.mr", 12);
    AnswerWhenShown(folder_ + "课件.mr", false);
    RunAsClicked(page, "download(location.origin + '/source/video/slides.mr', '课件.mr');");
    EXPECT_TRUE(Landed(folder_ + "课件.mr", slides));
    EXPECT_EQ(win::GetLastDialog().owner, window->GetHWND());

    mirel::test::TestService other;
    ASSERT_TRUE(other.Running());
    ASSERT_TRUE(
        other.SetRule("{\"path\": \"/source/file.mr\", \"body\": \"foreign\", \"headers\": "
                      "{\"Content-Disposition\": \"attachment; filename=\\\"file.mr\\\"\"}}"));
    const size_t tasks = list_.Count();
    page->GetHost()->StartDownload(other.BaseUrl() + "/source/file.mr");
    EXPECT_TRUE(RunUntil([&] { return Told("0") == 1; }));
    EXPECT_EQ(list_.Count(), tasks);
}

// A page-chosen pop-up reaches the desktop's opener only as an http or
// https address, as its one argument; a file, a share, a script or another
// protocol's address goes nowhere, and never becomes a browser. A
// provider's sign-in page becomes an invisible child of the pop-up.
TEST_F(VideoPopupTest, PopupsLeaveOnlyAsWebAddresses) {
    // A fake desktop opener first on PATH that writes its arguments.
    const std::string bin = home_.Tmp() + "/bin";
    const std::string log = home_.Tmp() + "/opener.log";
    mkdir(bin.c_str(), 0755);
    mirel::test::WriteFile(bin + "/xdg-open",
                           "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' "
                           "\"$a\"; done >> '" +
                               log + "'\n");
    chmod((bin + "/xdg-open").c_str(), 0755);
    const std::string path = getenv("PATH");
    setenv("PATH", (bin + ":" + path).c_str(), 1);
    setenv("MIREL_QQ_OAUTH_HOST", service_.Host().c_str(), 1);

    CPlayVideo* window = Play(kVideoPage);
    ASSERT_TRUE(window);
    CefRefPtr<CZNJFAnswerBroswerClient> client = window->Client();
    CefRefPtr<CefBrowser> page = VideoBrowser();
    for (const char* target : {"file:///etc/passwd", "file://server/share/a.exe",
                               "mirel-custom:payload", "smb://server/share", "javascript:1"}) {
        SCOPED_TRACE(target);
        Run(page, std::string("window.open('") + target + "');");
        EXPECT_TRUE(OpenPopup(*client, page, target).refused);
    }
    Run(page, "window.open('https://example.org/a?b=1&c=%20d');");
    EXPECT_TRUE(RunUntil([&] { return PathExists(log); }));
    cef_test::RunFor(500);
    EXPECT_EQ(ReadFile(log), "https://example.org/a?b=1&c=%20d\n");
    EXPECT_EQ(client->BrowserCount(), 1);

    // The QQ sign-in page (the provider's host as set), on the user's
    // action: an invisible 1 x 1 child of the pop-up with this client,
    // opened in the engine too. A page's asking on its own opens nothing.
    const std::string qq = "https://" + service_.Host() + "/oauth2.0/authorize?client_id=1";
    EXPECT_TRUE(OpenPopup(*client, page, qq).refused);
    const Popup sign_in = OpenPopup(*client, page, qq, true);
    EXPECT_FALSE(sign_in.refused);
    EXPECT_EQ(sign_in.info.parent_window, window->GetHWND());
    EXPECT_NE(sign_in.info.style & static_cast<unsigned>(win::WS_CHILD), 0u);
    EXPECT_EQ(sign_in.info.width, 1);
    EXPECT_EQ(sign_in.info.height, 1);
    EXPECT_EQ(sign_in.client.get(), client.get());
    Run(page, "window.open('" + qq + "');");
    EXPECT_TRUE(RunUntil([&] { return client->BrowserCount() == 2; }));
    EXPECT_EQ(ReadFile(log), "https://example.org/a?b=1&c=%20d\n");
    unsetenv("MIREL_QQ_OAUTH_HOST");
    setenv("PATH", path.c_str(), 1);
}

TEST(IsNotOAuthUrlTest, ComparesParsedSchemeHostAndPath) {
    setenv("MIREL_WEIBO_OAUTH_HOST", "api.weibo.com", 1);
    setenv("MIREL_QQ_OAUTH_HOST", "graph.qq.com", 1);
    const struct {
        const wchar_t* url;
        bool not_oauth;
    } kCases[] = {
        {L"https://api.weibo.com/oauth2/authorize?client_id=1", false},
        {L"https://API.Weibo.com:443/oauth2/authorize", false},
        {L"https://graph.qq.com/oauth2.0/authorize?response_type=token", false},
        {L"http://api.weibo.com/oauth2/authorize", true},
        {L"https://api.weibo.com.evil.test/oauth2/authorize", true},
        {L"https://evil.test/?next=https://api.weibo.com/oauth2/authorize", true},
        {L"https://evil.test/https://graph.qq.com/oauth2.0/authorize", true},
        {L"https://graph.qq.com/oauth2.0/me", true},
        {L"https://api.weibo.com/oauth2.0/authorize", true},
        {L"https://graph.qq.com/oauth2.0/authorize2", true},
        {L"https://api.weibo.com:8443/oauth2/authorize", true},
        {L"https://api.weibo.com/2/users/show.json", true},
        {L"file:///oauth2/authorize", true},
        {L"", true},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(IsNotOAuthUrl(c.url), c.not_oauth) << win::ToSystemPath(c.url);
    }
    unsetenv("MIREL_WEIBO_OAUTH_HOST");
    unsetenv("MIREL_QQ_OAUTH_HOST");
}

}  // namespace
}  // namespace web_client_test
