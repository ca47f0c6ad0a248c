// MirelDesk's windows as the window manager and other X clients see them:
// the real program on the display, its top-level windows read (and
// destroyed) through the X server from this test's own connection.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "desk/core/posted/mrdk_messages.h"
#include "desk/program/tests/desk_program.h"
#include "platform/win/ui/remote.h"
#include "platform/win/ui/window.h"
#include "tests/support/poll.h"
#include "tests/support/test_home.h"
#include "tests/support/test_service.h"
#include "tests/support/x_windows.h"

namespace {

using desk_test::DeskProgram;
using mirel::test::Poll;

constexpr char kHome[] = "/html/home/detector/detectleft.html?subject=YW&flag=2";
constexpr char kMsctHome[] = "/html/msct/index.html?currentEdu=2";

class WindowProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string other = desk_test::AnotherMirelDeskRuns();
        ASSERT_TRUE(other.empty()) << other;
        ASSERT_TRUE(service_.Running());
    }

    std::unique_ptr<DeskProgram> StartReady() {
        auto program = std::make_unique<DeskProgram>(service_.BaseUrl());
        EXPECT_TRUE(program->WaitForMainWindow()) << "no main window";
        EXPECT_TRUE(desk_test::WaitForPageLoaded(service_, kHome));
        EXPECT_TRUE(desk_test::WaitForPageLoaded(service_, kMsctHome));
        return program;
    }

    // The X window of one of the program's windows, found where the window
    // layer says the window lies.
    static mirel::test::XTopLevel XWindowOf(DeskProgram& program, win::HWND hwnd) {
        mirel::test::XTopLevel found;
        Poll(
            [&] {
                win::RECT rect{};
                if (!win::GetWindowRect(hwnd, &rect)) {
                    return false;
                }
                found = mirel::test::XTopLevelAt(program.ProgramPid(), rect);
                return found.xid != 0;
            },
            10000);
        return found;
    }

    // A window of the program by its class, once it exists.
    static win::HWND WaitForWindowOf(DeskProgram& program, const wchar_t* window_class) {
        win::HWND found = nullptr;
        Poll(
            [&] {
                found = program.WindowOfClass(window_class);
                return found && win::IsWindowVisible(found);
            },
            10000);
        return found;
    }

    mirel::test::TestHome home_;
    mirel::test::TestService service_;
};

// Another X client destroys the main window: the program ends as with the
// tray's "exit", its engine with it, and keeps what an exit keeps; also
// while a window beside it holds a browser of its own (the feedback
// window's page).
TEST_F(WindowProgramTest, AMainWindowDestroyedFromOutsideEndsTheProgramCleanly) {
    ASSERT_TRUE(service_.SetRule(
        R"({"path": "/html/home/detector/detectleft.html", "file": "html/home/detector/detectleft.html",)"
        R"( "headers": {"Content-Type": "text/html; charset=utf-8",)"
        R"( "Set-Cookie": "mirelKept=1; Path=/; Max-Age=86400"}})"));
    for (bool with_feedback : {false, true}) {
        SCOPED_TRACE(with_feedback ? "with the feedback window open" : "the main window alone");
        auto program = StartReady();
        win::HWND main = program->WaitForMainWindow();
        ASSERT_TRUE(main);
        if (with_feedback) {
            // The caption's feedback button, the first of its four, clicked
            // again until the window comes: one click was once lost in a
            // whole-suite run. A click while the window is open only shows
            // it again.
            ASSERT_TRUE(Poll(
                [&] {
                    if (program->WindowOfClass(L"FeedbackWnd")) {
                        return true;
                    }
                    program->Click(980 - 168 + 21, 20);
                    desk_test::Sleep(250);
                    return false;
                },
                10000));
            desk_test::Sleep(1000);
        }
        const mirel::test::XTopLevel top = XWindowOf(*program, main);
        ASSERT_NE(top.xid, 0u) << "no X window at the main window's place";
        std::vector<pid_t> tree = program->ProcessTree();
        ASSERT_TRUE(mirel::test::DestroyXWindow(top.xid));
        EXPECT_EQ(program->WaitForExit(30000), 0);
        EXPECT_TRUE(Poll(
            [&] { return std::none_of(tree.begin(), tree.end(), desk_test::ProcessAlive); }, 10000))
            << "a process outlived the exit";
        EXPECT_NE(mirel::test::ReadFile(home_.DataHome() + "/Mirel/main/Cookies").find("mirelKept"),
                  std::string::npos);
    }
}

// The window manager's view of the windows a new user meets: the titles the
// captions show (the window's own text stays the name the program finds it
// by), and the main window's smallest size, at which its caption still
// holds its buttons.
TEST_F(WindowProgramTest, TheDesktopShowsTheCaptionsTitlesAndTheMainWindowsSmallestSize) {
    auto program = StartReady();
    win::HWND main = program->WaitForMainWindow();
    ASSERT_TRUE(main);
    win::HWND login = WaitForWindowOf(*program, L"CLoginWnd");
    ASSERT_TRUE(login) << "no sign-in window at a signed-out start";
    program->Click(980 - 168 + 21, 20);  // the caption's feedback button
    win::HWND feedback = WaitForWindowOf(*program, L"FeedbackWnd");
    ASSERT_TRUE(feedback);
    // The About window waits hidden for the tray menu; shown here as it
    // shows it.
    win::HWND about = program->WindowOfClass(L"aboutWnd");
    ASSERT_TRUE(about);
    win::ShowWindow(about, win::SW_SHOWNOACTIVATE);
    struct Case {
        win::HWND hwnd;
        const char* shown;
        const wchar_t* text;
    };
    const Case cases[] = {
        {main, "MirelDesk", L"MirelDesk"},
        {login, "登录", L"MRDK_LoginWnd"},
        {feedback, "意见反馈", L"FeedBackWnd"},
        {about, "关于", L"AboutUs"},
    };
    for (const Case& c : cases) {
        const mirel::test::XTopLevel top = XWindowOf(*program, c.hwnd);
        ASSERT_NE(top.xid, 0u) << c.shown;
        EXPECT_EQ(top.title, c.shown);
        EXPECT_EQ(win::GetWindowTextString(c.hwnd), c.text);
    }
    int width = 0;
    int height = 0;
    ASSERT_TRUE(mirel::test::XMinimumSize(XWindowOf(*program, main).xid, &width, &height))
        << "the main window asks for no smallest size";
    EXPECT_EQ(width, 980);
    EXPECT_EQ(height, 640);
    win::PostMessageW(main, win::WM_CLOSE, CloseParam(MainWindowClose::kExit), 0);
    EXPECT_EQ(program->WaitForExit(30000), 0);
}

// Signed in from a saved session, the member's change-user pop-up (it has
// no caption) is named on the desktop by what it is for.
TEST_F(WindowProgramTest, TheChangeUserPopUpIsNamedForWhatItIsFor) {
    const std::string folder = home_.DataHome() + "/Mirel/main/userinfo/Temp";
    std::filesystem::create_directories(folder);
    mirel::test::WriteFile(folder + "/FileInfoTemp.ini", "[Cookie]\nMyCookie=\"AKsaved1001\"\n");
    auto program = std::make_unique<DeskProgram>(service_.BaseUrl());
    win::HWND main = program->WaitForMainWindow();
    ASSERT_TRUE(main);
    ASSERT_TRUE(desk_test::WaitForPageLoaded(service_, kHome));
    win::HWND overlay = program->WindowOfClass(L"DisableWnd");
    ASSERT_FALSE(overlay && win::IsWindowVisible(overlay)) << "the saved session signed nobody in";
    // The switch sits right of the member's name, whose width the font
    // decides: clicked from the right of the caption's account area
    // leftwards, in steps narrower than the switch, until the pop-up opens.
    win::HWND popup = nullptr;
    for (int x = 980 - 168 - 24; x > 560 && !popup; x -= 10) {
        program->Click(x, 22);
        Poll(
            [&] {
                popup = program->WindowOfClass(L"LoginChangeUserWnd");
                popup = popup && win::IsWindowVisible(popup) ? popup : nullptr;
                return popup != nullptr;
            },
            300);
    }
    ASSERT_TRUE(popup) << "no change-user pop-up came";
    const mirel::test::XTopLevel top = XWindowOf(*program, popup);
    ASSERT_NE(top.xid, 0u);
    EXPECT_EQ(top.title, "切换用户");
    EXPECT_EQ(win::GetWindowTextString(popup), L"LoginChangeUser");
    win::PostMessageW(main, win::WM_CLOSE, CloseParam(MainWindowClose::kExit), 0);
    EXPECT_EQ(program->WaitForExit(30000), 0);
}

}  // namespace
