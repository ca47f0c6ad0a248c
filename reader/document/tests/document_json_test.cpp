// Parsing large documents in pieces gives what one parse of the whole text
// gives, for every text, split or not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/document/document_json.h"
#include "reader/document/json_fields.h"

namespace mirel::reader {
namespace {

// A member long enough that the text is split and the member gets a thread.
std::string Filler(const std::string& name) {
    std::string text = "\"" + name + "\": [";
    for (int i = 0; i < 4000; ++i) {
        text +=
            std::string(i ? "," : "") +
            R"({"quesId": 1, "title": "<p>a [bracket], a {brace}, a \"quote\" \\ and /* no comment */</p>"})";
    }
    return text + "]";
}

std::string Nested(int depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

// Parses the text both ways: the results and the roots must be the same.
void ExpectSameAsOneParse(const std::string& text) {
    DocumentLimits limits;
    Json::Value whole, pieces;
    const bool wholeParsed = json::Parse(*json::MakeReader(limits), text, whole);
    EXPECT_EQ(json::ParseDocument(text, limits, pieces), wholeParsed);
    EXPECT_TRUE(pieces == whole);
}

TEST(DocumentJson, LargeDocumentsParseInPiecesAsInOne) {
    const std::string a = Filler("questionList"), b = Filler("answerList");
    struct Case {
        const char* name;
        std::string text;
        bool split;  // whether the text is taken apart at all
    } cases[] = {
        {"plain", "{" + a + ", " + b + ", \"paperList\": [], \"n\": -1.5e3, \"t\": true}", true},
        {"comments between and inside",
         "/* lead */ {" + a + " // line\n, /* c */ " + b + ", \"x\": [1, /* ] */ 2, // ]\n 3]}",
         true},
        {"a line comment ended by a lone CR", "{" + a + ", \"x\": [1, // c\r 2]}", true},
        {"repeated key: the later wins", "{" + a + ", \"n\": 1, " + b + ", \"n\": 2}", true},
        {"text after the root is not read", "{" + a + "} trailing words [", true},
        {"nesting one short of the bound", "{" + a + ", \"x\": " + Nested(99) + "}", true},
        {"nesting at the bound", "{" + a + ", \"x\": " + Nested(100) + "}", true},
        {"a value followed by another", "{" + a + ", \"x\": [1] 2, " + b + "}", false},
        {"a broken value", "{" + a + ", \"x\": [1, }, " + b + "}", true},
        {"an unterminated string", "{" + a + ", \"x\": \"open", false},
        {"a key with an escape", "{" + a + ", \"answer\\u004cist\": [1]}", false},
        {"a trailing comma", "{" + a + ", " + b + ",}", false},
        {"a lone slash", "{" + a + " / , " + b + "}", false},
        {"no object", "[" + a + "]", false},
        {"unterminated comment", "{" + a + ", /* " + b + "}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.text.size(), 256u << 10);
        std::vector<json::MemberText> members;
        EXPECT_EQ(json::SplitRootObject(c.text, members), c.split);
        ExpectSameAsOneParse(c.text);
    }

    std::vector<json::MemberText> members;
    const std::string text = "{" + a + ", \"k\" : {\"x\": \"}\"} }";
    ASSERT_TRUE(json::SplitRootObject(text, members));
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0].key, "questionList");
    EXPECT_EQ(members[1].key, "k");
    EXPECT_EQ(members[1].value, "{\"x\": \"}\"}");
}

}  // namespace
}  // namespace mirel::reader
