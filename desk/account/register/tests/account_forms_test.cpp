// The sign-up and recovery forms without their windows: the field rules,
// the bodies and addresses they send (every value percent-encoded), and the
// replies that count as success: only the exact ones.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/json/tests/hostile_json.h"
#include "desk/account/password_cipher.h"
#include "desk/account/register/recover_form.h"
#include "desk/account/register/register_form.h"

namespace {

std::string Narrow(const wchar_t* text) {
    std::string out;
    for (const wchar_t* p = text; p && *p; ++p) {
        out += static_cast<char>(*p < 128 ? *p : '?');
    }
    return out;
}

TEST(RegisterForm, FieldRulesInOrder) {
    struct Case {
        const wchar_t* id;
        const wchar_t* problem;
    } ids[] = {
        {L"", L"请输入会员号"},
        {L"Ostrel会员号", L"请输入会员号"},
        {L"abcde", L"最少6位字符"},
        {L"abc-def", L"会员号只支持字母、数字和下划线"},
        {L"abcdéf", L"会员号只支持字母、数字和下划线"},
        {L"1abcdef", L"会员号必须以英文字母开头"},
        {L"_abcdef", L"会员号必须以英文字母开头"},
        {L"a234567890123456789", L"最多18位字符"},
        {L"a23456789012345678", nullptr},
        {L"abc_12", nullptr},
    };
    for (const Case& c : ids) {
        SCOPED_TRACE(Narrow(c.id));
        const wchar_t* problem = MemberIdProblem(c.id);
        EXPECT_EQ(std::wstring(problem ? problem : L"-"),
                  std::wstring(c.problem ? c.problem : L"-"));
    }

    struct Pair {
        const wchar_t* password;
        const wchar_t* confirmation;
        const wchar_t* password_problem;
        const wchar_t* confirmation_problem;
    } passwords[] = {
        {L"密码", L"确认密码", L"请输入密码", L"再次输入密码"},
        {L"abcde", L"", L"最少6位字符", L"再次输入密码"},
        {L"abc def", L"abc def", L"不能包含空格", nullptr},
        {L"secret77", L"secret78", nullptr, L"确认密码与输入密码不一致"},
        // Nineteen bytes pass, a twentieth does not (three per Chinese character).
        {L"一二三四五六a", L"一二三四五六a", nullptr, nullptr},
        {L"一二三四五六ab", L"一二三四五六ab", kPasswordTooLong, nullptr},
    };
    for (const Pair& c : passwords) {
        SCOPED_TRACE(Narrow(c.password));
        const wchar_t* p = PasswordProblem(c.password);
        const wchar_t* q = ConfirmationProblem(c.confirmation, c.password);
        EXPECT_EQ(std::wstring(p ? p : L"-"),
                  std::wstring(c.password_problem ? c.password_problem : L"-"));
        EXPECT_EQ(std::wstring(q ? q : L"-"),
                  std::wstring(c.confirmation_problem ? c.confirmation_problem : L"-"));
    }
}

TEST(RegisterForm, SignUpBodies) {
    struct Case {
        SignUpForm form;
        std::string body;
    } cases[] = {
        // "高一年级" is grade 1, "六年级" 4, "九年级" 7.
        {{"abc_12", "00ff", 1, 4, -1, -1},
         "userName=abc_12&passWord=00ff&mtype=1&grade=1&science=0"},
        {{"abc_12", "00ff", 1, 0, -1, -1},
         "userName=abc_12&passWord=00ff&mtype=1&grade=4&science=0"},
        {{"abc_12", "00ff", 1, 3, -1, -1},
         "userName=abc_12&passWord=00ff&mtype=1&grade=7&science=0"},
        // A teacher of "高中" and "政治", of "初中" and "思想品德".
        {{"t_name", "ab", 2, -1, 1, 8},
         "userName=t_name&passWord=ab&mtype=2&science=0&subject=ZZ&education=2"},
        {{"t_name", "ab", 2, -1, 0, 9},
         "userName=t_name&passWord=ab&mtype=2&science=0&subject=SP&education=1"},
        // Every value is encoded: nothing typed can add a field.
        {{"a&mtype=2+%", "ab", 1, 4, -1, -1},
         "userName=a%26mtype%3D2%2B%25&passWord=ab&mtype=1&grade=1&science=0"},
        // Choices outside the lists send nothing.
        {{"abc_12", "ab", 1, 7, -1, -1}, ""},
        {{"abc_12", "ab", 2, -1, 1, 9}, ""},
        {{"abc_12", "ab", 2, -1, -1, 0}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(BuildSignUpBody(c.form), c.body);
    }
}

// The answer counts in the shapes that can mean nothing else; a reply that
// merely contains it does not.
// The lists both sign-up forms pick a level from: the subjects follow the
// stage (the bodies above send the code at the same index).
TEST(RegisterForm, TheLevelListsFollowTheStage) {
    struct Case {
        LevelList list;
        bool junior;
        size_t count;
        std::wstring first, last, placeholder;
    } cases[] = {
        {LevelList::kGrades, false, 7, L"六年级", L"高三年级", L"所在年级"},
        {LevelList::kStages, true, 2, L"初中", L"高中", L"所教学段"},
        {LevelList::kSubjects, true, 10, L"语文", L"思想品德", L"所教学科"},
        {LevelList::kSubjects, false, 9, L"语文", L"政治", L"所教学科"},
    };
    for (const Case& c : cases) {
        const ComboList list = LevelComboList(c.list, c.junior);
        SCOPED_TRACE(static_cast<int>(c.list) * 2 + c.junior);
        ASSERT_EQ(list.entries.size(), c.count);
        EXPECT_EQ(list.entries.front(), c.first);
        EXPECT_EQ(list.entries.back(), c.last);
        EXPECT_EQ(list.placeholder, c.placeholder);
    }
}

TEST(RegisterForm, OnlyTheAnswerCountsInWhateverShape) {
    for (const char* reply : {"true", "true\n", " true \r\n", "\xEF\xBB\xBFtrue\r\n", "\"true\"",
                              "{\"result\": true}", "{\"data\": \"true\"}", "{\"status\": true}",
                              // The whole answer, then more: let be.
                              "true, but", "true<br />", "\"true\" but"}) {
        EXPECT_TRUE(IsMemberIdFree(0, reply)) << reply;
    }
    for (const char* reply :
         {"false", "<html>true</html>", "untrue", "", "truex", "\"true\n\"", "{\"exists\": true}",
          "{\"result\": true, \"used\": true}", "[true]", "{\"result\": 1}"}) {
        EXPECT_FALSE(IsMemberIdFree(0, reply)) << reply;
    }
    EXPECT_FALSE(IsMemberIdFree(22, "true"));

    for (const char* reply :
         {"abc_12", "abc_12\r\n", "\xEF\xBB\xBF\"abc_12\"", "{\"data\": \"abc_12\"}"}) {
        EXPECT_TRUE(IsSignUpAccepted(0, reply, "abc_12")) << reply;
    }
    for (const char* reply : {"abc_123", "<html>abc_12</html>", "abc_12 exists", "false", "",
                              "{\"error\": \"abc_12\"}"}) {
        EXPECT_FALSE(IsSignUpAccepted(0, reply, "abc_12")) << reply;
    }
    EXPECT_FALSE(IsSignUpAccepted(7, "abc_12", "abc_12"));
    EXPECT_FALSE(IsSignUpAccepted(0, "", ""));
}

TEST(RegisterForm, APasswordIsEncipheredOnlyUnderAUsableKey) {
    std::string hex;
    ASSERT_TRUE(EncipherPassword(L"secret77", &hex));
    EXPECT_EQ(hex.size(), 32u);
    for (const char* key :
         {"0306010805020709040103060208050", "zz060108050207090401030602080507"}) {
        setenv("MIREL_PASSWORD_KEY", key, 1);
        std::string other = "kept";
        EXPECT_FALSE(EncipherPassword(L"secret77", &other)) << key;
        EXPECT_EQ(other, "kept");
    }
    unsetenv("MIREL_PASSWORD_KEY");
}

TEST(RecoverForm, EmailSyntax) {
    struct Case {
        const char* address;
        bool valid;
    } cases[] = {
        {"a@b.c", true},
        {"me@mail.example.com", true},
        {"first.last-1_x@a.b.c.d", true},
        {"ab@cde", false},            // no dot after the '@'
        {"ab@c.", false},             // a dot at the end
        {"ab@c", false},              // four characters
        {"a@b@c.d", false},           // two '@'
        {"ab@.cd", false},            // a dot right after the '@'
        {"ab.@cd.e", false},          // a dot right before it
        {"a@b.c.d.e.f", false},       // four dots after the '@'
        {"_a@b.cd", false},           // not a letter or digit first
        {"a b@c.de", false},          // a blank
        {"名字@example.com", false},  // not ASCII
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsValidEmail(c.address), c.valid) << c.address;
    }
}

TEST(RecoverForm, RulesAddressesAndReplies) {
    EXPECT_EQ(std::wstring(AccountProblem(kRecoverByPhone, L"手机号")), L"请输入手机号");
    EXPECT_EQ(std::wstring(AccountProblem(kRecoverByPhone, L"1291234567")), L"请输入正确的手机号");
    EXPECT_EQ(AccountProblem(kRecoverByPhone, L"13912345678"), nullptr);
    EXPECT_EQ(std::wstring(AccountProblem(kRecoverByMail, L"邮箱")), L"请输入邮箱");
    EXPECT_EQ(std::wstring(AccountProblem(kRecoverByMail, L"a@bc")), L"请输入正确的邮箱");
    EXPECT_EQ(std::wstring(NewPasswordProblem(L"")), L"登录密码不能为空");
    EXPECT_EQ(std::wstring(NewPasswordProblem(L"12345")), L"密码长度最少6位");
    EXPECT_EQ(std::wstring(NewPasswordProblem(L"123 456")), L"密码不能包含空格");
    EXPECT_EQ(std::wstring(NewConfirmationProblem(L"确认密码", L"123456")), L"确认密码不能为空");
    EXPECT_EQ(std::wstring(NewConfirmationProblem(L"123457", L"123456")), L"两次输入密码不一致");

    EXPECT_EQ(BoundCheckPath(kRecoverByPhone, L"13912345678"),
              "/service/grzx/account/getMobileIsExist?mobile=13912345678");
    EXPECT_EQ(BoundCheckPath(kRecoverByMail, L"a+b@c.d"),
              "/service/grzx/account/getEmailIsExist?email=a%2Bb%40c.d");
    EXPECT_EQ(CodeRequestPath(kRecoverByMail, L"a@c.d"),
              "/service/grzx/grzx/getEmailCode?hmail=a%40c.d");
    EXPECT_EQ(CodeCheckPath(kRecoverByPhone, L"13912345678", L"12&x=1"),
              "/service/grzx/grzx/hbackcode?phone=13912345678&code=12%26x%3D1");

    // "false" means bound; "1" a right code; "0" a changed password.
    EXPECT_TRUE(IsBoundReply(0, "false"));
    EXPECT_FALSE(IsBoundReply(0, "true"));
    EXPECT_FALSE(IsBoundReply(7, "false"));
    EXPECT_TRUE(IsCodeRightReply(0, "1"));
    EXPECT_FALSE(IsCodeRightReply(0, "1\n"));
    EXPECT_FALSE(IsCodeRightReply(0, "10"));
    for (const char* reply : {"0", "0\r\n",
                              "\xEF\xBB\xBF"
                              "0",
                              "\"0\"", "{\"status\": 0}", R"({"result":0,})",
                              // A notice after the whole answer is let be.
                              "{\"result\":0}\n<br />", "0\n<br />"}) {
        EXPECT_TRUE(IsPasswordChangedReply(0, reply)) << reply;
    }
    for (const char* reply : {"10", "<html>0</html>", "0.0", "{\"error\": 0}", "-0", "", "0abc",
                              // A quote in a comment once hid the "-" that
                              // the parser reads as 0.
                              R"({/*"*/"result":-})", R"({"result":0 /* ok */})",
                              // An answer is one value, under its name once.
                              R"({"result":1,"result":0})"}) {
        EXPECT_FALSE(IsPasswordChangedReply(0, reply)) << reply;
    }
    for (const mirel::test::HostileValue& hostile : mirel::test::HostileValues()) {
        const std::string reply =
            mirel::test::WithMember(R"({"result":0})", "result", hostile.json);
        EXPECT_FALSE(IsPasswordChangedReply(0, reply)) << reply;
        EXPECT_EQ(IsMemberIdFree(
                      0, mirel::test::WithMember(R"({"result":true})", "result", hostile.json)),
                  hostile.json == "true")
            << hostile.name;
    }
    EXPECT_FALSE(IsPasswordChangedReply(-1, "0"));
}

}  // namespace
