/*
 * Checks chosen entries of the two subject tables and `FindSubjectName` lookups: a lowercase code
 * and an empty code both find no name, and table 9 holds neither "KX" nor "SP".
 */
#include "desk/program/program_globals.h"
#include "desk/core/user/subjects.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgramGlobals, SubjectTablesHoldTheirCodesInOrder) {
    EXPECT_STREQ(g_SubjectTable10[0].code, L"YW");
    EXPECT_STREQ(g_SubjectTable10[9].name, L"思想品德");
    EXPECT_STREQ(g_SubjectTable9[8].code, L"ZZ");
    EXPECT_STREQ(g_SubjectTable9[8].name, L"政治");
    // "ZZ" is only senior, "KX" and "SP" only junior.
    EXPECT_EQ(FindSubjectName(L"ZZ"), L"政治");
    EXPECT_EQ(FindSubjectName(L"KX"), L"科学");
    EXPECT_EQ(FindSubjectName(L"SP"), L"思想品德");
    EXPECT_EQ(FindSubjectName(L"WL"), L"物理");
    EXPECT_EQ(FindSubjectName(L"zz"), L"");
    EXPECT_EQ(FindSubjectName(L""), L"");
    for (const SubjectEntry& entry : g_SubjectTable9) {
        EXPECT_NE(std::wstring(entry.code), L"KX");
        EXPECT_NE(std::wstring(entry.code), L"SP");
    }
}

}  // namespace
