// Values of outside JSON read only when they hold what is asked for: every
// value of another type or range is nothing, never an exception.
#include "common/json/json_value.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "common/json/json_reader.h"
#include "common/json/tests/hostile_json.h"

namespace {

// Each value is read through ReadJson as the member "v". If the read fails, root stays null and
// root["v"] is null too, so the checks that follow still run.
Json::Value Member(const std::string& value) {
    Json::Value root;
    EXPECT_EQ(mirel::ReadJson(R"({"v":)" + value + "}", root), mirel::JsonStatus::kRead) << value;
    return root["v"];
}

// None of the hostile values is an int. For example, 2147483648 and -2147483649 give no int, but
// they fit 64 bits, so JsonToInt64 and JsonToIntegerText must both give their text.
// 12123031302303103011 is unsigned only, so it gives text but no int64.
TEST(JsonValue, HostileValuesAreNothingOrTheirWholeNumber) {
    for (const mirel::test::HostileValue& hostile : mirel::test::HostileValues()) {
        SCOPED_TRACE(hostile.name);
        const Json::Value value = Member(hostile.json);
        EXPECT_FALSE(mirel::JsonToInt(value));
        EXPECT_EQ(mirel::JsonToIntegerText(value).value_or(""), hostile.wholeNumber);
        const bool text = value.isString();
        EXPECT_EQ(mirel::JsonToString(value).has_value(), text);
        // Among the hostile values, only the literal true is a bool; null, numbers and texts give
        // nothing.
        EXPECT_EQ(mirel::JsonToBool(value).has_value(), hostile.json == "true");
        const std::optional<std::int64_t> wide = mirel::JsonToInt64(value);
        // The int64 is checked only when present, because fractions, exponents and other types
        // give none.
        if (wide) {
            EXPECT_EQ(std::to_string(*wide), hostile.wholeNumber);
        }
    }
}

TEST(JsonValue, UsableValuesReadAsTheyStand) {
    EXPECT_EQ(mirel::JsonToInt(Member("-7")), -7);
    // JsonToInt accepts the whole-valued real 3.0, while JsonToIntegerText refuses it.
    EXPECT_EQ(mirel::JsonToInt(Member("3.0")), 3);
    EXPECT_EQ(mirel::JsonToInt(Member("2147483647")), 2147483647);
    EXPECT_EQ(mirel::JsonToInt64(Member("-9223372036854775808")), INT64_MIN);
    // The largest unsigned 64-bit value has text even though it is no int64.
    EXPECT_EQ(mirel::JsonToIntegerText(Member("18446744073709551615")), "18446744073709551615");
    EXPECT_EQ(mirel::JsonToIntegerText(Member("-0")), "0");
    EXPECT_FALSE(mirel::JsonToIntegerText(Member("3.0")));
    EXPECT_EQ(mirel::JsonToString(Member("\"0\"")), "0");
    EXPECT_EQ(mirel::JsonToBool(Member("false")), false);

    Json::Value object;
    ASSERT_EQ(mirel::ReadJson(R"({"n":5,"s":"x"})", object), mirel::JsonStatus::kRead);
    EXPECT_EQ(mirel::JsonMemberToInt(object, "n"), 5);
    EXPECT_FALSE(mirel::JsonMemberToInt(object, "s"));
    EXPECT_FALSE(mirel::JsonMemberToInt(object, "missing"));
    EXPECT_EQ(mirel::JsonMemberToString(object, "s"), "x");
    // A non-object gives nothing rather than throwing.
    EXPECT_FALSE(mirel::JsonMemberToString(Json::Value("not an object"), "s"));
    EXPECT_EQ(mirel::JsonFind(Json::Value(Json::arrayValue), "n"), nullptr);
}

}  // namespace
