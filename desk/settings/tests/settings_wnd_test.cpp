// The settings window on its real skin in headless windows (and on the
// display for the folder chooser), driven by clicks and typing, with its
// files in a test home: the round trip through the controls, the autostart
// entry, restore defaults, the path field's placeholder, the menu following
// the page, the desktop's close, and the folder reaching the file manager.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "common/settings/autorun.h"
#include "common/settings/settings_file.h"
#include "common/settings/user_settings.h"
#include "common/sysutil/download_folder.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/settings/main_settings_window.h"
#include "desk/settings/main_window_link.h"
#include "desk/settings/settings_wnd.h"
#include "desk/ui/tests/window_driver.h"
#include "platform/win/files.h"
#include "platform/win/folders.h"
#include "platform/win/profile.h"
#include "platform/win/ui/dialogs.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/paint.h"
#include "platform/win/ui/window.h"
#include "tests/support/test_home.h"

using namespace DuiLib;

namespace {

using mirel::test::ReadFile;
using mirel::test::WriteFile;

std::wstring W(const std::string& text) {
    return win::FromSystemPath(text);
}

// The main window's side of the settings, as the settings window sees it.
class MainWindowStandIn : public SettingsMainWindow {
public:
    std::wstring GetPageDownloadFolder() const override { return page_folder; }
    void SetPageDownloadFolder(const std::wstring& f) override { page_folder = f; }
    void SetCloseChoice(unsigned char c) override { close_choice = c; }

    std::wstring page_folder;
    int close_choice = -1;
};

class SettingsWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!win::InitUi(Mode()) || (Mode() == win::UiMode::Gtk && win::IsHeadless())) {
            GTEST_SKIP() << "no display";
        }
        setenv("HOME", (home_.Root() + "/user").c_str(), 1);
        program_ = home_.Root() + "/program";
        ASSERT_TRUE(win::CreateDirectoryTree(W(program_ + "/config")));
        const std::string source = getenv("MIREL_SOURCE_DIR");
        for (const char* name : {"configdefault.ini", "clientversion.ini"}) {
            WriteFile(program_ + "/config/" + name, ReadFile(source + "/config/" + name));
        }
        win::OverrideModuleFolderForTest(W(program_));
        CPaintManagerUI::SetResourcePath(W(source + "/skin/MirelDesk/").c_str());
        downloads_ = home_.Root() + "/下载 folder";
        ASSERT_TRUE(win::CreateDirectoryTree(W(downloads_)));
        user_settings_.SetDownloadFolder(W(downloads_ + "/"));
        owner_hwnd_ =
            owner_.Create(nullptr, L"owner", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 0, 980, 640);
    }

    void TearDown() override {
        if (owner_hwnd_ && win::IsWindow(owner_hwnd_)) {
            win::DestroyWindow(owner_hwnd_);  // the settings window goes with it
        }
        win::OverrideModuleFolderForTest(L"");
    }

    virtual win::UiMode Mode() const { return win::UiMode::Headless; }

    // Start-up's way: the window made through its owner, owned by the main
    // window; shown as the tray menu shows it.
    SettingsOprater* Open() {
        EXPECT_TRUE(settings_.CreateSettingsWindow(owner_hwnd_, &main_));
        SettingsOprater* window = settings_.Window();
        hwnd_ = window ? window->GetHWND() : nullptr;
        EXPECT_NE(hwnd_, nullptr);
        settings_.ShowSettings();
        Settle();
        return window;
    }

    // Destroys the window as the program's end does (it writes its settings).
    void Close() {
        win::DestroyWindow(hwnd_);
        EXPECT_EQ(settings_.Window(), nullptr);
    }

    void Settle() { window_test::Settle(hwnd_); }

    CControlUI* Find(const wchar_t* name) {
        return settings_.Window()->GetPaintManager()->FindControl(name);
    }

    bool Selected(const wchar_t* name) {
        auto* option = dynamic_cast<COptionUI*>(Find(name));
        return option && option->IsSelected();
    }

    void Click(const wchar_t* name) {
        CControlUI* control = Find(name);
        ASSERT_NE(control, nullptr) << name;
        window_test::ClickControl(hwnd_, control);
        win::PumpMessages(0);
    }

    // Replaces the path field's text as a user does: all selected, typed over.
    void TypePath(const std::wstring& text) {
        Click(L"downloads");
        Click(L"downloadpath");
        auto* edit = dynamic_cast<CEditUI*>(Find(L"downloadpath"));
        ASSERT_NE(edit, nullptr);
        edit->SetSelAll();
        edit->SetReplaceSel(L"");
        for (wchar_t c : text) {
            win::SendMessageW(hwnd_, win::WM_CHAR, c, 0);
        }
    }

    void WriteConfig(const std::string& text) {
        ASSERT_TRUE(win::CreateDirectoryTree(W(home_.ConfigHome() + "/Mirel")));
        WriteFile(ConfigFile(), text);
    }

    std::wstring Setting(const wchar_t* section, const wchar_t* key) {
        return win::GetPrivateProfileString(section, key, L"<none>", W(ConfigFile()));
    }

    std::string ConfigFile() const { return home_.ConfigHome() + "/Mirel/config.ini"; }
    std::string Entry() const { return home_.ConfigHome() + "/autostart/mrdk.desktop"; }

    mirel::test::TestHome home_;
    std::string program_;
    std::string downloads_;
    MainWindowStandIn main_;
    window_test::OwnerWindow owner_;
    HWND owner_hwnd_ = nullptr;
    // The run's settings, over the test home's file.
    UserSettings user_settings_{SettingsFilePath()};
    MainSettingsWindow settings_{user_settings_};
    HWND hwnd_ = nullptr;
};

TEST_F(SettingsWindow, TheFirstStartCountsItselfAndOffersTheDefaultFolder) {
    SettingsOprater* window = Open();
    EXPECT_EQ(win::GetClassNameString(hwnd_), L"MRDKsettingsWnd");
    EXPECT_EQ(win::GetWindowTextString(hwnd_), L"设置中心");
    RECT rc;
    win::GetWindowRect(hwnd_, &rc);
    EXPECT_EQ(rc.right - rc.left, 653);
    EXPECT_EQ(rc.bottom - rc.top, 455);

    EXPECT_EQ(Setting(L"FirstRun", L"FirstTime"), L"1");
    struct stat info;
    ASSERT_EQ(stat((home_.ConfigHome() + "/Mirel").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(window->GetFolderText(), DefaultDownloadFolder());
    EXPECT_EQ(window->GetFolderText(), W(home_.Root() + "/user/Downloads/"));
    EXPECT_EQ(Find(L"downloadpath")->GetText(), window->GetFolderText());
    EXPECT_EQ(main_.page_folder, window->GetFolderText());

    // The version: all of it for the program, without its "V" on the label.
    EXPECT_EQ(window->GetClientVersion(), L"V1.0.0.1");
    EXPECT_EQ(settings_.GetClientVersion(), L"V1.0.0.1");
    EXPECT_EQ(Find(L"version")->GetText(), L"1.0.0.1");
    // Nothing chosen yet: no autostart, the close button exits.
    EXPECT_TRUE(Selected(L"checknoautorun"));
    EXPECT_TRUE(Selected(L"exitProgram"));
    EXPECT_EQ(main_.close_choice, 1);
    EXPECT_FALSE(Selected(L"autoupdate"));
    Close();

    // The next start offers the folder the main window uses.
    window = Open();
    EXPECT_EQ(Setting(L"FirstRun", L"FirstTime"), L"1");
    EXPECT_EQ(window->GetFolderText(), user_settings_.GetDownloadFolder());
}

TEST_F(SettingsWindow, ChoicesRoundTripThroughTheControlsAndTheFile) {
    Open();
    Click(L"checkautorun");
    EXPECT_TRUE(mirel::test::PathExists(Entry())) << "written at once";
    EXPECT_TRUE(IsAutoRunSet());
    Click(L"close");
    Click(L"showhide");
    EXPECT_EQ(main_.close_choice, 0) << "the main window follows at once";
    EXPECT_EQ(Setting(L"CloseButtonSetting", L"Type"), L"<none>") << "the file waits for ensure";
    Click(L"update");
    Click(L"autoupdate");
    EXPECT_TRUE(Selected(L"autoupdate"));
    const std::string chosen = home_.Root() + "/选 的 folder";
    ASSERT_TRUE(win::CreateDirectoryTree(W(chosen)));
    TypePath(W(chosen));
    EXPECT_EQ(Find(L"downloadpath")->GetText(), W(chosen));
    Click(L"ensure");
    EXPECT_FALSE(win::IsWindowVisible(hwnd_));
    EXPECT_EQ(Setting(L"StartupSettings", L"AutoRun"), L"1");
    EXPECT_EQ(Setting(L"CloseButtonSetting", L"Type"), L"1");
    EXPECT_EQ(Setting(L"UpdateSettings", L"UpdateHint"), L"1");
    EXPECT_EQ(Setting(L"DownLoadSettings", L"DefaultFolder"), W(chosen));
    EXPECT_EQ(user_settings_.GetDownloadFolder(), W(chosen));
    Close();

    // Read back by the next start.
    main_.close_choice = -1;
    Open();
    EXPECT_TRUE(Selected(L"checkautorun"));
    EXPECT_TRUE(Selected(L"showhide"));
    EXPECT_EQ(main_.close_choice, 0);
    EXPECT_TRUE(Selected(L"autoupdate"));
    EXPECT_EQ(Find(L"downloadpath")->GetText(), W(chosen)) << "the main window's folder";

    // And undone: the entry goes at once, the hint can be switched off.
    Click(L"settings");
    Click(L"checknoautorun");
    EXPECT_FALSE(mirel::test::PathExists(Entry()));
    Click(L"close");
    Click(L"exitProgram");
    EXPECT_EQ(main_.close_choice, 1);
    EXPECT_EQ(Setting(L"CloseButtonSetting", L"Type"), L"1") << "the file waits for ensure";
    Click(L"update");
    Click(L"autoupdate");
    Click(L"ensure");
    EXPECT_EQ(Setting(L"StartupSettings", L"AutoRun"), L"0");
    EXPECT_EQ(Setting(L"CloseButtonSetting", L"Type"), L"0");
    EXPECT_EQ(Setting(L"UpdateSettings", L"UpdateHint"), L"0");
}

TEST_F(SettingsWindow, AFolderThatDoesNotExistIsNeverSaved) {
    WriteConfig("[FirstRun]\nFirstTime=1\n[DownLoadSettings]\nDefaultFolder=" + downloads_ + "/\n");
    Open();
    TypePath(W(home_.Root() + "/no such folder"));
    Click(L"ensure");
    win::DialogRecord box = win::GetLastDialog();
    EXPECT_EQ(box.kind, win::DialogKind::kMessageBox);
    EXPECT_EQ(box.text, L"下载路径不正确，请重新选择下载路径！");
    EXPECT_TRUE(win::IsWindowVisible(hwnd_)) << "the window stays for another choice";
    EXPECT_EQ(Setting(L"DownLoadSettings", L"DefaultFolder"), W(downloads_ + "/"));
    EXPECT_EQ(user_settings_.GetDownloadFolder(), W(downloads_ + "/"));
    // Not at the window's end either; the other settings are.
    Click(L"close");
    Click(L"showhide");
    Close();
    EXPECT_EQ(Setting(L"DownLoadSettings", L"DefaultFolder"), W(downloads_ + "/"));
    EXPECT_EQ(Setting(L"CloseButtonSetting", L"Type"), L"1");
}

// A folder whose name ends in a blank is saved so that the next start
// takes that folder; one whose name the file cannot keep as it is (a line
// break) is not saved, and the user is told which and why.
TEST_F(SettingsWindow, AFolderIsSavedAsItReadsBackOrRefusedAndSaid) {
    WriteConfig("[FirstRun]\nFirstTime=1\n[DownLoadSettings]\nDefaultFolder=" + downloads_ + "/\n");
    const std::string blank = home_.Root() + "/dl ";
    const std::string broken = home_.Root() + "/d\nl";
    ASSERT_TRUE(win::CreateDirectoryTree(W(blank)));
    ASSERT_TRUE(win::CreateDirectoryTree(W(broken)));
    Open();
    Find(L"downloadpath")->SetText(W(broken).c_str());
    Click(L"ensure");
    const win::DialogRecord box = win::GetLastDialog();
    EXPECT_EQ(box.text.find(L"设置未能保存：下载路径“" + W(broken) + L"”"), 0u)
        << win::ToSystemPath(box.text);
    EXPECT_TRUE(win::IsWindowVisible(hwnd_)) << "left open for another folder";
    EXPECT_EQ(Setting(L"DownLoadSettings", L"DefaultFolder"), W(downloads_ + "/"));

    Find(L"downloadpath")->SetText(W(blank).c_str());
    Click(L"ensure");
    EXPECT_FALSE(win::IsWindowVisible(hwnd_));
    EXPECT_EQ(Setting(L"DownLoadSettings", L"DefaultFolder"), W(blank));
    EXPECT_EQ(UserSettings(SettingsFilePath()).GetDownloadFolder(), W(blank));
    Close();
}

TEST_F(SettingsWindow, AnEmptiedPathShowsThePlaceholderInRedThenTheFolderAgain) {
    WriteConfig("[FirstRun]\nFirstTime=1\n");
    Open();
    auto* path = dynamic_cast<CEditUI*>(Find(L"downloadpath"));
    ASSERT_NE(path, nullptr);
    TypePath(L"");
    EXPECT_EQ(path->GetText(), L"");
    // Typing before the placeholder is due cancels it.
    win::SendMessageW(hwnd_, win::WM_CHAR, L'/', 0);
    win::PumpMessages(2300);
    EXPECT_EQ(path->GetText(), L"/");

    TypePath(L"");
    ASSERT_TRUE(win::PumpUntil([&] { return path->GetText() == L"无效的路径"; }, 5000));
    EXPECT_EQ(path->GetTextColor(), 0xFFFF0000u);
    // Confirmed while it shows: the placeholder is no folder to save.
    Click(L"ensure");
    EXPECT_EQ(Setting(L"DownLoadSettings", L"DefaultFolder"), L"<none>");
    ASSERT_TRUE(win::PumpUntil(
        [&] { return path->GetText() == user_settings_.GetDownloadFolder(); }, 5000));
    EXPECT_EQ(path->GetTextColor(), 0xFF888888u);
}

TEST_F(SettingsWindow, RestoreDefaultsTurnsAutostartOnAndTakesTheInstallationsValues) {
    WriteFile(program_ + "/config/configdefault.ini",
              "[StartupSettings]\nAutoRun=0\n[CloseButtonSetting]\nType=1\n"
              "[UpdateSettings]\nUpdateHint=1\n");
    SettingsOprater* window = Open();
    ASSERT_FALSE(IsAutoRunSet());
    Click(L"restoredefualtsetting");
    win::DialogRecord box = win::GetLastDialog();
    EXPECT_EQ(box.text, L"已成功恢复为默认设置");
    EXPECT_EQ(box.caption, L"提示");
    EXPECT_TRUE(IsAutoRunSet()) << "whatever the defaults say";
    EXPECT_TRUE(Selected(L"checkautorun"));
    EXPECT_EQ(Setting(L"StartupSettings", L"AutoRun"), L"1") << "the file tells the same";
    EXPECT_TRUE(Selected(L"showhide"));
    EXPECT_EQ(main_.close_choice, 0);
    EXPECT_TRUE(Selected(L"autoupdate"));
    EXPECT_EQ(Setting(L"CloseButtonSetting", L"Type"), L"1");
    EXPECT_EQ(Setting(L"UpdateSettings", L"UpdateHint"), L"1");
    EXPECT_EQ(Find(L"downloadpath")->GetText(), window->GetFolderText());

    // Without the installation's defaults everything goes back to zero.
    win::DeleteFile(W(program_ + "/config/configdefault.ini"));
    Click(L"restoredefualtsetting");
    EXPECT_TRUE(Selected(L"exitProgram"));
    EXPECT_EQ(main_.close_choice, 1);
    EXPECT_FALSE(Selected(L"autoupdate"));
    EXPECT_EQ(Setting(L"CloseButtonSetting", L"Type"), L"0");
    EXPECT_TRUE(IsAutoRunSet());
    EXPECT_EQ(Setting(L"StartupSettings", L"AutoRun"), L"1");
}

// A new user's restore with the installation's own defaults: the window, the
// file and the autostart entry all say the program starts with the desktop
// session, and the next start reads it so.
TEST_F(SettingsWindow, AfterARestoreTheFileTheWindowAndTheEntryTellOneState) {
    Open();
    ASSERT_FALSE(mirel::test::PathExists(Entry()));
    Click(L"restoredefualtsetting");
    ASSERT_EQ(win::GetLastDialog().text, L"已成功恢复为默认设置");
    EXPECT_TRUE(Selected(L"checkautorun"));
    EXPECT_TRUE(mirel::test::PathExists(Entry()));
    EXPECT_TRUE(IsAutoRunSet());
    EXPECT_EQ(Setting(L"StartupSettings", L"AutoRun"), L"1");
    EXPECT_EQ(win::GetPrivateProfileString(L"StartupSettings", L"AutoRun", L"",
                                           W(program_ + "/config/configdefault.ini")),
              L"1");
    EXPECT_TRUE(Selected(L"exitProgram"));
    EXPECT_EQ(Setting(L"CloseButtonSetting", L"Type"), L"0");
    EXPECT_TRUE(Selected(L"autoupdate"));
    EXPECT_EQ(Setting(L"UpdateSettings", L"UpdateHint"), L"1");
    Close();
    EXPECT_EQ(Setting(L"StartupSettings", L"AutoRun"), L"1") << "the end writes nothing else";
    Open();
    EXPECT_TRUE(Selected(L"checkautorun"));
}

// Autostart takes effect as it is chosen, and the file's mark with it: left
// with the close button, the desktop's close, "确定" or the program's end,
// the window, the file and the entry tell one state, and so does the window
// reopened or made again at the next start.
TEST_F(SettingsWindow, AnAutostartChoiceTellsOneStateHoweverTheWindowIsLeft) {
    Open();
    Click(L"checkautorun");
    Click(L"checknoautorun");
    Click(L"ensure");
    ASSERT_EQ(Setting(L"StartupSettings", L"AutoRun"), L"0");
    ASSERT_FALSE(mirel::test::PathExists(Entry()));
    const struct {
        const wchar_t* option;
        bool on;
        std::wstring leave;
    } cases[] = {
        {L"checkautorun", true, L"closebtn"},
        {L"checknoautorun", false, L"desktop"},
        {L"checkautorun", true, L"end"},
        {L"checknoautorun", false, L"ensure"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(win::ToSystemPath(c.leave));
        settings_.ShowSettings();
        Click(L"settings");
        Click(c.option);
        if (c.leave == L"closebtn" || c.leave == L"ensure") {
            Click(c.leave.c_str());
        } else if (c.leave == L"desktop") {
            win::SendMessageW(hwnd_, win::WM_SYSCOMMAND, win::SC_CLOSE, 0);
            win::PumpMessages(10);
        }
        EXPECT_EQ(mirel::test::PathExists(Entry()), c.on);
        EXPECT_EQ(IsAutoRunSet(), c.on);
        EXPECT_EQ(Setting(L"StartupSettings", L"AutoRun"), c.on ? L"1" : L"0");
        if (c.leave == L"end") {
            Close();
            EXPECT_EQ(Setting(L"StartupSettings", L"AutoRun"), L"1");
            Open();
        } else {
            settings_.ShowSettings();
        }
        EXPECT_TRUE(Selected(c.on ? L"checkautorun" : L"checknoautorun"));
        win::ShowWindow(hwnd_, win::SW_HIDE);
    }
}

// Near the settings file's bound, where some of the keys would fit and not
// all: restore and "ensure" keep the file byte for byte, the window, the
// run's close choice and the autostart entry as they were, and the box says
// why; so does the end of the program. With room, every key lands.
TEST_F(SettingsWindow, AtTheBoundRestoreAndEnsureKeepTheFileWholeAndSaySo) {
    const std::string lines = "[FirstRun]\nFirstTime=1\n[CloseButtonSetting]\nType=1\n";
    const std::string folder = home_.Root() + "/a folder chosen by the user";
    ASSERT_TRUE(win::CreateDirectoryTree(W(folder)));
    struct Case {
        const char* what;
        size_t size;
        bool lands;
    } cases[] = {
        // The autorun mark and the close type would fit, the update hint not.
        {"the file of the report", 1048531, false},
        {"room for all", kMaxSettingsFileBytes - 4096, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteConfig(lines + std::string(c.size - lines.size() - 1, ';') + "\n");
        const std::string before = ReadFile(ConfigFile());
        Open();
        ASSERT_TRUE(Selected(L"showhide"));
        ASSERT_EQ(main_.close_choice, 0);

        Click(L"restoredefualtsetting");
        const std::wstring restored = win::GetLastDialog().text;
        Click(L"close");
        Click(L"exitProgram");
        TypePath(W(folder));
        Click(L"ensure");
        const std::wstring ensured = win::GetLastDialog().text;
        if (c.lands) {
            EXPECT_EQ(restored, L"已成功恢复为默认设置");
            EXPECT_TRUE(IsAutoRunSet());
            EXPECT_EQ(Setting(L"StartupSettings", L"AutoRun"), L"1");
            EXPECT_EQ(Setting(L"UpdateSettings", L"UpdateHint"), L"1");
            EXPECT_EQ(Setting(L"CloseButtonSetting", L"Type"), L"0");
            EXPECT_EQ(Setting(L"DownLoadSettings", L"DefaultFolder"), W(folder));
            EXPECT_FALSE(win::IsWindowVisible(hwnd_));
            Close();
            SetAutoRun(false);
            continue;
        }
        for (const std::wstring& text : {restored, ensured}) {
            SCOPED_TRACE(win::ToSystemPath(text));
            EXPECT_NE(text.find(W(ConfigFile())), std::wstring::npos);
            EXPECT_NE(text.find(L"1048576 字节的上限"), std::wstring::npos);
            EXPECT_NE(text.find(L"其中的设置没有改变"), std::wstring::npos);
        }
        EXPECT_EQ(restored.find(L"未能恢复默认设置："), 0u);
        EXPECT_EQ(ensured.find(L"设置未能保存："), 0u);
        EXPECT_TRUE(ReadFile(ConfigFile()) == before) << "the file changed";
        EXPECT_FALSE(mirel::test::PathExists(Entry()));
        EXPECT_TRUE(win::IsWindowVisible(hwnd_));
        Close();
        EXPECT_TRUE(ReadFile(ConfigFile()) == before) << "changed by halves at the end";
        EXPECT_EQ(UserSettings(SettingsFilePath()).CloseButtonType(), 1);
    }
}

// A restore whose autostart entry cannot be written, or whose settings file
// cannot take the defaults, changes neither: an entry the user had (here
// one of an older installation) stays as it was to the byte.
TEST_F(SettingsWindow, ARestoreChangesNeitherTheEntryNorTheFileWhenOneCannotBeWritten) {
    const std::string config = "[FirstRun]\nFirstTime=1\n[CloseButtonSetting]\nType=1\n";
    const std::string old_entry =
        "[Desktop Entry]\nType=Application\nName=MirelDesk\nExec=\"/opt/old/Kickstand\" "
        "\"AutoStartMR\"\n";
    struct Case {
        const char* what;
        bool entry_blocked;  // else the settings file is a folder
        const wchar_t* told;
    } cases[] = {
        {"the autostart folder is a file", true, L"未能恢复默认设置：开机自动启动项"},
        {"the settings file is a folder", false, L"未能恢复默认设置：设置文件"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(home_.ConfigHome());
        if (c.entry_blocked) {
            WriteConfig(config);
            WriteFile(home_.ConfigHome() + "/autostart", "not a folder");
        } else {
            ASSERT_TRUE(win::CreateDirectoryTree(W(ConfigFile())));
            ASSERT_TRUE(win::CreateDirectoryTree(W(home_.ConfigHome() + "/autostart")));
            WriteFile(Entry(), old_entry);
        }
        Open();
        const bool shown_hide = Selected(L"showhide");
        Click(L"restoredefualtsetting");
        EXPECT_EQ(win::GetLastDialog().text.find(c.told), 0u)
            << win::ToSystemPath(win::GetLastDialog().text);
        EXPECT_TRUE(Selected(L"checknoautorun"));
        EXPECT_EQ(Selected(L"showhide"), shown_hide);
        if (c.entry_blocked) {
            EXPECT_EQ(ReadFile(ConfigFile()), config);
        } else {
            EXPECT_EQ(ReadFile(Entry()), old_entry);
        }
        Close();
    }
}

TEST_F(SettingsWindow, TheMenuScrollsThePageAndFollowsIt) {
    Open();
    auto* page = dynamic_cast<CContainerUI*>(Find(L"switch"));
    ASSERT_NE(page, nullptr);
    const wchar_t* menu[] = {L"settings", L"downloads", L"close", L"update"};
    for (int i = 0; i < 4; ++i) {
        Click(menu[i]);
        EXPECT_EQ(page->GetScrollPos().cy, SettingsOprater::kSectionOffsets[i]) << i;
        EXPECT_TRUE(Selected(menu[i]));
    }
    // Scrolled by the wheel, the skin kit reports the section in view.
    Click(L"settings");
    const RECT& r = page->GetPos();
    LPARAM at = win::MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    win::SendMessageW(hwnd_, win::WM_MOUSEMOVE, 0, at);
    while (page->GetScrollPos().cy <= 120) {
        int before = page->GetScrollPos().cy;
        win::SendMessageW(hwnd_, win::WM_MOUSEWHEEL, win::MAKEWPARAM(0, -120), at);
        ASSERT_GT(page->GetScrollPos().cy, before);
    }
    EXPECT_TRUE(Selected(L"downloads"));
    // Another window's list scrolled far (or the reports of a section index
    // beyond the menu) leave the menu with the page.
    for (WPARAM section : {3, 0, 7}) {
        win::SendMessageW(hwnd_, WM_MRDK_SETTINGS_SCROLL_SECTION, section, 0);
        EXPECT_TRUE(Selected(L"downloads")) << section;
    }
}

TEST_F(SettingsWindow, ItsCloseButtonsHideItAndNeverEndTheProgram) {
    Open();
    Click(L"closebtn");
    EXPECT_FALSE(win::IsWindowVisible(hwnd_));
    settings_.ShowSettings();
    EXPECT_TRUE(win::IsWindowVisible(hwnd_));
    win::SendMessageW(hwnd_, win::WM_SYSCOMMAND, win::SC_CLOSE, 0);
    win::PumpMessages(10);
    EXPECT_TRUE(win::IsWindow(hwnd_));
    EXPECT_FALSE(win::IsWindowVisible(hwnd_));
    EXPECT_FALSE(win::IsQuitPending());
    // Shown again while the main window is hidden: centred on the screen.
    win::ShowWindow(owner_hwnd_, win::SW_HIDE);
    settings_.ShowSettings();
    EXPECT_TRUE(win::IsWindowVisible(hwnd_));
}

// A page's folder chooser changes the run's download folder in the
// settings; the field follows while the window exists.
TEST_F(SettingsWindow, TheFolderChooserKeepsTheFieldInStepWhileTheWindowExists) {
    Open();
    user_settings_.SetDownloadFolder(L"/chosen/");
    EXPECT_EQ(Find(L"downloadpath")->GetText(), L"/chosen/");
    Close();
    user_settings_.SetDownloadFolder(L"/later/");  // nothing to set, nothing breaks
}

TEST_F(SettingsWindow, CheckingForUpdatesAsksTheUpdatersWindow) {
    class Updater : public WindowImplBase {
    public:
        int asked = 0;

    protected:
        CDuiString GetSkinFolder() override { return L""; }
        CDuiString GetSkinFile() override { return L"<Window size=\"10,10\"><Control/></Window>"; }
        LPCTSTR GetWindowClassName() const override { return L"MRDKUpdateFrame"; }
        LRESULT HandleCustomMessage(UINT uMsg, WPARAM, LPARAM, BOOL& bHandled) override {
            asked += uMsg == WM_MRDK_UPDATER_CHECK ? 1 : 0;
            bHandled = FALSE;
            return 0;
        }
    };
    Open();
    Click(L"update");
    Click(L"checkupdate");  // no updater: nothing happens
    Updater updater;
    HWND updater_hwnd = updater.Create(nullptr, L"updater", win::WS_POPUP, 0, 0, 0, 10, 10);
    Click(L"checkupdate");
    EXPECT_TRUE(win::PumpUntil([&] { return updater.asked == 1; }, 2000));
    win::DestroyWindow(updater_hwnd);
}

TEST_F(SettingsWindow, TheFolderReachesTheFileManagerAsOneArgument) {
    // The desktop's opener stands in: it writes down its arguments.
    const std::string bin = home_.Root() + "/bin";
    const std::string notes = home_.Root() + "/opened.txt";
    ASSERT_TRUE(win::CreateDirectoryTree(W(bin)));
    WriteFile(bin + "/xdg-open", "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" + notes +
                                     ".part'\nmv '" + notes + ".part' '" + notes + "'\n");
    chmod((bin + "/xdg-open").c_str(), 0755);
    const std::string path = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", (bin + ":" + path).c_str(), 1);
    const std::string odd = home_.Root() + "/-x $(touch pwned); 中文 'q'";
    ASSERT_TRUE(win::CreateDirectoryTree(W(odd)));

    Open();
    // A folder that is gone opens nothing, and the user is told.
    main_.page_folder = W(home_.Root() + "/gone/");
    Click(L"downloads");
    Click(L"OpenFolder");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(mirel::test::PathExists(notes));
    EXPECT_EQ(win::GetLastDialog().text, L"文件夹打开失败，请检查目录是否存在！");

    main_.page_folder = W(odd + "/");
    Click(L"OpenFolder");
    for (int i = 0; i < 300 && !mirel::test::PathExists(notes); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(ReadFile(notes), "1|" + odd + "/|");
    EXPECT_FALSE(mirel::test::PathExists(home_.Root() + "/pwned"));
    setenv("PATH", path.c_str(), 1);
}

// A desktop without a file manager: the opener fails (as xdg-open does when
// nothing is set up for folders, with 3) and the user is told which folder
// could not be opened and why.
TEST_F(SettingsWindow, WithoutAFileManagerTheFolderButtonSaysSo) {
    const std::string bin = home_.Root() + "/bin";
    ASSERT_TRUE(win::CreateDirectoryTree(W(bin)));
    WriteFile(bin + "/xdg-open", "#!/bin/sh\nexit 3\n");
    chmod((bin + "/xdg-open").c_str(), 0755);
    // No application of the desktop's own for folders either.
    const std::string applications = home_.Root() + "/no-apps";
    ASSERT_TRUE(win::CreateDirectoryTree(W(applications)));
    const std::string path = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", (bin + ":" + path).c_str(), 1);
    const char* data_dirs = getenv("XDG_DATA_DIRS");
    const std::string kept_dirs = data_dirs ? data_dirs : "";
    setenv("XDG_DATA_DIRS", applications.c_str(), 1);
    const std::string folder = home_.Root() + "/下载";
    ASSERT_TRUE(win::CreateDirectoryTree(W(folder)));

    Open();
    main_.page_folder = W(folder + "/");
    Click(L"downloads");
    Click(L"OpenFolder");
    EXPECT_TRUE(win::PumpUntil(
        [] { return win::GetLastDialog().text.find(L"文件管理器") != std::wstring::npos; }, 10000));
    EXPECT_NE(win::GetLastDialog().text.find(W(folder)), std::wstring::npos);
    setenv("PATH", path.c_str(), 1);
    if (data_dirs) {
        setenv("XDG_DATA_DIRS", kept_dirs.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_DIRS");
    }
}

// A file the settings cannot rewrite: both buttons say so, with what to do,
// the window stays usable and the file is as it was. A restore that was not
// saved changes nothing, as it says: not the autostart entry, not the window.
TEST_F(SettingsWindow, ASaveThatFailsIsToldAsAFailure) {
    WriteFile(program_ + "/config/configdefault.ini",
              "[CloseButtonSetting]\nType=1\n[UpdateSettings]\nUpdateHint=1\n");
    const std::string first_run = "[FirstRun]\nFirstTime=1\n";
    struct Case {
        const char* what;
        std::string config;  // empty: a folder in the file's place
    } cases[] = {
        {"a line of no encoding", first_run + "[\xFF\xFF]\nx=1\n"},
        // Any key more would take it past the size it is read at.
        {"a file at its size bound",
         first_run + std::string(kMaxSettingsFileBytes - first_run.size() - 1, ';') + "\n"},
        {"a folder", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.config.empty()) {
            win::DeleteFile(W(ConfigFile()));
            ASSERT_TRUE(win::CreateDirectoryTree(W(ConfigFile())));
        } else {
            WriteConfig(c.config);
        }
        Open();
        Click(L"restoredefualtsetting");
        win::DialogRecord box = win::GetLastDialog();
        EXPECT_EQ(box.text.find(L"未能恢复默认设置"), 0u) << win::ToSystemPath(box.text);
        EXPECT_NE(box.text.find(W(ConfigFile())), std::wstring::npos);
        EXPECT_NE(box.text.find(L"然后重试"), std::wstring::npos);
        EXPECT_FALSE(IsAutoRunSet());
        EXPECT_FALSE(mirel::test::PathExists(Entry()));
        EXPECT_TRUE(Selected(L"checknoautorun"));
        EXPECT_TRUE(Selected(L"exitProgram"));
        EXPECT_FALSE(Selected(L"autoupdate"));

        // Autostart chosen: the entry goes back with the file's mark unsaved.
        Click(L"checkautorun");
        box = win::GetLastDialog();
        EXPECT_EQ(box.text.find(L"设置未能保存"), 0u) << win::ToSystemPath(box.text);
        EXPECT_FALSE(mirel::test::PathExists(Entry()));
        EXPECT_TRUE(Selected(L"checknoautorun"));

        Click(L"close");
        Click(L"showhide");
        Click(L"ensure");
        box = win::GetLastDialog();
        EXPECT_EQ(box.text.find(L"设置未能保存"), 0u) << win::ToSystemPath(box.text);
        EXPECT_TRUE(win::IsWindowVisible(hwnd_)) << "left open to try again";
        if (!c.config.empty()) {
            EXPECT_EQ(ReadFile(ConfigFile()), c.config);
        }
        Close();
    }
    std::string log = ReadFile(home_.DataHome() + "/Mirel/crashdump/MRlog/MirelDesk.log");
    EXPECT_FALSE(log.empty());
}

// The end of the program writes what the user changed and did not confirm,
// nothing the user never chose (the installation's defaults stay in force).
TEST_F(SettingsWindow, TheEndWritesOnlyWhatTheUserChanged) {
    WriteConfig("[FirstRun]\nFirstTime=1\n");
    Open();
    Close();
    EXPECT_EQ(ReadFile(ConfigFile()), "[FirstRun]\nFirstTime=1\n");
    Open();
    Click(L"close");
    Click(L"showhide");
    Close();
    EXPECT_EQ(Setting(L"CloseButtonSetting", L"Type"), L"1");
    EXPECT_EQ(Setting(L"StartupSettings", L"AutoRun"), L"<none>");
    EXPECT_EQ(Setting(L"UpdateSettings", L"UpdateHint"), L"<none>");
    EXPECT_EQ(Setting(L"DownLoadSettings", L"DefaultFolder"), L"<none>");
}

// The folder chooser is a dialog of the desktop: on the display only.
class SettingsWindowOnDisplay : public SettingsWindow {
protected:
    win::UiMode Mode() const override { return win::UiMode::Gtk; }
};

TEST_F(SettingsWindowOnDisplay, AChosenFolderBecomesTheDownloadFolder) {
    const std::string chosen = home_.Root() + "/选择 的";
    ASSERT_TRUE(win::CreateDirectoryTree(W(chosen)));
    Open();
    Click(L"downloads");
    std::thread answer([&] {
        for (int i = 0; i < 1000 && win::GetOpenDialog().kind == win::DialogKind::kNone; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        win::EndOpenDialog(win::IDCANCEL);
    });
    Click(L"SelectFolder");
    answer.join();
    win::DialogRecord dialog = win::GetLastDialog();
    EXPECT_EQ(dialog.kind, win::DialogKind::kFolder);
    EXPECT_EQ(dialog.caption, L"选择存储路径");
    EXPECT_EQ(dialog.owner, hwnd_);
    // It opens on the folder the window shows.
    EXPECT_FALSE(Find(L"downloadpath")->GetText().empty());
    EXPECT_EQ(dialog.text, Find(L"downloadpath")->GetText().GetData());
    const std::wstring before = user_settings_.GetDownloadFolder();
    EXPECT_EQ(user_settings_.GetDownloadFolder(), before) << "a cancelled chooser changes nothing";

    std::thread choose([&] {
        for (int i = 0; i < 1000 && win::GetOpenDialog().kind == win::DialogKind::kNone; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        win::EndOpenDialog(win::IDOK, W(chosen));
    });
    Click(L"SelectFolder");
    choose.join();
    EXPECT_EQ(Find(L"downloadpath")->GetText(), W(chosen));
    EXPECT_NE(win::GetLastDialog().text, W(chosen)) << "opened on the folder before the choice";
    EXPECT_EQ(main_.page_folder, W(chosen));
    EXPECT_EQ(user_settings_.GetDownloadFolder(), W(chosen));
}

}  // namespace
