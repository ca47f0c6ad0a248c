// The uninstaller's folder routines and its log, on real files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_home.h"
#include "uninstall/file_routines.h"
#include "uninstall/tests/uninstall_fixture.h"
#include "uninstall/uninstall_log.h"

namespace mirel::uninstall {
namespace {

using mirel::test::ReadFile;
using mirel::test::TestHome;
using mirel::test::WriteFile;
using test::Exists;
using test::IsLink;
using test::MakeFolder;
using test::MakeLink;
using test::W;

// The tree holds hidden files, a link to a folder outside it, a link to a file outside it and a
// dangling link. After the deletion the tree is gone, yet every file outside keeps its content.
TEST(DeleteDirectory, RemovesHiddenEntriesAndLinksButNeverWhatTheLinksName) {
    TestHome home;
    const std::string tree = home.Root() + "/tree";
    const std::string outside = home.Root() + "/outside";
    MakeFolder(tree + "/a/b/.hidden-folder");
    MakeFolder(outside + "/kept-folder");
    WriteFile(tree + "/top.txt", "x");
    WriteFile(tree + "/.hidden", "x");
    WriteFile(tree + "/a/b/.hidden-folder/.deep", "x");
    WriteFile(outside + "/kept.txt", "keep me");
    WriteFile(outside + "/kept-folder/inner.txt", "keep me too");
    MakeLink(outside, tree + "/a/link-to-folder");
    MakeLink(outside + "/kept.txt", tree + "/link-to-file");
    MakeLink(home.Root() + "/nowhere", tree + "/dangling");

    // A trailing "/" on the folder is accepted.
    EXPECT_TRUE(DeleteDirectory(tree + "/"));
    EXPECT_FALSE(Exists(tree));
    EXPECT_EQ(ReadFile(outside + "/kept.txt"), "keep me");
    EXPECT_EQ(ReadFile(outside + "/kept-folder/inner.txt"), "keep me too");

    // The hidden file is logged as deleted. The folder itself is logged as removed, without the
    // trailing "/" it was passed with.
    std::wstring log = test::ReadLog();
    EXPECT_NE(log.find(L"DeleteDirectory DeleteFile strFindFolder=" + W(tree) + L"/.hidden\r\n"),
              std::wstring::npos)
        << log;
    EXPECT_NE(log.find(L"RemoveDirectory RemoveDirectory strPath=" + W(tree) + L"\r\n"),
              std::wstring::npos);
}

// Only the link goes; the folder it names and that folder's file stay.
TEST(DeleteDirectory, AFolderThatIsALinkLosesOnlyTheLink) {
    TestHome home;
    const std::string target = home.Root() + "/target";
    MakeFolder(target);
    WriteFile(target + "/kept.txt", "keep me");
    MakeLink(target, home.Root() + "/link");
    EXPECT_TRUE(DeleteDirectory(home.Root() + "/link"));
    EXPECT_FALSE(Exists(home.Root() + "/link"));
    EXPECT_EQ(ReadFile(target + "/kept.txt"), "keep me");
}

// A missing folder counts as deleted. A plain file cannot be listed as a folder, so the call
// fails, the file stays, and a "[Failed]" entry names it in the log.
TEST(DeleteDirectory, AMissingFolderIsDeletedAndOneThatCannotBeListedIsReported) {
    TestHome home;
    EXPECT_TRUE(DeleteDirectory(home.Root() + "/missing"));
    const std::string file = home.Root() + "/file-not-folder";
    WriteFile(file, "x");
    EXPECT_FALSE(DeleteDirectory(file));
    EXPECT_TRUE(Exists(file));
    EXPECT_NE(
        test::ReadLog().find(L"[Failed] DeleteDirectory FindFirstFile strFindFolder=" + W(file)),
        std::wstring::npos);
}

// The source holds a subfolder, a dot file, a dot folder and a link to a system file. The target
// already holds an older main.xml, which the copy must overwrite.
TEST(CopyDirectory, CopiesFilesAndFoldersOverTheTargetSkippingDotFoldersAndLinks) {
    TestHome home;
    const std::string source = home.Root() + "/source";
    const std::string target = home.Root() + "/target/skin";
    MakeFolder(source + "/common");
    MakeFolder(source + "/.svn");
    WriteFile(source + "/main.xml", "new");
    WriteFile(source + "/.hidden-file", "dot files are copied");
    WriteFile(source + "/common/close.png", "png");
    WriteFile(source + "/.svn/entries", "never copied");
    MakeLink("/etc/hostname", source + "/link");
    MakeFolder(target);
    WriteFile(target + "/main.xml", "old");

    ASSERT_TRUE(CopyDirectory(source, target));
    EXPECT_EQ(ReadFile(target + "/main.xml"), "new");
    EXPECT_EQ(ReadFile(target + "/.hidden-file"), "dot files are copied");
    EXPECT_EQ(ReadFile(target + "/common/close.png"), "png");
    // A folder whose name starts with a dot is left out while a dot file is copied. A link is
    // copied neither as a link nor as what it names.
    EXPECT_FALSE(Exists(target + "/.svn"));
    EXPECT_FALSE(Exists(target + "/link"));

    // A missing source makes the copy fail.
    EXPECT_FALSE(CopyDirectory(home.Root() + "/missing", home.Root() + "/elsewhere"));
    // A file that cannot be copied makes the copy a failure, not a skin
    // with a hole in it.
    if (geteuid() != 0) {
        WriteFile(source + "/locked.xml", "x");
        ASSERT_EQ(chmod((source + "/locked.xml").c_str(), 0), 0);
        EXPECT_FALSE(CopyDirectory(source, home.Root() + "/another"));
    }
}

// Every missing level is made, a trailing "/" is accepted, and an existing folder counts as
// success.
TEST(CreateDirectoryPath, MakesEveryMissingFolder) {
    TestHome home;
    const std::string deep = home.Root() + "/a/b/c";
    EXPECT_TRUE(CreateDirectoryPath(deep + "/"));
    EXPECT_TRUE(DirectoryExists(deep));
    EXPECT_TRUE(CreateDirectoryPath(deep)) << "an existing folder is fine";
    // Empty, root-only and relative paths are refused.
    for (const char* bad : {"", "/", "relative/path"}) {
        EXPECT_FALSE(CreateDirectoryPath(bad)) << bad;
    }
    WriteFile(home.Root() + "/file", "x");
    // A plain file on the way makes the creation fail.
    EXPECT_FALSE(CreateDirectoryPath(home.Root() + "/file/below"));
}

// Four threads write 50 entries each, 200 in all, with wide-string arguments that hold Chinese
// text.
TEST(UninstallLog, WritesStampedUtf16LinesFromManyThreadsWithoutMixingThem) {
    TestHome home;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i) {
                WriteLog(L"thread %d line %d 卸载 %ls", t, i, L"路径/文件");
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    std::wstring log = test::ReadLog();
    ASSERT_FALSE(log.empty()) << "the log starts with its byte-order mark";
    const std::wregex line(
        LR"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}  thread \d line \d+ 卸载 路径/文件)");
    size_t lines = 0;
    size_t start = 0;
    // Entries are split at CR LF and each must match the whole stamped pattern alone, so an entry
    // mixed with another thread's text would fail. A last entry without CR LF stops the test.
    while (start < log.size()) {
        size_t end = log.find(L"\r\n", start);
        ASSERT_NE(end, std::wstring::npos) << "every entry ends with CR LF";
        EXPECT_TRUE(std::regex_match(log.substr(start, end - start), line)) << lines;
        ++lines;
        start = end + 2;
    }
    EXPECT_EQ(lines, 200u);
}

TEST(UninstallLog, CutsLongMessagesAndNeverWritesThroughAPlantedLinkOrAForeignFolder) {
    TestHome home;
    // The 3000-character message is cut to 1023 characters followed by CR LF. No run of 1024 ever
    // appears.
    WriteLog(L"%ls", std::wstring(3000, L'x').c_str());
    std::wstring log = test::ReadLog();
    EXPECT_NE(log.find(std::wstring(1023, L'x') + L"\r\n"), std::wstring::npos);
    EXPECT_EQ(log.find(std::wstring(1024, L'x')), std::wstring::npos);

    // A log file that is a link to another file: the other file stays.
    const std::string folder = home.Tmp() + "/MRDKLog";
    const std::string victim = home.Root() + "/victim.txt";
    WriteFile(victim, "untouched");
    ASSERT_EQ(unlink((folder + "/MRUnInstall.log").c_str()), 0);
    MakeLink(victim, folder + "/MRUnInstall.log");
    WriteLog(L"entry");
    EXPECT_EQ(ReadFile(victim), "untouched");

    // A log folder others may write into is not used.
    ASSERT_EQ(unlink((folder + "/MRUnInstall.log").c_str()), 0);
    // Mode 0777 lets any user write into the folder. The entry must then not create the log there
    // at all.
    ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
    WriteLog(L"entry");
    EXPECT_FALSE(Exists(folder + "/MRUnInstall.log"));
}

}  // namespace
}  // namespace mirel::uninstall
