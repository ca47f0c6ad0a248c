/*
 * Checks that WithTrailingSeparator ends a folder with one separator and that JoinPath puts one
 * separator between folder and name. The cases cover plain, slash-ended, doubled, root, empty and
 * non-ASCII folders, and the root and an empty folder gain none. Both the narrow and the wide
 * overloads are exercised.
 */
#include "desk/app/sysutil/path_join.h"

#include <gtest/gtest.h>

namespace {

TEST(PathJoin, OneSeparatorBetweenFolderAndNameWhateverEachBrings) {
    const struct {
        const char* folder;
        const char* name;
        const char* folder_out;
        const char* joined;
    } cases[] = {
        {"/home/li/dl", "a.mr", "/home/li/dl/", "/home/li/dl/a.mr"},
        {"/home/li/dl/", "a.mr", "/home/li/dl/", "/home/li/dl/a.mr"},
        {"/home/li/dl//", "/a.mr", "/home/li/dl/", "/home/li/dl/a.mr"},
        {"/", "a.mr", "/", "/a.mr"},  // the root gains no second separator
        {"", "a.mr", "", "a.mr"},
        {"/home/li/下载", "试卷 1.mr", "/home/li/下载/", "/home/li/下载/试卷 1.mr"},
    };
    for (const auto& c : cases) {
        // The folder labels each failure, since all the cases run inside one test.
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(mirel::WithTrailingSeparator(std::string(c.folder)), c.folder_out);
        EXPECT_EQ(mirel::JoinPath(std::string(c.folder), std::string(c.name)), c.joined);
    }
    EXPECT_EQ(mirel::WithTrailingSeparator(std::wstring(L"/tmp/下载")), L"/tmp/下载/");
    EXPECT_EQ(mirel::JoinPath(std::wstring(L"/"), std::wstring(L"x")), L"/x");
}

}  // namespace
