// What counts as a sign-in reply and what the record gets from it.
#include "desk/account/sign_in_reply.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/json/tests/hostile_json.h"

namespace {

constexpr char kFull[] =
    R"({"mid":1001,"type":1,"loginName":"student_01","grade":"高二","nickname":"小明",)"
    R"("school":"一中","subject":"","photoPath":"http://x/p.png","province":11,)"
    R"("phone":"13912345678","education":2,"currentEdu":1,"authorkey":"KEY-1001"})";

TEST(SignInReply, AFullReplyFillsTheRecord) {
    SignInReply read;
    ASSERT_TRUE(ReadSignInReply(kFull, read));
    EXPECT_EQ(read.user.mid, 1001);
    EXPECT_EQ(read.user.type, 1);
    EXPECT_EQ(read.user.loginName, "student_01");
    EXPECT_EQ(read.user.grade, "高二");
    EXPECT_EQ(read.user.nickname, "小明");
    EXPECT_EQ(read.user.school, "一中");
    EXPECT_EQ(read.user.photoPath, "http://x/p.png");
    EXPECT_EQ(read.user.province, 11);
    EXPECT_EQ(read.user.phone, "13912345678");
    EXPECT_EQ(read.user.education, 2);
    EXPECT_EQ(read.authorKey, "KEY-1001");
    EXPECT_EQ(read.level, 1);
}

// A member named twice (the last one counts), a trailing comma, a server's
// notice after the object and a byte-order mark read as jsoncpp reads them.
TEST(SignInReply, ToleratedRepliesReadAsTheFullOne) {
    for (const mirel::test::HostileJson& tolerated : mirel::test::ToleratedJsonBodies(kFull)) {
        SCOPED_TRACE(tolerated.name);
        SignInReply read;
        ASSERT_TRUE(ReadSignInReply(tolerated.body, read));
        EXPECT_EQ(read.user.mid, 1001);
        EXPECT_EQ(read.authorKey, "KEY-1001");
        UserRecord user;
        ASSERT_TRUE(ReadMemberReply(tolerated.body, user));
        EXPECT_EQ(user.mid, 1001);
    }
}

TEST(SignInReply, EmptyTextsGetTheirDefaultsAndTheLevelFollowsEducation) {
    struct Case {
        const char* education;
        int level;
    };
    const Case cases[] = {{"1", 1}, {"2", 2}, {"0", 2}};
    for (const Case& c : cases) {
        SignInReply read;
        const std::string reply = std::string(R"({"mid":5,"authorkey":"k","loginName":"",)") +
                                  R"("grade":"","nickname":"","school":"","currentEdu":0,)" +
                                  R"("education":)" + c.education + "}";
        ASSERT_TRUE(ReadSignInReply(reply, read)) << reply;
        EXPECT_EQ(read.level, c.level) << reply;
        EXPECT_EQ(read.user.grade, "高三");
        EXPECT_EQ(read.user.nickname, "-请完善信息");
        EXPECT_EQ(read.user.school, "学校未知");
    }
}

TEST(SignInReply, OnlyAParsedReplyWithAMemberAndAUsableKeyCounts) {
    const char* refused[] = {
        "",
        "null",
        "<html><body>\"loginName\": \"authorkey\":</body></html>",
        // Both names, but no JSON: once signed in member 0.
        R"(xx "loginName": "authorkey": yy)",
        R"({"mid":0,"loginName":"a","authorkey":"k"})",
        R"({"mid":7,"loginName":"a"})",
        R"({"mid":7,"loginName":"a","authorkey":""})",
        R"({"mid":7,"loginName":"a","authorkey":"a\"b"})",
        R"({"mid":7,"loginName":"a","authorkey":"a;b"})",
        R"({"mid":7,"loginName":"a","authorkey":"a\nb"})",
        R"({"mid":7,"loginName":"a","authorkey":"密钥"})",
        R"([{"mid":7,"authorkey":"k"}])",
        R"({"mid":"seven","authorkey":"k"})",
    };
    for (const char* reply : refused) {
        SignInReply read;
        read.user.mid = 42;
        EXPECT_FALSE(ReadSignInReply(reply, read)) << reply;
        EXPECT_EQ(read.user.mid, 42) << "untouched";
    }
    SignInReply read;
    EXPECT_FALSE(ReadSignInReply(
        std::string(R"({"mid":7,"authorkey":")") + std::string(kMaxAuthorKey + 1, 'k') + "\"}",
        read));
    EXPECT_TRUE(ReadSignInReply(R"({"mid":"7","authorkey":"k"})", read)) << "a number as text";
    EXPECT_EQ(read.user.mid, 7);
}

TEST(MemberReply, TheAutomaticSignInNeedsTheNameAndTheKeyToo) {
    UserRecord user;
    EXPECT_FALSE(ReadMemberReply("null", user));
    EXPECT_FALSE(ReadMemberReply(R"(null{"mid":3,"loginName":"a","authorkey":"k"})", user));
    EXPECT_FALSE(ReadMemberReply(R"({"mid":3,"authorkey":"k"})", user));
    EXPECT_FALSE(ReadMemberReply(R"({"mid":3,"loginName":"a"})", user));
    EXPECT_FALSE(ReadMemberReply(R"("loginName": "authorkey": not json)", user));
    ASSERT_TRUE(ReadMemberReply(
        R"({"mid":3,"loginName":"a","authorkey":"k","education":1,"currentEdu":0})", user));
    EXPECT_EQ(user.mid, 3);
    EXPECT_EQ(user.currentEdu, 1);
    EXPECT_EQ(user.school, "学校未知");
}

// The three readers of a member reply against a hostile service: every body
// is a failed sign-in with the record untouched, never an exception (one
// such reply to the automatic sign-in once ended the program at every
// start).
TEST(SignInReply, HostileRepliesAreNoSignInOfAnyKind) {
    std::vector<mirel::test::HostileJson> bodies = mirel::test::HostileJsonBodies(kFull);
    std::string nested = kFull;
    nested.replace(nested.find("\"小明\""), std::string("\"小明\"").size(),
                   mirel::test::DeepArrays());
    bodies.push_back({"a nickname of 2,000 nested arrays", nested});
    for (const mirel::test::HostileJson& hostile : bodies) {
        SignInReply read;
        read.user.mid = 42;
        EXPECT_FALSE(ReadSignInReply(hostile.body, read)) << hostile.name;
        EXPECT_FALSE(ReadThirdPartyReply(hostile.body, read)) << hostile.name;
        EXPECT_EQ(read.user.mid, 42) << hostile.name;
        UserRecord user;
        user.mid = 42;
        EXPECT_FALSE(ReadMemberReply(hostile.body, user)) << hostile.name;
        EXPECT_EQ(user.mid, 42) << hostile.name;
    }
}

// Every member the readers read, holding a value of another type or past
// int: a number reads as 0 and a text as its default, as a missing member
// does; without a member id or a usable key the reply is no sign-in.
TEST(SignInReply, MembersOfAnotherTypeOrRangeReadAsMissing) {
    struct Number {
        const char* name;
        int UserRecord::*field;  // null: the level
    };
    const Number numbers[] = {{"mid", &UserRecord::mid},
                              {"type", &UserRecord::type},
                              {"province", &UserRecord::province},
                              {"education", &UserRecord::education},
                              {"currentEdu", nullptr}};
    struct Text {
        const char* name;
        std::string UserRecord::*field;  // null: the key
        const char* read;                // what a missing member reads as
    };
    const Text texts[] = {{"loginName", &UserRecord::loginName, ""},
                          {"grade", &UserRecord::grade, "高三"},
                          {"nickname", &UserRecord::nickname, "-请完善信息"},
                          {"school", &UserRecord::school, "学校未知"},
                          {"photoPath", &UserRecord::photoPath, ""},
                          {"phone", &UserRecord::phone, ""},
                          {"authorkey", nullptr, ""}};
    for (const mirel::test::HostileValue& hostile : mirel::test::HostileValues()) {
        for (const Number& number : numbers) {
            const std::string reply = mirel::test::WithMember(kFull, number.name, hostile.json);
            SCOPED_TRACE(reply);
            const bool member = number.field != &UserRecord::mid;
            SignInReply read;
            ASSERT_EQ(ReadSignInReply(reply, read), member);
            if (member) {
                EXPECT_EQ(number.field ? read.user.*number.field : read.level,
                          number.field ? 0 : 2);
            }
            UserRecord user;
            EXPECT_EQ(ReadMemberReply(reply, user), member);
            EXPECT_EQ(ReadThirdPartyReply(reply, read), member);
        }
        if (hostile.json.front() == '"') {
            continue;  // a text is a usable text
        }
        for (const Text& text : texts) {
            const std::string reply = mirel::test::WithMember(kFull, text.name, hostile.json);
            SCOPED_TRACE(reply);
            const bool key = text.field == nullptr;
            const bool required = key || text.field == &UserRecord::loginName;
            SignInReply read;
            ASSERT_EQ(ReadSignInReply(reply, read), !key);
            if (!key) {
                EXPECT_EQ(read.user.*text.field, text.read);
            }
            UserRecord user;
            EXPECT_EQ(ReadMemberReply(reply, user), !required);
            EXPECT_EQ(ReadThirdPartyReply(reply, read), !required);
        }
    }
}

// Bytes that are no UTF-8 inside a text are the service's text: kept as sent
// for the record, as any other text is, without failing the sign-in.
TEST(SignInReply, ATextThatIsNoUtf8IsKeptAsSent) {
    std::string reply = kFull;
    reply.replace(reply.find("小明"), std::string("小明").size(), "\xFF\xC3(");
    SignInReply read;
    ASSERT_TRUE(ReadSignInReply(reply, read));
    EXPECT_EQ(read.user.nickname, "\xFF\xC3(");
    UserRecord user;
    ASSERT_TRUE(ReadMemberReply(reply, user));
    EXPECT_EQ(user.nickname, "\xFF\xC3(");
}

}  // namespace
