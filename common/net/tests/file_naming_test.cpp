/*
 * Checks how two naming helpers pick a free path in a temporary folder, and that RegexMatch
 * matches whole texts. Each helper returns the chosen path and also writes it back into the string
 * it was given. When the path is free, both leave it alone. Otherwise they insert a counter in
 * parentheses before the extension. A name with a ".temp" file beside it counts as taken, just
 * like the file itself.
 */
#include "common/net/file_naming.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/test_home.h"

namespace {

using mirel::test::TestHome;
using mirel::test::WriteFile;

// Widens byte by byte, which is right only for ASCII names such as these.
std::wstring Wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

class FileNaming : public testing::Test {
protected:
    std::wstring In(const std::string& name) const { return Wide(home_.Tmp() + "/" + name); }
    void Make(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            WriteFile(home_.Tmp() + "/" + name, "x");
        }
    }
    TestHome home_;
};

TEST_F(FileNaming, FreePathsStayAsTheyAre) {
    for (const char* name : {"paper.mr", "a.pdf", "a.zip", "noext"}) {
        std::wstring path = In(name);
        EXPECT_EQ(mirel::MakeUniqueMrFileName(path), In(name));
        EXPECT_EQ(path, In(name));
        EXPECT_EQ(mirel::PrepareDownloadFileName(path), In(name));
    }
}

TEST_F(FileNaming, MrNamesSkipFilesAndPendingDownloads) {
    // "paper(1).mr.temp" marks a download in progress, so (1) counts as taken and the counter
    // reaches (2).
    Make({"paper.mr", "paper(1).mr.temp", "a.pdf"});
    std::wstring path = In("paper.mr");
    EXPECT_EQ(mirel::MakeUniqueMrFileName(path), In("paper(2).mr"));
    EXPECT_EQ(path, In("paper(2).mr"));
    path = In("a.pdf");
    // Once a taken name has to change, its extension becomes ".mr": "a.pdf" turns into "a(1).mr".
    // The free "a.pdf" in the test above kept its name.
    EXPECT_EQ(mirel::MakeUniqueMrFileName(path), In("a(1).mr"));
}

TEST_F(FileNaming, DownloadNamesKeepTheirLowerCasedExtension) {
    Make({"a.PDF", "x.y.doc", "x.y(1).doc", "a.zip", "b.txt.temp", "pdf"});
    struct Case {
        const char* given;
        const char* expected;
    } cases[] = {{"a.PDF", "a(1).pdf"},
                 {"x.y.doc", "x.y(2).doc"},
                 {"a.zip", "a.zip"},
                 {"b.txt", "b(1).txt"},
                 {"pdf", "pdf(1).pdf"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        std::wstring path = In(c.given);
        EXPECT_EQ(mirel::PrepareDownloadFileName(path), In(c.expected));
        EXPECT_EQ(path, In(c.expected));
    }
}

// A dot in a folder name is no extension, and the count goes on past 99.
TEST_F(FileNaming, OnlyTheLastComponentCarriesTheExtension) {
    mkdir((home_.Tmp() + "/v1.2").c_str(), 0755);
    Make({"v1.2/paper"});
    std::wstring path = In("v1.2/paper");
    EXPECT_EQ(mirel::MakeUniqueMrFileName(path), In("v1.2/paper(1).mr"));

    Make({"many.doc"});
    // Files many(1) to many(100) exist, so the first free counter is 101, which has three digits.
    for (int n = 1; n <= 100; ++n) {
        WriteFile(home_.Tmp() + "/many(" + std::to_string(n) + ").doc", "x");
    }
    path = In("many.doc");
    EXPECT_EQ(mirel::PrepareDownloadFileName(path), In("many(101).doc"));
}

TEST(RegexMatch, MatchesTheWholeText) {
    EXPECT_TRUE(mirel::RegexMatch(L"12345", L"[0-9]+"));
    // The pattern has no anchors, yet the trailing "a" still makes it fail: the whole text must
    // match.
    EXPECT_FALSE(mirel::RegexMatch(L"12345a", L"[0-9]+"));
    EXPECT_TRUE(
        mirel::RegexMatch(L"a.b@example.com",
                          L"^([a-zA-Z0-9_\\-\\.]+)@((\\[[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}"
                          L"\\.)|(([a-zA-Z0-9\\-]+\\.)+))([a-zA-Z]{2,4}|[0-9]{1,3})(\\]?)$"));
    // A pattern that does not compile yields false instead of an exception reaching the test.
    EXPECT_FALSE(mirel::RegexMatch(L"x", L"(unclosed"));
}

}  // namespace
