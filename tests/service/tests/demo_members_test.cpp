// The demo's accounts against the run's service, read as the program reads
// them: each member signs in, the session takes the member's area as the
// famous-school page does, and that area is one of the program's provinces,
// for which the service lists schools.

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <string>

#include "common/net/http_request.h"
#include "common/net/url_encode.h"
#include "common/sysutil/app_folders.h"
#include "desk/account/password_cipher.h"
#include "desk/account/sign_in_reply.h"
#include "desk/core/session/session.h"
#include "desk/pages/famous/area_table.h"
#include "desk/pages/famous/school_requests.h"
#include "tests/support/test_home.h"
#include "tests/support/test_service.h"

namespace {

class DemoMembersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service_.Running());
        setenv("MIREL_SERVICE_ROOT", service_.BaseUrl().c_str(), 1);
        InitAppDataDir();
    }
    void TearDown() override { unsetenv("MIREL_SERVICE_ROOT"); }

    mirel::test::TestHome home_;
    mirel::test::TestService service_;
};

// The accounts the README and the run name, and the third one of the table.
TEST_F(DemoMembersTest, EachMembersOwnAreaIsAProvinceWithSchools) {
    struct Account {
        const char* name;
        const wchar_t* password;
        const wchar_t* province;
    } accounts[] = {
        {"student_01", L"pass1234", L"河北"},
        {"teacher_02", L"teach&=+%", L"北京"},
        {"junior_03", L"junior03", L"上海"},
    };
    for (const Account& account : accounts) {
        SCOPED_TRACE(account.name);
        std::string cipher;
        ASSERT_TRUE(EncipherPassword(account.password, &cipher));
        std::string reply;
        ASSERT_EQ(
            mirel::HttpPost(service_.BaseUrl() + "/service/user/member/pclogin",
                            "loginName=" + mirel::UrlEncode(account.name) + "&password=" + cipher,
                            reply, curl_easy_init()),
            CURLE_OK);
        SignInReply signed_in;
        ASSERT_TRUE(ReadSignInReply(reply, signed_in)) << reply;

        Session session;
        session.SignIn(signed_in.user);
        const int area = session.MxhjAreaId();
        EXPECT_EQ(famous::GetAreaName(area), account.province) << area;
        EXPECT_EQ(famous::FindAreaId(famous::GetAreaName(area)), area)
            << "area " << area << " is none of the program's provinces";
        EXPECT_EQ(session.HomeAreaId(), area);

        const std::atomic<bool> stop{false};
        const famous::SchoolListResult schools =
            famous::LoadSchoolList(signed_in.user.mid, area, stop);
        EXPECT_EQ(schools.source, famous::SchoolListResult::kService);
        EXPECT_FALSE(schools.list.records.empty()) << "the service files no school under " << area;
    }
}

}  // namespace
