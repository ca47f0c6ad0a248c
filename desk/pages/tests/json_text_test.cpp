#include <gtest/gtest.h>

#include <string>

#include "common/json/tests/hostile_json.h"
#include "desk/pages/json_text.h"

namespace {

Json::Value Parsed(const std::string& text) {
    Json::Value root;
    EXPECT_TRUE(mirel::ParseJson(text, root)) << text;
    return root;
}

TEST(JsonTextTest, TextsThatAreNoJsonFailWithoutThrowing) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    for (const std::string& text : {std::string(), std::string("not json"), std::string("{\"a\":"),
                                    std::string("[1,2"), deep, std::string("// a comment\n[1]")}) {
        Json::Value root;
        EXPECT_FALSE(mirel::ParseJson(text, root)) << text.substr(0, 20);
    }
}

// Every list reply of the pages is read here: a hostile body fails the read
// (only the two that are JSON after all read, for the page's reader to find
// the wrong shape), and the root stays as it was.
TEST(JsonTextTest, HostileRepliesFailWithTheRootAsItWas) {
    for (const mirel::test::HostileJson& hostile :
         mirel::test::HostileJsonBodies(R"([{"id":1,"name":"a"}])")) {
        Json::Value root("as it was");
        const bool json = hostile.name == "a number" || hostile.name == "the other shape";
        EXPECT_EQ(mirel::ParseJson(hostile.body, root), json) << hostile.name;
        if (!json) {
            EXPECT_EQ(root, Json::Value("as it was")) << hostile.name;
        }
    }
}

// A list reply with a member named twice (the last one counts), a trailing
// comma, a server's notice after it or a byte-order mark reads as the reply
// without them.
TEST(JsonTextTest, ToleratedRepliesReadAsTheirValue) {
    const std::string valid = R"([{"id":1,"name":"a"}])";
    const Json::Value expected = Parsed(valid);
    for (const mirel::test::HostileJson& tolerated : mirel::test::ToleratedJsonBodies(valid)) {
        Json::Value root;
        EXPECT_TRUE(mirel::ParseJson(tolerated.body, root)) << tolerated.name;
        EXPECT_EQ(root, expected) << tolerated.name;
    }
}

TEST(JsonTextTest, MembersReadAsTextByTheirType) {
    const Json::Value object = Parsed(
        R"({"s":"名校","i":42,"n":-7,"big":12345678901,"f":1.5,"t":true,"z":null,"o":{},"a":[]})");
    struct Case {
        const char* key;
        bool ok;
        const char* text;
    };
    for (const Case& c : {Case{"s", true, "名校"}, Case{"i", true, "42"}, Case{"n", true, "-7"},
                          Case{"big", true, "12345678901"}, Case{"f", true, "1.5"},
                          Case{"t", true, "true"}, Case{"z", true, ""}, Case{"missing", true, ""},
                          Case{"o", false, ""}, Case{"a", false, ""}}) {
        std::string out = "unchanged";
        EXPECT_EQ(mirel::JsonMemberText(object, c.key, out), c.ok) << c.key;
        if (c.ok) {
            EXPECT_EQ(out, c.text) << c.key;
        }
    }
    std::string out;
    EXPECT_FALSE(mirel::JsonMemberText(Parsed("[1]"), "s", out));
    EXPECT_FALSE(mirel::JsonMemberText(Parsed("\"text\""), "s", out));
}

// What a page reply may hold where a number or a text is read: never an int,
// a text only for a plain value (a whole number as its digits).
TEST(JsonTextTest, HostileValuesAreNoIntAndTextOnlyWhenPlain) {
    for (const mirel::test::HostileValue& hostile : mirel::test::HostileValues()) {
        SCOPED_TRACE(hostile.name);
        const Json::Value object = Parsed(R"({"v":)" + hostile.json + "}");
        int number = -1;
        EXPECT_FALSE(mirel::JsonMemberInt(object, "v", number));
        EXPECT_EQ(number, -1);
        std::string text;
        const bool plain = hostile.json.find_first_of("[{") != 0;
        EXPECT_EQ(mirel::JsonMemberText(object, "v", text), plain);
        if (!hostile.wholeNumber.empty()) {
            EXPECT_EQ(text, hostile.wholeNumber);
        }
    }
}

TEST(JsonTextTest, MembersReadAsIntOnlyWhenTheyHoldOne) {
    const Json::Value object = Parsed(
        R"({"i":42,"s":"-15","d":3.0,"f":3.5,"big":3000000000,"sbig":"3000000000",
            "e":"","x":"12a","m":"-","t":true,"z":null,"o":{"a":1}})");
    struct Case {
        const char* key;
        bool ok;
        int value;
    };
    for (const Case& c :
         {Case{"i", true, 42}, Case{"s", true, -15}, Case{"d", true, 3}, Case{"f", false, 0},
          Case{"big", false, 0}, Case{"sbig", false, 0}, Case{"e", false, 0}, Case{"x", false, 0},
          Case{"m", false, 0}, Case{"t", false, 0}, Case{"z", false, 0}, Case{"o", false, 0},
          Case{"missing", false, 0}}) {
        int out = -1;
        EXPECT_EQ(mirel::JsonMemberInt(object, c.key, out), c.ok) << c.key;
        if (c.ok) {
            EXPECT_EQ(out, c.value) << c.key;
        }
    }
}

}  // namespace
