/*
 * Checks in a table that joining a folder and a name leaves exactly one separator between them. It
 * also checks that control characters are found in both UTF-8 text and its decoded wide form.
 */
#include "common/sysutil/path_join.h"

#include "common/sysutil/outside_text.h"
#include "platform/win/utf8.h"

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
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(mirel::WithTrailingSeparator(std::string(c.folder)), c.folder_out);
        EXPECT_EQ(mirel::JoinPath(std::string(c.folder), std::string(c.name)), c.joined);
    }
    // The wide overloads follow the same rules as the narrow ones.
    EXPECT_EQ(mirel::WithTrailingSeparator(std::wstring(L"/tmp/下载")), L"/tmp/下载/");
    EXPECT_EQ(mirel::JoinPath(std::wstring(L"/"), std::wstring(L"x")), L"/x");
}

}  // namespace

TEST(OutsideText, ControlCharactersAreFoundInWideAndUtf8Text) {
    // "\xC2\xA0" is UTF-8 for the non-breaking space, which is not a control character.
    for (const char* plain : {"试卷.mr", "a b-c_(1).pdf", "\xC2\xA0non-breaking", ""}) {
        EXPECT_FALSE(mirel::HasControlCharacter(std::string(plain))) << plain;
        EXPECT_FALSE(mirel::HasControlCharacter(win::utf8::Decode(plain))) << plain;
    }
    // The cases cover an embedded zero, newline, 0x1F, DEL and the C1 control U+0085 encoded in
    // UTF-8 as "\xC2\x85".
    const std::string control[] = {std::string("a\0b", 3), "a\nb", "\x1F", "a\x7F", "c1\xC2\x85"};
    for (const std::string& text : control) {
        EXPECT_TRUE(mirel::HasControlCharacter(text)) << text;
        EXPECT_TRUE(mirel::HasControlCharacter(win::utf8::Decode(text))) << text;
    }
}
