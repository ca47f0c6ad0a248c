#include "desk/pages/home/home_list_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/json/tests/hostile_json.h"

namespace {

// Every reply the lists may get: whole, or refused with nothing read.
TEST(HomeListParserTest, RepliesAreReadWholeOrRefused) {
    struct Case {
        const char* what;
        std::string reply;
        bool read;
        std::size_t count;
    };
    const Case cases[] = {
        {"two teachers", R"([{"mid":"1","tname":"a"},{"mid":2,"tname":"b"}])", true, 2},
        {"an empty list", "[]", true, 0},
        {"an empty reply (a failed request)", "", false, 0},
        {"not JSON", "<html>busy</html>", false, 0},
        {"cut short", R"([{"mid":"1","tname":"a"},{"mid")", false, 0},
        {"an object at the root", R"({"list":[{"mid":"1"}]})", false, 0},
        {"a number at the root", "42", false, 0},
        {"an element that is no object", R"([{"mid":"1"},"two"])", false, 0},
        {"a member holding an object", R"([{"mid":"1"},{"tname":{"zh":"x"}}])", false, 0},
        {"a member holding an array", R"([{"photoPath":["/a.png"]}])", false, 0},
        {"members missing or null", R"([{"mid":null},{}])", true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<RecommendedTeacher> teachers(1);
        EXPECT_EQ(ParseTeacherList(c.reply, teachers), c.read);
        EXPECT_EQ(teachers.size(), c.count);
    }
}

// A member named twice (the last one counts), a comma before the end, a
// server's notice after the list and a byte-order mark before it read as
// jsoncpp reads them: the same rows.
TEST(HomeListParserTest, ToleratedRepliesGiveTheSameRows) {
    const std::string valid = R"([{"mid":"1","tname":"a"},{"mid":2,"tname":"b"}])";
    for (const mirel::test::HostileJson& tolerated : mirel::test::ToleratedJsonBodies(valid)) {
        SCOPED_TRACE(tolerated.name);
        std::vector<RecommendedTeacher> teachers;
        ASSERT_TRUE(ParseTeacherList(tolerated.body, teachers));
        ASSERT_EQ(teachers.size(), 2u);
        EXPECT_EQ(teachers[0].mid, L"1");
        EXPECT_EQ(teachers[1].tname, L"b");
    }
    std::vector<RecommendedSchool> schools;
    EXPECT_TRUE(ParseSchoolList("\xEF\xBB\xBF \r\n[]", schools));
    EXPECT_FALSE(ParseSchoolList("\xEF\xBB\xBF\xEF\xBB\xBF[]", schools));
}

// Any member holding a value of another type or past 64 bits: a plain
// value becomes its text (a whole number its digits), an array or an object
// refuses the reply.
TEST(HomeListParserTest, HostileValuesBecomeTextsOrRefuseTheReply) {
    for (const mirel::test::HostileValue& hostile : mirel::test::HostileValues()) {
        const bool plain = hostile.json.find_first_of("[{") != 0;
        for (const char* name : {"mid", "tname", "photoPath", "personalInfo", "subject"}) {
            const std::string reply =
                mirel::test::WithMember(R"([{"mid":1,"tname":"a"}])", name, hostile.json);
            SCOPED_TRACE(reply);
            std::vector<RecommendedTeacher> teachers;
            EXPECT_EQ(ParseTeacherList(reply, teachers), plain);
            if (plain && !hostile.wholeNumber.empty() && std::string(name) == "mid") {
                EXPECT_EQ(teachers.at(0).mid,
                          std::wstring(hostile.wholeNumber.begin(), hostile.wholeNumber.end()));
            }
        }
        std::vector<RecommendedSchool> schools;
        EXPECT_EQ(
            ParseSchoolList(
                mirel::test::WithMember(R"([{"schoolId":1}])", "schoolId", hostile.json), schools),
            plain);
    }
}

// A list shows its first items: what lies past them (more items, a damaged
// one, a reply cut short at the job's byte bound) is never read. Fewer whole
// items than that, and the reply must be whole.
TEST(HomeListParserTest, OnlyTheItemsAListShowsAreRead) {
    std::string items;
    for (int i = 0; i < 3; ++i) {
        items += R"({"schoolId":")" + std::to_string(i) + R"(","shortName":"s,]}\""},)";
    }
    struct Case {
        const char* what;
        std::string reply;
        bool read;
        std::size_t count;
        bool more;
    };
    const Case cases[] = {
        {"more items", "[" + items + items + R"({"schoolId":1}])", true, 3, true},
        {"a damaged item past them", "[" + items + R"({"schoolId":[1]}])", true, 3, true},
        {"cut short past them", "[" + items + R"({"schoolId":"1)", true, 3, true},
        {"exactly as many", "[" + items.substr(0, items.size() - 1) + "]", true, 3, false},
        {"fewer, cut short", "[" + items.substr(0, items.size() - 1), false, 0, false},
        {"as many, then a comma before the end", "[" + items + "]", true, 3, false},
        {"as many, then a server's notice", "[" + items.substr(0, items.size() - 1) + "]\n<br />-",
         true, 3, false},
        {"a comma in place of an item", R"([{"schoolId":1},,])", false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<RecommendedSchool> schools;
        bool more = !c.more;
        EXPECT_EQ(ParseSchoolList(c.reply, schools, 3, &more), c.read);
        EXPECT_EQ(more, c.more);
        ASSERT_EQ(schools.size(), c.count);
        if (c.count > 0) {
            EXPECT_EQ(schools[2].shortName, L"s,]}\"");
        }
    }
    std::vector<RecommendedSchool> schools;
    EXPECT_FALSE(ParseSchoolList("[" + items.substr(0, items.size() - 1), schools, 4));
}

// A reply the job cut at its byte bound is the rows whole before the cut;
// one that merely ends early is refused as ever.
TEST(HomeListParserTest, ACutReplyIsItsWholeRows) {
    const std::string two = R"([{"schoolId":1},{"schoolId":2})";
    struct Case {
        const char* what;
        std::string reply;
        std::size_t rows;
    };
    const Case cases[] = {
        {"cut inside the third", two + R"(,{"schoolId":")", 2},
        {"cut after a comma", two + ",", 2},
        {"cut after the second", two, 2},
        {"cut inside the first", R"([{"shortName":"一)", 0},
        {"cut after the bracket", "[", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<RecommendedSchool> schools;
        bool more = false;
        EXPECT_FALSE(ParseSchoolList(c.reply, schools));
        ASSERT_TRUE(ParseSchoolList(c.reply, schools, kMaxHomeListItems, &more, true));
        EXPECT_EQ(schools.size(), c.rows);
        EXPECT_TRUE(more);
    }
    std::vector<RecommendedSchool> schools;
    EXPECT_FALSE(ParseSchoolList(two + ",{]", schools, kMaxHomeListItems, nullptr, true));
}

// The job keeps a reply up to the end of what its parse reads: the first
// items and the character after them, or the end of the array.
TEST(HomeListParserTest, TheExtentEndsWithWhatIsRead) {
    struct Case {
        const char* what;
        std::string reply;
        std::size_t read_at;  // the length at which it holds what is read; 0: never
    };
    const std::string three = R"([{"a":"},\"]"}, [1,2] ,{})";
    const Case cases[] = {
        {"the keep-th comma and what follows it", three + ", {}]", three.size() + 3},
        {"the array closed before", R"([{"a":"]"}])", 11},
        {"a comma before the end", three + ",]", three.size() + 2},
        {"cut short", three, 0},
        {"not JSON, read to the bound", "<html>busy, </html>", 0},
        {"never closed", "[" + std::string(1000, '{'), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HomeListExtent extent(3);
        std::size_t read_at = 0;
        for (std::size_t i = 0; i < c.reply.size() && read_at == 0; ++i) {
            if (extent.Feed(&c.reply[i], 1)) {
                read_at = i + 1;
            }
        }
        EXPECT_EQ(read_at, c.read_at);
    }
}

TEST(HomeListParserTest, MembersOfAnyPlainTypeBecomeTexts) {
    std::vector<RecommendedTeacher> teachers;
    ASSERT_TRUE(ParseTeacherList(
        R"([{"mid":5002,"tname":"张晓","photoPath":"/p/t.png","personalInfo":true,"subject":1.5}])",
        teachers));
    ASSERT_EQ(teachers.size(), 1u);
    EXPECT_EQ(teachers[0].mid, L"5002");
    EXPECT_EQ(teachers[0].tname, L"张晓");
    EXPECT_EQ(teachers[0].photoPath, L"/p/t.png");
    EXPECT_EQ(teachers[0].personalInfo, L"true");
    EXPECT_EQ(teachers[0].subject, L"1.5");

    std::vector<RecommendedSchool> schools;
    ASSERT_TRUE(
        ParseSchoolList(R"([{"schoolId":301,"shortName":"四中"},{"schoolId":"302"}])", schools));
    ASSERT_EQ(schools.size(), 2u);
    EXPECT_EQ(schools[0].schoolId, L"301");
    EXPECT_EQ(schools[0].shortName, L"四中");
    EXPECT_EQ(schools[1].schoolId, L"302");
    EXPECT_EQ(schools[1].shortName, L"");
    EXPECT_FALSE(ParseSchoolList(R"([{"schoolId":[301]}])", schools));
    EXPECT_TRUE(schools.empty());
}

}  // namespace
