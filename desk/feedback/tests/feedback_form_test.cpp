// The feedback form's checks, its fields in the service's order, and how a
// reply is judged.
#include "desk/feedback/feedback_form.h"

#include <gtest/gtest.h>

#include <string>

#include "common/json/tests/hostile_json.h"

namespace {

TEST(FeedbackForm, ContactChecks) {
    struct Case {
        bool (*check)(const std::wstring&);
        std::wstring text;
        bool valid;
    } cases[] = {
        {&IsValidQq, L"1234", false},
        {&IsValidQq, L"12345", true},
        {&IsValidQq, L"12345678901", true},
        {&IsValidQq, L"123456789012", false},
        {&IsValidQq, L"12a45", false},
        {&IsValidPhone, L"13812345678", true},
        {&IsValidPhone, L"+8613812345678", true},
        {&IsValidPhone, L"8613812345678", true},
        {&IsValidPhone, L"23812345678", false},
        {&IsValidPhone, L"1381234567", false},
        {&IsValidPhone, L"138123456789", false},
        {&IsValidEmail, L"a.b-c_d@example.com", true},
        {&IsValidEmail, L"me@[192.168.0.1]", true},
        {&IsValidEmail, L"me@example", false},
        {&IsValidEmail, L"me example@x.com", false},
        {&IsValidEmail, L"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.check(c.text), c.valid) << std::string(c.text.begin(), c.text.end());
    }
}

TEST(FeedbackForm, FieldsInTheServicesOrderWithOnlyValidContacts) {
    FeedbackForm form;
    form.suggestion = L"很好用，谢谢";
    form.qq = L"12345";
    form.qq_state = kFieldValid;
    form.phone = L"2345";
    form.phone_state = kFieldInvalid;
    form.email = L"me@example.com";  // never judged: not sent
    auto fields = BuildFeedbackFields(form, L"V1.0.0.1", L"Debian Build:13 6.1.0");
    const char* names[] = {"content", "qq", "phone", "email", "osVersion", "apkVersion", "apkType"};
    const char* values[] = {"很好用，谢谢",          "12345", "", "", "V1.0.0.1",
                            "Debian Build:13 6.1.0", "1"};
    ASSERT_EQ(fields.size(), 7u);
    for (size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(fields[i].kind, mirel::kFormFieldText);
        EXPECT_EQ(fields[i].name, names[i]);
        EXPECT_EQ(fields[i].value, values[i]);
    }
    form.picture_path = L"/home/me/图片 1.png";
    form.picture_name = L"图片 1.png";
    fields = BuildFeedbackFields(form, L"", L"");
    ASSERT_EQ(fields.size(), 8u);
    EXPECT_EQ(fields[7].kind, mirel::kFormFieldFile);
    EXPECT_EQ(fields[7].name, "imageFile");
    EXPECT_EQ(fields[7].value, "图片 1.png");
    EXPECT_EQ(fields[7].localPath, "/home/me/图片 1.png");  // UTF-8, not a code page
}

TEST(FeedbackForm, OnlyTheAnswerZeroIsSuccess) {
    struct Case {
        int result;
        const char* reply;
        bool accepted;
    } cases[] = {
        {0, "0", true},
        {0, "{\"status\":0,\"msg\":\"ok\"}", true},
        {0, " {\"status\": \"0\"} ", true},
        {-1, "0", false},
        {0, "", false},
        {0, "1", false},
        {0, "10", false},  // holds a "0", is not one
        {0, "{\"status\":1,\"msg\":\"0\"}", false},
        {0, "{\"msg\":\"0\"}", false},
        {0, "<html><body>0</body></html>", false},
        {0, "0<html>", false},
        {0, "{\"status\":0}\n<html><body>notice</body></html>", false},
        {0, "0 // fine", true},  // text after the answer is let be
        {0, "{\"status\":0}\n<br />\n<b>Notice</b>", true},
        {0, "[0]", false},
        {0, "0.0", false},
        // The answer with a line break, a byte-order mark, as a JSON string
        // or in an envelope.
        {0, "0\r\n", true},
        {0, "\xEF\xBB\xBF{\"status\":0,\"msg\":\"ok\"}\r\n", true},
        {0, "\"0\"", true},
        {0, "{\"result\": 0}", true},
        {0, "{\"data\": \"0\"}", true},
        {0, "{\"error\": 0}", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsFeedbackAccepted(c.result, c.reply), c.accepted) << c.reply;
    }
}

// A hostile reply is an unexpected one, the form stays filled for another
// try; none ends the program.
TEST(FeedbackForm, HostileRepliesAreFailures) {
    for (const mirel::test::HostileJson& hostile :
         mirel::test::HostileJsonBodies(R"({"status":0,"msg":"ok"})")) {
        EXPECT_FALSE(IsFeedbackAccepted(0, hostile.body)) << hostile.name;
    }
    EXPECT_FALSE(IsFeedbackAccepted(0, "{\"result\":" + mirel::test::DeepArrays() + "}"));
    // Found by the fuzzer: the JSON parser reads a lone "-" as 0.
    EXPECT_FALSE(IsFeedbackAccepted(0, R"({"result":-})"));
    EXPECT_FALSE(IsFeedbackAccepted(0, R"({"status":-})"));
    // A quote in a comment once hid the "-" from the check before the
    // parser, and the parser read it as 0.
    EXPECT_FALSE(IsFeedbackAccepted(0, R"({/*"*/"status":-})"));
    EXPECT_FALSE(IsFeedbackAccepted(0, R"({"status":0 /* ok */})"));
}

// The service's form read as jsoncpp reads it, as every reply is (a status
// named twice counts the last time, a trailing comma, a byte-order mark, a
// script language's notice after it).
TEST(FeedbackForm, RepliesReadAsJsoncppReadsThem) {
    for (const mirel::test::HostileJson& tolerated :
         mirel::test::ToleratedJsonBodies(R"({"status":0,"msg":"ok"})")) {
        EXPECT_TRUE(IsFeedbackAccepted(0, tolerated.body)) << tolerated.name;
    }
    EXPECT_TRUE(IsFeedbackAccepted(0, R"({"status":1,"status":0})"));
    EXPECT_FALSE(IsFeedbackAccepted(0, R"({"status":0,"status":1})"));
}

// A status of another type or past any integer is no 0: the form stays for
// another try, and the program goes on (12123031302303103011 once ended it).
TEST(FeedbackForm, AStatusOfAnotherTypeOrRangeIsAFailure) {
    for (const mirel::test::HostileValue& hostile : mirel::test::HostileValues()) {
        for (const char* valid : {R"({"status":0,"msg":"ok"})", R"({"result":0})"}) {
            const std::string name = valid[2] == 's' ? "status" : "result";
            const std::string reply = mirel::test::WithMember(valid, name, hostile.json);
            EXPECT_FALSE(IsFeedbackAccepted(0, reply)) << reply;
        }
    }
}

}  // namespace
