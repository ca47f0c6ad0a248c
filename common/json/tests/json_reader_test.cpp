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

// The service's replies are read with no comment, so that the pass before
// the parser and the parser read one text: jsoncpp skips a comment before a
// member's name or after a value even when comments are off, and a quote in
// it once hid a bare "-" (read as 0, a success) from the pass. The rest reads
// as jsoncpp's default reader reads it; a text the user already has reads
// comments too.
TEST(JsonReader, RepliesRefuseCommentsAndReadTheRestAsJsoncppDoes) {
    struct Case {
        const char* text;
        bool read;  // under the rules of a reply
    };
    const Case cases[] = {
        {R"({/*"*/"status":-})", false},
        {"{//\"\n\"result\":-}", false},
        {R"({"a":1 /* c */})", false},
        {R"([1 /* c */,2])", false},
        {R"({"result":-})", false},
        {R"({"a":1,"a":2})", true},
        {R"({"a":{"b":1,"b":1}})", true},
        {"[1,2,]", true},
        {R"({"a":1,})", true},
        {R"({"a":1} x)", true},
        {R"("text")", true},
        {"0", true},
    };
    const JsonRules lenient = mirel::LenientJsonRules(mirel::kMaxJsonReplyBytes, 64);
    for (const Case& c : cases) {
        Json::Value root;
        EXPECT_EQ(Name(ReadJson(c.text, root)),
                  std::string(Name(c.read ? JsonStatus::kRead : JsonStatus::kNotJson)))
            << c.text;
        EXPECT_EQ(root.isNull(), !c.read) << c.text;
        EXPECT_EQ(Name(ReadJson(c.text, root, lenient)), std::string(Name(JsonStatus::kRead)))
            << c.text;
    }
    // A "/" or a "-" inside a text is no comment and no number.
    Json::Value root;
    ASSERT_EQ(ReadJson(R"({"url":"http://h/a/*b*/","sign":"-"})", root), JsonStatus::kRead);
    EXPECT_EQ(root["url"].asString(), "http://h/a/*b*/");
    ASSERT_EQ(ReadJson(R"({"a":1,"a":2})", root), JsonStatus::kRead);
    EXPECT_EQ(root["a"].asInt(), 2);  // the last one counts
}

// A server's notice after the value is not read, "/" and "-" in it or not;
// a reader that asks for nothing after the value refuses it. Neither the
// pass nor the parser reads past the value, whatever follows it.
TEST(JsonReader, TextAfterTheValueIsLetBe) {
    for (const std::string& valid :
         {std::string(R"({"mid":1,"name":"a"})"), std::string(R"([{"id":1},{"id":2}])")}) {
        Json::Value expected;
        ASSERT_EQ(ReadJson(valid, expected), JsonStatus::kRead);
        for (const mirel::test::HostileJson& tolerated : mirel::test::ToleratedJsonBodies(valid)) {
            Json::Value root;
            EXPECT_EQ(ReadJson(tolerated.body, root), JsonStatus::kRead) << tolerated.name;
            EXPECT_EQ(root, expected) << valid << ": " << tolerated.name;
            JsonRules whole;
            whole.failIfExtra = true;
            const bool after = tolerated.name == "a notice after the value";
            EXPECT_EQ(ReadJson(tolerated.body, root, whole) == JsonStatus::kRead, !after)
                << valid << ": " << tolerated.name;
            // A zero byte ends the parser's text: what follows it is as
            // much after the value as a notice is.
            EXPECT_EQ(ReadJson(valid + std::string(1, '\0') + valid, root, whole),
                      JsonStatus::kNotJson)
                << valid;
            EXPECT_EQ(ReadJson(valid + std::string(1, '\0') + valid, root), JsonStatus::kRead)
                << valid;
        }
    }
    struct Case {
        std::string text;
        JsonStatus status;
    };
    const Case cases[] = {
        {"[1] - /* [[[[", JsonStatus::kRead},
        {"\"a\"/", JsonStatus::kRead},
        {"12 -", JsonStatus::kRead},
        {"true<br />", JsonStatus::kRead},
        {"[1] " + mirel::test::DeepArrays(), JsonStatus::kRead},
        // What is before the end of the value is read as ever.
        {"-/", JsonStatus::kNotJson},
        {"1-", JsonStatus::kNotJson},
        {"[-] 1", JsonStatus::kNotJson},
        {"[1 // ]\n,2]", JsonStatus::kNotJson},
        {"{\"a\":\"}\" / }", JsonStatus::kNotJson},
        {"[1", JsonStatus::kNotJson},
        {"\xEF\xBB\xBF \n", JsonStatus::kNotJson},
    };
    for (const Case& c : cases) {
        Json::Value root;
        EXPECT_EQ(Name(ReadJson(c.text, root)), std::string(Name(c.status))) << c.text;
    }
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
            // Only the other shape and the bare number are JSON after all:
            // the value is its reader's to judge.
            const bool json = hostile.name == "the other shape" || hostile.name == "a number";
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
