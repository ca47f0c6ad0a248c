// MirelDesk and the notification area: the real program on the display
// beside a real tray host (trayer), its icon clicked on the screen as a
// person clicks it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "desk/core/posted/mrdk_messages.h"
#include "desk/program/tests/desk_program.h"
#include "platform/win/ui/remote.h"
#include "platform/win/ui/window.h"
#include "tests/support/poll.h"
#include "tests/support/test_home.h"
#include "tests/support/test_service.h"
#include "tests/support/tray_host.h"
#include "tests/support/x_windows.h"

namespace {

using desk_test::DeskProgram;
using mirel::test::Poll;

constexpr char kMsctHome[] = "/html/msct/index.html?currentEdu=2";
// The tray icon's window is named by the main window's class.
constexpr char kIconClass[] = "MRDKUIMainFrame";
// The tray menu's items are 25 pixels high below a 1-pixel inset, in the
// skin's order.
enum MenuItem { kShowMessage, kShowMain, kSettings, kDownload, kUpdate, kAbout, kExit };

class TrayProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string other = desk_test::AnotherMirelDeskRuns();
        ASSERT_TRUE(other.empty()) << other;
        ASSERT_TRUE(service_.Running());
        ASSERT_TRUE(tray_.Running()) << "trayer did not take the display's tray";
    }

    // The close button's choice of the settings file: 1 hides to the tray.
    void ChooseClose(int type) {
        std::filesystem::create_directories(home_.ConfigHome() + "/Mirel");
        mirel::test::WriteFile(home_.ConfigHome() + "/Mirel/config.ini",
                               "[CloseButtonSetting]\nType=" + std::to_string(type) + "\n");
    }

    std::unique_ptr<DeskProgram> StartReady() {
        auto program = std::make_unique<DeskProgram>(service_.BaseUrl());
        EXPECT_TRUE(program->WaitForMainWindow())
            << "no main window; the program " << (program->Running() ? "still runs" : "ended");
        EXPECT_TRUE(desk_test::WaitForPageLoaded(service_, kMsctHome));
        return program;
    }

    // The icon's rectangle on the screen once the tray shows it.
    win::RECT WaitForIcon() {
        win::RECT icon{};
        EXPECT_TRUE(mirel::test::WaitForTrayIcon(kIconClass, &icon, 10000))
            << "the icon never showed in the tray";
        return icon;
    }

    void ClickIcon(int button) {
        win::RECT icon = WaitForIcon();
        mirel::test::ClickScreen((icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2,
                                 button);
    }

    // A visible top-level window of the program by its class.
    static bool ShowsWindow(DeskProgram& program, const wchar_t* window_class) {
        win::HWND hwnd = program.WindowOfClass(window_class);
        return hwnd && win::IsWindowVisible(hwnd);
    }

    // Opens the tray menu with a right click on the icon and presses the
    // item.
    void ChooseFromMenu(DeskProgram& program, MenuItem item) {
        ClickIcon(3);
        win::HWND menu = nullptr;
        ASSERT_TRUE(Poll(
            [&] {
                menu = program.WindowOfClass(L"MenuWnd");
                return menu && win::IsWindowVisible(menu);
            },
            10000))
            << "no tray menu";
        win::RECT rect{};
        ASSERT_TRUE(win::GetWindowRect(menu, &rect));
        EXPECT_GE(rect.bottom - rect.top, 7 * 25) << "seven items";
        // On a busy machine a window the last item opened can still come up
        // over the menu: the click then meets that window and the menu
        // stays. It is clicked again while the menu stays ("update" without
        // an updater leaves it open: clicked once).
        const int clicks = item == kUpdate ? 1 : 5;
        for (int click = 0; click < clicks && MenuOpen(program); ++click) {
            mirel::test::ClickScreen(rect.left + 60, rect.top + 1 + 25 * item + 12, 1);
            Poll([&] { return !MenuOpen(program); }, 2000);
        }
    }

    static bool MenuOpen(DeskProgram& program) {
        win::HWND menu = program.WindowOfClass(L"MenuWnd");
        return menu && win::IsWindowVisible(menu);
    }

    // Every process of the program ends.
    static void ExpectAllGone(DeskProgram& program, const std::vector<pid_t>& tree) {
        EXPECT_EQ(program.WaitForExit(30000), 0);
        EXPECT_TRUE(Poll(
            [&] { return std::none_of(tree.begin(), tree.end(), desk_test::ProcessAlive); }, 10000))
            << "a process outlived the exit";
    }

    mirel::test::TestHome home_;
    mirel::test::TestService service_;
    mirel::test::TrayHost tray_;
};

TEST_F(TrayProgramTest, CloseHidesToTheTrayAndTheIconBringsTheWindowBack) {
    ChooseClose(1);
    auto program = StartReady();
    win::HWND main = program->WaitForMainWindow();
    ASSERT_TRUE(main);
    WaitForIcon();
    // The close button's close (not a real close) and the desktop's close
    // both hide the window; the program goes on.
    const std::pair<win::UINT, win::WPARAM> closes[] = {
        {win::WM_CLOSE, CloseParam(MainWindowClose::kAsChosen)},
        {win::WM_SYSCOMMAND, win::SC_CLOSE}};
    for (const auto& [message, wparam] : closes) {
        win::PostMessageW(main, message, wparam, 0);
        EXPECT_TRUE(Poll([&] { return !win::IsWindowVisible(main); }, 5000)) << message;
        desk_test::Sleep(300);
        EXPECT_TRUE(program->Running());
        ClickIcon(1);
        EXPECT_TRUE(Poll([&] { return win::IsWindowVisible(main) != FALSE; }, 5000))
            << "the icon did not bring the window back";
    }
    // The menu's "exit" ends the program whatever the close choice.
    std::vector<pid_t> tree = program->ProcessTree();
    ChooseFromMenu(*program, kExit);
    ExpectAllGone(*program, tree);
}

TEST_F(TrayProgramTest, WithTheExitChoiceTheCloseButtonEndsTheProgram) {
    ChooseClose(0);
    auto program = StartReady();
    WaitForIcon();
    std::vector<pid_t> tree = program->ProcessTree();
    win::PostMessageW(program->WaitForMainWindow(), win::WM_CLOSE,
                      CloseParam(MainWindowClose::kAsChosen), 0);
    ExpectAllGone(*program, tree);
    // The icon went with the window.
    win::RECT icon{};
    EXPECT_FALSE(mirel::test::FindTrayIcon(kIconClass, &icon));
}

TEST_F(TrayProgramTest, EachMenuItemOpensItsWindow) {
    auto program = StartReady();
    WaitForIcon();
    // "update" without an updater: nothing shows and nothing ends. (The menu
    // then stays open until it loses the focus, which on a display without a
    // window manager any window of the starting program may take: not
    // asserted.)
    ChooseFromMenu(*program, kUpdate);
    desk_test::Sleep(500);
    EXPECT_TRUE(program->Running());
    for (const wchar_t* window_class :
         {L"MRDKsettingsWnd", L"aboutWnd", L"MRDKMessageCenter", L"DownloadManager"}) {
        EXPECT_FALSE(ShowsWindow(*program, window_class)) << "update opened a window";
    }
    if (win::HWND menu = program->WindowOfClass(L"MenuWnd")) {
        win::PostMessageW(menu, win::WM_CLOSE, 0, 0);
    }
    EXPECT_TRUE(Poll([&] { return !MenuOpen(*program); }, 5000));
    struct Case {
        MenuItem item;
        const wchar_t* window_class;
    };
    const Case cases[] = {
        {kSettings, L"MRDKsettingsWnd"},
        {kAbout, L"aboutWnd"},
        {kShowMessage, L"MRDKMessageCenter"},
        {kDownload, L"DownloadManager"},
    };
    for (const Case& c : cases) {
        ChooseFromMenu(*program, c.item);
        EXPECT_TRUE(Poll([&] { return ShowsWindow(*program, c.window_class); }, 10000))
            << "item " << c.item;
        EXPECT_TRUE(Poll([&] { return !MenuOpen(*program); }, 5000))
            << "the menu stays after " << c.item;
    }
    // "showmain" brings the hidden window back.
    win::HWND main = program->WaitForMainWindow();
    win::ShowWindow(main, win::SW_HIDE);
    ChooseFromMenu(*program, kShowMain);
    EXPECT_TRUE(Poll([&] { return win::IsWindowVisible(main) != FALSE; }, 5000));
    std::vector<pid_t> tree = program->ProcessTree();
    ChooseFromMenu(*program, kExit);
    ExpectAllGone(*program, tree);
}

// Another X client destroys the download manager: the program goes on, and
// the tray's "download" makes the window again.
TEST_F(TrayProgramTest, ADownloadManagerDestroyedFromOutsideIsMadeAgain) {
    auto program = StartReady();
    WaitForIcon();
    ChooseFromMenu(*program, kDownload);
    ASSERT_TRUE(Poll([&] { return ShowsWindow(*program, L"DownloadManager"); }, 10000));
    win::HWND manager = program->WindowOfClass(L"DownloadManager");
    mirel::test::XTopLevel top;
    ASSERT_TRUE(Poll(
        [&] {
            win::RECT rect{};
            win::GetWindowRect(manager, &rect);
            top = mirel::test::XTopLevelAt(program->ProgramPid(), rect);
            return top.xid != 0;
        },
        10000));
    ASSERT_TRUE(mirel::test::DestroyXWindow(top.xid));
    EXPECT_TRUE(Poll([&] { return !win::IsWindow(manager); }, 10000));
    desk_test::Sleep(300);
    ASSERT_TRUE(program->Running());
    ChooseFromMenu(*program, kDownload);
    EXPECT_TRUE(Poll([&] { return ShowsWindow(*program, L"DownloadManager"); }, 10000))
        << "the manager did not come back";
    std::vector<pid_t> tree = program->ProcessTree();
    ChooseFromMenu(*program, kExit);
    ExpectAllGone(*program, tree);
}

}  // namespace
