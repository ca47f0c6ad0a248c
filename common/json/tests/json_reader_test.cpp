// The bounded reading of outside JSON: every bound, and every hostile body,
// is a status, never an exception.
#include "common/json/json_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "common/json/tests/hostile_json.h"

namespace {

using mirel::JsonRules;
using mirel::JsonStatus;
using mirel::ReadJson;

const char* Name(JsonStatus status) {
    switch (status) {
        case JsonStatus::kRead:
            return "read";
        case JsonStatus::kNotJson:
            return "not JSON";
        case JsonStatus::kTooLarge:
            return "too large";
        case JsonStatus::kTooDeep:
            return "too deep";
    }
    return "?";
}

TEST(JsonReader, NestingIsCountedExactlyForArraysAndObjectsAlike) {
    JsonRules rules;
    rules.maxNesting = 5;
    struct Case {
        std::string text;
        JsonStatus status;
    };
    const Case cases[] = {
        {mirel::test::DeepArrays(5), JsonStatus::kRead},
        {mirel::test::DeepObjects(5), JsonStatus::kRead},
        {mirel::test::DeepArrays(6), JsonStatus::kTooDeep},
        {mirel::test::DeepObjects(6), JsonStatus::kTooDeep},
        {"[[[[[1]]]]]", JsonStatus::kRead},
        {R"([{"a":[{"b":[1]}]}])", JsonStatus::kRead},
        {R"([{"a":[{"b":[{}]}]}])", JsonStatus::kTooDeep},
        // Brackets inside texts, escaped quotes among them, are no nesting.
        {R"(["[[[[[[[[", "\"{{{{{{{{"])", JsonStatus::kRead},
        // Siblings do not add up.
        {"[[[[[]]]],[[[[]]]],[[[[]]]]]", JsonStatus::kRead},
    };
    for (const Case& c : cases) {
        Json::Value root;
        EXPECT_EQ(Name(ReadJson(c.text, root, rules)), std::string(Name(c.status))) << c.text;
    }
}

TEST(JsonReader, CommentsHideNoNestingFromTheBound) {
    JsonRules rules = mirel::LenientJsonRules(mirel::kMaxJsonReplyBytes, 2);
    Json::Value root;
    EXPECT_EQ(ReadJson("// [[[[[\n[[1]] /* {{{{ */", root, rules), JsonStatus::kRead);
    EXPECT_EQ(ReadJson("/* x */ [[[1]]]", root, rules), JsonStatus::kTooDeep);
    // jsoncpp ends a line comment at a carriage return too.
    EXPECT_EQ(ReadJson("// c\r[[[1]]]", root, rules), JsonStatus::kTooDeep);
    EXPECT_EQ(ReadJson("/* open [[[", root, rules), JsonStatus::kNotJson);
    rules.allowComments = false;
    EXPECT_EQ(ReadJson("// c\n[1]", root, rules), JsonStatus::kNotJson);
}

// The service's replies are read strictly, so that the pass before the
// parser and the parser read one text: jsoncpp skips a comment before a
// member's name or after a value even when comments are off, and a quote in
// it once hid a bare "-" (read as 0, a success) from the pass. A text the
// user already has reads as jsoncpp reads it.
TEST(JsonReader, RepliesAreStrictJsonAndLenientRulesReadWhatJsoncppReads) {
    const char* const texts[] = {
        R"({/*"*/"status":-})",
        R"({//"
"result":-})",
        R"({"a":1 /* c */})",
        R"([1 /* c */,2])",
        R"({"a":1,"a":2})",
        R"({"a":{"b":1,"b":1}})",
        "[1,2,]",
        R"({"a":1,})",
        R"({"a":1} x)",
        R"({"result":-})",
        R"("text")",
        "0",
    };
    const JsonRules lenient = mirel::LenientJsonRules(mirel::kMaxJsonReplyBytes, 64);
    for (const char* text : texts) {
        Json::Value root;
        EXPECT_EQ(Name(ReadJson(text, root)), std::string(Name(JsonStatus::kNotJson))) << text;
        EXPECT_TRUE(root.isNull()) << text;
        EXPECT_EQ(Name(ReadJson(text, root, lenient)), std::string(Name(JsonStatus::kRead)))
            << text;
    }
    // A "/" or a "-" inside a text is no comment and no number.
    Json::Value root;
    ASSERT_EQ(ReadJson(R"({"url":"http://h/a/*b*/","sign":"-"})", root), JsonStatus::kRead);
    EXPECT_EQ(root["url"].asString(), "http://h/a/*b*/");
}

TEST(JsonReader, SizeIsBoundedBeforeAnythingIsParsed) {
    JsonRules rules;
    rules.maxBytes = 8;
    Json::Value root;
    EXPECT_EQ(ReadJson("[1,2,3,4]", root, rules), JsonStatus::kTooLarge);
    EXPECT_TRUE(root.isNull());
    EXPECT_EQ(ReadJson("[1,2,3]", root, rules), JsonStatus::kRead);
    EXPECT_EQ(root.size(), 3u);
}

TEST(JsonReader, AFailedReadLeavesANullRoot) {
    Json::Value root("left over");
    EXPECT_EQ(ReadJson(R"({"a":[1,2)", root), JsonStatus::kNotJson);
    EXPECT_TRUE(root.isNull());
}

// jsoncpp reads a minus sign without digits as 0: a reply whose answer is
// "-" must not stand for a service's "0" (success).
TEST(JsonReader, AMinusSignWithoutDigitsIsNoNumber) {
    Json::Value root;
    for (const char* text :
         {R"({"result":-})", "-", "[1,-]", R"({"a":-,"b":1})", "[-x]", "[1e-]"}) {
        EXPECT_EQ(ReadJson(text, root), JsonStatus::kNotJson) << text;
    }
    for (const char* text : {"[-1]", R"({"a":-0.5e-3})", R"(["-", "a-b"])", "// -\n[1]"}) {
        JsonRules rules;
        rules.allowComments = true;
        EXPECT_EQ(ReadJson(text, root, rules), JsonStatus::kRead) << text;
    }
}

// Text members are kept byte for byte, UTF-8 or not: what a text becomes is
// its reader's business, as it is for any other text of the service.
TEST(JsonReader, BytesThatAreNoUtf8AreKeptInsideTextsAndRefusedOutside) {
    Json::Value root;
    ASSERT_EQ(ReadJson("{\"name\":\"a\xFF\xC3(b\"}", root), JsonStatus::kRead);
    EXPECT_EQ(root["name"].asString(), "a\xFF\xC3(b");
    EXPECT_EQ(ReadJson("{\"name\":1\xFF}", root), JsonStatus::kNotJson);
}

TEST(JsonReader, EveryHostileBodyIsAStatus) {
    for (const std::string& valid :
         {std::string(R"({"mid":1,"name":"a"})"), std::string(R"([{"id":1},{"id":2}])")}) {
        for (const mirel::test::HostileJson& hostile : mirel::test::HostileJsonBodies(valid)) {
            JsonRules rules;
            rules.maxBytes = mirel::kMaxJsonRecordBytes;
            Json::Value root;
            const JsonStatus status = ReadJson(hostile.body, root, rules);
            // Only the other shape is strict JSON after all (a bare number
            // is no object or array).
            const bool json = hostile.name == "the other shape";
            EXPECT_EQ(status == JsonStatus::kRead, json) << valid << ": " << hostile.name;
            EXPECT_EQ(root.isNull(), !json) << valid << ": " << hostile.name;
        }
    }
}

TEST(JsonReader, OneReaderServesManyReads) {
    mirel::JsonReader reader;
    Json::Value root;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(reader.Read(mirel::test::DeepArrays(), root), JsonStatus::kTooDeep);
        ASSERT_EQ(reader.Read("[" + std::to_string(i) + "]", root), JsonStatus::kRead);
        EXPECT_EQ(root[0].asInt(), i);
    }
}

}  // namespace
