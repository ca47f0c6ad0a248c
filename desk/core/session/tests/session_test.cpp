// The one sign-in and sign-out every way of signing in goes through.
#include <gtest/gtest.h>

#include <string>

#include "desk/core/session/session.h"

namespace {

UserRecord Member(int mid, int province) {
    UserRecord user;
    user.mid = mid;
    user.type = 2;
    user.nickname = "n" + std::to_string(mid);
    user.province = province;
    return user;
}

TEST(Session, ASignInSetsWhatThePagesAndTheWindowRead) {
    struct Case {
        const char* what;
        int mid;
        int province;
        std::wstring id_text;
        int area;
    } cases[] = {
        {"a member of a province", 1001, 5, L"1001", 5},
        {"no province counts as the first", 1002, 0, L"1002", 1},
        // An accepted session without a member id: the text follows the id
        // and keeps nothing of the member before.
        {"member id 0", 0, 3, L"0", 3},
    };
    for (const Case& c : cases) {
        Session session;
        session.SignIn(Member(77, 9), L"earlier");
        session.SignIn(Member(c.mid, c.province));
        EXPECT_TRUE(session.IsSignedIn()) << c.what;
        EXPECT_EQ(session.m_MemberId, c.mid) << c.what;
        EXPECT_EQ(session.m_UserType, 2) << c.what;
        EXPECT_EQ(session.m_User.nickname, "n" + std::to_string(c.mid)) << c.what;
        EXPECT_EQ(session.UserIdText(), c.id_text) << c.what;
        EXPECT_EQ(session.m_HomeAreaId, c.area) << c.what;
        EXPECT_EQ(session.m_MxhjAreaId, c.area) << c.what;
        EXPECT_EQ(session.m_SessionKey, L"earlier") << c.what << ": a sign-in without a key";
    }
}

TEST(Session, ASignOutLeavesNothingOfTheMemberButKeepsTheProgramsChoices) {
    Session session;
    session.m_EducationLevel = 1;
    session.SignIn(Member(1001, 4), L"key");
    ASSERT_EQ(session.m_SessionKey, L"key");
    session.SignOut();
    EXPECT_FALSE(session.IsSignedIn());
    EXPECT_EQ(session.m_MemberId, 0);
    EXPECT_EQ(session.m_UserType, 0);
    EXPECT_EQ(session.UserIdText(), L"0");
    EXPECT_EQ(session.m_User.mid, 0);
    EXPECT_TRUE(session.m_User.nickname.empty());
    EXPECT_TRUE(session.m_SessionKey.empty());
    EXPECT_EQ(session.m_EducationLevel, 1);
    EXPECT_EQ(session.m_HomeAreaId, 4);
}

TEST(Session, TheAutomaticSignInKeepsTheMemberOnlyForAnAcceptedSession) {
    SessionUserRecord refused;
    refused.mid = 5;
    refused.sessionKey = L"old";
    Session session;
    session.TakeAutoSignIn(refused);
    EXPECT_EQ(session.m_AutoSignInResult, 0);
    EXPECT_EQ(session.m_User.mid, 0);
    EXPECT_TRUE(session.m_SessionKey.empty());

    SessionUserRecord accepted = refused;
    accepted.signedIn = 1;
    session.TakeAutoSignIn(accepted);
    EXPECT_EQ(session.m_AutoSignInResult, 1);
    EXPECT_EQ(session.m_User.mid, 5);
    EXPECT_EQ(session.m_SessionKey, L"old");
    EXPECT_FALSE(session.IsSignedIn()) << "signed in once the session is applied";
    EXPECT_EQ(session.UserIdText(), L"0");
}

}  // namespace
