// MirelDesk as users run it: the real program from the product folder, on
// the display, against the local test service.

#include <fcntl.h>
#include <gio/gdesktopappinfo.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "desk/core/posted/mrdk_messages.h"
#include "desk/program/start_gate.h"
#include "desk/program/tests/desk_program.h"
#include "platform/glib/gobject_ptr.h"
#include "platform/win/codepage.h"
#include "platform/win/files.h"
#include "platform/win/profile.h"
#include "platform/win/ui/remote.h"
#include "platform/win/ui/window.h"
#include "tests/support/child_process.h"
#include "tests/support/poll.h"
#include "tests/support/test_home.h"
#include "tests/support/test_service.h"

namespace {

using desk_test::DeskProgram;
using desk_test::StartOptions;

constexpr char kHome[] = "/html/home/detector/detectleft.html?subject=YW&flag=2";
constexpr char kMsctHome[] = "/html/msct/index.html?currentEdu=2";

// The sections' tabs, in the strip's order.
enum Tab { kSy, kTx, kMsct, kMxhj, kZnjf, kCtbj, kXfdjq, kGrzx };

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string other = desk_test::AnotherMirelDeskRuns();
        ASSERT_TRUE(other.empty()) << other;
        ASSERT_TRUE(service_.Running());
    }

    std::unique_ptr<DeskProgram> Start(const StartOptions& options = {}) {
        return std::make_unique<DeskProgram>(service_.BaseUrl(), options);
    }

    // Starts the program and waits until it shows its window and its first
    // pages: the home page in the main browser, then the famous-teacher
    // section that a start without a session opens.
    std::unique_ptr<DeskProgram> StartReady(const StartOptions& options = {}) {
        size_t homes = desk_test::CountLoaded(service_, kHome);
        size_t msct = desk_test::CountLoaded(service_, kMsctHome);
        auto program = Start(options);
        EXPECT_TRUE(program->WaitForMainWindow()) << "no main window";
        EXPECT_TRUE(desk_test::WaitForPageLoaded(service_, kHome, homes + 1));
        EXPECT_TRUE(desk_test::WaitForPageLoaded(service_, kMsctHome, msct + 1));
        return program;
    }

    void ClickTab(DeskProgram& program, Tab tab) {
        win::POINT centre = desk_test::TabCentre(tab);
        program.Click(centre.x, centre.y);
    }

    // Closes the program as the tray menu's "exit" does and checks that it
    // and all its processes end.
    void Exit(DeskProgram& program) {
        std::vector<pid_t> tree = program.ProcessTree();
        EXPECT_GE(tree.size(), 2u) << "the engine's processes run below the program";
        win::HWND hwnd = program.WaitForMainWindow(5000);
        ASSERT_TRUE(hwnd);
        win::PostMessageW(hwnd, win::WM_CLOSE, CloseParam(MainWindowClose::kExit), 0);
        EXPECT_EQ(program.WaitForExit(30000), 0);
        for (int i = 0; i < 100; ++i) {
            if (std::none_of(tree.begin(), tree.end(), desk_test::ProcessAlive)) {
                break;
            }
            desk_test::Sleep(100);
        }
        for (pid_t pid : tree) {
            EXPECT_FALSE(desk_test::ProcessAlive(pid)) << "process " << pid << " outlived the exit";
        }
    }

    std::string DataHome() const { return home_.DataHome(); }

    mirel::test::TestHome home_;
    mirel::test::TestService service_;
};

TEST_F(ProgramTest, ShowsTheMainWindowAndEachSectionTabLoadsItsPage) {
    auto program = StartReady();
    win::HWND hwnd = program->WaitForMainWindow();
    ASSERT_TRUE(hwnd);
    EXPECT_EQ(win::GetWindowTextString(hwnd), L"MirelDesk");
    win::RECT rect;
    ASSERT_TRUE(win::GetWindowRect(hwnd, &rect));
    EXPECT_EQ(rect.right - rect.left, 980);
    EXPECT_EQ(rect.bottom - rect.top, 640);

    struct TabPage {
        Tab tab;
        const char* page;
    };
    const TabPage tabs[] = {
        {kTx, "/html/xt/index.html"},
        {kCtbj, "/html/ctbj/index.html"},
        {kXfdjq, "/html/xfdq/index.html"},
        {kGrzx, "/html/grzx/index.html?currentEdu=2"},
    };
    for (const TabPage& t : tabs) {
        ClickTab(*program, t.tab);
        EXPECT_TRUE(desk_test::WaitForPageLoaded(service_, t.page)) << t.page;
    }
    // Back to a section that is loaded already: shown again, not reloaded.
    ClickTab(*program, kTx);
    ClickTab(*program, kMsct);
    desk_test::Sleep(1500);
    EXPECT_EQ(desk_test::CountLoaded(service_, "/html/xt/index.html"), 1u);
    EXPECT_EQ(desk_test::CountLoaded(service_, kMsctHome), 1u);

    // The home tab: the first click goes back to the main browser's page,
    // a second one (past the repeated-click guard) reloads it.
    ClickTab(*program, kSy);
    desk_test::Sleep(2100);
    ClickTab(*program, kSy);
    EXPECT_TRUE(desk_test::WaitForPageLoaded(service_, kHome, 2));

    // The native sections load no page and leave the program as it was;
    // the famous-school page asks the service for its list and pictures.
    // (A home list's photo still on its way from the start may land here.)
    // The reloaded home page's own requests (its style sheet may follow the
    // script that marks it loaded) end before the count is taken.
    size_t requests = desk_test::RequestedPaths(service_).size();
    for (int quiet = 0; quiet < 20; ++quiet) {
        desk_test::Sleep(500);
        const size_t now = desk_test::RequestedPaths(service_).size();
        if (now == requests) {
            break;
        }
        requests = now;
    }
    ClickTab(*program, kMxhj);
    ClickTab(*program, kZnjf);
    desk_test::Sleep(500);
    const std::vector<std::string> paths = desk_test::RequestedPaths(service_);
    for (size_t i = requests; i < paths.size(); ++i) {
        EXPECT_TRUE(paths[i].rfind("/service/mxhj/nmxhj/schoolPage?", 0) == 0 ||
                    paths[i].rfind("/famous_school/pictures/", 0) == 0 ||
                    paths[i].rfind("/home_lists/photos/", 0) == 0)
            << paths[i];
    }
    EXPECT_TRUE(program->Running());

    // Each section had a browser of its own: every page loaded exactly once.
    for (const TabPage& t : tabs) {
        EXPECT_EQ(desk_test::CountLoaded(service_, t.page), 1u) << t.page;
    }
    Exit(*program);
}

// A top-level window of the program by its class, once it exists.
win::HWND WaitForWindowOf(DeskProgram& program, const wchar_t* window_class) {
    for (int i = 0; i < 100; ++i) {
        if (win::HWND hwnd = program.WindowOfClass(window_class)) {
            return hwnd;
        }
        desk_test::Sleep(100);
    }
    return nullptr;
}

TEST_F(ProgramTest, TheSettingsAndFeedbackWindowsAreWhereTheMainWindowExpectsThem) {
    auto program = StartReady();
    // The settings window is made at start, hidden until the tray shows it;
    // the first start is counted in the user's own settings file.
    win::HWND settings = WaitForWindowOf(*program, L"MRDKsettingsWnd");
    ASSERT_TRUE(settings);
    EXPECT_FALSE(win::IsWindowVisible(settings));
    EXPECT_EQ(win::GetWindowTextString(settings), L"设置中心");
    EXPECT_NE(mirel::test::ReadFile(home_.ConfigHome() + "/Mirel/config.ini").find("FirstTime=1"),
              std::string::npos);
    // The caption's feedback button (the first of its four buttons, 42
    // pixels each, at the window's right edge) opens the feedback window.
    program->Click(980 - 168 + 21, 20);
    win::HWND feedback = WaitForWindowOf(*program, L"FeedbackWnd");
    ASSERT_TRUE(feedback);
    EXPECT_TRUE(win::IsWindowVisible(feedback));
    Exit(*program);
}

TEST_F(ProgramTest, ExitEndsEveryProcessAndKeepsTheCookieStoreInPlace) {
    // The home page sets a lasting cookie, as the service's pages do.
    ASSERT_TRUE(service_.SetRule(
        R"({"path": "/html/home/detector/detectleft.html", "file": "html/home/detector/detectleft.html",)"
        R"( "headers": {"Content-Type": "text/html; charset=utf-8",)"
        R"( "Set-Cookie": "mirelKept=1; Path=/; Max-Age=86400"}})"));
    auto program = StartReady();
    Exit(*program);
    // The store is the file the cache cleaning keeps: "Cookies" in the
    // browser folder.
    std::string main = DataHome() + "/Mirel/main";
    EXPECT_NE(mirel::test::ReadFile(main + "/Cookies").find("mirelKept"), std::string::npos);
    EXPECT_TRUE(mirel::test::PathExists(main + "/data"));
    EXPECT_TRUE(mirel::test::PathExists(main + "/Runlog"));
}

// The user's settings file in UTF-8, with a long comment an older editor
// wrote in GBK: a run keeps the download folder and every line byte for
// byte.
TEST_F(ProgramTest, ASettingsFileWithAGbkCommentKeepsItsFolderAndItsLines) {
    const std::string folder = home_.Root() + "/home/\xE4\xB8\x8B\xE8\xBD\xBD/";
    std::filesystem::create_directories(folder);
    std::wstring comment;
    while (comment.size() < 80) {
        comment += L"这是旧编辑器写下的注释，";
    }
    comment.resize(80);
    const std::string lines[] = {
        "; " + win::WideToMultiByte(win::CodePage::Ansi, comment),
        "[FirstRun]",
        "FirstTime=1",
        "[DownLoadSettings]",
        "DefaultFolder=" + folder,
    };
    std::string original;
    for (const std::string& line : lines) {
        original += line + "\n";
    }
    const std::string config = home_.ConfigHome() + "/Mirel/config.ini";
    std::filesystem::create_directories(home_.ConfigHome() + "/Mirel");
    mirel::test::WriteFile(config, original);

    auto program = StartReady();
    Exit(*program);
    const std::string written = mirel::test::ReadFile(config);
    // Nothing was changed, so nothing is written: the user's lines stay as
    // they were (a save keeps them byte for byte: user_settings_test).
    EXPECT_EQ(written, original) << "a run that changes no setting writes none";
    std::string::size_type at = 0;
    for (const std::string& line : lines) {
        at = written.find(line + "\n", at);
        EXPECT_NE(at, std::string::npos) << line;
    }
    EXPECT_EQ(win::GetPrivateProfileString(L"DownLoadSettings", L"DefaultFolder", L"",
                                           win::FromSystemPath(config)),
              win::FromSystemPath(folder));
}

// Runs killed while they wrote a store or the settings left temporary files
// beside them: the next start removes those, and nothing of a live process.
// The download folder is the user's: nothing goes there, whether a record
// names it or not, empty or not.
TEST_F(ProgramTest, LeftoversOfKilledRunsGoAtTheNextStart) {
    const pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    ASSERT_GT(child, 0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const std::string stale = ".~mirel." + std::to_string(child) + ".1";
    const std::string live = ".~mirel." + std::to_string(getpid()) + ".2";
    const std::string data = DataHome() + "/Mirel";
    const std::string folders[] = {data + "/config", data + "/Temp", data + "/main/userinfo/Temp",
                                   home_.ConfigHome() + "/Mirel"};
    for (const std::string& folder : folders) {
        std::filesystem::create_directories(folder);
        mirel::test::WriteFile(folder + "/" + stale, "a store half written");
        mirel::test::WriteFile(folder + "/" + live, "a store being written");
    }
    const std::string downloads = home_.Root() + "/downloads/";
    std::filesystem::create_directories(downloads);
    mirel::test::WriteFile(data + "/config/DownLoad.xml",
                           "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<下载文件信息>"
                           "<文件信息 文件名=\"保留\" 文件路径=\"保留\" 后缀名=\"保留\" />"
                           "<文件信息 文件名=\"a.pdf\" 文件路径=\"" +
                               downloads +
                               "\" 后缀名=\".pdf\" 进度=\"40\" 状态=\"2\" 时间=\"t \" "
                               "大小=\"10\" URL=\"http://127.0.0.1/a.pdf\" /></下载文件信息>\n");
    mirel::test::WriteFile(downloads + "a.pdf.temp", "");
    mirel::test::WriteFile(downloads + "orphan.pdf.temp", "");
    mirel::test::WriteFile(downloads + "big.pdf.temp", "bytes");

    auto program = StartReady();
    EXPECT_TRUE(mirel::test::Poll(
        [&] {
            return std::none_of(std::begin(folders), std::end(folders),
                                [&](const std::string& folder) {
                                    return mirel::test::PathExists(folder + "/" + stale);
                                });
        },
        30000));
    Exit(*program);
    for (const std::string& folder : folders) {
        EXPECT_FALSE(mirel::test::PathExists(folder + "/" + stale)) << folder;
        EXPECT_TRUE(mirel::test::PathExists(folder + "/" + live)) << folder;
    }
    EXPECT_TRUE(mirel::test::PathExists(downloads + "orphan.pdf.temp"));
    EXPECT_TRUE(mirel::test::PathExists(downloads + "a.pdf.temp"));
    EXPECT_EQ(mirel::test::ReadFile(downloads + "big.pdf.temp"), "bytes");
}

// A refused start hands over to the running window and ends at once.
void ExpectRefusedWithHandOver(mirel::test::TestService& service, win::HWND running,
                               const StartOptions& options) {
    win::ShowWindow(running, win::SW_HIDE);
    ASSERT_TRUE(desk_test::WaitForPageLoaded(service, kHome));
    DeskProgram second(service.BaseUrl(), options);
    EXPECT_EQ(second.WaitForExit(20000), 0);
    bool visible = false;
    for (int i = 0; i < 100 && !visible; ++i) {
        visible = win::IsWindowVisible(running);
        desk_test::Sleep(50);
    }
    EXPECT_TRUE(visible) << "the running window was not restored";
}

TEST_F(ProgramTest, StartGateWhileAnInstanceRuns) {
    auto first = StartReady();
    win::HWND running = first->WaitForMainWindow();
    ASSERT_TRUE(running);

    // Refused, each restoring the hidden window of the running instance.
    ExpectRefusedWithHandOver(service_, running, StartOptions{{}, true, {}});
    ExpectRefusedWithHandOver(service_, running, StartOptions{{"-mropen"}, false, {}});
    ExpectRefusedWithHandOver(service_, running, StartOptions{{"updatecomplated"}, true, {}});
    // Only the first argument counts.
    ExpectRefusedWithHandOver(service_, running, StartOptions{{"-mropen", "x"}, false, {}});

    // A visible window is left as it is by a refused start.
    DeskProgram again(service_.BaseUrl(), StartOptions{{}, true, {}});
    EXPECT_EQ(again.WaitForExit(20000), 0);
    EXPECT_TRUE(win::IsWindowVisible(running));

    // Started by another program, a further full instance runs beside it.
    size_t homes = desk_test::CountLoaded(service_, kHome);
    DeskProgram further(service_.BaseUrl());
    EXPECT_TRUE(desk_test::WaitForPageLoaded(service_, kHome, homes + 1));
    EXPECT_TRUE(further.Running());
    EXPECT_TRUE(first->Running());
    Exit(further);
    Exit(*first);
}

// This test program run again in a child process, only the given cases; the
// exit status, and what it printed into `output`. -1 when it did not end
// within the limit (it is then ended).
int RunTheseTests(const std::string& filter, std::string* output, int limit_ms) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        return -1;
    }
    const pid_t child = mirel::test::SpawnChild(
        {std::filesystem::read_symlink("/proc/self/exe").string(), "--gtest_filter=" + filter},
        [&](posix_spawn_file_actions_t* actions) {
            posix_spawn_file_actions_adddup2(actions, out[1], STDOUT_FILENO);
            posix_spawn_file_actions_adddup2(actions, out[1], STDERR_FILENO);
        });
    close(out[1]);
    if (child <= 0) {
        close(out[0]);
        return -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
    auto left_ms = [&] {
        return static_cast<int>(std::max<std::chrono::milliseconds::rep>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(
                   deadline - std::chrono::steady_clock::now())
                   .count()));
    };
    char buffer[4096];
    pollfd readable{out[0], POLLIN, 0};
    while (poll(&readable, 1, left_ms()) > 0) {
        const ssize_t got = read(out[0], buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        output->append(buffer, static_cast<size_t>(got));
    }
    close(out[0]);
    int status = 0;
    if (!mirel::test::Poll([&] { return waitpid(child, &status, WNOHANG) == child; }, left_ms())) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// With another MirelDesk of the user running, the gate's tests stop before
// any start and say why, instead of waiting out every time-out.
TEST_F(ProgramTest, AnotherMirelDeskOfTheUserStopsTheTestsAtOnceWithTheReason) {
    auto other = Start();
    ASSERT_TRUE(other->WaitForMainWindow());
    const pid_t pid = other->ProgramPid();
    std::string output;
    const int status = RunTheseTests("ProgramTest.StartGateAlone", &output, 60000);
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(output.find("another MirelDesk of this user runs, which the start gate counts: "
                          "process " +
                          std::to_string(pid) + " ("),
              std::string::npos)
        << output;
    EXPECT_EQ(output.find("no main window"), std::string::npos) << "the test started anyway";
    EXPECT_TRUE(other->Running());
    Exit(*other);
}

TEST_F(ProgramTest, StartGateAlone) {
    // "updatecomplated" is refused even with nothing running.
    DeskProgram update(service_.BaseUrl(), StartOptions{{"updatecomplated"}, false, {}});
    EXPECT_EQ(update.WaitForExit(20000), 0);

    // From the shell and with "-mropen", a first instance starts.
    auto shell = StartReady(StartOptions{{}, true, {}});
    Exit(*shell);
    auto open = StartReady(StartOptions{{"-mropen"}, false, {}});
    Exit(*open);
}

// The menu entry as the install step writes it, for the program of the
// product folder; its path.
std::string WriteMenuEntry(const std::string& folder) {
    const char* product = std::getenv("MIREL_PRODUCT_DIR");
    const std::string program =
        std::filesystem::absolute(std::string(product ? product : ".") + "/MirelDesk").string();
    std::string entry = mirel::test::ReadFile(MIREL_DESK_ENTRY_TEMPLATE);
    const std::string field = "@MIREL_EXEC@";
    entry.replace(entry.find(field), field.size(), "\"" + program + "\"");
    const std::string path = folder + "/mirel-desk.desktop";
    mirel::test::WriteFile(path, entry);
    return path;
}

// Starts the entry as the desktop's menu does (GLib's desktop-entry
// loader); the started process, 0 when none started.
pid_t LaunchMenuEntry(const std::string& entry, const std::string& service_root) {
    using AppInfoPtr = glib::GObjectPtr<GDesktopAppInfo>;
    using ContextPtr = glib::GObjectPtr<GAppLaunchContext>;
    const AppInfoPtr info = AppInfoPtr::Adopt(g_desktop_app_info_new_from_filename(entry.c_str()));
    if (!info) {
        ADD_FAILURE() << "GLib does not read " << entry;
        return 0;
    }
    const ContextPtr context = ContextPtr::Adopt(g_app_launch_context_new());
    g_app_launch_context_setenv(context.get(), "MIREL_SERVICE_ROOT", service_root.c_str());
    pid_t pid = 0;
    GError* error = nullptr;
    const bool launched = g_desktop_app_info_launch_uris_as_manager(
        info.get(), nullptr, context.get(), G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr,
        [](GDesktopAppInfo*, GPid started, gpointer out) { *static_cast<pid_t*>(out) = started; },
        &pid, &error);
    EXPECT_TRUE(launched) << (error ? error->message : "");
    if (error) {
        g_error_free(error);
    }
    return launched ? pid : 0;
}

// Ends a launched process that the test left running, and reaps it.
struct LaunchedProcess {
    pid_t pid = 0;
    ~LaunchedProcess() {
        if (pid > 0) {
            for (pid_t member : desk_test::ProcessTreeOf(pid)) {
                kill(member, SIGKILL);
            }
            waitpid(pid, nullptr, 0);
        }
    }
    int WaitForExit(int timeout_ms) {
        int status = 0;
        if (!mirel::test::Poll([&] { return waitpid(pid, &status, WNOHANG) == pid; }, timeout_ms)) {
            return -1;
        }
        pid = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
};

// A second start from the menu brings back the running window: no second
// window, no second tray icon, no second user of the browser data.
TEST_F(ProgramTest, ASecondStartFromTheMenuEntryBringsBackTheRunningWindow) {
    const std::string entry = WriteMenuEntry(home_.Root());
    size_t homes = desk_test::CountLoaded(service_, kHome);
    LaunchedProcess first{LaunchMenuEntry(entry, service_.BaseUrl())};
    ASSERT_GT(first.pid, 0);
    win::HWND running = nullptr;
    ASSERT_TRUE(mirel::test::Poll(
        [&] { return (running = desk_test::MainWindowOf(first.pid)) != nullptr; }, 30000));
    ASSERT_TRUE(desk_test::WaitForPageLoaded(service_, kHome, homes + 1));
    win::ShowWindow(running, win::SW_HIDE);

    LaunchedProcess second{LaunchMenuEntry(entry, service_.BaseUrl())};
    ASSERT_GT(second.pid, 0);
    EXPECT_EQ(second.WaitForExit(20000), 0) << "the second start did not end";
    EXPECT_TRUE(mirel::test::Poll([&] { return win::IsWindowVisible(running); }, 5000))
        << "the running window was not brought back";
    EXPECT_EQ(RunningInstances().size(), 1u);
    EXPECT_EQ(desk_test::CountLoaded(service_, kHome), homes + 1) << "a second window loaded";

    win::PostMessageW(running, win::WM_CLOSE, CloseParam(MainWindowClose::kExit), 0);
    EXPECT_EQ(first.WaitForExit(30000), 0);
}

TEST_F(ProgramTest, TwoInstancesShareTheUsersBrowserDataSafely) {
    auto first = StartReady();
    size_t homes = desk_test::CountLoaded(service_, kHome);
    auto second = Start();
    ASSERT_TRUE(desk_test::WaitForPageLoaded(service_, kHome, homes + 1));

    // The first keeps the folder's website data; the second one of its own
    // in the temporary folder, and both the one cookie store.
    std::vector<std::string> own;
    for (int i = 0; i < 50 && own.empty(); ++i) {
        desk_test::Sleep(100);
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(home_.Tmp(), ignored)) {
            if (entry.path().filename().string().rfind("mirel-browser-", 0) == 0) {
                own.push_back(entry.path().string());
            }
        }
    }
    ASSERT_EQ(own.size(), 1u);
    EXPECT_TRUE(mirel::test::PathExists(own[0] + "/data"));
    EXPECT_TRUE(mirel::test::PathExists(DataHome() + "/Mirel/main/data"));
    EXPECT_TRUE(mirel::test::PathExists(DataHome() + "/Mirel/main/Cookies"));

    // Both work: each opens a section of its own.
    Exit(*second);
    EXPECT_FALSE(mirel::test::PathExists(own[0])) << "the second run's own data stays behind";
    desk_test::Sleep(300);
    ClickTab(*first, kTx);
    EXPECT_TRUE(desk_test::WaitForPageLoaded(service_, "/html/xt/index.html"));
    Exit(*first);
}

// The stalled section is given up after the watchdog's limit (shortened
// here), which the log tells; the other sections work meanwhile. The limit
// runs from the program's ask, before the section's browser exists: on a
// loaded machine a second and a half could pass before the request, and the
// error page would then take its place unasked.
TEST_F(ProgramTest, APageThatNeverLoadsLeavesTheOtherSectionsWorking) {
    const std::string stalled = "/html/msct/index.html";
    ASSERT_TRUE(service_.SetRule(R"({"path": ")" + stalled +
                                 R"(", "stall": true,)"
                                 R"( "stall_seconds": 60})"));
    StartOptions options;
    options.environment = {"MIREL_PAGE_LOAD_TIMEOUT_MS=6000"};
    auto program = Start(options);
    ASSERT_TRUE(program->WaitForMainWindow());
    ASSERT_TRUE(mirel::test::Poll([&] { return service_.CountRequests(stalled) > 0; }, 30000))
        << "the famous-teacher section was never asked for; pages asked for: "
        << testing::PrintToString(desk_test::RequestedPaths(service_));
    ClickTab(*program, kTx);
    EXPECT_TRUE(desk_test::WaitForPageLoaded(service_, "/html/xt/index.html"))
        << "the question tab did not load; pages asked for: "
        << testing::PrintToString(desk_test::RequestedPaths(service_));
    const std::string timed_out = win::WideToUtf16Le(L"加载URL：2超时！");
    const std::string log_path = DataHome() + "/Mirel/crashdump/MRlog/MirelDesk.log";
    EXPECT_TRUE(mirel::test::Poll(
        [&] { return mirel::test::ReadFile(log_path).find(timed_out) != std::string::npos; },
        15000))
        << "the stalled famous-teacher page was not given up; the log (UTF-16LE) holds "
        << mirel::test::ReadFile(log_path).size() << " bytes";
    Exit(*program);
}

// Signed out, the home lists load, the famous-teacher section opens and the
// sign-in window shows with the main window, none of them after the home
// page: the service answers it a second late, and they come before it, in
// the order of the service's requests (the page has come once its script
// is asked for).
TEST_F(ProgramTest, SignedOutTheSignInWindowTheListsAndTheFamousTeacherSectionComeWithTheWindow) {
    ASSERT_TRUE(service_.SetRule(R"({"path": "/html/home/detector/detectleft.html*", "delay": 1,)"
                                 R"( "file": "html/home/detector/detectleft.html"})"));
    auto program = Start();
    ASSERT_TRUE(program->WaitForMainWindow());
    EXPECT_TRUE(WaitForWindowOf(*program, L"CLoginWnd")) << "no sign-in window";
    EXPECT_EQ(desk_test::CountLoaded(service_, kHome), 0u)
        << "the sign-in window came after the home page";
    EXPECT_TRUE(desk_test::WaitForPageLoaded(service_, kHome));
    EXPECT_TRUE(desk_test::WaitForPageLoaded(service_, kMsctHome));
    const std::vector<std::string> paths = desk_test::RequestedPaths(service_);
    const auto first = [&paths](const std::string& prefix) {
        return std::find_if(paths.begin(), paths.end(),
                            [&](const std::string& path) { return path.rfind(prefix, 0) == 0; }) -
               paths.begin();
    };
    const auto first_script = first("/html/js/section.js");
    EXPECT_LT(first("/service/msct/home/qTeacherList"), first_script)
        << testing::PrintToString(paths);
    EXPECT_LT(first("/html/msct/index.html"), first_script) << testing::PrintToString(paths);
    Exit(*program);
}

constexpr char kVersionFile[] = "/source/upgrade/client/clientversion.ini";

// The product folder's version file, set for one test (the cache version of
// the last cleaning v1.0.0.2) and put back as it was after it.
class ProductVersionFile {
public:
    ProductVersionFile() : saved_(mirel::test::ReadFile(path_)) {
        mirel::test::WriteFile(path_, "[version]\r\nversion=V1.0.0.1\r\nversion1=v1.0.0.2\r\n");
    }
    ~ProductVersionFile() { mirel::test::WriteFile(path_, saved_); }
    ProductVersionFile(const ProductVersionFile&) = delete;
    ProductVersionFile& operator=(const ProductVersionFile&) = delete;

    std::string CacheVersion() const {
        return win::WideToMultiByte(
            win::CodePage::Utf8,
            win::GetPrivateProfileString(L"version", L"version1", nullptr,
                                         win::MultiByteToWide(win::CodePage::Utf8, path_)));
    }

private:
    static std::string Folder() {
        const char* product = std::getenv("MIREL_PRODUCT_DIR");
        return product ? product : ".";
    }
    const std::string path_ = Folder() + "/config/clientversion.ini";
    const std::string saved_;
};

// When the start has a reason to clean the browser folder, the window comes
// with the folder cleaned: a raised cache version that takes a second to
// come, and a version file the service never sends (until well after the
// window), which counts as a failed fetch once the fetch's few seconds are
// over: the background job asks for the file's size (and, told none,
// fetches nothing).
TEST_F(ProgramTest, TheStartCleansTheBrowserFolderBeforeTheWindowWhenItHasAReason) {
    const std::string body = R"("body": "[cachedel]\r\nversion=v1.0.0.7\r\n")";
    struct Case {
        const char* name;
        std::string rule;
        const char* recorded;  // version1 once the window is up
        size_t requests;       // of the version file, the background job's size request included
    };
    const Case cases[] = {
        {"a raised cache version answered in 1 s", R"("delay": 1, )" + body, "v1.0.0.7", 1},
        {"a silent version file", R"("stall": true, "stall_seconds": 120, )" + body, "v1.0.0.2", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(service_.Reset());
        std::filesystem::remove_all(DataHome() + "/Mirel");
        const std::string main = DataHome() + "/Mirel/main";
        std::filesystem::create_directories(main + "/Cache");
        mirel::test::WriteFile(main + "/Cache/left_by_the_last_run", "x");
        mirel::test::WriteFile(main + "/Cookies", "x");
        ASSERT_TRUE(service_.SetRule(R"({"path": ")" + std::string(kVersionFile) + R"(", )" +
                                     c.rule + "}"));
        ProductVersionFile versions;
        auto program = Start();
        // Within the wait, long before the silence ends.
        ASSERT_TRUE(program->WaitForMainWindow(60000));
        EXPECT_FALSE(mirel::test::PathExists(main + "/Cache/left_by_the_last_run"));
        EXPECT_TRUE(mirel::test::PathExists(main + "/Cookies"));
        EXPECT_EQ(versions.CacheVersion(), c.recorded);
        EXPECT_TRUE(mirel::test::Poll(
            [&] { return service_.CountRequests(kVersionFile) >= c.requests; }, 30000));
        Exit(*program);
        EXPECT_EQ(service_.CountRequests(kVersionFile), c.requests);
    }
}

TEST_F(ProgramTest, ABrowserRuntimeThatCannotStartEndsTheProgramWithAnError) {
    StartOptions options;
    options.environment = {"DISPLAY=", "WAYLAND_DISPLAY="};
    DeskProgram program(service_.BaseUrl(), options);
    int code = program.WaitForExit(30000);
    EXPECT_NE(code, 0);
    EXPECT_NE(code, -1) << "the program kept running";
    std::string log = mirel::test::ReadFile(DataHome() + "/Mirel/crashdump/MRlog/MirelDesk.log");
    EXPECT_NE(log.find(win::WideToUtf16Le(L"the browser runtime could not start")),
              std::string::npos);
}

TEST_F(ProgramTest, AServiceRootThatIsNoWebAddressOfAHostIsRefusedAtStart) {
    const std::string port_out_of_range = "http://127.0.0.1:" + std::to_string(65536);
    for (const std::string& root :
         {std::string("javascript:alert(1)"), std::string("file:///etc/passwd"), port_out_of_range,
          service_.BaseUrl() + "/html?x", std::string("ftp://127.0.0.1")}) {
        DeskProgram program(root, {});
        int code = program.WaitForExit(20000);
        EXPECT_NE(code, 0) << root;
        EXPECT_NE(code, -1) << root << ": the program kept running";
        EXPECT_FALSE(win::FindWindowW(L"MRDKUIMainFrame", nullptr)) << root;
        std::string log =
            mirel::test::ReadFile(DataHome() + "/Mirel/crashdump/MRlog/MirelDesk.log");
        EXPECT_NE(
            log.find(win::WideToUtf16Le(L"the service_root setting \"" +
                                        win::MultiByteToWide(win::CodePage::Utf8, root) + L"\"")),
            std::string::npos)
            << root;
    }
    EXPECT_TRUE(desk_test::RequestedPaths(service_).empty()) << "nothing was asked of any service";
}

TEST_F(ProgramTest, AnUnreachableServiceIsToldAndTheProgramGoesOn) {
    // A port nobody listens on.
    DeskProgram program("http://127.0.0.1:9", {});
    win::HWND prompt = nullptr;
    for (int i = 0; i < 400 && !prompt; ++i) {
        prompt = program.WindowOfClass(L"CGmPromptsWnd");
        desk_test::Sleep(50);
    }
    ASSERT_TRUE(prompt) << "no prompt about the network";
    EXPECT_FALSE(program.WindowOfClass(L"MRDKUIMainFrame")) << "the prompt comes before the window";
    win::PostMessageW(prompt, win::WM_CLOSE, 1, 0);
    ASSERT_TRUE(program.WaitForMainWindow());
    Exit(program);
}

// A session saved by an earlier run is sent to the service before the
// window shows, so that the start can open signed in.
TEST_F(ProgramTest, ASavedSessionIsAskedForBeforeTheWindowShows) {
    const std::string folder = DataHome() + "/Mirel/main/userinfo/Temp";
    std::filesystem::create_directories(folder);
    mirel::test::WriteFile(folder + "/FileInfoTemp.ini", "[Cookie]\nMyCookie=\"AKsaved1001\"\n");
    auto program = Start();
    ASSERT_TRUE(program->WaitForMainWindow());
    ASSERT_TRUE(desk_test::WaitForPageLoaded(service_, kHome));
    const std::vector<std::string> paths = desk_test::RequestedPaths(service_);
    const auto asked = std::find(paths.begin(), paths.end(),
                                 "/service/user/member/getUserinfoByKey?sessionKEY=AKsaved1001");
    ASSERT_NE(asked, paths.end());
    EXPECT_LT(asked, std::find(paths.begin(), paths.end(), kHome));
    EXPECT_EQ(std::count(paths.begin(), paths.end(), *asked), 1);
    Exit(*program);
}

// A service that answers the saved session with arrays nested 2,000 deep,
// where the member's nickname belongs (the reply once ended the program at
// every start, since the session stays): the start goes on signed out, as
// for any reply that names no member, offers the sign-in window and keeps
// the session file for the next start.
TEST_F(ProgramTest, ASavedSessionAnsweredWithDeepNestingStartsSignedOut) {
    const std::string folder = DataHome() + "/Mirel/main/userinfo/Temp";
    std::filesystem::create_directories(folder);
    mirel::test::WriteFile(folder + "/FileInfoTemp.ini", "[Cookie]\nMyCookie=\"AKsaved1001\"\n");
    const std::string nested = std::string(2000, '[') + std::string(2000, ']');
    ASSERT_TRUE(service_.SetRule(
        R"({"path":"/service/user/member/getUserinfoByKey","body":"{\"mid\":1001,)"
        R"(\"loginName\":\"student_01\",\"authorkey\":\"AKsaved1001\",\"nickname\":)" +
        nested + "}\"}"));
    for (int start = 0; start < 2; ++start) {
        auto program = StartReady();
        ASSERT_TRUE(program->Running()) << "start " << start;
        EXPECT_TRUE(mirel::test::Poll(
            [&] { return program->WindowOfClass(L"CLoginWnd") != nullptr; }, 30000))
            << "no sign-in window at start " << start;
        Exit(*program);
        EXPECT_NE(
            mirel::test::ReadFile(folder + "/FileInfoTemp.ini").find("MyCookie=\"AKsaved1001\""),
            std::string::npos)
            << "the session is kept";
    }
    const std::vector<std::string> paths = desk_test::RequestedPaths(service_);
    EXPECT_EQ(std::count(paths.begin(), paths.end(),
                         "/service/user/member/getUserinfoByKey?sessionKEY=AKsaved1001"),
              2);
}

}  // namespace
