// The notification-area icon on a display with a real tray host (trayer):
// its calls' failures, the icon in the tray, clicks on it as a person makes
// them, and a tray host that restarts.

#include "platform/win/tray/tray.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/win/files.h"
#include "platform/win/last_error.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/window.h"
#include "tests/support/tray_host.h"

namespace {

// The callback message every test icon posts; RecordProc keeps only this one.
constexpr win::UINT kCallback = 0x8000 + 7;

// The lParam of each callback for icon 5, in arrival order; SetUp clears it, and the click test
// clears it before each button.
std::vector<win::LPARAM>& Reports() {
    static std::vector<win::LPARAM> reports;
    return reports;
}

// Keeps callbacks whose wParam is 5, the uID Make gives every icon, and leaves all other messages
// to the default procedure.
win::LRESULT RecordProc(win::HWND hwnd, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam) {
    if (msg == kCallback && wparam == 5) {
        Reports().push_back(lparam);
        return 0;
    }
    return win::DefWindowProcW(hwnd, msg, wparam, lparam);
}

// The tray picture under the directory the environment variable names, or under the current
// directory when it is unset.
std::wstring Picture() {
    const char* product = std::getenv("MIREL_PRODUCT_DIR");
    const std::string path =
        std::string(product ? product : ".") + "/skin/MirelDesk/mainWnd/tray_icon.png";
    return std::wstring(path.begin(), path.end());
}

class TrayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipped when the UI cannot start or runs headless, as headless icons are records only
        // and never show or take clicks.
        if (!win::InitUi(win::UiMode::Gtk) || win::IsHeadless()) {
            GTEST_SKIP() << "no display";
        }
        win::WNDCLASSW wc{};
        wc.lpfnWndProc = RecordProc;
        wc.lpszClassName = L"TrayTestWnd";
        win::RegisterClassW(&wc);
        hwnd_ = win::CreateWindowExW(0, L"TrayTestWnd", L"tray", win::WS_POPUP, 0, 0, 10, 10,
                                     nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(hwnd_);
        // Reports are static, so those of an earlier test are dropped here.
        Reports().clear();
    }
    void TearDown() override {
        if (hwnd_) {
            // Removes icon 5 whether or not the test left it; the result is ignored because
            // several tests delete it themselves.
            Data data = Make(0);
            win::Shell_NotifyIconW(win::NIM_DELETE, &data);
            win::DestroyWindow(hwnd_);
        }
    }

    using Data = win::NOTIFYICONDATAW;
    // Each icon gets uID 5 and kCallback; wcsncpy copies at most 127 characters, so the zeroed
    // last element of szTip stays a terminator.
    Data Make(win::UINT flags, const wchar_t* tip = L"MirelDesk") const {
        Data data;
        data.hWnd = hwnd_;
        data.uID = 5;
        data.uFlags = flags;
        data.uCallbackMessage = kCallback;
        data.icon = Picture();
        std::wcsncpy(data.szTip, tip, 127);
        return data;
    }
    bool IconRect(win::RECT* rect) {
        // Pumps messages for up to 10000 ms until the tray reports a place for the icon.
        return win::PumpUntil([&] { return win::Shell_NotifyIconGetRect(hwnd_, 5, rect) != 0; },
                              10000);
    }

    win::HWND hwnd_ = nullptr;
};

TEST_F(TrayTest, CallsThatCannotBeDoneFailWithTheirReason) {
    const win::UINT all = win::NIF_MESSAGE | win::NIF_ICON | win::NIF_TIP;
    Data missing = Make(all);
    // Only the picture differs from ok, so the add fails for that reason alone.
    missing.icon = L"/nonexistent/tray.png";
    Data dead = Make(all);
    dead.hWnd = reinterpret_cast<win::HWND>(0x7fffffff00000001);
    struct Case {
        const char* what;
        win::DWORD message;
        const Data* data;
        win::DWORD error;
    };
    const Data ok = Make(all);
    const Case before[] = {
        {"modify before add", win::NIM_MODIFY, &ok, win::ERROR_NOT_FOUND},
        {"delete before add", win::NIM_DELETE, &ok, win::ERROR_NOT_FOUND},
        {"a picture that is not there", win::NIM_ADD, &missing, win::ERROR_FILE_NOT_FOUND},
        {"a window that is not there", win::NIM_ADD, &dead, win::ERROR_INVALID_WINDOW_HANDLE},
        {"no data", win::NIM_ADD, nullptr, win::ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : before) {
        // Cleared first, so an error left by an earlier call cannot pass the check.
        win::SetLastError(0);
        EXPECT_FALSE(win::Shell_NotifyIconW(c.message, c.data)) << c.what;
        EXPECT_EQ(win::GetLastError(), c.error) << c.what;
    }
    // The failed add left nothing behind; a good one works once.
    EXPECT_TRUE(win::Shell_NotifyIconW(win::NIM_ADD, &ok));
    win::SetLastError(0);
    // A second add of the same window and number fails with ERROR_ALREADY_EXISTS.
    EXPECT_FALSE(win::Shell_NotifyIconW(win::NIM_ADD, &ok));
    EXPECT_EQ(win::GetLastError(), win::ERROR_ALREADY_EXISTS);
    // A modify with a bad picture keeps the icon as it was.
    missing.uFlags = win::NIF_ICON | win::NIF_TIP;
    std::wcsncpy(missing.szTip, L"changed", 127);
    // The picture is checked before the tip is applied, so the failure must leave the tip
    // unchanged.
    EXPECT_FALSE(win::Shell_NotifyIconW(win::NIM_MODIFY, &missing));
    EXPECT_EQ(win::GetNotifyIconTip(hwnd_, 5), L"MirelDesk");
    EXPECT_TRUE(win::Shell_NotifyIconW(win::NIM_DELETE, &ok));
    // An icon that no longer exists reads as an empty tip.
    EXPECT_EQ(win::GetNotifyIconTip(hwnd_, 5), L"");
}

// The main window refreshes its icon every 5 seconds with the same data: a
// change to what shows already reads no picture (here: one that is gone
// since) and redraws nothing; another picture is read.
TEST_F(TrayTest, AChangeToWhatShowsAlreadyReadsNothing) {
    const char* tmp = std::getenv("TMPDIR");
    // A copy of the picture that can be removed while the icon still shows it.
    const std::string copy = std::string(tmp ? tmp : "/tmp") + "/tray_refresh.png";
    std::filesystem::copy_file(win::ToSystemPath(Picture()), copy,
                               std::filesystem::copy_options::overwrite_existing);
    Data data = Make(win::NIF_MESSAGE | win::NIF_ICON | win::NIF_TIP);
    data.icon = win::FromSystemPath(copy);
    ASSERT_TRUE(win::Shell_NotifyIconW(win::NIM_ADD, &data));
    std::filesystem::remove(copy);
    // The same path as the shown picture, so no file is read and the modify succeeds though the
    // copy is gone.
    EXPECT_TRUE(win::Shell_NotifyIconW(win::NIM_MODIFY, &data));
    EXPECT_EQ(win::GetNotifyIconTip(hwnd_, 5), L"MirelDesk");
    data.icon = Picture();
    std::wcsncpy(data.szTip, L"changed", 127);
    // A different path is read, and the tip changes with it.
    EXPECT_TRUE(win::Shell_NotifyIconW(win::NIM_MODIFY, &data));
    EXPECT_EQ(win::GetNotifyIconTip(hwnd_, 5), L"changed");
    data.icon = win::FromSystemPath(copy);
    win::SetLastError(0);
    // The removed copy is no longer the shown picture, so it is read again and fails with
    // ERROR_FILE_NOT_FOUND.
    EXPECT_FALSE(win::Shell_NotifyIconW(win::NIM_MODIFY, &data));
    EXPECT_EQ(win::GetLastError(), win::ERROR_FILE_NOT_FOUND);
}

TEST_F(TrayTest, TheIconShowsInTheTrayReportsClicksAndComesBackWithTheTray) {
    mirel::test::TrayHost tray;
    // The test's tray host must own the display's tray before the icon is added.
    ASSERT_TRUE(tray.Running()) << "trayer did not take the display's tray";
    Data data = Make(win::NIF_MESSAGE | win::NIF_ICON | win::NIF_TIP);
    ASSERT_TRUE(win::Shell_NotifyIconW(win::NIM_ADD, &data));
    win::RECT rect{};
    ASSERT_TRUE(IconRect(&rect)) << "the icon never showed in the tray";
    // An icon embedded in the tray has a non-zero width.
    EXPECT_GT(rect.right - rect.left, 0);
    // The tip changes with a modify.
    Data tip = Make(win::NIF_TIP, L"MirelDesk 2");
    EXPECT_TRUE(win::Shell_NotifyIconW(win::NIM_MODIFY, &tip));
    EXPECT_EQ(win::GetNotifyIconTip(hwnd_, 5), L"MirelDesk 2");

    // Clicked where the host shows the icon's window once it stays put.
    ASSERT_TRUE(mirel::test::WaitForTrayIcon("TrayTestWnd", &rect, 10000));
    // The centre of the icon's window on the screen, where the clicks land.
    const int x = (rect.left + rect.right) / 2;
    const int y = (rect.top + rect.bottom) / 2;
    struct Click {
        int button;
        win::LPARAM down;
        win::LPARAM up;
    };
    // Buttons 1 and 3 are left and right; each must report its down message and then its up
    // message.
    for (const Click& click : {Click{1, win::WM_LBUTTONDOWN, win::WM_LBUTTONUP},
                               Click{3, win::WM_RBUTTONDOWN, win::WM_RBUTTONUP}}) {
        Reports().clear();
        mirel::test::ClickScreen(x, y, click.button);
        // Two reports are waited for, as one click posts a press and a release.
        ASSERT_TRUE(win::PumpUntil([] { return Reports().size() >= 2; }, 5000)) << click.button;
        EXPECT_EQ(Reports()[0], click.down);
        EXPECT_EQ(Reports()[1], click.up);
    }
    // The tray host goes and comes back: the icon is in the new tray.
    tray.Stop();
    EXPECT_TRUE(
        win::PumpUntil([&] { return !win::Shell_NotifyIconGetRect(hwnd_, 5, &rect); }, 5000));
    ASSERT_TRUE(tray.Start());
    EXPECT_TRUE(IconRect(&rect)) << "the icon did not come back";
    EXPECT_TRUE(win::Shell_NotifyIconW(win::NIM_DELETE, &data));
    // After the delete there is no icon to place.
    EXPECT_FALSE(win::Shell_NotifyIconGetRect(hwnd_, 5, &rect));
}

}  // namespace
