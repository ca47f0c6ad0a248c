// The one-value answers of the service against a hostile one: a reply that
// cannot be read as JSON stands as its own text, which no caller takes for
// an answer.
#include "common/net/service_reply.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/json/tests/hostile_json.h"

namespace {

TEST(ServiceAnswer, HostileRepliesStandAsTheirText) {
    ASSERT_EQ(mirel::ServiceAnswer(R"({"result":true})"), "true");
    std::vector<mirel::test::HostileJson> bodies =
        mirel::test::HostileJsonBodies(R"({"result":true})");
    bodies.push_back(
        {"an envelope of 2,000 nested arrays", R"({"result":)" + mirel::test::DeepArrays() + "}"});
    bodies.push_back(
        {"an envelope of 2,000 nested objects", R"({"data":)" + mirel::test::DeepObjects() + "}"});
    for (const mirel::test::HostileJson& hostile : bodies) {
        EXPECT_EQ(mirel::ServiceAnswer(hostile.body), hostile.body) << hostile.name;
    }
}

// An answer is the reply's first whole value, read as jsoncpp reads every
// reply (a trailing comma, a byte-order mark, a notice after it); a value
// under a name twice is none.
TEST(ServiceAnswer, AnAnswerIsTheFirstWholeValue) {
    const std::string valid = R"({"result":true})";
    for (const mirel::test::HostileJson& tolerated : mirel::test::ToleratedJsonBodies(valid)) {
        EXPECT_EQ(mirel::ServiceAnswer(tolerated.body) == "true",
                  tolerated.name != "a member named twice")
            << tolerated.name;
    }
}

// Whatever ends the first value (white space, a zero byte, a page's
// markup), what follows it is read alike: the parser stops at a zero byte,
// so nothing after one may count where a space would not. A bare value is
// its text only when it ends there.
TEST(ServiceAnswer, AZeroByteEndsTheValueAsAnythingElseDoes) {
    using namespace std::string_literals;
    const struct {
        std::string reply;
        std::string answer;
    } cases[] = {
        {"\"true\"\0 but"s, "true"},
        {"\"true\" but", "true"},
        {"{\"status\":0}\0{\"status\":1}"s, "0"},
        {"{\"status\":0} {\"status\":1}", "0"},
        {"0\0"s, "0"},
        {"0\0abc"s, "0"},
        {"true\n<br />\n<b>Notice</b>", "true"},
        {"0abc", "0abc"},
        {"truex", "truex"},
        {"0.0 ok", "0.0"},
        {"10\0"s, "10"},
        {"{\"status\":0\0}"s, "{\"status\":0\0}"s},
        {"{\"status\":1,\"status\":0}\0"s, "{\"status\":1,\"status\":0}\0"s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mirel::ServiceAnswer(c.reply), c.answer) << c.reply;
    }
}

}  // namespace
