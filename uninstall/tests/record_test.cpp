// The uninstall record: what it takes to be accepted, and the removal of
// what it lists, against records and product folders made to lead the
// uninstaller astray.
#include <gtest/gtest.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/test_home.h"
#include "uninstall/tests/uninstall_fixture.h"
#include "uninstall/uninstall_record.h"
#include "uninstall/uninstall_steps.h"

namespace mirel::uninstall {
namespace {

using mirel::test::ReadFile;
using mirel::test::TestHome;
using mirel::test::WriteFile;
using test::Exists;
using test::FakeInstall;
using test::IsLink;
using test::MakeFolder;
using test::MakeLink;
using test::W;

TEST(UninstallRecordText, AcceptsOnlyWellFormedRecords) {
    const std::string good =
        "MirelUninstallRecord 1\nlocation=/opt/m/lib/mirel\nprefix=/opt/m\n"
        "file=/opt/m/lib/mirel/MirelDesk\nend=1\n";
    UninstallRecord record;
    ASSERT_TRUE(ParseUninstallRecord(good, &record));
    EXPECT_EQ(record.location, "/opt/m/lib/mirel");
    EXPECT_EQ(record.prefix, "/opt/m");
    EXPECT_EQ(record.files, std::vector<std::string>{"/opt/m/lib/mirel/MirelDesk"});

    const std::string head = "MirelUninstallRecord 1\n";
    const std::string prefix = "prefix=/opt/m\n";
    const std::string file = "file=/opt/m/lib/mirel/MirelDesk\n";
    const std::string end = "end=1\n";
    for (const std::string& bad : {
             std::string(""),
             "MirelUninstallRecord 2\n" + prefix + file,
             head + file,                                  // no prefix
             head + prefix + "file=relative/MirelDesk\n",  // not absolute
             head + prefix + "file=/opt/m/lib/mirel/../../../etc/passwd\n",
             head + prefix + "file=/opt/m/lib/mirel/./x\n",
             head + prefix + "file=/opt/m//lib/mirel/x\n",
             head + prefix + "file=/opt/m/lib/mirel/\n",
             head + prefix + prefix + file,                        // repeated
             head + "location=/a\nlocation=/b\n" + prefix + file,  // repeated
             head + prefix + file + "owner=root\n",                // unknown key
             head + prefix + file + "no equals sign\n",
             head + prefix + std::string("file=/opt/m/a\0b\n", 16),
         }) {
        EXPECT_EQ(ReadRecordText(bad + end, &record), RecordText::kDamaged) << bad;
    }
    for (const std::string& bad : {
             good + "file=/opt/m/lib/mirel/MirelUni\n",  // after the end line
             head + prefix + file + file + end,          // more files than counted
             head + prefix + file + "end=01\n", head + prefix + file + "end=x\n",
             head + prefix + "end=0\n",  // no file
         }) {
        EXPECT_EQ(ReadRecordText(bad, &record), RecordText::kDamaged) << bad;
    }
    // Records cut short at a line's end or inside a line: no end line, or
    // fewer files than it counts.
    for (const std::string& cut : {
             head + prefix + file,
             head + prefix + file + "end=2\n",
             head + prefix + file + "end=1",
             head + prefix + "file=/opt/m/li",
         }) {
        EXPECT_EQ(ReadRecordText(cut, &record), RecordText::kCut) << cut;
    }
}

class RecordCheckTest : public ::testing::Test {
protected:
    RecordCheck Check() {
        shown_.clear();
        return PrepareUninstall(install_.location, &plan_, &shown_);
    }

    TestHome home_;
    FakeInstall install_{home_.Root()};
    UninstallPlan plan_;
    std::wstring shown_;
};

TEST_F(RecordCheckTest, TheInstallStepsRecordIsAcceptedAndSortedByPlace) {
    install_.WriteStandardRecord();
    ASSERT_EQ(Check(), RecordCheck::kAccepted);
    EXPECT_EQ(plan_.location, install_.location);
    EXPECT_EQ(plan_.programFiles.size(), install_.programFiles.size());
    EXPECT_EQ(plan_.desktopFiles.size(), install_.shareFiles.size());
    EXPECT_EQ(plan_.share, install_.prefix + "/share");

    // Without a location the record stands for the folder it lies in.
    std::vector<std::string> lines{"prefix=" + install_.prefix, "file=" + install_.programFiles[0]};
    install_.WriteRecord(lines);
    EXPECT_EQ(Check(), RecordCheck::kAccepted);
}

TEST_F(RecordCheckTest, HostileOrDamagedRecordsAreRefusedWithTheirReason) {
    const std::string elsewhere = home_.Root() + "/elsewhere";
    MakeFolder(elsewhere);
    const std::string copy = home_.Root() + "/copy/lib/mirel";
    MakeFolder(copy);
    WriteFile(copy + "/MirelDesk", "x");
    WriteFile(copy + "/MirelUni", "x");
    const char* real_home = getenv("HOME");
    const std::string user_home = real_home ? real_home : "/root";
    const std::string prefix = "prefix=" + install_.prefix;
    const std::string file = "file=" + install_.programFiles[0];
    struct Case {
        std::vector<std::string> lines;
        RecordCheck expected;
    };
    const Case cases[] = {
        {{"location=/", "prefix=/", "file=/etc/passwd"}, RecordCheck::kUnsafeLocation},
        {{"location=" + user_home, "prefix=/", "file=" + user_home + "/notes.txt"},
         RecordCheck::kUnsafeLocation},
        {{"location=/usr/lib", "prefix=/usr", "file=/usr/lib/libc.so.6"},
         RecordCheck::kUnsafeLocation},
        {{"location=/opt", "prefix=/", "file=/opt/x"}, RecordCheck::kUnsafeLocation},
        {{"location=" + home_.DataHome(), prefix, "file=" + home_.DataHome() + "/x"},
         RecordCheck::kUnsafeLocation},
        {{"location=" + elsewhere, prefix, "file=" + elsewhere + "/x"}, RecordCheck::kNoMarkers},
        {{"location=" + home_.Root() + "/missing", prefix, file}, RecordCheck::kNoMarkers},
        {{"location=" + copy, "prefix=" + home_.Root() + "/copy", "file=" + copy + "/MirelDesk"},
         RecordCheck::kMismatch},
        {{"location=" + install_.location, "prefix=" + elsewhere, file}, RecordCheck::kMismatch},
        // Prefixes above the install's own would hand their share/ over.
        {{"location=" + install_.location, "prefix=" + home_.Root(), file,
          "file=" + home_.Root() + "/share/notes/mirel-diary.txt"},
         RecordCheck::kMismatch},
        {{"location=" + install_.location, "prefix=" + install_.prefix + "/lib", file},
         RecordCheck::kMismatch},
        {{"location=" + install_.location, prefix, "file=/etc/passwd"}, RecordCheck::kMismatch},
        {{"location=" + install_.location, prefix,
          "file=" + install_.prefix + "/share/applications/firefox.desktop"},
         RecordCheck::kMismatch},
        {{"location=" + install_.location, prefix, "file=" + install_.prefix + "/bin/mirel-x"},
         RecordCheck::kMismatch},
        {{"location=lib/mirel", prefix, file}, RecordCheck::kDamaged},
        // A folder the install made lies in its prefix, above a listed file.
        {{"location=" + install_.location, prefix, file, "made=" + home_.Root()},
         RecordCheck::kMismatch},
        {{"location=" + install_.location, prefix, file, "made=" + install_.prefix + "/share/doc"},
         RecordCheck::kMismatch},
    };
    for (const Case& c : cases) {
        install_.WriteRecord(c.lines);
        EXPECT_EQ(Check(), c.expected) << c.lines[0];
        std::wstring text = RefusalText(c.expected, shown_);
        EXPECT_NE(text.find(L"没有删除任何文件"), std::wstring::npos);
    }
    install_.WriteRecord(
        {"location=" + install_.location, prefix, file, "made=" + install_.prefix + "/lib"});
    ASSERT_EQ(Check(), RecordCheck::kAccepted);
    EXPECT_EQ(plan_.made, std::vector<std::string>{install_.prefix + "/lib"});
    install_.WriteRecord({"location=/"});
    EXPECT_EQ(Check(), RecordCheck::kDamaged);
    // A pipe in the record's place is refused, not waited for.
    ASSERT_EQ(unlink((install_.location + "/uninstall.record").c_str()), 0);
    ASSERT_EQ(mkfifo((install_.location + "/uninstall.record").c_str(), 0600), 0);
    EXPECT_EQ(Check(), RecordCheck::kDamaged);
    EXPECT_EQ(RefusalText(RecordCheck::kUnsafeLocation, L"/"),
              L"无法卸载MirelDesk：安装位置“/”是系统文件夹或主文件夹，没有删除任何文件。");

    ASSERT_EQ(unlink((install_.location + "/uninstall.record").c_str()), 0);
    EXPECT_EQ(Check(), RecordCheck::kNoRecord);
    EXPECT_EQ(PrepareUninstall("", &plan_, &shown_), RecordCheck::kNoRecord);
}

// A record the install could not finish writing is refused as a whole: cut
// after three files, after the program folder's files (without the share
// entries), and before its end line.
TEST_F(RecordCheckTest, ARecordCutShortIsRefusedAndSaysSo) {
    install_.WriteStandardRecord();
    const std::string record = install_.location + "/uninstall.record";
    const std::string whole = ReadFile(record);
    auto cutAfterFiles = [&](size_t files) {
        size_t at = whole.find("file=");
        for (size_t i = 0; i < files; ++i) {
            at = whole.find('\n', at) + 1;
        }
        return whole.substr(0, at);
    };
    for (const std::string& cut : {cutAfterFiles(3), cutAfterFiles(install_.programFiles.size()),
                                   whole.substr(0, whole.rfind("end="))}) {
        WriteFile(record, cut);
        EXPECT_EQ(Check(), RecordCheck::kIncomplete) << cut;
        EXPECT_NE(RefusalText(RecordCheck::kIncomplete, shown_).find(L"卸载记录不完整"),
                  std::wstring::npos);
    }
    for (const std::string& file : install_.programFiles) {
        EXPECT_TRUE(Exists(file)) << file;
    }
    WriteFile(record, whole);
    EXPECT_EQ(Check(), RecordCheck::kAccepted);
}

TEST_F(RecordCheckTest, TheLocationMustBeTheFolderTheRecordLiesIn) {
    // The record of a product folder reached through a link is the same
    // record; one copied into another folder that looks like a product is not.
    install_.WriteStandardRecord();
    MakeLink(install_.prefix, home_.Root() + "/prefix-link");
    EXPECT_EQ(PrepareUninstall(home_.Root() + "/prefix-link/lib/mirel", &plan_, &shown_),
              RecordCheck::kAccepted);

    const std::string other = home_.Root() + "/other";
    MakeFolder(other);
    WriteFile(other + "/MirelDesk", "x");
    WriteFile(other + "/MirelUni", "x");
    WriteFile(other + "/uninstall.record", ReadFile(install_.location + "/uninstall.record"));
    EXPECT_EQ(PrepareUninstall(other, &plan_, &shown_), RecordCheck::kMismatch);
}

TEST_F(RecordCheckTest, PathsStayTheSystemsBytesFromTheRecordToTheDeletion) {
    // Names that are not UTF-8: a recorded file beside the unrecorded file
    // its replacement-character reading would name, in an install whose
    // folder's name is not UTF-8 either.
    FakeInstall odd(home_.Root() + "/\xC0\xFE");
    const std::string recorded = odd.location + "/notes\xFF.txt";
    const std::string lookalike = odd.location + "/notes\xEF\xBF\xBD.txt";
    WriteFile(recorded, "the product's");
    WriteFile(lookalike, "the user's");
    odd.programFiles.push_back(recorded);
    odd.WriteStandardRecord();

    ASSERT_EQ(PrepareUninstall(odd.location, &plan_, &shown_), RecordCheck::kAccepted);
    EXPECT_EQ(plan_.location, odd.location);
    EXPECT_TRUE(RemoveProgramFiles(plan_));
    EXPECT_FALSE(Exists(recorded));
    EXPECT_FALSE(Exists(odd.location + "/MirelDesk"));
    EXPECT_EQ(ReadFile(lookalike), "the user's");
}

// Runs `body` in a child process inside a new user namespace, where the
// test's own files are no longer under its power: folders without write
// permission stay closed to it, as an install made by root is to a user.
// The child's exit code; -1 when no such namespace can be made.
int RunAsAnotherUser(const std::function<int()>& body) {
    pid_t child = fork();
    if (child == 0) {
        _exit(unshare(CLONE_NEWUSER) == 0 ? body() : 99);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status) == 99 ? -1 : WEXITSTATUS(status);
}

TEST_F(RecordCheckTest, AnInstallThisUserMayNotChangeIsLeftWholeAndSoIsTheUsersData) {
    install_.WriteStandardRecord();
    ASSERT_EQ(Check(), RecordCheck::kAccepted);
    setenv("HOME", home_.Root().c_str(), 1);
    const std::string data = home_.DataHome();
    const std::string autostart = home_.ConfigHome() + "/autostart/mrdk.desktop";
    MakeFolder(data + "/Mirel/main");
    WriteFile(data + "/Mirel/main/cookies", "x");
    MakeFolder(data + "/applications");
    WriteFile(data + "/applications/mirel-desk.desktop", "[Desktop Entry]\n");
    MakeFolder(home_.ConfigHome() + "/autostart");
    WriteFile(autostart, "[Desktop Entry]\n");
    ASSERT_EQ(chmod(install_.location.c_str(), 0555), 0);

    const UninstallPlan plan = plan_;
    const int result = RunAsAnotherUser([&] {
        UninstallPlan refused;
        std::wstring shown;
        if (PrepareUninstall(install_.location, &refused, &shown) != RecordCheck::kNotPermitted ||
            shown != W(install_.location)) {
            return 1;
        }
        // The worker checks again: the folder may have changed meanwhile.
        UninstallRun run(plan);
        UninstallThreadProc(run);
        return run.Flags().failed && run.Flags().allDone ? 0 : 2;
    });
    chmod(install_.location.c_str(), 0755);
    if (result < 0) {
        GTEST_SKIP() << "no user namespace to stand for another user";
    }
    EXPECT_EQ(result, 0);
    for (const std::string& file : install_.programFiles) {
        EXPECT_TRUE(Exists(file)) << file;
    }
    for (const std::string& file : install_.shareFiles) {
        EXPECT_TRUE(Exists(file)) << file;
    }
    EXPECT_TRUE(Exists(install_.location + "/uninstall.record"));
    EXPECT_TRUE(Exists(data + "/Mirel/main/cookies"));
    EXPECT_TRUE(Exists(data + "/applications/mirel-desk.desktop"));
    EXPECT_TRUE(Exists(autostart));
    EXPECT_NE(test::ReadLog().find(L"[Failed] 您没有权限删除“" + W(install_.location)),
              std::wstring::npos);
    EXPECT_NE(RefusalText(RecordCheck::kNotPermitted, W(install_.location))
                  .find(L"请以安装MirelDesk的用户"),
              std::wstring::npos);
}

TEST_F(RecordCheckTest, RemovalTakesOnlyRecordedFilesAndFollowsNoLinkOutOfTheFolder) {
    const std::string outside = home_.Root() + "/outside";
    MakeFolder(outside + "/MirelDesk");
    WriteFile(outside + "/MirelDesk/main_frame.xml", "not the product's");
    WriteFile(outside + "/close.png", "not the product's either");
    // A recorded folder replaced by a link out of the product, a recorded
    // file replaced by a link, a file planted beside the product's.
    const std::string skin = install_.location + "/skin/MirelDesk";
    ASSERT_EQ(unlink((skin + "/main_frame.xml").c_str()), 0);
    ASSERT_EQ(unlink((skin + "/common/close.png").c_str()), 0);
    ASSERT_EQ(rmdir((skin + "/common").c_str()), 0);
    ASSERT_EQ(rmdir(skin.c_str()), 0);
    MakeLink(outside + "/MirelDesk", skin);
    ASSERT_EQ(unlink((install_.location + "/libGrablet.so").c_str()), 0);
    MakeLink(outside + "/close.png", install_.location + "/libGrablet.so");
    WriteFile(install_.location + "/planted.txt", "the user's");
    install_.WriteStandardRecord();
    ASSERT_EQ(Check(), RecordCheck::kAccepted);

    EXPECT_FALSE(RemoveProgramFiles(plan_)) << "the files behind the link stay";
    EXPECT_EQ(ReadFile(outside + "/MirelDesk/main_frame.xml"), "not the product's");
    EXPECT_EQ(ReadFile(outside + "/close.png"), "not the product's either");
    EXPECT_FALSE(Exists(install_.location + "/libGrablet.so")) << "the link itself goes";
    // While a file stays, so do the programs that let the uninstall run again.
    EXPECT_TRUE(Exists(install_.location + "/MirelDesk"));
    EXPECT_TRUE(Exists(install_.location + "/MirelUni"));
    EXPECT_EQ(ReadFile(install_.location + "/planted.txt"), "the user's");
    EXPECT_TRUE(Exists(install_.location + "/uninstall.record"));

    DeleteUninstallKey(plan_);
    EXPECT_FALSE(Exists(install_.location + "/uninstall.record"));
    EXPECT_TRUE(Exists(install_.location)) << "the planted file keeps its folder";
}

// A folder the install made goes only where the install made it: one that
// has become a link, or lies behind one, is left with what the link leads
// to, out of the prefix or elsewhere in it, however empty that is.
TEST_F(RecordCheckTest, AFolderTheInstallMadeGoesOnlyWhereItWasMade) {
    const std::string share = install_.prefix + "/share";
    const std::string pictures = home_.Root() + "/pics";
    const std::string other = install_.prefix + "/other";
    MakeFolder(pictures + "/hicolor/48x48");
    MakeFolder(other + "/hicolor/48x48");
    MakeLink(pictures, share + "/icons");
    MakeLink(other, share + "/themes");
    std::vector<std::string> lines{"location=" + install_.location, "prefix=" + install_.prefix};
    for (const std::string& file : install_.programFiles) {
        lines.push_back("file=" + file);
    }
    for (const std::string& file : install_.shareFiles) {
        lines.push_back("file=" + file);
    }
    for (const char* folder : {"/icons", "/themes"}) {
        lines.push_back("file=" + share + folder + "/hicolor/48x48/apps/mirel-desk.png");
        for (const char* made : {"", "/hicolor", "/hicolor/48x48"}) {
            lines.push_back("made=" + share + folder + made);
        }
    }
    lines.push_back("made=" + share + "/mime/packages");
    install_.WriteRecord(lines);
    ASSERT_EQ(Check(), RecordCheck::kAccepted);

    EXPECT_TRUE(DeleteStartMenuFolders(plan_));
    EXPECT_FALSE(Exists(share + "/mime/packages")) << "made where it is, and empty";
    EXPECT_TRUE(Exists(pictures + "/hicolor/48x48"));
    EXPECT_TRUE(Exists(other + "/hicolor/48x48"));
    EXPECT_TRUE(IsLink(share + "/icons"));
    EXPECT_TRUE(IsLink(share + "/themes"));
}

TEST_F(RecordCheckTest, TheWorkerRemovesTheInstallAndTheUsersEntriesAndData) {
    install_.WriteStandardRecord();
    ASSERT_EQ(Check(), RecordCheck::kAccepted);
    setenv("HOME", home_.Root().c_str(), 1);
    const std::string config = home_.Root() + "/config";
    const std::string data = home_.DataHome();
    const std::string outside = home_.Root() + "/outside";
    MakeFolder(outside);
    WriteFile(outside + "/kept.txt", "keep me");
    MakeFolder(config + "/autostart");
    WriteFile(config + "/autostart/mrdk.desktop", "[Desktop Entry]\n");
    WriteFile(config + "/autostart/other.desktop", "[Desktop Entry]\n");
    MakeFolder(data + "/Mirel/main/.cache");
    WriteFile(data + "/Mirel/main/.cache/x", "x");
    MakeLink(outside, data + "/Mirel/link");
    MakeFolder(data + "/applications");
    WriteFile(data + "/applications/mirel-desk.desktop", "[Desktop Entry]\n");
    WriteFile(data + "/applications/someone-else.desktop", "[Desktop Entry]\n");
    // Downloads in the user's folders: the data folder's "download" of
    // earlier versions and a folder the settings name.
    MakeFolder(data + "/Mirel/download");
    WriteFile(data + "/Mirel/download/paper.mr", "downloaded");
    MakeFolder(config + "/Mirel/papers/2024");
    WriteFile(config + "/Mirel/papers/2024/exam.mr", "downloaded");
    WriteFile(config + "/Mirel/papers/notes.txt", "the user's");
    WriteFile(config + "/Mirel/config.ini",
              "[DownLoadSettings]\nDefaultFolder=" + config + "/Mirel/papers/\n");

    UninstallRun run(plan_);
    EXPECT_EQ(UninstallThreadProc(run), 0);
    EXPECT_EQ(run.Flags().failed, 0);
    EXPECT_EQ(run.Flags().folderRemoved, 1);
    EXPECT_EQ(run.Flags().allDone, 1);
    EXPECT_FALSE(Exists(install_.prefix + "/lib/mirel"));
    for (const std::string& file : install_.shareFiles) {
        EXPECT_FALSE(Exists(file)) << file;
    }
    EXPECT_TRUE(Exists(install_.prefix + "/share/applications")) << "shared folders stay";
    EXPECT_FALSE(Exists(config + "/autostart/mrdk.desktop"));
    EXPECT_TRUE(Exists(config + "/autostart/other.desktop"));
    EXPECT_FALSE(Exists(data + "/Mirel/main"));
    EXPECT_FALSE(Exists(data + "/Mirel/link"));
    EXPECT_FALSE(Exists(config + "/Mirel/config.ini"));
    EXPECT_EQ(ReadFile(data + "/Mirel/download/paper.mr"), "downloaded");
    EXPECT_EQ(ReadFile(config + "/Mirel/papers/2024/exam.mr"), "downloaded");
    EXPECT_EQ(ReadFile(config + "/Mirel/papers/notes.txt"), "the user's");
    EXPECT_EQ(ReadFile(outside + "/kept.txt"), "keep me");
    EXPECT_FALSE(Exists(data + "/applications/mirel-desk.desktop"));
    EXPECT_TRUE(Exists(data + "/applications/someone-else.desktop"));
    EXPECT_NE(test::ReadLog().find(L"begin to uninstall path = " + W(install_.location)),
              std::wstring::npos);
}

// The download folder of a settings file as large as MirelDesk reads stays;
// a settings file that cannot be read at all may name any folder, so the
// user's folders stay whole.
TEST_F(RecordCheckTest, ADownloadFolderNamedByALargeOrUnreadableSettingsFileStays) {
    setenv("HOME", home_.Root().c_str(), 1);
    const std::string data = home_.DataHome() + "/Mirel";
    const std::string config = home_.ConfigHome() + "/Mirel";
    const std::string papers = data + "/papers";
    const auto padding = [](size_t bytes) {
        std::string text;
        while (text.size() < bytes) {
            text += "; a comment line of the user's settings, long enough to make them large\n";
        }
        return text;
    };
    // The programs read a settings file up to kMaxSettingsFileBytes: one
    // just under it names the folder to keep; a larger one, like one that
    // cannot be read, may name any folder.
    struct Case {
        const char* what;
        size_t padding;
        bool readable;
        bool whole;
    };
    for (const Case& c : {Case{"a settings file just under the limit", 900000, true, false},
                          Case{"a 1.5 MB settings file, past the limit", 1500000, true, true},
                          Case{"an unreadable one", 0, false, true}}) {
        install_ = FakeInstall(home_.Root());
        install_.WriteStandardRecord();
        ASSERT_EQ(Check(), RecordCheck::kAccepted) << c.what;
        MakeFolder(papers);
        WriteFile(papers + "/exam.mr", "downloaded");
        MakeFolder(data + "/main");
        WriteFile(data + "/main/cookies", "x");
        MakeFolder(config);
        WriteFile(config + "/config.ini",
                  padding(c.padding) + "[DownLoadSettings]\nDefaultFolder=" + papers + "\n");
        if (!c.readable) {
            if (geteuid() == 0) {
                continue;
            }
            ASSERT_EQ(chmod((config + "/config.ini").c_str(), 0), 0);
        }

        UninstallRun run(plan_);
        EXPECT_EQ(UninstallThreadProc(run), 0);
        EXPECT_EQ(run.Flags().failed, 0) << run.FailureText();
        EXPECT_EQ(ReadFile(papers + "/exam.mr"), "downloaded") << c.what;
        EXPECT_EQ(Exists(data + "/main/cookies"), c.whole) << c.what;
        EXPECT_EQ(Exists(config + "/config.ini"), c.whole) << c.what;
        EXPECT_FALSE(Exists(install_.location)) << c.what;
        chmod((config + "/config.ini").c_str(), 0600);
    }
}

}  // namespace
}  // namespace mirel::uninstall
