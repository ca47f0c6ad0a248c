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

// An answer is compared whole: a trailing comma and a byte-order mark read
// as jsoncpp reads them, but a reply with a value under a name twice, or
// with more after its value, is no answer of it.
TEST(ServiceAnswer, AnAnswerIsOneValueAndNothingAfterIt) {
    const std::string valid = R"({"result":true})";
    for (const mirel::test::HostileJson& tolerated : mirel::test::ToleratedJsonBodies(valid)) {
        const bool answer =
            tolerated.name == "a comma before the end" || tolerated.name == "a byte-order mark";
        EXPECT_EQ(mirel::ServiceAnswer(tolerated.body) == "true", answer) << tolerated.name;
    }
    EXPECT_EQ(mirel::ServiceAnswer("\"true\" but"), "\"true\" but");
}

}  // namespace
