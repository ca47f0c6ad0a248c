/*
 * Tests the folder helpers on real folders under a temporary test home: CreateFolderPath makes
 * every missing level, EnsureFolder makes only the last one, DeleteFilesRecursive removes files
 * but keeps folders, and ListContains matches whole texts. Every path goes through W, so each
 * helper receives the wide form of a folder with a non-ASCII name.
 */
#include "common/sysutil/folder_utils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/win/files.h"
#include "tests/support/test_home.h"

namespace {

using mirel::test::PathExists;
using mirel::test::WriteFile;

class FolderUtils : public ::testing::Test {
protected:
    std::wstring W(const std::string& path) { return win::FromSystemPath(path); }
    mirel::test::TestHome home_;
    // Members are initialised in declaration order, so home_ must stay above root_, whose value
    // calls home_.Root().
    const std::string root_ = home_.Root() + "/上传";
};

TEST_F(FolderUtils, CreateFolderPathMakesTheMissingLevelsParentsFirst) {
    EXPECT_TRUE(CreateFolderPath(W(root_ + "/a/b/")));
    EXPECT_TRUE(IsFolder(W(root_ + "/a/b")));
    // Already there: true, nothing else made.
    EXPECT_TRUE(CreateFolderPath(W(root_ + "/a")));
    // Exactly one entry, b, under a shows that the second call made nothing.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_ + "/a"),
                            std::filesystem::directory_iterator()),
              1);
    // A file in the way of a level.
    WriteFile(root_ + "/file", "x");
    // A file in the way of a level makes the call fail, and the file is not replaced by a folder.
    EXPECT_FALSE(CreateFolderPath(W(root_ + "/file/c")));
    EXPECT_FALSE(IsFolder(W(root_ + "/file")));
    EXPECT_FALSE(CreateFolderPath(L""));
}

TEST_F(FolderUtils, EnsureFolderMakesOneFolderAndRefusesAFileOfThatName) {
    // Fails because the parent x does not exist.
    EXPECT_FALSE(EnsureFolder(W(root_ + "/x/y")));  // only the last level
    EXPECT_TRUE(EnsureFolder(W(root_)));
    EXPECT_TRUE(IsFolder(W(root_)));
    // A trailing separator on a folder that exists still counts as success.
    EXPECT_TRUE(EnsureFolder(W(root_ + "/")));
    WriteFile(root_ + "/f", "x");
    EXPECT_FALSE(EnsureFolder(W(root_ + "/f")));
    // The refusal leaves the file's content untouched.
    EXPECT_EQ(mirel::test::ReadFile(root_ + "/f"), "x");
}

TEST_F(FolderUtils, DeleteFilesRecursiveKeepsFoldersHiddenFoldersAndWhatLinksPointTo) {
    const std::string outside = home_.Root() + "/outside";
    std::filesystem::create_directories(outside);
    WriteFile(outside + "/keep.txt", "k");
    std::filesystem::create_directories(root_ + "/sub/deeper");
    std::filesystem::create_directories(root_ + "/.hidden");
    for (const char* name : {"/a.zip", "/.dot", "/sub/b", "/sub/deeper/c", "/.hidden/d"}) {
        WriteFile(root_ + name, "x");
    }
    // The link points outside root_: it must be removed itself without its target's content being
    // touched.
    ASSERT_EQ(symlink(outside.c_str(), (root_ + "/link").c_str()), 0);

    DeleteFilesRecursive(W(root_ + "/"));
    // The dot file at the top is removed, while the file inside the dot folder is kept.
    for (const char* gone : {"/a.zip", "/.dot", "/sub/b", "/sub/deeper/c", "/link"}) {
        EXPECT_FALSE(PathExists(root_ + gone)) << gone;
    }
    EXPECT_TRUE(IsFolder(W(root_ + "/sub/deeper")));
    EXPECT_TRUE(PathExists(root_ + "/.hidden/d"));
    EXPECT_TRUE(PathExists(outside + "/keep.txt"));
    // A missing folder is a call with nothing to do.
    DeleteFilesRecursive(W(root_ + "/missing"));
}

TEST(ListContains, ComparesWholeTextsByteForByte) {
    // The third entry holds a zero byte, so "t" matches only if comparison stops at the zero.
    const std::vector<std::string> list = {"pdf", "docx", std::string("t\0x", 3)};
    EXPECT_TRUE(ListContains(list, "pdf"));
    EXPECT_FALSE(ListContains(list, "PDF"));
    EXPECT_FALSE(ListContains(list, "doc"));
    EXPECT_FALSE(ListContains(list, "t"));
    EXPECT_TRUE(ListContains(list, std::string("t\0x", 3)));
}

}  // namespace
