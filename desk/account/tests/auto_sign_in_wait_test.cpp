/*
 * Tests the start-up automatic sign-in. RunAutomaticSignIn takes a pair of calls (one yields the
 * saved session key, one fills a SessionUserRecord), a wait limit and an out flag that tells
 * whether the sign-in thread started. With no key or no calls nothing starts and the record comes
 * back signed out. A quick call's record is returned as filled, while a call that outlasts
 * kAutoSignInWait leaves start-up signed out and finishes later into a record nobody sees.
 * g_service_url and g_late_done connect the stalled test to StalledSignIn.
 */
#include "desk/account/auto_sign_in.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "common/net/curl_handle.h"
#include "common/net/http_request.h"
#include "tests/support/test_service.h"

namespace {

using Clock = std::chrono::steady_clock;

// The quotes belong to the key: QuickSignIn stores it as sessionKey and the quick test expects it
// back with them.
std::wstring SavedKey() {
    return L"\"k1\"";
}

std::wstring NoKey() {
    return L"";
}

// Atomic because QuickSignIn may run on the sign-in thread while the test reads the count.
std::atomic<int> g_calls{0};

unsigned QuickSignIn(SessionUserRecord* record) {
    ++g_calls;
    record->mid = 42;
    record->nickname = "li";
    record->signedIn = 1;
    record->sessionKey = SavedKey();
    return 0;
}

// The request of the account side, against a service that stalls: the
// answer comes long after start-up has stopped waiting.
std::string g_service_url;
std::atomic<bool> g_late_done{false};

unsigned StalledSignIn(SessionUserRecord* record) {
    std::string reply;
    // Blocks for the service's 7 s delay, so the record below is filled only after start-up has
    // given up.
    mirel::HttpGet(g_service_url + "/service/user/member/getUserinfoByKey?sessionKEY=k1", reply,
                   curl_easy_init());
    // Whatever arrives, the record is filled as a success would fill it.
    record->mid = 7;
    record->signedIn = 1;
    g_late_done = true;
    return 0;
}

TEST(AutomaticSignIn, WithoutASavedKeyNoThreadRuns) {
    g_calls = 0;
    // Set true first, so the expectation below proves the call cleared it.
    bool started = true;
    SessionUserRecord record =
        RunAutomaticSignIn({&NoKey, &QuickSignIn}, kAutoSignInWait, &started);
    EXPECT_FALSE(started);
    EXPECT_EQ(record.signedIn, 0);
    EXPECT_EQ(g_calls, 0);
    // No account side installed: the same.
    record = RunAutomaticSignIn(AutoSignInCalls{}, kAutoSignInWait, &started);
    EXPECT_FALSE(started);
    EXPECT_EQ(record.signedIn, 0);
}

TEST(AutomaticSignIn, AQuickAnswerIsTaken) {
    bool started = false;
    SessionUserRecord record =
        RunAutomaticSignIn({&SavedKey, &QuickSignIn}, kAutoSignInWait, &started);
    EXPECT_TRUE(started);
    EXPECT_EQ(record.signedIn, 1);
    EXPECT_EQ(record.mid, 42);
    EXPECT_EQ(record.nickname, "li");
    EXPECT_EQ(record.sessionKey, L"\"k1\"");
}

TEST(AutomaticSignIn, TheWaitEndsAfterFiveSecondsAndALateAnswerIsDropped) {
    mirel::test::TestService service;
    ASSERT_TRUE(service.Running());
    ASSERT_TRUE(service.SetRule(
        R"({"path": "/service/user/member/getUserinfoByKey", "delay": 7, "body": "{}"})"));
    g_service_url = service.BaseUrl();
    g_late_done = false;

    auto start = Clock::now();
    bool started = false;
    SessionUserRecord record =
        RunAutomaticSignIn({&SavedKey, &StalledSignIn}, kAutoSignInWait, &started);
    auto waited = Clock::now() - start;
    EXPECT_TRUE(started);
    EXPECT_EQ(record.signedIn, 0) << "start-up goes on signed out";
    EXPECT_EQ(record.mid, 0);
    EXPECT_GE(waited, std::chrono::milliseconds(4900));
    EXPECT_LT(waited, std::chrono::milliseconds(6000));

    // The request finishes later, into a record of its own that reaches
    // nobody; start-up's copy stays as it was.
    for (int i = 0; i < 100 && !g_late_done; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(g_late_done);
    EXPECT_EQ(record.signedIn, 0);
    EXPECT_EQ(record.mid, 0);
}

TEST(AutomaticSignIn, CopyUserRecordCopiesEveryField) {
    UserRecord source;
    source.mid = 3;
    source.type = 2;
    source.nickname = "n";
    source.loginName = "l";
    source.school = "s";
    source.subject = "sub";
    source.grade = "g";
    source.photoPath = "p";
    source.phone = "ph";
    source.extra = "x";
    source.education = 1;
    source.currentEdu = 2;
    source.province = 9;
    UserRecord target;
    CopyUserRecord(target, source);
    EXPECT_EQ(target.mid, 3);
    EXPECT_EQ(target.type, 2);
    EXPECT_EQ(target.nickname + target.loginName + target.school + target.subject + target.grade +
                  target.photoPath + target.phone + target.extra,
              "nlssubgpphx");
    // The three fields sum to 1 + 2 + 9 = 12.
    EXPECT_EQ(target.education + target.currentEdu + target.province, 12);
    // A self-copy returns the same object and leaves its fields as they were.
    EXPECT_EQ(&CopyUserRecord(target, target), &target);
    EXPECT_EQ(target.mid, 3);
}

}  // namespace
