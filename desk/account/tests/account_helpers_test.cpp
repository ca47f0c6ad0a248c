// The account windows' shared rules, as tables of cases, and the session
// file's account values on real files of a scratch home.
#include "desk/account/account_helpers.h"

#include <gtest/gtest.h>

#include "common/sysutil/app_folders.h"
#include "desk/account/session_file.h"
#include "platform/win/files.h"
#include "platform/win/folders.h"
#include "platform/win/profile.h"
#include "tests/support/test_home.h"

namespace {

// One row of a table: the text under test and the boolean the rule must give for it.
struct TextCase {
    const wchar_t* text;
    bool expected;
};

TEST(AccountRules, MobileNumbers) {
    // The accepted rows are 11 digits beginning with 13, 15 or 18; 129 at the start, 10 or 12
    // digits, a letter, a leading 2, a fullwidth digit and the empty text are all refused.
    const TextCase cases[] = {
        {L"13912345678", true},       {L"15012345678", true},
        {L"18800000000", true},       {L"12912345678", false},
        {L"1391234567", false},       {L"139123456789", false},
        {L"1391234567a", false},      {L"23912345678", false},
        {L"1391234567\uFF18", false}, {L"", false},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(IsValidMobileNumber(c.text), c.expected) << c.text;
    }
}

TEST(AccountRules, SpacesAndMemberIdCharacters) {
    EXPECT_TRUE(ContainsSpace(L"a b"));
    EXPECT_FALSE(ContainsSpace(L"a\u3000b"));  // only the ASCII blank counts
    EXPECT_FALSE(ContainsSpace(L""));

    struct IdCase {
        std::wstring text;
        bool valid;
        std::size_t bad;
    };
    const IdCase cases[] = {
        {L"abc_XYZ_019", true, 0},
        {L"", true, 0},
        {L"ab-c", false, 2},
        {L"ab c", false, 2},
        {L"名字", false, 0},
        {L"abc\u00E9", false, 3},  // a letter, but not an ASCII one
        // Longer than any fixed buffer: the whole text is read.
        {std::wstring(40, L'a') + L"!", false, 40},
    };
    for (const IdCase& c : cases) {
        // The position starts at 99 so that a check of a refused text proves the function wrote
        // the position; for valid rows it is not compared.
        std::size_t bad = 99;
        EXPECT_EQ(IsValidMemberIdChars(c.text, &bad), c.valid);
        if (!c.valid) {
            // The position is the index of the first refused character: 2 for "ab-c", 0 for the
            // first CJK character, and 40 after forty 'a's.
            EXPECT_EQ(bad, c.bad);
        }
    }
}

TEST(AccountRules, RememberedNames) {
    // These rows pin the length limit: 32 characters are accepted and 33 refused. The rows also
    // show that an address form with a bracketed IP literal is accepted, while "bad@address", a
    // blank, CJK text, '&' and the empty text are refused.
    const TextCase cases[] = {
        {L"student_01", true},
        {L"me.name@example.com", true},
        {L"a@[10.0.0.1]", true},
        {L"bad@address", false},
        {L"has space", false},
        {L"名字名字名字", false},
        {L"with&amp", false},
        {L"abcdefghijabcdefghijabcdefghij12", true},    // 32
        {L"abcdefghijabcdefghijabcdefghij123", false},  // 33
        {L"", false},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(IsRememberableLoginName(c.text), c.expected) << c.text;
    }
}

class SessionFileValues : public ::testing::Test {
protected:
    void SetUp() override {
        // The program folder is pointed into the scratch home, so the older file's path under it
        // is a real file the tests may create and delete.
        win::OverrideModuleFolderForTest(win::FromSystemPath(home_.Root() + "/program"));
        InitAppDataDir();
    }
    // An empty override is passed so that later tests see the real module folder again.
    void TearDown() override { win::OverrideModuleFolderForTest(L""); }

    mirel::test::TestHome home_;
};

TEST_F(SessionFileValues, TheNameIsSavedOwnerOnlyAndReadBackFromSixCharacters) {
    EXPECT_EQ(LoadSavedUserName(), L"");
    // The five-character save succeeds; only reading it back gives "", because of the
    // six-character minimum.
    ASSERT_TRUE(SaveLoginUserName(L"abcde"));
    EXPECT_EQ(LoadSavedUserName(), L"") << "five characters are not remembered";
    ASSERT_TRUE(SaveLoginUserName(L"abcdef"));
    EXPECT_EQ(LoadSavedUserName(), L"abcdef");
    // The refused save leaves the earlier "abcdef" in place, which the next line checks.
    EXPECT_FALSE(SaveLoginUserName(L"two\nlines")) << "a line break would make a new key";
    EXPECT_EQ(LoadSavedUserName(), L"abcdef");

    struct stat info {};
    ASSERT_EQ(stat(win::ToSystemPath(SessionFilePath()).c_str(), &info), 0);
    // Only the permission bits are compared: read and write for the owner, nothing for group or
    // others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(SessionFileValues, TheOlderFileIsReadAndMovedThenDeletedBySaving) {
    const std::wstring legacy = LegacySessionFilePath();
    ASSERT_TRUE(win::CreateDirectoryTree(legacy.substr(0, legacy.rfind(L'/'))));
    ASSERT_TRUE(win::WritePrivateProfileString(L"UserInfo", L"username", L"older_name", legacy));
    // The first load reads the older file and moves it, so the next check finds that file gone.
    EXPECT_EQ(LoadSavedUserName(), L"older_name");
    EXPECT_FALSE(win::PathFileExists(legacy));
    EXPECT_EQ(LoadSavedUserName(), L"older_name") << "now from the session file";

    // An older file is written again after the move to show that saving deletes it, even though
    // the session file already exists.
    ASSERT_TRUE(win::WritePrivateProfileString(L"UserInfo", L"username", L"x", legacy));
    ASSERT_TRUE(SaveLoginUserName(L"newer_name"));
    EXPECT_FALSE(win::PathFileExists(legacy));
    EXPECT_EQ(LoadSavedUserName(), L"newer_name");
}

TEST_F(SessionFileValues, TheSavedKeyIsReadWithoutItsQuotes) {
    EXPECT_EQ(ReadSavedSessionKey(), L"");
    ASSERT_TRUE(PrepareSessionFile());
    ASSERT_TRUE(
        win::WritePrivateProfileString(L"Cookie", L"MyCookie", L"\"k&e=y/1\"", SessionFilePath()));
    // The key is written with its double quotes and read without them, while '&', '=' and '/' stay
    // as they are.
    EXPECT_EQ(ReadSavedSessionKey(), L"k&e=y/1");
}

}  // namespace
