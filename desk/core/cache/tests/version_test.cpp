/*
 * Checks the version helpers against tables of texts: how ParseVersion skips the prefix character
 * and fills missing or garbled numbers with 0, that IsVersionGreater orders versions part by part
 * and is strict, and which texts IsVersionText accepts.
 */
#include "desk/core/cache/version.h"

#include <gtest/gtest.h>

namespace {

using mirel::ParseVersion;
using mirel::VersionNumber;

TEST(ParseVersion, ReadsFourNumbersAfterThePrefix) {
    struct Case {
        const wchar_t* text;
        VersionNumber expected;
    } cases[] = {
        {L"v1.0.0.3", {1, 0, 0, 3}},
        {L"1.0.0.3", {0, 0, 0, 3}},
        {L"v2.15", {2, 15, 0, 0}},
        {L"v1.2.3.4.5", {1, 2, 3, 4}},
        {L"v-1.x.+7.9z", {-1, 0, 7, 9}},
        {L"", {0, 0, 0, 0}},
        {L"v", {0, 0, 0, 0}},
        {L"v99999999999.1.1.1", {2147483647, 1, 1, 1}},
        {L"<html>.1", {0, 1, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        VersionNumber v = ParseVersion(c.text);
        EXPECT_EQ(v.major, c.expected.major);
        EXPECT_EQ(v.minor, c.expected.minor);
        EXPECT_EQ(v.build, c.expected.build);
        EXPECT_EQ(v.revision, c.expected.revision);
    }
}

TEST(IsVersionGreater, ComparesPartByPart) {
    EXPECT_TRUE(mirel::IsVersionGreater(ParseVersion(L"v1.0.0.3"), ParseVersion(L"v1.0.0.2")));
    EXPECT_TRUE(mirel::IsVersionGreater(ParseVersion(L"v2.0.0.0"), ParseVersion(L"v1.9.9.9")));
    EXPECT_FALSE(mirel::IsVersionGreater(ParseVersion(L"v1.0.0.3"), ParseVersion(L"v1.0.0.3")));
    EXPECT_FALSE(mirel::IsVersionGreater(ParseVersion(L"v1.0.0.2"), ParseVersion(L"v1.0.1.0")));
    // An empty text parses to all zeros, so any nonzero part is greater.
    EXPECT_TRUE(mirel::IsVersionGreater(ParseVersion(L"v0.0.0.1"), ParseVersion(L"")));
}

TEST(IsVersionText, AcceptsOnlyWhatAVersionFileShouldHold) {
    for (const wchar_t* good : {L"v1.0.0.3", L"1.0.0.3", L"V2"}) {
        EXPECT_TRUE(mirel::IsVersionText(good)) << good;
    }
    // " 1.0" fails on its blank prefix character, and "v1\r\n" fails on the line break after the
    // digits.
    for (const wchar_t* bad : {L"", L"v", L"v.", L"<html>", L"v1.0 beta", L" 1.0", L"v1\r\n"}) {
        EXPECT_FALSE(mirel::IsVersionText(bad)) << testing::PrintToString(std::wstring(bad));
    }
}

}  // namespace
