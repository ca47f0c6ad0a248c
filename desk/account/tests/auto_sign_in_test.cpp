// The automatic sign-in against the local test service: the saved key sent
// percent-encoded, and every reply or failure that must leave the start
// signed out.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "common/json/tests/hostile_json.h"
#include "common/sysutil/app_folders.h"
#include "common/sysutil/text_conversion.h"
#include "desk/account/auto_sign_in_request.h"
#include "platform/win/profile.h"
#include "tests/support/test_home.h"
#include "tests/support/test_service.h"

namespace {

// The member-by-key path of the service; the query string is appended to it when requests are
// counted.
constexpr char kPath[] = "/service/user/member/getUserinfoByKey";

class AutoSignIn : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test needs the local service; the environment variable sends the program's requests
        // to it instead of the real service root.
        ASSERT_TRUE(service_.Running());
        setenv("MIREL_SERVICE_ROOT", service_.BaseUrl().c_str(), 1);
        InitAppDataDir();
    }

    void SaveKey(const std::wstring& key) {
        ASSERT_TRUE(PrepareSessionFile());
        // The key is stored quoted, in the same form a sign-in would write it.
        ASSERT_TRUE(win::WritePrivateProfileString(
            L"Cookie", L"MyCookie", (L"\"" + key + L"\"").c_str(), SessionFilePath()));
    }

    mirel::test::TestHome home_;
    mirel::test::TestService service_;
};

TEST_F(AutoSignIn, AKeyTheServiceKnowsStartsSignedIn) {
    SaveKey(L"AKsaved1001");
    bool started = false;
    SessionUserRecord session =
        RunAutomaticSignIn(AccountAutoSignInCalls(), kAutoSignInWait, &started);
    EXPECT_TRUE(started);
    EXPECT_EQ(session.signedIn, 1);
    EXPECT_EQ(session.mid, 1001);
    EXPECT_EQ(session.loginName, "student_01");
    EXPECT_EQ(session.currentEdu, 2);
    EXPECT_EQ(session.sessionKey, L"AKsaved1001");
    // Exactly one request is made, with the key in the sessionKEY query; letters and digits need
    // no percent-encoding.
    EXPECT_EQ(service_.CountRequests(std::string(kPath) + "?sessionKEY=AKsaved1001"), 1u);
}

TEST_F(AutoSignIn, WithoutAKeyNothingIsAsked) {
    bool started = true;
    EXPECT_EQ(RunAutomaticSignIn(AccountAutoSignInCalls(), kAutoSignInWait, &started).signedIn, 0);
    // Without a key, `started` is set to false even though it began as true, so the call reports
    // that no request was made.
    EXPECT_FALSE(started);
    // A saved value that no sign-in could have saved is not sent either.
    for (const wchar_t* key : {L"two words", L"semi;colon", L"名字"}) {
        SaveKey(key);
        SessionUserRecord record;
        GetUserInfoThreadProc(&record);
        EXPECT_EQ(record.signedIn, 0);
    }
    // None of the saved values with a blank, a ';' or non-ASCII characters reached the service:
    // the whole test counts zero requests on the path.
    EXPECT_EQ(service_.CountRequests(kPath), 0u);
}

TEST_F(AutoSignIn, EveryOtherAnswerStartsSignedOut) {
    struct Case {
        std::string rule;  // the reply of the path, or none: the service's own
        const char* why;
    };
    // An empty rule leaves the service's own answer, which for an unknown key is null. The other
    // rows replace the body, the status or the connection with replies that must all be refused.
    const Case cases[] = {
        {"", "a key the service does not know: null"},
        {R"({"path":"/service/user/member/getUserinfoByKey","body":"null"})", "null"},
        {R"({"path":"/service/user/member/getUserinfoByKey","body":"nullish \"loginName\": \"authorkey\":"})",
         "both names, no JSON"},
        {R"({"path":"/service/user/member/getUserinfoByKey","body":"{\"mid\":0,\"loginName\":\"a\",\"authorkey\":\"k\"}"})",
         "member 0"},
        {R"({"path":"/service/user/member/getUserinfoByKey","body":"<html>\"loginName\":\"authorkey\":</html>"})",
         "an HTML page"},
        {R"({"path":"/service/user/member/getUserinfoByKey","status":502})", "an error status"},
        {R"({"path":"/service/user/member/getUserinfoByKey","close_after":0})", "no reply"},
        {std::string(R"({"path":"/service/user/member/getUserinfoByKey","body":"{\"mid\":1001,)") +
             R"(\"loginName\":\"student_01\",\"authorkey\":\"k\",\"nickname\":)" +
             mirel::test::DeepArrays() + "}\"}",
         "a nickname of 2,000 nested arrays"},
    };
    // This key holds every character the query must encode: '&' becomes %26, '=' %3D, '/' %2F, '+'
    // %2B and '%' %25.
    SaveKey(L"a&b=c/d+e%");
    for (const Case& c : cases) {
        // The service is reset for each row so that the request count and the rule apply to that
        // row alone.
        ASSERT_TRUE(service_.Reset());
        if (!c.rule.empty()) {
            ASSERT_TRUE(service_.SetRule(c.rule));
        }
        SessionUserRecord record;
        GetUserInfoThreadProc(&record);
        EXPECT_EQ(record.signedIn, 0) << c.why;
        EXPECT_EQ(record.mid, 0) << c.why;
        // Each failing row still made exactly one request, so the refusal comes from reading the
        // reply, not from skipping the call.
        EXPECT_EQ(service_.CountRequests(std::string(kPath) + "?sessionKEY=a%26b%3Dc%2Fd%2Be%25"),
                  1u)
            << c.why;
    }
    // No service at all.
    setenv("MIREL_SERVICE_ROOT", "http://127.0.0.1:1", 1);
    SessionUserRecord record;
    GetUserInfoThreadProc(&record);
    EXPECT_EQ(record.signedIn, 0);
}

}  // namespace
