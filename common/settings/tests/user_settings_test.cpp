// The user's settings as one object, on real files in a test home: every
// setting written and read back by another object over the same file, the
// lines it does not change kept byte for byte, the change notice, and files
// a user or another program may leave in the settings file's place.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "common/settings/autorun.h"
#include "common/settings/settings_file.h"
#include "common/settings/user_settings.h"
#include "common/sysutil/download_folder.h"
#include "platform/win/codepage.h"
#include "platform/win/files.h"
#include "platform/win/folders.h"
#include "platform/win/profile.h"
#include "tests/support/test_home.h"

namespace {

using mirel::test::ReadFile;
using mirel::test::WriteFile;

std::wstring W(const std::string& text) {
    return win::FromSystemPath(text);
}

class UserSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        program_ = home_.Root() + "/program";
        ASSERT_TRUE(win::CreateDirectoryTree(W(program_ + "/config")));
        win::OverrideModuleFolderForTest(W(program_));
        setenv("HOME", (home_.Root() + "/user").c_str(), 1);
        ASSERT_TRUE(win::CreateDirectoryTree(W(home_.Root() + "/user")));
    }
    void TearDown() override { win::OverrideModuleFolderForTest(L""); }

    std::string File() const { return home_.ConfigHome() + "/Mirel/config.ini"; }
    void WriteConfig(const std::string& text) {
        ASSERT_TRUE(win::CreateDirectoryTree(W(home_.ConfigHome() + "/Mirel")));
        WriteFile(File(), text);
    }
    std::string Log() const {
        return ReadFile(home_.DataHome() + "/Mirel/crashdump/MRlog/MirelDesk.log");
    }

    mirel::test::TestHome home_;
    std::string program_;
};

TEST_F(UserSettingsTest, EverySettingIsReadBackFromTheFileItWasWrittenTo) {
    UserSettings settings(SettingsFilePath());
    EXPECT_EQ(settings.Path(), W(File()));
    // Nothing saved yet: each setting's default.
    EXPECT_FALSE(settings.AutoRun());
    EXPECT_EQ(settings.CloseButtonType(), 0);
    EXPECT_EQ(settings.UpdateHint(), 0);
    EXPECT_EQ(settings.FirstRunCount(), 0);
    EXPECT_FALSE(settings.ReadSkipHomeFlag());
    EXPECT_EQ(settings.TabClickInterval(), 2);

    const std::string chosen = home_.Root() + "/选的 folder/";
    ASSERT_TRUE(win::CreateDirectoryTree(W(chosen)));
    ASSERT_TRUE(SetAutoRun(true));
    ASSERT_TRUE(settings.SetFirstRunCount(1));
    ASSERT_TRUE(settings.SetSkipHome(true));
    SettingsValues values;
    values.autorun = 1;
    values.close_type = 1;
    values.update_hint = 1;
    ASSERT_TRUE(settings.Save(values, W(chosen)));
    struct stat info;
    ASSERT_EQ(stat((home_.ConfigHome() + "/Mirel").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "the settings tell what the user does";

    const UserSettings next_run(SettingsFilePath());
    EXPECT_TRUE(next_run.AutoRun());
    EXPECT_EQ(next_run.CloseButtonType(), 1);
    EXPECT_EQ(next_run.UpdateHint(), 1);
    EXPECT_EQ(next_run.FirstRunCount(), 1);
    EXPECT_TRUE(next_run.ReadSkipHomeFlag());
    EXPECT_EQ(next_run.GetDownloadFolder(), W(chosen));
    EXPECT_EQ(win::GetPrivateProfileString(L"StartupSettings", L"AutoRun", L"", W(File())), L"1");

    // And back; the interval is the user's own edit of the file.
    ASSERT_TRUE(settings.SetSkipHome(false));
    ASSERT_TRUE(settings.Save(SettingsValues(), L""));
    WriteConfig(ReadFile(File()) + "[ClickedTime]\nTime=7\n");
    EXPECT_FALSE(next_run.ReadSkipHomeFlag());
    EXPECT_EQ(next_run.CloseButtonType(), 0);
    EXPECT_EQ(next_run.UpdateHint(), 0);
    EXPECT_EQ(next_run.TabClickInterval(), 7);
    EXPECT_EQ(win::GetPrivateProfileString(L"DownLoadSettings", L"DefaultFolder", L"", W(File())),
              W(chosen))
        << "an empty field is no folder to save";
}

// The run keeps one download folder: the saved one as it first asks (the
// desktop's download folder when that names nothing), then what it chooses;
// a save changes the file, not the folder of the run.
TEST_F(UserSettingsTest, TheDownloadFolderIsTheSavedOneTheDesktopsOrTheRunsChoice) {
    const std::string fallback = home_.Root() + "/user/Downloads/";
    struct Case {
        const char* what;
        std::string file;  // written when not empty
        std::string expected;
    } cases[] = {
        {"no file", "", fallback},
        {"a saved folder", "[DownLoadSettings]\nDefaultFolder=" + home_.Root() + "\n",
         home_.Root()},
        {"a folder that is gone", "[DownLoadSettings]\nDefaultFolder=/no/such/folder\n", fallback},
        {"an empty value", "[DownLoadSettings]\nDefaultFolder=\n", fallback},
        {"longer than a path may be",
         "[DownLoadSettings]\nDefaultFolder=" + home_.Root() + "/" + std::string(300, 'x') + "\n",
         fallback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.file.empty()) {
            WriteConfig(c.file);
        }
        EXPECT_EQ(UserSettings(SettingsFilePath()).GetDownloadFolder(), W(c.expected));
    }
    EXPECT_EQ(W(fallback), DefaultDownloadFolder());

    WriteConfig("[DownLoadSettings]\nDefaultFolder=" + home_.Root() + "\n");
    UserSettings settings(SettingsFilePath());
    EXPECT_EQ(settings.GetDownloadFolder(), W(home_.Root()));
    ASSERT_TRUE(settings.Save(SettingsValues(), W(home_.Root() + "/user/")));
    EXPECT_EQ(settings.GetDownloadFolder(), W(home_.Root())) << "the run's folder stays";
    settings.SetDownloadFolder(L"/媒体/下载/");
    EXPECT_EQ(settings.GetDownloadFolder(), L"/媒体/下载/");
    EXPECT_EQ(UserSettings(SettingsFilePath()).GetDownloadFolder(), W(home_.Root() + "/user/"))
        << "a choice of the run is not written";
}

// A folder whose name ends in blanks is saved so that the next start reads
// that folder, not another (the reading takes blanks and quotes off a
// value's ends); one whose name no line of the file keeps as it is (a line
// break) is refused, and the file keeps what it had.
TEST_F(UserSettingsTest, AFolderIsSavedSoThatTheNextStartReadsTheSameOne) {
    const std::string names[] = {"dl ", "dl\t", "'dl' ", "\"dl\" "};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string folder = home_.Root() + "/" + name;
        ASSERT_TRUE(win::CreateDirectoryTree(W(folder)));
        ASSERT_TRUE(UserSettings(SettingsFilePath()).Save(SettingsValues(), W(folder)));
        EXPECT_EQ(UserSettings(SettingsFilePath()).GetDownloadFolder(), W(folder));
        EXPECT_NE(ReadFile(File()).find("DefaultFolder=\"" + folder + "\"\n"), std::string::npos)
            << ReadFile(File());
    }
    const std::string before = ReadFile(File());
    const std::string broken = home_.Root() + "/d\nl";
    ASSERT_TRUE(win::CreateDirectoryTree(W(broken)));
    UserSettings settings(SettingsFilePath());
    SettingsValues values;
    values.close_type = 1;
    EXPECT_FALSE(settings.Save(values, W(broken)));
    EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_PARAMETER);
    EXPECT_EQ(ReadFile(File()), before);
    EXPECT_NE(Log().find(win::WideToUtf16Le(L"[DownLoadSettings] DefaultFolder not written")),
              std::string::npos);
}

// A UTF-8 file with a long comment an older editor wrote in GBK: what the
// object writes changes only its own lines, and the folder reads as written.
TEST_F(UserSettingsTest, ASaveKeepsTheLinesItDoesNotChangeByteForByte) {
    std::wstring comment;
    while (comment.size() < 80) {
        comment += L"这是旧编辑器写下的注释，";
    }
    comment.resize(80);
    const std::string folder = home_.Root() + "/home/\xE4\xB8\x8B\xE8\xBD\xBD/";
    ASSERT_TRUE(win::CreateDirectoryTree(W(folder)));
    const std::string original = "; " + win::WideToMultiByte(win::CodePage::Ansi, comment) +
                                 "\n[DownLoadSettings]\nDefaultFolder=" + folder + "\n";
    WriteConfig(original);
    UserSettings settings(SettingsFilePath());
    EXPECT_EQ(settings.GetDownloadFolder(), W(folder));
    ASSERT_TRUE(settings.SetFirstRunCount(1));
    ASSERT_TRUE(settings.Save(SettingsValues(), settings.GetDownloadFolder()));
    const std::string written = ReadFile(File());
    EXPECT_EQ(written.rfind(original, 0), 0u) << written;
    EXPECT_EQ(UserSettings(SettingsFilePath()).GetDownloadFolder(), W(folder));
}

TEST_F(UserSettingsTest, EachSaveIsHeardOnceByEveryListenerStillListening) {
    UserSettings settings(SettingsFilePath());
    int first = 0;
    int second = 0;
    int read_during = -1;
    UserSettings::Subscription a = settings.Listen([&] { ++first; });
    UserSettings::Subscription b = settings.Listen([&] {
        ++second;
        read_during = settings.CloseButtonType();  // the settings may be read
    });
    SettingsValues values;
    values.close_type = 1;
    settings.Save(values, L"");
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(read_during, 1) << "told after the file was written";

    // A save and the run's download folder are the changes to tell.
    settings.SetFirstRunCount(2);
    settings.SetSkipHome(true);
    EXPECT_EQ(first + second, 2);
    settings.SetDownloadFolder(L"/x/");
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 2);
    first = second = 1;

    // Removed, a listener hears nothing: by its subscription's end, by a
    // reset, or by another listener of the same save.
    b.Reset();
    settings.Save(values, L"");
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 1);
    UserSettings::Subscription c;
    int third = 0;
    {
        UserSettings::Subscription moved = settings.Listen([&] { c.Reset(); });
        c = settings.Listen([&] { ++third; });
        UserSettings::Subscription kept = std::move(moved);
        settings.Save(values, L"");
        EXPECT_EQ(third, 0);
        EXPECT_EQ(first, 3);
    }
    settings.Save(values, L"");
    EXPECT_EQ(first, 4);
    EXPECT_EQ(third, 0);
    a = UserSettings::Subscription();
    settings.Save(values, L"");
    EXPECT_EQ(first, 4);
}

// What may stand in the settings file's place: every getter gives its
// default (or the leading number of a damaged value), a save that cannot be
// made says so, logs it, tells the listeners once and leaves the file as
// it was.
TEST_F(UserSettingsTest, AHostileFileReadsAsDefaultsAndIsNeverHalfWritten) {
    const std::string config = home_.ConfigHome() + "/Mirel";
    const std::string other = home_.Root() + "/other.ini";
    struct Case {
        const char* what;
        std::string make;  // "dir", "fifo", "link", or the bytes of the file
        bool writable;     // a save goes through (never over a line of no encoding)
        int close_type;    // as read
        int update_hint;
    } cases[] = {
        {"damaged values",
         "[CloseButtonSetting]\nType=abc\n[UpdateSettings]\nUpdateHint=1x\n"
         "[FirstRun]\nFirstTime=\n[garbage\n\xff\xfe=\n",
         false, 0, 1},
        {"damaged values of one encoding", "[CloseButtonSetting]\nType=\n[garbage\n=\n", true, 0,
         0},
        {"a number too large", "[CloseButtonSetting]\nType=99999999999999999999\n", true, -1, 0},
        {"binary", std::string("\0\xFF\xFE[\0=\n\x80\x81", 9), false, 0, 0},
        {"a line of no encoding",
         "[CloseButtonSetting]\nType=1\n[S]\nk=a\xFF"
         "b\n",
         false, 1, 0},
        {"a folder", "dir", false, 0, 0},
        {"a pipe", "fifo", false, 0, 0},
        {"a link to another file", "link", true, 0, 0},
        // Past the bound a start can afford: the defaults, the file left alone.
        {"a file past the size limit",
         "[CloseButtonSetting]\nType=1\n" +
             std::string(static_cast<size_t>(kMaxSettingsFileBytes), ';') + "\n",
         false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(config);
        ASSERT_TRUE(win::CreateDirectoryTree(W(config)));
        if (c.make == "dir") {
            ASSERT_TRUE(win::CreateDirectoryTree(W(File())));
        } else if (c.make == "fifo") {
            ASSERT_EQ(mkfifo(File().c_str(), 0600), 0);
        } else if (c.make == "link") {
            WriteFile(other, "[CloseButtonSetting]\nType=0\n");
            ASSERT_EQ(symlink(other.c_str(), File().c_str()), 0);
        } else {
            WriteFile(File(), c.make);
        }
        UserSettings settings(SettingsFilePath());
        if (c.close_type >= 0) {
            EXPECT_EQ(settings.CloseButtonType(), c.close_type);
        }
        EXPECT_EQ(settings.UpdateHint(), c.update_hint);
        EXPECT_EQ(settings.FirstRunCount(), 0);
        EXPECT_EQ(settings.TabClickInterval(), 2);
        EXPECT_FALSE(settings.ReadSkipHomeFlag());
        EXPECT_EQ(settings.GetDownloadFolder(), DefaultDownloadFolder());
        if (c.make.size() > kMaxSettingsFileBytes) {
            EXPECT_NE(Log().find(win::WideToUtf16Le(L"the default settings are used")),
                      std::string::npos);
        }

        const bool regular = c.make != "dir" && c.make != "fifo" && c.make != "link";
        const std::string before = regular ? ReadFile(File()) : "";
        int told = 0;
        UserSettings::Subscription listening = settings.Listen([&] { ++told; });
        SettingsValues values;
        values.close_type = 1;
        const std::string log_before = Log();
        EXPECT_EQ(settings.Save(values, W(home_.Root())), c.writable);
        EXPECT_EQ(told, 1);
        if (!c.writable) {
            EXPECT_GT(Log().size(), log_before.size()) << "a failed write is logged";
            if (regular) {
                EXPECT_EQ(ReadFile(File()), before);
            }
            continue;
        }
        EXPECT_EQ(UserSettings(SettingsFilePath()).CloseButtonType(), 1);
        if (c.make == "link") {
            // The user's own link (a managed dotfile) stays, and names the
            // settings as saved.
            struct stat info;
            ASSERT_EQ(lstat(File().c_str(), &info), 0);
            EXPECT_TRUE(S_ISLNK(info.st_mode));
            EXPECT_NE(ReadFile(other).find("Type=1\n"), std::string::npos);
        }
    }
}

// A file near the bound it is read at: a write that would take it past the
// bound is refused and logged, and the file keeps every setting it had, so
// the next start still reads the user's folder and close choice. A change
// that keeps it within the bound still goes through.
TEST_F(UserSettingsTest, AWriteThatWouldPassTheReadBoundIsRefusedAndTheFileKept) {
    const std::string folder = home_.Root() + "/chosen/";
    ASSERT_TRUE(win::CreateDirectoryTree(W(folder)));
    const std::string settings_lines =
        "[DownLoadSettings]\nDefaultFolder=" + folder + "\n[CloseButtonSetting]\nType=1\n";
    for (size_t size : {kMaxSettingsFileBytes - 20, kMaxSettingsFileBytes}) {
        SCOPED_TRACE(size);
        const std::string padding(size - settings_lines.size() - 1, ';');
        WriteConfig(settings_lines + padding + "\n");
        const std::string before = ReadFile(File());
        ASSERT_EQ(before.size(), size);

        UserSettings settings(SettingsFilePath());
        const std::string log_before = Log();
        EXPECT_FALSE(settings.SetSkipHome(true));
        EXPECT_EQ(win::GetLastError(), win::ERROR_FILE_TOO_LARGE);
        EXPECT_EQ(ReadFile(File()), before);
        EXPECT_NE(Log().find(win::WideToUtf16Le(L"[SetSkipHomeUrl] MSCTHtml not written"),
                             log_before.size()),
                  std::string::npos);

        UserSettings next_start(SettingsFilePath());
        EXPECT_EQ(next_start.CloseButtonType(), 1);
        EXPECT_EQ(next_start.GetDownloadFolder(), W(folder));
        EXPECT_FALSE(next_start.ReadSkipHomeFlag());

        // Type=1 to Type=0: the same size.
        SettingsValues values;
        EXPECT_TRUE(settings.Save(values, L"", UserSettings::kCloseKey));
        EXPECT_EQ(ReadFile(File()).size(), size);
        EXPECT_EQ(UserSettings(SettingsFilePath()).CloseButtonType(), 0);
    }
}

// The settings window's save of several keys: near the bound, where the
// first keys would fit and the last would not, the file keeps every byte and
// every setting (the close choice to hide included), and says so in the log;
// with room for all of them, all of them land.
TEST_F(UserSettingsTest, ASaveOfSeveralKeysIsWholeOrNothing) {
    const std::string folder = home_.Root() + "/chosen/";
    ASSERT_TRUE(win::CreateDirectoryTree(W(folder)));
    const std::string lines = "[FirstRun]\nFirstTime=1\n[CloseButtonSetting]\nType=1\n";
    // "[StartupSettings]\nAutoRun=0\n", "[DownLoadSettings]\nDefaultFolder=<folder>\n"
    // and "[UpdateSettings]\nUpdateHint=0\n" are new; Type=0 takes what Type=1 took.
    const size_t added = 28 + 34 + folder.size() + 30;
    struct Case {
        const char* what;
        size_t size;
        bool lands;
    } cases[] = {
        {"the issue's file: the autorun mark fits, the rest does not", 1048531, false},
        {"one byte short", kMaxSettingsFileBytes - added + 1, false},
        {"room for all, to the byte", kMaxSettingsFileBytes - added, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteConfig(lines + std::string(c.size - lines.size() - 1, ';') + "\n");
        const std::string before = ReadFile(File());
        const std::string log_before = Log();
        UserSettings settings(SettingsFilePath());
        ASSERT_EQ(settings.CloseButtonType(), 1);

        int told = 0;
        UserSettings::Subscription heard = settings.Listen([&] { ++told; });
        const SettingsValues values;  // all zero: exit on close, no hint, no autorun
        EXPECT_EQ(settings.Save(values, W(folder)), c.lands);
        EXPECT_EQ(told, 1);
        UserSettings next_start(SettingsFilePath());
        if (!c.lands) {
            EXPECT_EQ(win::GetLastError(), win::ERROR_FILE_TOO_LARGE);
            EXPECT_TRUE(ReadFile(File()) == before) << "the file changed";
            EXPECT_EQ(next_start.CloseButtonType(), 1);
            EXPECT_NE(Log().find(win::WideToUtf16Le(L"[StartupSettings] AutoRun, "
                                                    L"[DownLoadSettings] DefaultFolder, "
                                                    L"[CloseButtonSetting] Type, "
                                                    L"[UpdateSettings] UpdateHint not written"),
                                 log_before.size()),
                      std::string::npos);
            continue;
        }
        EXPECT_EQ(ReadFile(File()).size(), kMaxSettingsFileBytes);
        EXPECT_EQ(next_start.CloseButtonType(), 0);
        EXPECT_EQ(next_start.GetDownloadFolder(), W(folder));
        EXPECT_EQ(win::GetPrivateProfileString(L"StartupSettings", L"AutoRun", L"", W(File())),
                  L"0");
        EXPECT_EQ(win::GetPrivateProfileString(L"UpdateSettings", L"UpdateHint", L"", W(File())),
                  L"0");
    }
}

}  // namespace
