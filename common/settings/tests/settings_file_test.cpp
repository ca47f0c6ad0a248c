// The installation's settings files, the autostart entry and the default
// download folder, on real files in a test home (the user's settings file:
// user_settings_test.cpp).
#include <glib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/settings/autorun.h"
#include "common/settings/settings_file.h"
#include "common/sysutil/download_folder.h"
#include "platform/win/files.h"
#include "platform/win/folders.h"
#include "tests/support/test_home.h"

namespace {

using mirel::test::ReadFile;
using mirel::test::WriteFile;

std::wstring W(const std::string& text) {
    return win::FromSystemPath(text);
}

class SettingsFiles : public ::testing::Test {
protected:
    void SetUp() override {
        program_ = home_.Root() + "/program";
        ASSERT_TRUE(win::CreateDirectoryTree(W(program_ + "/config")));
        win::OverrideModuleFolderForTest(W(program_));
    }
    void TearDown() override { win::OverrideModuleFolderForTest(L""); }

    std::string Entry() const { return home_.ConfigHome() + "/autostart/mrdk.desktop"; }

    // The program and arguments the desktop runs for the entry: the Exec
    // value read as a desktop entry string, unquoted by the desktop entries'
    // rules (the shell's double-quote rules, "%%" for "%").
    std::vector<std::string> ExecArguments() const {
        GKeyFile* file = g_key_file_new();
        std::vector<std::string> out;
        if (g_key_file_load_from_file(file, Entry().c_str(), G_KEY_FILE_NONE, nullptr)) {
            gchar* exec = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr);
            std::string line = exec ? exec : "";
            g_free(exec);
            std::string unescaped;
            for (size_t i = 0; i < line.size(); ++i) {
                unescaped += line[i];
                if (line[i] == '%' && i + 1 < line.size() && line[i + 1] == '%') {
                    ++i;
                }
            }
            gchar** argv = nullptr;
            if (g_shell_parse_argv(unescaped.c_str(), nullptr, &argv, nullptr)) {
                for (gchar** a = argv; *a; ++a) {
                    out.push_back(*a);
                }
                g_strfreev(argv);
            }
        }
        g_key_file_free(file);
        return out;
    }

    mirel::test::TestHome home_;
    std::string program_;
};

TEST_F(SettingsFiles, TheAutostartEntryIsWrittenComparedAndRemoved) {
    EXPECT_FALSE(IsAutoRunSet());
    EXPECT_TRUE(SetAutoRun(false));  // nothing to remove
    ASSERT_TRUE(SetAutoRun(true));
    EXPECT_TRUE(IsAutoRunSet());
    EXPECT_EQ(ExecArguments(), (std::vector<std::string>{program_ + "/MirelDesk", "-mropen"}));
    const std::string written = ReadFile(Entry());
    EXPECT_NE(written.find("[Desktop Entry]\n"), std::string::npos);
    EXPECT_NE(written.find("Type=Application\n"), std::string::npos);

    // The comparison ignores case, as the Run value's did: such an entry
    // counts as set and is left as it is.
    std::string upper = written;
    size_t at = upper.find("MirelDesk\"");
    upper.replace(at, 9, "MIRELDESK");
    WriteFile(Entry(), upper + "# kept\n");
    EXPECT_TRUE(IsAutoRunSet());
    EXPECT_TRUE(SetAutoRun(true));
    EXPECT_EQ(ReadFile(Entry()), upper + "# kept\n");

    // A hidden entry is one the desktop ignores: not set, written anew.
    WriteFile(Entry(), written + "Hidden=true\n");
    EXPECT_FALSE(IsAutoRunSet());
    ASSERT_TRUE(SetAutoRun(true));
    EXPECT_EQ(ReadFile(Entry()).find("Hidden"), std::string::npos);

    ASSERT_TRUE(SetAutoRun(false));
    EXPECT_FALSE(mirel::test::PathExists(Entry()));

    // An entry for another program is not this one's to remove.
    WriteFile(Entry(), "[Desktop Entry]\nType=Application\nExec=/opt/other/Kickstand\n");
    EXPECT_FALSE(IsAutoRunSet());
    EXPECT_TRUE(SetAutoRun(false));
    EXPECT_TRUE(mirel::test::PathExists(Entry()));
    // Nor does a file that is no desktop entry count.
    WriteFile(Entry(), std::string("\x00\xff not an entry", 15));
    EXPECT_FALSE(IsAutoRunSet());
}

TEST_F(SettingsFiles, AProgramFolderWithAwkwardCharactersStaysOneArgument) {
    const std::string odd = home_.Root() + "/a \"b\" $HOME `x` 100% \\ 中文";
    ASSERT_TRUE(win::CreateDirectoryTree(W(odd)));
    win::OverrideModuleFolderForTest(W(odd));
    ASSERT_TRUE(SetAutoRun(true));
    EXPECT_TRUE(IsAutoRunSet());
    EXPECT_EQ(ExecArguments(), (std::vector<std::string>{odd + "/MirelDesk", "-mropen"}));
}

TEST_F(SettingsFiles, TheClientVersionComesFromTheInstallation) {
    EXPECT_EQ(ReadVersionString(), L"");
    WriteFile(program_ + "/config/clientversion.ini", "[version]\nversion=V1.0.0.1\n");
    EXPECT_EQ(ReadVersionString(), L"V1.0.0.1");
    WriteFile(program_ + "/config/clientversion.ini",
              "[version]\nversion=V" + std::string(400, '9') + "\n");
    EXPECT_EQ(ReadVersionString().size(), 259u);
}

TEST(DownloadFolderDefault, TheDesktopsFolderElseDownloadsNeverTheDataFolder) {
    mirel::test::TestHome home;
    const std::string user = home.Root() + "/user";
    ASSERT_TRUE(win::CreateDirectoryTree(W(user)));
    setenv("HOME", user.c_str(), 1);
    const std::string dirs = home.ConfigHome() + "/user-dirs.dirs";
    const std::string downloads = user + "/Downloads/";
    struct Case {
        const char* line;  // the user-dirs entry; null: none
        const char* make;  // a folder below the home made first; null: none
        std::string expected;
    } cases[] = {
        {nullptr, nullptr, downloads},
        {"XDG_DOWNLOAD_DIR=\"$HOME/下载\"\n", nullptr, downloads},  // does not exist
        {"XDG_DOWNLOAD_DIR=\"$HOME/\"\n", nullptr, downloads},      // the desktop's "none"
        {"XDG_DOWNLOAD_DIR=\"$HOME/下载\"\n", "下载", user + "/下载/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        if (c.line) {
            WriteFile(dirs, c.line);
        } else {
            win::DeleteFile(W(dirs));
        }
        if (c.make) {
            ASSERT_TRUE(win::CreateDirectoryTree(W(user + "/" + c.make)));
        }
        g_reload_user_special_dirs_cache();
        EXPECT_EQ(DefaultDownloadFolder(), W(c.expected));
    }
    EXPECT_TRUE(mirel::test::PathExists(downloads)) << "the last resort is made";
    // The uninstaller removes the per-user data folder with the product.
    EXPECT_FALSE(mirel::test::PathExists(home.DataHome() + "/Mirel"));
}

TEST(DownloadFolderDefault, OnlyAnExistingAbsoluteFolderMayBeSaved) {
    mirel::test::TestHome home;
    WriteFile(home.Root() + "/file", "x");
    struct Case {
        std::string text;
        bool savable;
    } cases[] = {
        {"", false},
        {"无效的路径", false},
        {"tmp", false},  // relative: depends on where the program stands
        {home.Root() + "/missing", false},
        {home.Root() + "/file", false},
        {home.Root(), true},
        {home.Root() + "/", true},
        {home.Root() + "//", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSavableDownloadFolder(W(c.text)), c.savable) << c.text;
    }
}

}  // namespace
