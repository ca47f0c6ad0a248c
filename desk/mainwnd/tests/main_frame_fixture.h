#pragma once

// The main window in the test process, on the real engine and the product's
// skins, against the local test service: a program folder of its own (with
// "config/"), the browser runtime with the program's render side, and the
// window created as start-up creates it.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <memory>
#include <string>

#include "common/settings/settings_file.h"
#include "common/sysutil/app_folders.h"
#include "desk/browser/client_app.h"
#include "desk/mainwnd/load_watchdog.h"
#include "desk/mainwnd/main_frame.h"
#include "desk/shell/collaborators.h"
#include "desk/ui/tests/window_driver.h"
#include "platform/cef/tests/cef_harness.h"
#include "platform/win/files.h"
#include "platform/win/folders.h"
#include "platform/win/ui/window.h"
#include "tests/support/test_home.h"
#include "tests/support/test_service.h"

namespace main_frame_test {

inline std::string ProductDir() {
    return std::getenv("MIREL_PRODUCT_DIR");
}

class MainFrameFixture : public ::testing::Test {
protected:
    void SetUp() override { Start(CefSettings()); }

    // SetUp with the runtime's settings of the test's choosing.
    void Start(CefSettings settings) {
        ASSERT_TRUE(service_.Running());
        setenv("MIREL_SERVICE_ROOT", service_.BaseUrl().c_str(), 1);
        // The program folder: where the updater would be.
        program_folder_ = home_.Root() + "/program";
        ASSERT_TRUE(win::CreateDirectoryTree(win::FromSystemPath(program_folder_ + "/config")));
        win::OverrideModuleFolderForTest(win::FromSystemPath(program_folder_));
        // As start-up does before the window exists.
        InitAppDataDir();
        runtime_ = std::make_unique<cef_test::Runtime>(new ClientApp(), settings);
        ASSERT_TRUE(runtime_->started());
        DuiLib::CPaintManagerUI::SetResourcePath(
            win::FromSystemPath(ProductDir() + "/skin/MirelDesk/").c_str());
    }

    void TearDown() override {
        if (!frame_alive_.expired() && win::IsWindow(main_window_)) {
            win::DestroyWindow(main_window_);
        }
        frame_parts_ = MainFrameParts();
        web_client_ = nullptr;
        runtime_.reset();
        win::OverrideModuleFolderForTest(L"");
    }

    // Creates the main window as start-up does, waits for its first section
    // browser (the famous-teacher section of a start without a session) and
    // lays the window out. `hide_at_once`: the user hides the window before
    // that.
    MainFrame* Open(bool hide_at_once = false) {
        auto* frame = new MainFrame(session_, user_settings_, frame_parts_);
        frame_alive_ = frame->Lifetime();
        win::HWND hwnd = frame->Create(
            nullptr, L"MirelDesk", win::WS_VISIBLE | win::WS_OVERLAPPEDWINDOW, 0, 0, 0, 980, 640);
        EXPECT_TRUE(hwnd);
        if (hide_at_once) {
            win::ShowWindow(hwnd, win::SW_HIDE);
        }
        main_window_ = hwnd;
        web_client_ = frame->GetWebClient();
        EXPECT_TRUE(
            cef_test::RunUntil([this] { return web_client_ && web_client_->GetBrowser(); }));
        EXPECT_TRUE(cef_test::RunUntil(
            [this] { return web_client_->Sections().Browsers().count(2) == 1; }));
        // That browser comes with the window, before its first paint: the
        // paint lays the window out before the user can point at a control.
        if (!hide_at_once) {
            window_test::Settle(hwnd);
        }
        return frame;
    }

    static bool Visible(const CefRefPtr<CefBrowser>& browser) {
        return win::IsWindowVisible(browser->GetHost()->GetWindowHandle()) != FALSE;
    }

    // A click on a control of the window, as the skin kit reports it.
    static void ClickControl(MainFrame* frame, const wchar_t* name) {
        DuiLib::TNotifyUI click;
        click.sType = L"click";
        click.pSender = frame->GetPaintManager()->FindControl(name);
        ASSERT_TRUE(click.pSender) << name;
        static_cast<DuiLib::WindowImplBase*>(frame)->OnClick(click);
    }

    // The program folder as installed: the error page beside the program.
    void LayOutErrorPage() {
        ASSERT_TRUE(win::CreateDirectoryTree(win::FromSystemPath(program_folder_ + "/erroinfo")));
        ASSERT_TRUE(win::CopyFile(win::FromSystemPath(ProductDir() + "/erroinfo/erroinfo.html"),
                                  win::FromSystemPath(program_folder_ + "/erroinfo/erroinfo.html"),
                                  false));
    }

    // The user's close choice in config.ini, read when the window is made:
    // 1 hides to the tray, 0 exits.
    void SaveCloseChoice(int type) {
        ASSERT_TRUE(win::CreateDirectoryTree(win::FromSystemPath(home_.ConfigHome() + "/Mirel")));
        mirel::test::WriteFile(home_.ConfigHome() + "/Mirel/config.ini",
                               "[CloseButtonSetting]\nType=" + std::to_string(type) + "\n");
    }

    // A fake desktop opener first on PATH that appends its arguments, one a
    // line, to the returned log.
    std::string InstallFakeOpener() {
        const std::string bin = home_.Tmp() + "/bin";
        const std::string log = home_.Tmp() + "/opener.log";
        mkdir(bin.c_str(), 0755);
        mirel::test::WriteFile(bin + "/xdg-open",
                               "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + log + "'\n");
        chmod((bin + "/xdg-open").c_str(), 0755);
        const char* path = std::getenv("PATH");
        setenv("PATH", (bin + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
        return log;
    }

    std::string Log() const {
        return mirel::test::ReadFile(home_.DataHome() + "/Mirel/crashdump/MRlog/MirelDesk.log");
    }

    bool ControlVisible(MainFrame* frame, const wchar_t* name) {
        DuiLib::CControlUI* control = frame->GetPaintManager()->FindControl(name);
        return control && control->IsVisible();
    }

    std::wstring Url(const std::string& path) const {
        return win::FromSystemPath(service_.BaseUrl() + path);
    }

    // The program's session, which outlives the main window.
    Session session_;
    // The parts the window that Open makes is given (a test that lets a part
    // go before the window withdraws it with MainFrame::SetParts).
    MainFrameParts frame_parts_;
    // The window Open made, and whether its object is still there.
    win::HWND main_window_ = nullptr;
    std::weak_ptr<const void> frame_alive_;
    mirel::test::TestHome home_;
    // The run's settings, over the test home's file.
    UserSettings user_settings_{SettingsFilePath()};
    mirel::test::TestService service_;
    std::string program_folder_;
    std::unique_ptr<cef_test::Runtime> runtime_;
    // The client of the window that Open made, kept as its browsers keep it:
    // the tests read it after the window has gone.
    CefRefPtr<WebClient> web_client_;
    // Installed by a test; it outlives the window, which stops it.
    std::unique_ptr<PageLoadWatchdog> watchdog_;
};

}  // namespace main_frame_test
