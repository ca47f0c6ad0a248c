// Reading .mr files: the layers of the format, the key setting, bad input.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "common/crypto/base64.h"
#include "reader/document/document_loader.h"
#include "reader/document/page_envelope.h"
#include "reader/document/tests/document_files.h"
#include "tests/support/test_home.h"
#include "tools/mrdoc/document_writer.h"

namespace mirel::reader {
namespace {

using test::ReadFixture;
using test::ScopedEnv;
using test::Wide;
using test::WriteDocument;

constexpr char kSmall[] =
    R"({"questionList": [{"quesId": 1, "baseTypeId": 3, "title": "T", "answer": "A"}],)"
    R"( "answerList": [{"ques_id": 1, "title": "t", "content": "c"}]})";

constexpr char kOtherKey[] = "000102030405060708090a0b0c0d0e0f";

// The body LoadDocument appends for a document, answers hidden.
std::string Body(const std::wstring& path, DocumentStatus expected = DocumentStatus::kRendered,
                 int answers = 0) {
    QuestionEntryList entries;
    std::string page = "<prefix>";
    EXPECT_EQ(LoadDocument(page, path, answers, entries), expected);
    EXPECT_EQ(page.rfind("<prefix>", 0), 0u);
    return page.substr(8);
}

std::string Encode(const std::string& plain, std::size_t width = 76) {
    DocumentKey key;
    test::DeploymentKey(key);
    return mrdoc::EncodeDocument(plain, key, width);
}

TEST(DocumentDecoding, ASmallDocumentRendersItsQuestionAndAnswerSheet) {
    mirel::test::TestHome home;
    EXPECT_EQ(Body(WriteDocument(home.Tmp() + "/a.mr", kSmall)),
              "<div class = \"fillCategory\">\n<h3>1、T</h3>\n</div>"
              "<div class = 'result'><h4>正确答案</h4>"
              "<div class=\"resultList\">1、\n<p>A</p></div>"
              "<p><font face=\"微软雅黑\"><strong>[t]</font></strong>c</p></div>");
}

TEST(DocumentDecoding, NoiseInTheTextAndAfterItsEndIsIgnored) {
    mirel::test::TestHome home;
    const std::string plain = ReadFixture("questions.json");
    const std::string expected = Body(WriteDocument(home.Tmp() + "/clean.mr", plain));
    ASSERT_FALSE(expected.empty());

    const std::string noise = " \t\r\n\x80\xff-";
    std::string noisy;
    const std::string oneLine = Encode(plain, 0);
    for (std::size_t i = 0; i < oneLine.size(); ++i) {
        noisy += oneLine[i];
        if (i % 3 == 0) {
            noisy += noise[i % noise.size()];
        }
    }
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"lines of 76", Encode(plain)},
        {"one line", oneLine},
        {"spaces, tabs, high bytes", noisy},
        {"bytes after a NUL", Encode(plain) + std::string("\0QUJD garbage", 13)},
        {"plain text after its NUL", Encode(plain + std::string("\0{\"x\" broken", 12))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = home.Tmp() + "/noisy.mr";
        mirel::test::WriteFile(path, c.text);
        EXPECT_EQ(Body(Wide(path)), expected);
    }
}

TEST(DocumentDecoding, APartialLastBlockIsCompletedWithZeros) {
    mirel::test::TestHome home;
    // The JSON and its NUL end in the first blocks; the cipher text is then cut
    // short of a whole block, so the last block is deciphered from zero-filled
    // bytes and gives noise after the NUL.
    std::string plain = std::string(kSmall) + std::string(40, '\0');
    DocumentKey key;
    test::DeploymentKey(key);
    const std::vector<std::uint8_t> cipher = Base64Decode(mrdoc::EncodeDocument(plain, key));
    for (std::size_t cut : {1u, 7u, 15u}) {
        SCOPED_TRACE(cut);
        std::string text;
        Base64Encode(cipher.data(), cipher.size() - cut, text);
        const std::string path = home.Tmp() + "/cut.mr";
        mirel::test::WriteFile(path, text);
        EXPECT_EQ(Body(Wide(path)), Body(WriteDocument(home.Tmp() + "/whole.mr", kSmall)));
    }
}

// No document chosen yet is an empty page; a named file that cannot be read
// is an error for the user, not an empty document.
TEST(DocumentDecoding, WithoutAFileTheDocumentIsEmptyAndAnUnreadableFileIsAnError) {
    EXPECT_EQ(Body(L"", DocumentStatus::kNoDocument), "");
    EXPECT_TRUE(IsShowable(DocumentStatus::kNoDocument));

    mirel::test::TestHome home;
    const std::string fifo = home.Tmp() + "/pipe.mr";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string locked = home.Tmp() + "/locked.mr";
    mirel::test::WriteFile(locked, "x");
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    std::vector<std::string> paths = {home.Tmp() + "/missing.mr", home.Tmp(), fifo, "/dev/zero"};
    if (geteuid() != 0) {  // root reads a file without read rights
        paths.push_back(locked);
    }
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        EXPECT_EQ(Body(Wide(path), DocumentStatus::kNotOpened), "");
    }
    EXPECT_FALSE(IsShowable(DocumentStatus::kNotOpened));
}

// The path turns into a pipe and back while documents are read from it: each
// read gets the document or nothing, never a wait for a writer that does not
// come (a blocking open of the pipe would hang this test for good).
TEST(DocumentDecoding, APathSwappedForAPipeNeverBlocksTheRead) {
    mirel::test::TestHome home;
    const std::string path = home.Tmp() + "/swapped.mr";
    const std::string document = home.Tmp() + "/document.mr";
    WriteDocument(document, kSmall);
    const std::string expected = Body(Wide(document));
    std::atomic<bool> done{false};
    std::thread swapper([&] {
        const std::string next = home.Tmp() + "/next";
        for (bool pipe = true; !done; pipe = !pipe) {
            ::unlink(next.c_str());
            if (pipe ? mkfifo(next.c_str(), 0600) == 0 : link(document.c_str(), next.c_str()) == 0)
                std::rename(next.c_str(), path.c_str());
        }
    });
    int rendered = 0;
    for (int i = 0; i < 3000; ++i) {
        QuestionEntryList entries;
        std::string page;
        const DocumentStatus status = LoadDocument(page, Wide(path), 0, entries);
        if (status != DocumentStatus::kRendered && status != DocumentStatus::kNotOpened) {
            ADD_FAILURE() << "status " << static_cast<int>(status);
            break;
        }
        if (status == DocumentStatus::kRendered) {
            EXPECT_EQ(page, expected);
            ++rendered;
        }
    }
    done = true;
    swapper.join();
    EXPECT_GT(rendered, 0);
}

TEST(DocumentDecoding, DamagedDocumentsAreRefusedAndLeaveThePageAlone) {
    mirel::test::TestHome home;
    std::string wrongKey;
    {
        ScopedEnv other("MIREL_DOCUMENT_KEY", kOtherKey);
        wrongKey = Encode(kSmall);
    }
    const std::string whole = Encode(kSmall);
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty file", ""},
        {"only spaces and line breaks", " \r\n\t "},
        {"no Base64 characters", "!!!!????"},
        {"JSON not enciphered", kSmall},
        {"another key", wrongKey},
        {"truncated to half", whole.substr(0, whole.size() / 2)},
        {"not JSON", Encode("this is no document")},
        {"JSON cut short", Encode(std::string(kSmall).substr(0, 40))},
        {"nesting beyond the bound", Encode(deep)},
        {"nesting inside a question", Encode(R"({"questionList": [)" + deep + "]}")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = home.Tmp() + "/bad.mr";
        mirel::test::WriteFile(path, c.text);
        EXPECT_EQ(Body(Wide(path), DocumentStatus::kDamaged), "");
        EXPECT_FALSE(IsShowable(DocumentStatus::kDamaged));
    }
}

TEST(DocumentDecoding, JsonThatIsNoDocumentGivesAnEmptyBody) {
    mirel::test::TestHome home;
    const std::string deepOptions = std::string(1000, '[') + std::string(1000, ']');
    for (const char* plain : {"[1, 2]", "\"text\"", "5", "null", "{}", "{} trailing words",
                              "/* comment */ {\"questionList\": 7}",
                              R"({"questionList": [], "subQuesList": [{"parentId": 0}]})"}) {
        SCOPED_TRACE(plain);
        EXPECT_EQ(Body(WriteDocument(home.Tmp() + "/x.mr", plain)), "");
    }
    // An options text nested too deeply reads as four empty options.
    const std::string withDeepOptions =
        R"({"questionList": [{"baseTypeId": 1, "displayType": 1, "options": ")" + deepOptions +
        R"("}]})";
    EXPECT_EQ(
        Body(WriteDocument(home.Tmp() + "/o.mr", withDeepOptions), DocumentStatus::kRendered, 1),
        "<div class = \"smallCategory\">\n<h4>1、</h4>\n"
        "<div class = \"smallCategoryMain rowFour\">\n<p><span>A.</span><span>B.</span>"
        "<span>C.</span><span>D.</span></p>\n</div>\n"
        "<p class=\"resultRight\"><b><h4>正确答案：</b></h4></p></div>");
}

// A document is a file the user already has: it reads as jsoncpp reads it,
// with comments, a "-" without digits (0), a member named twice (the last
// counts) and a comma before an end, as documents always have. Only the
// service's replies are held to strict JSON.
TEST(DocumentDecoding, DocumentsReadAsJsoncppReadsThem) {
    mirel::test::TestHome home;
    const std::string question = R"("baseTypeId": 3, "title": "T", "answer": "A")";
    const std::string expected = Body(
        WriteDocument(home.Tmp() + "/plain.mr",
                      R"({"questionList": [{"quesId": 0, )" + question +
                          R"(}], "answerList": [{"ques_id": 0, "title": "t", "content": "c"}]})"));
    ASSERT_NE(expected.find("[t]"), std::string::npos) << expected;
    const std::string variants[] = {
        R"({"questionList": [{"quesId": -, )" + question +
            R"(}], "answerList": [{"ques_id": -, "title": "t", "content": "c"}]})",
        R"({/* a "quote */"questionList": [{"quesId": 0, )" + question +
            R"(}], // "
"answerList": [{"ques_id": 0, "title": "t", "content": "c"}]})",
        R"({"questionList": [{"quesId": 5, "quesId": 0, )" + question +
            R"(}], "answerList": [{"ques_id": 0, "title": "t", "content": "c",},]})",
    };
    for (const std::string& plain : variants) {
        SCOPED_TRACE(plain);
        EXPECT_EQ(Body(WriteDocument(home.Tmp() + "/variant.mr", plain)), expected);
    }
}

TEST(DocumentDecoding, TheKeyComesFromTheSettingOrTheBuild) {
    mirel::test::TestHome home;
    {
        DocumentKey key;
        ASSERT_TRUE(GetDocumentKey(key));
        const std::uint32_t words[4] = {MIREL_DOCUMENT_KEY_WORDS};
        for (std::size_t i = 0; i < kDocumentKeyLength; ++i) {
            EXPECT_EQ(key.bytes[i], static_cast<std::uint8_t>(words[i / 4] >> (8 * (i % 4))));
        }
    }
    const std::wstring builtIn = WriteDocument(home.Tmp() + "/built-in.mr", kSmall);
    const std::string expected = Body(builtIn);

    ScopedEnv setting("MIREL_DOCUMENT_KEY", kOtherKey);
    DocumentKey key;
    ASSERT_TRUE(GetDocumentKey(key));
    EXPECT_EQ(key.bytes[0], 0x00);
    EXPECT_EQ(key.bytes[15], 0x0f);
    EXPECT_EQ(Body(WriteDocument(home.Tmp() + "/set.mr", kSmall)), expected);
    EXPECT_EQ(Body(builtIn, DocumentStatus::kDamaged), "");

    for (const char* bad :
         {"0001", "000102030405060708090a0b0c0d0e0g", "000102030405060708090a0b0c0d0e0f00",
          " 000102030405060708090a0b0c0d0e0f"}) {
        SCOPED_TRACE(bad);
        ScopedEnv badSetting("MIREL_DOCUMENT_KEY", bad);
        EXPECT_FALSE(GetDocumentKey(key));
        EXPECT_EQ(Body(builtIn, DocumentStatus::kBadKey), "");
    }
}

// A JSON array of `count` elements made by `element` from their position.
template <typename Element>
std::string Array(int count, Element element) {
    std::string text = "[";
    for (int i = 0; i < count; ++i) {
        text += (i ? "," : "") + element(i);
    }
    return text + "]";
}

TEST(DocumentDecoding, HugeDocumentsAndPagesStopWithAnError) {
    mirel::test::TestHome home;
    // Every question shares one id, so each repeats every explanation: the
    // page grows with the product of the two.
    const std::string repeated =
        R"({"questionList": )" +
        Array(200, [](int) { return std::string(R"({"quesId": 1, "baseTypeId": 3})"); }) +
        R"(, "answerList": )" +
        Array(200, [](int) { return std::string(R"({"ques_id": 1, "content": "x"})"); }) + "}";
    // Sub-questions that show nothing still fill the answer sheet.
    const std::string hidden =
        R"({"questionList": )" +
        Array(400, [](int) { return std::string(R"({"quesId": 1, "baseTypeId": 6})"); }) +
        R"(, "subQuesList": )" +
        Array(400, [](int) { return std::string(R"({"parentId": 1, "typeId": 3})"); }) + "}";

    DocumentLimits smallFile;
    smallFile.maxFileBytes = 4096;
    DocumentLimits smallPage;
    smallPage.maxPageBytes = 64 * 1024;
    DocumentLimits fewSteps;
    fewSteps.pageAllowance = fewSteps.maxPageBytes = 1u << 30;
    fewSteps.maxSteps = 100000;
    struct Case {
        const char* name;
        std::string plain;
        DocumentLimits limits;
    } cases[] = {
        {"file too long", std::string(4000, ' ') + kSmall, smallFile},
        {"page too long", repeated, smallPage},
        {"too many steps", hidden, fewSteps},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring path = WriteDocument(home.Tmp() + "/huge.mr", c.plain);
        QuestionEntryList entries;
        std::string page = "<prefix>";
        EXPECT_EQ(LoadDocument(page, path, 1, entries, c.limits), DocumentStatus::kTooLarge);
        EXPECT_EQ(page, "<prefix>");
        EXPECT_FALSE(IsShowable(DocumentStatus::kTooLarge));
    }
    // Within the bounds the same documents render.
    DocumentLimits wide;
    wide.pageAllowance = 16u << 20;
    const std::wstring path = WriteDocument(home.Tmp() + "/fits.mr", repeated);
    QuestionEntryList entries;
    std::string page;
    EXPECT_EQ(LoadDocument(page, path, 1, entries, wide), DocumentStatus::kRendered);
    EXPECT_GT(page.size(), 200u * 200u * 10u);
}

// Small documents whose markup multiplies their text: each of these asks for
// a page of more than 100 MB from a few hundred kilobytes, in fewer steps
// than the step bound. By default the page may only be a few times the
// text, so each is refused instead of handing the browser such a page.
TEST(DocumentDecoding, DocumentsThatMultiplyTheirTextAreRefusedByDefault) {
    mirel::test::TestHome home;
    auto same = [](const std::string& element) { return [element](int) { return element; }; };
    const std::string text(1000, 'x');
    const std::string explanations =
        R"({"questionList": )" + Array(340, same(R"({"quesId":1,"baseTypeId":3})")) +
        R"(, "answerList": )" + Array(340, same(R"({"ques_id":1,"content":")" + text + "\"}")) +
        "}";
    const std::string subQuestions =
        R"({"questionList": )" + Array(320, same(R"({"quesId":1,"baseTypeId":6})")) +
        R"(, "subQuesList": )" +
        Array(320, same(R"({"parentId":1,"typeId":1,"subTitle":")" + text + "\"}")) + "}";
    const std::string headings =
        R"({"paperList": )" + Array(340, same(R"({"paperId":1,"title":")" + text + "\"}")) +
        R"(, "questionList": )" + Array(340, same(R"({"paperId":1,"baseTypeId":7})")) + "}";
    for (const std::string* plain : {&explanations, &subQuestions, &headings}) {
        SCOPED_TRACE(plain->substr(0, 40));
        ASSERT_LT(plain->size(), 400u * 1024);
        const std::wstring path = WriteDocument(home.Tmp() + "/amplifying.mr", *plain);
        for (int answers : {0, 1}) {
            QuestionEntryList entries;
            std::string page = "<prefix>";
            EXPECT_EQ(LoadDocument(page, path, answers, entries), DocumentStatus::kTooLarge);
            EXPECT_EQ(page.size(), 8u) << "the page is left as it was";
        }
    }

    // A paper of many short questions makes the most markup for its text of
    // any real document, and still renders.
    const std::string shortQuestions =
        R"({"questionList": )" +
        Array(
            15000,
            [](int i) {
                return R"({"quesId":)" + std::to_string(i) +
                       R"(,"baseTypeId":1,"displayType":1,"title":"1+1=?",)"
                       R"("options":"{\"a\":\"1\",\"b\":\"2\",\"c\":\"3\",\"d\":\"4\"}","answer":"B"})";
            }) +
        "}";
    ASSERT_GT(shortQuestions.size(), 1500u * 1024);
    const std::wstring path = WriteDocument(home.Tmp() + "/short.mr", shortQuestions);
    for (int answers : {0, 1}) {
        QuestionEntryList entries;
        std::string page;
        EXPECT_EQ(LoadDocument(page, path, answers, entries), DocumentStatus::kRendered);
        EXPECT_GT(page.size(), shortQuestions.size());
    }
}

}  // namespace
}  // namespace mirel::reader
