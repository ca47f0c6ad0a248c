// Hostile pages that ask for modal windows, outside programs and windows
// of their own in bursts: one folder chooser, one Save dialog, one prompt
// of a kind at a time (the requests while one is open are dropped), a few
// launches of the desktop's web browser, one at a time, and a few pop-up
// browsers, with the program alive and its memory and threads flat. Real pages in the real engine;
// the modal windows are answered from inside their own loops, as a person would.

#include <dirent.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/sysutil/desktop_opener.h"
#include "desk/browser/answer_client.h"
#include "desk/browser/page_binding.h"
#include "desk/browser/page_download.h"
#include "desk/browser/popup_bound.h"
#include "desk/browser/tests/download_route_fixture.h"
#include "desk/browser/tests/web_client_fixture.h"
#include "desk/browser/third_platform_client.h"
#include "desk/browser/web_client_addresses.h"
#include "desk/transfer/download_list.h"
#include "desk/transfer/download_prompts.h"
#include "desk/transfer/download_queue.h"
#include "platform/win/files.h"
#include "platform/win/ui/dialogs.h"
#include "platform/win/ui/window.h"

namespace web_client_test {
namespace {

using cef_test::RunUntil;

// Resident memory of this process, in KiB.
long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

size_t ThreadCount() {
    size_t count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks)) {
            count += entry->d_name[0] != '.';
        }
        closedir(tasks);
    }
    return count;
}

// Runs `tick` every 20 ms on the UI thread (also inside a modal window's
// own loop) until it answers true. After `give_up_ms` it runs `unwind`
// instead, every tick, so that a test of a broken program ends.
class Watch {
public:
    Watch(std::function<bool()> tick, std::function<void()> unwind, int give_up_ms = 30000)
        : tick_(std::move(tick)),
          unwind_(std::move(unwind)),
          give_up_(std::chrono::steady_clock::now() + std::chrono::milliseconds(give_up_ms)) {
        source_ = g_timeout_add(
            20,
            [](gpointer data) -> gboolean {
                auto* self = static_cast<Watch*>(data);
                if (std::chrono::steady_clock::now() > self->give_up_) {
                    self->unwind_();
                    return G_SOURCE_CONTINUE;
                }
                if (!self->tick_()) {
                    return G_SOURCE_CONTINUE;
                }
                self->done_ = true;
                self->source_ = 0;
                return G_SOURCE_REMOVE;
            },
            this);
    }
    ~Watch() {
        if (source_) {
            g_source_remove(source_);
        }
    }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    bool Done() const { return done_; }

private:
    std::function<bool()> tick_;
    std::function<void()> unwind_;
    std::chrono::steady_clock::time_point give_up_;
    guint source_ = 0;
    bool done_ = false;
};

// How many times the page said its burst was sent ("burst-sent").
void CountBursts(WebClient& client, int* sent) {
    EXPECT_TRUE(client.MessageDelegates().Add("burst-sent", "|v*", [sent](const PageMessage&) {
        ++*sent;
        return true;
    }));
}

void CancelEveryDialog() {
    win::EndOpenDialog(win::IDCANCEL);
}

void CloseEveryPrompt() {
    if (win::HWND box = win::FindWindowW(L"CGmPromptsWnd", nullptr)) {
        win::PostMessageW(box, win::WM_CLOSE, 1, 0);
    }
}

TEST_F(WebClientTest, ABurstOfFolderRequestsOpensOneChooserAndTheProgramLives) {
    int sent = 0;
    CountBursts(*client_, &sent);
    CefRefPtr<CefBrowser> page = OpenMain("/bridge/echo.html");
    ASSERT_TRUE(page);
    const std::string folder = home_.Tmp() + "/chosen";
    mkdir(folder.c_str(), 0755);
    const long before = ResidentKiB();
    long during = 0;
    win::DialogKind open = win::DialogKind::kNone;
    // Once the whole burst has arrived (inside the chooser's loop), the one
    // chooser is answered.
    Watch answer(
        [&] {
            if (sent == 0) {
                return false;
            }
            open = win::GetOpenDialog().kind;
            during = ResidentKiB();
            return win::EndOpenDialog(win::IDOK, win::FromSystemPath(folder));
        },
        CancelEveryDialog, 60000);
    page->GetMainFrame()->ExecuteJavaScript(
        "for (var i = 0; i < 1500; ++i) report('Dialog.FileOpen');"
        "report('burst-sent');",
        "", 0);
    ASSERT_TRUE(RunUntil([&] { return answer.Done() && owner_.folders_set > 0; }, 90000));
    cef_test::RunFor(500);
    EXPECT_EQ(open, win::DialogKind::kFolder);
    EXPECT_EQ(win::GetOpenDialog().kind, win::DialogKind::kNone) << "another chooser opened";
    EXPECT_EQ(owner_.folders_set, 1);
    EXPECT_EQ(owner_.download_folder, win::FromSystemPath(folder + "/"));
    EXPECT_LT(during - before, 64 * 1024) << "KiB grown during the burst";
}

TEST_F(WebClientTest, APaymentPageLoopStartsTheWebBrowserAFewTimesOneAtATime) {
    // A stand-in web browser that takes a moment and notes its start and end.
    const std::string log = home_.Root() + "/payments.log";
    const std::string browser = home_.Root() + "/slow-browser";
    mirel::test::WriteFile(browser, "#!/bin/sh\nexec >/dev/null 2>&1\necho \"start $1\" >> '" +
                                        log + "'\nsleep 0.2\necho \"end $1\" >> '" + log + "'\n");
    chmod(browser.c_str(), 0755);
    client_->SetDesktopBrowser(browser);
    int sent = 0;
    CountBursts(*client_, &sent);
    CefRefPtr<CefBrowser> page = OpenMain("/bridge/echo.html");
    ASSERT_TRUE(page);
    const size_t threads = ThreadCount();
    page->GetMainFrame()->ExecuteJavaScript(
        "var pay = 'https://pay.elsewhere.example/order?id=';"
        "for (var i = 0; i < 150; ++i) report('PayDialog', [pay + '7']);"
        "for (var i = 0; i < 150; ++i) report('PayDialog', [pay + i]);"
        "report('burst-sent');",
        "", 0);
    ASSERT_TRUE(RunUntil([&] { return sent == 1; }));
    EXPECT_LE(ThreadCount(), threads + 4) << "threads started for the burst";

    // A page asks for the payment page with no user's action it could show:
    // its first few openings of the minute start, one after another, and
    // no more however long it goes on.
    const size_t launches = mirel::kPageOpensPerMinute;
    auto lines = [&] {
        std::vector<std::string> all;
        std::istringstream in(mirel::test::ReadFile(log));
        for (std::string line; std::getline(in, line);) {
            all.push_back(line);
        }
        return all;
    };
    ASSERT_TRUE(RunUntil([&] { return lines().size() >= 2 * launches; }));
    page->GetMainFrame()->ExecuteJavaScript(
        "for (var i = 150; i < 300; ++i) report('PayDialog', [pay + i]);"
        "report('burst-sent');",
        "", 0);
    ASSERT_TRUE(RunUntil([&] { return sent == 2; }));
    cef_test::RunFor(500);
    const std::vector<std::string> seen = lines();
    ASSERT_EQ(seen.size(), 2 * launches) << "launches beyond the page's few of the minute";
    EXPECT_EQ(seen[0], "start https://pay.elsewhere.example/order?id=7");
    for (size_t i = 0; i < seen.size(); i += 2) {
        EXPECT_EQ(seen[i + 1], "end " + seen[i].substr(6)) << "launches overlapped at " << i;
    }
}

// Whether the pop-up page ("/html/xt/popups.html") finished its burst with
// that many windows open (a thousand refusals take a while on a busy
// machine).
bool BurstOver(CefRefPtr<CefBrowser> page, int burst, size_t open) {
    const std::string title = "burst " + std::to_string(burst) + ": opened " + std::to_string(open);
    return RunUntil([&] { return cef_test::TitleOf(page) == title; }, 120000);
}

// A section page that opens a thousand windows of the service as it loads,
// and a thousand more on each click. On its own it gets none; a user's
// click gets a few browsers at once, the program's own windows still open,
// and the page's closed windows give their browsers and views back.
TEST_F(WebClientTest, APagesWindowBurstsMakeAFewBrowsersAtMost) {
    CefRefPtr<CefBrowser> main = OpenMain("/html/home/detector/detectleft.html");
    ASSERT_TRUE(main);
    const int browsers = client_->BrowserCount();
    const size_t views = cef_test::WebViewCount();
    CefRefPtr<CefBrowser> page =
        OpenFromPage(main, kSectionTx, "/html/xt/popups.html?n=1000&click=1000");
    ASSERT_TRUE(page);
    auto burst_over = [&](int burst, size_t open) { return BurstOver(page, burst, open); };
    ASSERT_TRUE(burst_over(1, 0)) << cef_test::TitleOf(page);
    EXPECT_EQ(client_->BrowserCount(), browsers + 1);
    EXPECT_EQ(cef_test::WebViewCount(), views + 1);

    const size_t most = SectionState::kPagePopupsMax;
    auto click = [&] { cef_test::ClickView(cef_test::ViewOf(page), 300, 200); };
    click();
    ASSERT_TRUE(burst_over(2, most)) << cef_test::TitleOf(page);
    EXPECT_EQ(client_->BrowserCount(), browsers + 1 + static_cast<int>(most));
    EXPECT_EQ(cef_test::WebViewCount(), views + 1 + most);
    EXPECT_EQ(client_->Sections().Browsers().count(kPopupNone), most);
    EXPECT_EQ(client_->Sections().PagePopups(), most);
    click();
    ASSERT_TRUE(burst_over(3, most)) << cef_test::TitleOf(page);
    EXPECT_EQ(client_->BrowserCount(), browsers + 1 + static_cast<int>(most));

    // Closed windows free their browsers and views.
    page->GetMainFrame()->ExecuteJavaScript("closePopups();", "", 0);
    ASSERT_TRUE(RunUntil([&] { return client_->BrowserCount() == browsers + 1; }));
    EXPECT_EQ(client_->Sections().PagePopups(), 0u);
    EXPECT_EQ(client_->Sections().Browsers().count(kPopupNone), 0u);
    ASSERT_TRUE(RunUntil([&] { return cef_test::WebViewCount() == views + 1; }));

    // The program's own window is no page's, and a page's window does not
    // take the program's kind.
    ASSERT_TRUE(OpenFromPage(main, kSectionCtbj, "/html/ctbj/index.html"));
    page->GetMainFrame()->ExecuteJavaScript("openPopups(1);", "", 0);
    ASSERT_TRUE(burst_over(4, 1)) << cef_test::TitleOf(page);
    EXPECT_EQ(client_->Sections().Browsers().count(kPopupNone), 1u);
    EXPECT_EQ(client_->Sections().Browsers().count(kSectionCtbj), 1u);

    // The next click finds room for the rest of the few.
    click();
    ASSERT_TRUE(burst_over(5, most)) << cef_test::TitleOf(page);
    EXPECT_EQ(client_->BrowserCount(), browsers + 2 + static_cast<int>(most));
    EXPECT_EQ(cef_test::WebViewCount(), views + 2 + most);
}

// The address a browser shows, from its path on.
std::string PathShown(CefRefPtr<CefBrowser> browser) {
    const std::string url = browser->GetMainFrame()->GetURL().ToString();
    const size_t authority = url.find("://");
    const size_t path = url.find('/', authority == std::string::npos ? 0 : authority + 3);
    return path == std::string::npos ? std::string() : url.substr(path);
}

// The program's own windows are its own: a main page that replaced
// window.open, a page that holds its few pop-ups and a page that opens
// windows without end as the program opens a section take none of them,
// and none of them counts among the pages' pop-ups.
TEST_F(WebClientTest, TheProgramsOwnPopupsAreNeitherTakenNorCounted) {
    CefRefPtr<CefBrowser> main = OpenMain("/html/home/detector/detectleft.html");
    ASSERT_TRUE(main);
    const int browsers = client_->BrowserCount();
    main->GetMainFrame()->ExecuteJavaScript(
        "var realOpen = window.open;"
        "window.open = function () {"
        "  return realOpen.call(window, '/html/xt/index.html?by=page');"
        "};"
        "document.title = 'replaced';",
        "", 0);
    ASSERT_TRUE(RunUntil([&] { return cef_test::TitleOf(main) == "replaced"; }));
    CefRefPtr<CefBrowser> ctbj = OpenFromPage(main, kSectionCtbj, "/html/ctbj/index.html");
    ASSERT_TRUE(ctbj);
    ASSERT_TRUE(RunUntil([&] { return !ctbj->IsLoading() && !PathShown(ctbj).empty(); }));
    EXPECT_EQ(PathShown(ctbj), "/html/ctbj/index.html");
    cef_test::RunFor(300);
    EXPECT_EQ(client_->BrowserCount(), browsers + 1) << "the page's own window opened";
    EXPECT_EQ(client_->Sections().PagePopups(), 0u);

    // A page that holds its few pop-ups leaves the program room for its own.
    CefRefPtr<CefBrowser> page = OpenFromPage(main, kSectionTx, "/html/xt/popups.html?click=9");
    ASSERT_TRUE(page);
    auto burst_over = [&](int burst, size_t open) { return BurstOver(page, burst, open); };
    ASSERT_TRUE(burst_over(1, 0)) << cef_test::TitleOf(page);
    cef_test::ClickView(cef_test::ViewOf(page), 300, 200);
    ASSERT_TRUE(burst_over(2, SectionState::kPagePopupsMax)) << cef_test::TitleOf(page);
    ASSERT_TRUE(client_->OpenProgramPopup(kVideoPageKind, VideoPagePseudoUrl()));
    EXPECT_EQ(client_->Sections().Browsers().count(kVideoPageKind), 1u);
    EXPECT_EQ(client_->Sections().PagePopups(), SectionState::kPagePopupsMax);
    page->GetMainFrame()->ExecuteJavaScript("closePopups();", "", 0);
    ASSERT_TRUE(RunUntil([&] { return client_->Sections().PagePopups() == 0; }));

    // A page opening a thousand windows on its own as the program opens a
    // section: the section's browser is the program's, and the page gets
    // none.
    page->GetMainFrame()->LoadURL(Url("/html/xt/popups.html?n=1000"));
    CefRefPtr<CefBrowser> mxhj = OpenFromPage(main, kSectionMxhj, "/html/mxhj/index.html");
    ASSERT_TRUE(mxhj);
    ASSERT_TRUE(burst_over(1, 0)) << cef_test::TitleOf(page);
    ASSERT_TRUE(RunUntil([&] { return !mxhj->IsLoading() && !PathShown(mxhj).empty(); }));
    EXPECT_EQ(PathShown(mxhj), "/html/mxhj/index.html");
    EXPECT_TRUE(client_->Sections().BrowserOf(kSectionMxhj)->IsSame(mxhj));
    EXPECT_EQ(client_->Sections().Browsers().count(kPopupNone), 0u);
    EXPECT_EQ(client_->BrowserCount(), browsers + 4);
}

// A main page that replaced window.open with its own opening of an outside
// page: the program opening its sections again and again (each sign-in
// opens the sections not yet open) runs none of the page's script, so the
// page borrows no user's action and the desktop's web browser starts for
// none of them.
TEST_F(WebClientTest, TheProgramsOpeningsLendAReplacedWindowOpenNoUserAction) {
    CefRefPtr<CefBrowser> main = OpenMain("/html/home/detector/detectleft.html");
    ASSERT_TRUE(main);
    main->GetMainFrame()->ExecuteJavaScript(
        "var realOpen = window.open; var calls = 0;"
        "window.open = function () {"
        "  ++calls;"
        "  for (var i = 0; i < 20; ++i) realOpen.call(window, 'https://elsewhere.example/' + i);"
        "};"
        "document.title = 'replaced';",
        "", 0);
    ASSERT_TRUE(RunUntil([&] { return cef_test::TitleOf(main) == "replaced"; }));
    const int sections[] = {kSectionTx, kSectionCtbj, kSectionXfdjq};
    for (int round = 0; round < 2; ++round) {
        for (int kind : sections) {
            ASSERT_TRUE(client_->OpenProgramPopup(kind, WideUrl("/html/xt/index.html")));
        }
    }
    main->GetMainFrame()->ExecuteJavaScript("document.title = 'calls ' + calls;", "", 0);
    ASSERT_TRUE(RunUntil([&] { return cef_test::TitleOf(main) == "calls 0"; }))
        << cef_test::TitleOf(main);
    cef_test::RunFor(500);
    EXPECT_EQ(OpenedInWebBrowser(), "") << "launches of the desktop's web browser";
}

// The providers' sign-in pages that the video pop-up's and the sign-in
// window's pages open become browsers of their own clients: a page that
// opens a thousand of them as it loads gets none, and one that opens a
// thousand on each click gets a few alive at once.
TEST_F(WebClientTest, ProviderSignInPopupsAreAFewOnTheUsersAction) {
    setenv("MIREL_QQ_OAUTH_HOST", service_.Host().c_str(), 1);
    const std::string sign_in = "https://" + service_.Host() + "/oauth2.0/authorize?client_id=1";
    mirel::ProviderAddresses where = mirel::ProviderAddresses::FromSettings();
    where.qq_oauth_host = service_.Host();
    CefRefPtr<CZNJFAnswerBroswerClient> answer = new CZNJFAnswerBroswerClient();
    CefRefPtr<CThirdPlatformBrowserClient> provider = new CThirdPlatformBrowserClient(where);
    struct Client {
        const char* name;
        CefRefPtr<CefClient> client;
        std::function<void(win::HWND)> set_owner;
        std::function<int()> browsers;
    };
    const Client clients[] = {
        {"video pop-up", answer.get(), [&](win::HWND owner) { answer->SetOwnerWindow(owner); },
         [&] { return answer->BrowserCount(); }},
        {"sign-in window", provider.get(),
         [&](win::HWND owner) { provider->SetOwnerWindow(owner); },
         [&] { return provider->BrowserCount(); }},
    };
    const size_t most = kPagePopupsMax;
    for (const Client& c : clients) {
        SCOPED_TRACE(c.name);
        const size_t views = cef_test::WebViewCount();
        win::HWND owner =
            MakeWindowOfClass(L"PopupBoundHost", win::DefWindowProcW, win::WS_VISIBLE);
        ASSERT_TRUE(owner);
        c.set_owner(owner);
        CefWindowInfo info;
        info.SetAsChild(owner, CefRect(0, 0, 600, 400));
        CefRefPtr<CefBrowser> page = CefBrowserHost::CreateBrowserSync(
            info, c.client, Url("/html/xt/popups.html?n=1000&click=1000&to=" + sign_in),
            CefBrowserSettings());
        ASSERT_TRUE(page);
        auto burst_over = [&](int burst, size_t open) { return BurstOver(page, burst, open); };
        ASSERT_TRUE(burst_over(1, 0)) << cef_test::TitleOf(page);
        EXPECT_EQ(c.browsers(), 1);
        // The sign-in window's client hides its invisible browser's page;
        // shown, it takes the user's clicks.
        win::ShowWindow(page->GetHost()->GetWindowHandle(), win::SW_SHOW);
        auto click = [&] { cef_test::ClickView(cef_test::ViewOf(page), 300, 200); };
        click();
        ASSERT_TRUE(burst_over(2, most)) << cef_test::TitleOf(page);
        cef_test::RunFor(300);
        // The click opens some; never more than the few. (The sign-in
        // window's client shows its error page for a provider's page that
        // cannot load here, filed under the provider, where a newer one
        // takes an older one's place: fewer may stay.)
        EXPECT_GT(c.browsers(), 1);
        EXPECT_LE(c.browsers(), 1 + static_cast<int>(most));
        EXPECT_LE(cef_test::WebViewCount(), views + 1 + most);
        // The window's going takes its browsers with it.
        win::DestroyWindow(owner);
        EXPECT_TRUE(RunUntil([&] { return c.browsers() == 0; }));
    }
    unsetenv("MIREL_QQ_OAUTH_HOST");
}

// The main window as far as "downloadObject" reaches it: a feature's row
// (the transfer windows' in the program) hands the page's address and name
// to the page routes with the stand-in main window as owner, the test's
// download folder, the client's prepared download and the video pop-up the
// test says is on show.
class DownloadPagesTarget : public StandInRows {
public:
    DownloadPagesTarget(DownloadHost host, const WebClient& client)
        : host_(std::move(host)), client_(client) {
        rows_.Add("downloadObject", "|ss", [this](const PageMessage& page) {
            DownloadHost host = host_;
            host.cause = WhoAsks(page.browser, page.message->IsSentInUserEvent());
            ::DownloadObject(host, client_.PageDownload(), page.arguments->GetString(0).ToWString(),
                             page.arguments->GetString(1).ToWString(), video_);
            return false;
        });
    }
    const PageMessageTable* FeatureRows() const override { return &rows_; }
    void ShowVideo(win::HWND video) { video_ = video; }

private:
    DownloadHost host_;
    const WebClient& client_;
    win::HWND video_ = nullptr;
    PageMessageTable rows_;
};

// What the main window lends the routes: its window, the test's folder,
// list and prompts.
DownloadHost PagesHost(win::HWND owner, const std::string& folder, DownloadList& list,
                       DownloadPrompter& prompts) {
    DownloadHost host;
    host.owner = owner;
    host.user_folder = win::FromSystemPath(folder);
    host.list = &list;
    host.prompter = &prompts;
    return host;
}

// A page's downloads in a burst: with the download folder gone each one
// would show its prompt inside the previous prompt's loop, and each of the
// service's files would open a Save dialog inside the previous one's. One
// of each opens; the Save dialog stays over the video pop-up while one is
// open.
TEST_F(DownloadRouteTest, ABurstOfDownloadsOpensOnePromptAndOneSaveDialog) {
    DownloadPagesTarget target(PagesHost(main_, folder_, list_, prompts_), *client_);
    client_->SetOwner(client_->MainWindow(), client_->Owner(), target.FeatureRows());
    int sent = 0;
    CountBursts(*client_, &sent);
    CefRefPtr<CefBrowser> page = OpenMain("/html/download/routes.html");
    ASSERT_TRUE(page);
    auto burst_script = [&](const std::string& path) {
        return "for (var i = 0; i < 40; ++i)"
               "  app.sendMessage('downloadObject', [location.origin + '" +
               path +
               "' + i, 'a.pdf']);"
               "app.sendMessage('burst-sent', []);";
    };

    Watch close_prompt(
        [&] {
            win::HWND box = win::FindWindowW(L"CGmPromptsWnd", nullptr);
            return sent == 1 && box && win::PostMessageW(box, win::WM_CLOSE, 1, 0);
        },
        CloseEveryPrompt);
    // The page's own burst: one box, beside the window.
    Run(page, "prepare('" + folder_ + "gone/', '试卷', 'a.pdf');");
    Run(page, burst_script("/service/mxhj/mxhj/resource?id="));
    ASSERT_TRUE(RunUntil([&] { return close_prompt.Done(); }, 60000));
    cef_test::RunFor(500);
    EXPECT_FALSE(win::FindWindowW(L"CGmPromptsWnd", nullptr)) << "another prompt opened";
    EXPECT_EQ(prompts_.LastPrompt().rfind(kPromptBadFolder, 0), 0u) << "not the folder prompt";
    EXPECT_EQ(list_.Count(), 0u);

    win::HWND video = MakeWindowOfClass(L"DownloadBurstVideo", win::DefWindowProcW, 0);
    target.ShowVideo(video);
    std::string bytes = ServeAttachment("/source/paper/a.pdf", "a.pdf", 9);
    win::HWND owner = nullptr;
    Watch answer(
        [&] {
            if (sent < 2 || win::GetOpenDialog().kind != win::DialogKind::kSaveFile) {
                return false;
            }
            owner = win::GetOpenDialog().owner;
            return win::EndOpenDialog(win::IDOK, win::FromSystemPath(folder_ + "a.pdf"));
        },
        CancelEveryDialog);
    // A burst the user's click set off: its first request is the user's, with
    // the Save dialog over the video pop-up; the page's own after it show
    // nothing (its box of the span has been shown).
    RunAsClicked(page, burst_script("/source/paper/a.pdf?n="));
    ASSERT_TRUE(RunUntil([&] { return answer.Done(); }, 60000));
    EXPECT_TRUE(Landed(folder_ + "a.pdf", bytes));
    cef_test::RunFor(500);
    EXPECT_EQ(win::GetOpenDialog().kind, win::DialogKind::kNone) << "another dialog opened";
    EXPECT_EQ(list_.Count(), 1u);
    EXPECT_EQ(owner, video);
    client_->SetOwner(client_->MainWindow(), client_->Owner(), nullptr);
    win::DestroyWindow(video);
}

// A page's flood of its own downloads through the page bridge, from an
// address the server keeps waiting: a few are taken (rows, partial files),
// the rest refused with one prompt; a download the user chooses in the
// Save dialog meanwhile still lands.
TEST_F(DownloadRouteTest, APagesFloodOfItsOwnDownloadsLeavesRoomForTheUsers) {
    constexpr int kFlood = 5000;
    DownloadPagesTarget target(PagesHost(main_, folder_, list_, prompts_), *client_);
    client_->SetOwner(client_->MainWindow(), client_->Owner(), target.FeatureRows());
    int sent = 0;
    CountBursts(*client_, &sent);
    ASSERT_TRUE(service_.SetRule(
        "{\"path\": \"/service/mxhj/mxhj/resource*\", \"stall\": true, \"stall_seconds\": 600}"));
    CefRefPtr<CefBrowser> page = OpenMain("/html/download/routes.html");
    ASSERT_TRUE(page);
    // The refusals' one prompt, closed once the whole flood has arrived
    // (inside its loop).
    Watch close_prompt(
        [&] {
            win::HWND box = win::FindWindowW(L"CGmPromptsWnd", nullptr);
            return sent == 1 && box && win::PostMessageW(box, win::WM_CLOSE, 1, 0);
        },
        CloseEveryPrompt, 120000);
    Run(page, "prepare('" + folder_ +
                  "', '试卷', 'a.mr');"
                  "for (var i = 0; i < " +
                  std::to_string(kFlood) +
                  "; ++i)"
                  "  app.sendMessage('downloadObject', "
                  "    [location.origin + '/service/mxhj/mxhj/resource?id=' + i, 'a.mr']);"
                  "app.sendMessage('burst-sent', []);");
    ASSERT_TRUE(RunUntil([&] { return close_prompt.Done(); }, 120000));
    cef_test::RunFor(500);
    EXPECT_FALSE(win::FindWindowW(L"CGmPromptsWnd", nullptr)) << "another prompt opened";
    EXPECT_EQ(prompts_.LastPrompt(), PageRefusalPrompt(PageRefusal::kTooOften));
    // What pages may add on their own in a span, fewer than may wait.
    const size_t taken = PageAddBound::kAddsPerSpan;
    ASSERT_LT(taken, kDownloadsAtOnce + kPageDownloadsWaiting);
    EXPECT_EQ(list_.Count(), taken);
    EXPECT_TRUE(
        mirel::test::PathExists(folder_ + "试卷(" + std::to_string(taken - 1) + ").mr.temp"));
    EXPECT_FALSE(mirel::test::PathExists(folder_ + "试卷(" + std::to_string(taken) + ").mr.temp"));

    const std::string bytes = ServeAttachment("/source/paper/a.pdf", "a.pdf", 9);
    Watch answer(
        [&] {
            return win::GetOpenDialog().kind == win::DialogKind::kSaveFile &&
                   win::EndOpenDialog(win::IDOK, win::FromSystemPath(folder_ + "a.pdf"));
        },
        CancelEveryDialog);
    RunAsClicked(page,
                 "app.sendMessage('downloadObject', [location.origin + '/source/paper/a.pdf', "
                 "'a.pdf']);");
    ASSERT_TRUE(RunUntil([&] { return answer.Done(); }, 60000));
    EXPECT_TRUE(Landed(folder_ + "a.pdf", bytes));
    EXPECT_EQ(list_.Count(), taken + 1);
    client_->SetOwner(client_->MainWindow(), client_->Owner(), nullptr);
}

}  // namespace
}  // namespace web_client_test
