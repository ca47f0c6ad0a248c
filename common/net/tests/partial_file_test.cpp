/*
 * Tests PartialFile, which writes under a temporary name beside its destination and replaces the
 * destination only on Commit. Two writers at once must get distinct names, and an uncommitted
 * writer must leave no file when it ends. A destination that is empty, a folder or inside a
 * missing folder must neither open nor commit.
 */
#include "common/net/partial_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/test_home.h"

namespace {

using mirel::PartialFile;
using mirel::test::ReadFile;
using mirel::test::TestHome;
using mirel::test::WriteFile;

// Counts only the entries directly in folder, not those in subfolders, so any temporary file left
// beside the destination raises the count above one.
size_t FilesIn(const std::string& folder) {
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++count;
    }
    return count;
}

// Two writers of one destination at once each get a name of their own
// beside it; the old file stays until one commits, and the other leaves
// nothing behind.
TEST(PartialFile, WritersOfOneFileEachWriteAsideAndOnlyACommitReplacesIt) {
    TestHome home;
    const std::string destination = home.Tmp() + "/data.bin";
    WriteFile(destination, "old");
    {
        PartialFile first(destination);
        PartialFile second(destination);
        ASSERT_TRUE(first.IsOpen());
        ASSERT_TRUE(second.IsOpen());
        EXPECT_NE(first.TemporaryPath(), second.TemporaryPath());
        // rfind from position 0 can match only at the start, so this checks that the temporary
        // name begins with the destination followed by ".part-".
        EXPECT_EQ(first.TemporaryPath().rfind(destination + ".part-", 0), 0u);
        ASSERT_TRUE(first.Write("new", 3));
        ASSERT_TRUE(second.Write("other", 5));
        EXPECT_EQ(ReadFile(destination), "old");
        ASSERT_TRUE(first.Commit());
        EXPECT_EQ(ReadFile(destination), "new");
    }
    // second leaves its scope here without a commit, and its "other" must not reach the
    // destination.
    EXPECT_EQ(ReadFile(destination), "new");
    EXPECT_EQ(FilesIn(home.Tmp()), 1u) << "a temporary file was left";
}

TEST(PartialFile, AFolderOrAMissingFolderIsNoDestination) {
    TestHome home;
    for (const std::string& destination :
         {std::string(), home.Tmp() + "/", home.Tmp() + "/missing/data.bin"}) {
        PartialFile file(destination);
        EXPECT_FALSE(file.IsOpen()) << destination;
        EXPECT_FALSE(file.Commit()) << destination;
    }
    EXPECT_EQ(FilesIn(home.Tmp()), 0u);
}

}  // namespace
