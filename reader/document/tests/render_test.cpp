// The page of each fixture, answers hidden and shown, against golden pages.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "reader/document/page_envelope.h"
#include "reader/document/page_policy.h"
#include "reader/document/question_entry.h"
#include "reader/document/resource_hints.h"
#include "reader/document/tests/document_files.h"
#include "tests/support/test_home.h"

namespace mirel::reader {
namespace {

using test::ExpectGolden;
using test::ReadFixture;
using test::WriteDocument;

TEST(DocumentPage, FixturesMatchTheirGoldenPages) {
    mirel::test::TestHome home;
    // The page's policy names the service.
    test::ScopedEnv serviceRoot("MIREL_SERVICE_ROOT", "http://127.0.0.1");
    // questions: every base type, layout and sub-question type, no papers;
    // papers: papers with interleaved questions; wrong_types: members of
    // other JSON types.
    for (const char* name : {"questions", "papers", "wrong_types"}) {
        const std::wstring path = WriteDocument(home.Tmp() + "/" + name + ".mr",
                                                ReadFixture(std::string(name) + ".json"));
        for (int answers : {0, 1}) {
            SCOPED_TRACE(std::string(name) + (answers ? " shown" : " hidden"));
            QuestionEntryList entries;
            std::string page;
            EXPECT_EQ(BuildDocumentPage(page, path, answers, entries), DocumentStatus::kRendered);
            EXPECT_TRUE(entries.empty());
            EXPECT_EQ(page.find('\0'), std::string::npos);
            ExpectGolden(std::string(name) + (answers ? ".shown.html" : ".hidden.html"), page);
        }
    }
}

TEST(DocumentPage, SwitchingAnswersTwiceGivesTheSamePage) {
    mirel::test::TestHome home;
    const std::wstring path = WriteDocument(home.Tmp() + "/q.mr", ReadFixture("questions.json"));
    QuestionEntryList entries;
    std::string first, shown, again;
    BuildDocumentPage(first, path, 0, entries);
    BuildDocumentPage(shown, path, 1, entries);
    BuildDocumentPage(again, path, 0, entries);
    EXPECT_NE(first, shown);
    EXPECT_EQ(first, again);
}

TEST(DocumentPage, WithoutDocumentThePageHasAnEmptyHeadingAndBody) {
    test::ScopedEnv serviceRoot("MIREL_SERVICE_ROOT", "https://study.example.com");
    QuestionEntryList entries;
    std::string page = "left over";
    EXPECT_EQ(BuildDocumentPage(page, L"", 0, entries), DocumentStatus::kNoDocument);
    EXPECT_EQ(
        page,
        "<html>\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "img-src https://study.example.com:443 data:; media-src https://study.example.com:443; "
        "style-src https://study.example.com:443 'unsafe-inline'; "
        "font-src https://study.example.com:443; frame-src 'none'; form-action 'none'; "
        "base-uri 'none'\">\n<title>parsedemo</title>\n</head>"
        "<body onselectstart='return false;'><div align='center'><h3></h3></div>"
        "<div class=\"groupCategory\">\n</div></body>\n</html>");
}

// The service root becomes the one origin the page may load from; a setting
// that is not a plain http(s) address, or that would slip words into the
// policy or the markup, allows nothing at all.
TEST(DocumentPage, ThePolicyAllowsOnlyTheServicesOrigin) {
    const std::pair<const char*, const char*> roots[] = {
        {"http://127.0.0.1", "http://127.0.0.1:80"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"HTTPS://study.example.com/base/", "https://study.example.com:443"},
        {"https://study.example.com:8443", "https://study.example.com:8443"},
        {"http://[::1]:8080", "http://[::1]:8080"},
        {"http://[::1]", "http://[::1]:80"},
        {"ftp://study.example.com", ""},
        {"study.example.com", ""},
        {"http://", ""},
        {"http://user@evil.example", ""},
        {"http://a b.example", ""},
        {"http://study.example.com:99999", ""},
        {"http://x.example; script-src *", ""},
        {"http://x.example\"><script>", ""},
        {"javascript://x.example", ""},
    };
    for (const auto& [root, origin] : roots) {
        EXPECT_EQ(ServiceOrigin(root), origin) << root;
    }
    EXPECT_EQ(PagePolicy("not a root"),
              "default-src 'none'; img-src data:; media-src 'none'; style-src 'unsafe-inline'; "
              "font-src 'none'; frame-src 'none'; form-action 'none'; base-uri 'none'");
}

// Resource hints go, however they are written and wherever the engine could
// read a tag; other links and the text around stay, and no tag forms
// across the gap.
TEST(DocumentPage, ResourceHintsAreTakenOut) {
    struct Case {
        std::string in;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"a<link rel=\"preconnect\" href=\"http://x/\">b", "a b"},
        {"<LINK REL=DNS-Prefetch HREF=//x>", " "},
        {"<link href='http://x/' rel='prefetch'/>", " "},
        {"<link\trel=preload as=image href=http://x/a.png>", " "},
        {"<link/rel=prerender href=http://x/>", " "},
        {"<link rel=modulepreload href=http://x/m.js>", " "},
        {"<link rel=\"stylesheet preconnect\" href=\"http://x/\">", " "},
        {"<link rel = \"preconnect\" href=\"http://x/\">", " "},
        {"<link title='>' rel=preconnect href=http://x/>", " "},
        {"<link rel=icon rel=preconnect href=http://x/>", " "},
        // Character references: read, or taken for a hint when unsure.
        {"<link rel=\"pre&#99;onnect\" href=\"http://x/\">", " "},
        {"<link rel=\"&#x70;reload\" href=\"http://x/\">", " "},
        {"<link rel=\"&#00000000112;refetch\" href=\"http://x/\">", " "},
        {"<link rel=\"icon&Tab;preconnect\" href=\"http://x/\">", " "},
        {"<link rel=\"pre&shy;connect\" href=\"http://x/\">", " "},
        // Unclosed: to the end.
        {"x<link rel=preconnect href=http://x/", "x "},
        // Wherever it stands: in raw text, in another tag's value, in
        // foreign content.
        {"<style><a title='</style><link rel=preconnect href=http://x/>'>",
         "<style><a title='</style> '>"},
        {"<svg><style><p><link rel=preconnect href=http://x/></style></svg>",
         "<svg><style><p> </style></svg>"},
        {"<a title=\"<link rel=preconnect>\">t</a>", "<a title=\" \">t</a>"},
        // A gap joins nothing into a tag.
        {"<li<link rel=preconnect>nk rel=preconnect href=http://x/>",
         "<li nk rel=preconnect href=http://x/>"},
        // A link inside another link's tag is left as text, so taking one
        // out can never let another reach further; where the engine sees
        // the inner one as a tag (after raw text ends), it sees text.
        {"<link rel=\"a <link rel=preconnect x='\">' > preconnect \">",
         "<link rel=\"a &lt;link rel=preconnect x='\">' > preconnect \">"},
        {"<textarea><link title=\"</textarea><link rel=preconnect href=//x>\">",
         "<textarea><link title=\"</textarea>&lt;link rel=preconnect href=//x>\">"},
        {"<link title='<link rel=preconnect href=//x>' rel=preload>", " "},
        {"<link <link <link rel=preconnect", " "},
        // Not hints.
        {"<link rel=stylesheet href=\"/s.css\">", "<link rel=stylesheet href=\"/s.css\">"},
        {"<link rel=\"preconnected\"><linkx rel=preconnect><link>",
         "<link rel=\"preconnected\"><linkx rel=preconnect><link>"},
        {"<p>preconnect</p><a rel=preconnect href=http://x/>a</a>",
         "<p>preconnect</p><a rel=preconnect href=http://x/>a</a>"},
        {"<link rel=\"pre&nbsp;connect\">", "<link rel=\"pre&nbsp;connect\">"},
    };
    for (const Case& c : cases) {
        std::string page = c.in;
        RemoveResourceHints(page);
        EXPECT_EQ(page, c.out) << c.in;
        RemoveResourceHints(page);
        EXPECT_EQ(page, c.out) << "read again: " << c.in;
    }
}

// Pages made to be read tag by tag to their end (100 KB of unclosed links,
// of links nested in one value, of values that never close) are read once;
// the benchmark holds the speed.
TEST(DocumentPage, LongRunsOfLinksAreReadOnce) {
    struct Case {
        std::string unit;
        std::string tail;
        std::string kept_unit;
    };
    const std::vector<Case> cases = {
        {"<link ", "", "&lt;link "},
        {"<link rel=\"", "", "&lt;link rel=\""},
        {"<link/rel=", " rel=preload>", ""},
    };
    for (const Case& c : cases) {
        std::string page;
        const size_t count = 100 * 1024 / c.unit.size();
        for (size_t i = 0; i < count; ++i) {
            page += c.unit;
        }
        page += c.tail;
        RemoveResourceHints(page);
        std::string expected = c.kept_unit.empty() ? " " : c.unit;
        for (size_t i = 1; !c.kept_unit.empty() && i < count; ++i) {
            expected += c.kept_unit;
        }
        EXPECT_EQ(page, expected) << c.unit;
    }
}

TEST(DocumentPage, HeadingComesFromTheFileName) {
    struct Case {
        const char* path;
        const char* heading;
    } cases[] = {
        {"/下载/数学(上)(1).mr", "数学(上)"},
        {"/卷子/期中.mr", "期中"},
        {"/下载/试卷(2).mr", "试卷"},
        {"/a/b(c.mr", "b(c"},     // "(" without ")"
        {"/a/x)y(z.mr", "x)y"},   // both, in any order: cut at the last "("
        {"/dir.d/file", "file"},  // the last "." is in a folder name
        {"/a/.mr", ""},
        {"name.mr", ""},  // no folder
        {"/a/name", ""},  // no "." anywhere
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(TitleFromPath(c.path), c.heading);
    }
}

TEST(DocumentPage, HeadingIsEscaped) {
    std::string page;
    AppendPageHead(page, test::Wide("/d/<b onclick='x'>&\"(1).mr"));
    EXPECT_NE(page.find("<h3>&lt;b onclick=&#39;x&#39;&gt;&amp;&quot;</h3>"), std::string::npos)
        << page;
}

TEST(DocumentPage, ErrorTextNamesThePath) {
    EXPECT_EQ(MakeOpenErrorText(L"/下载/a.mr"), L"Ostrel阅读器无法打开/下载/a.mr");
    EXPECT_EQ(MakeDocumentErrorText(L"/下载/a.mr"),
              L"Ostrel阅读器无法打开/下载/a.mr,因为不支持此文件类型或者文件已损坏。");
    EXPECT_EQ(MakeDocumentErrorText(L"/下载/a.mr", DocumentStatus::kNotOpened),
              L"Ostrel阅读器无法打开/下载/a.mr,因为文件不存在或者无法读取。");
}

TEST(QuestionEntries, MaterialAnswersGatherUnderTheFirstEntryOfTheirQuestion) {
    QuestionEntryList entries;
    entries.AddQuestionEntry("A", 5, 0, 1, 0);
    entries.AddQuestionEntry("x", 9, 1, 6, 0);
    entries.AddQuestionEntry("y", 5, 2, 6, 1);  // joins the choice entry of question 5
    entries.AddQuestionEntry("z", 9, 3, 6, 3);
    entries.AddQuestionEntry("B", 9, 0, 3, 0);  // not a material answer: an entry of its own

    const auto& list = entries.Entries();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_TRUE(list[0].group);
    EXPECT_EQ(list[0].type, 6);
    EXPECT_EQ(list[0].answer, "A");
    ASSERT_EQ(list[0].children.size(), 1u);
    EXPECT_EQ(list[0].children[0].answer, "y");
    EXPECT_EQ(list[0].children[0].number, 2);
    EXPECT_EQ(list[0].children[0].subType, 1);

    EXPECT_TRUE(list[1].group);
    EXPECT_EQ(list[1].key, 9);
    ASSERT_EQ(list[1].children.size(), 2u);
    EXPECT_EQ(list[1].children[1].answer, "z");
    EXPECT_FALSE(list[2].group);
    EXPECT_EQ(list[2].type, 3);

    entries.Clear();
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(entries.HeldBytes(), 0u);
    entries.AddQuestionEntry("w", 9, 1, 6, 0);  // the old group is gone with the list
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.Entries()[0].children.size(), 1u);
}

}  // namespace
}  // namespace mirel::reader
