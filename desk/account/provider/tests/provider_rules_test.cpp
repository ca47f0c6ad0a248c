// The provider sign-in's rules without a window: which addresses are the
// providers' and the service's redirects (parsed, never by "contains"), the
// values read from addresses and replies, the forms sent, and which replies
// count as a signed-in member.
#include <gtest/gtest.h>

#include <string>

#include "common/json/tests/hostile_json.h"
#include "desk/account/provider/provider_profile.h"
#include "desk/account/sign_in_reply.h"
#include "desk/browser/third_platform_client_addresses.h"

namespace {

// Addresses that the checks below measure against: the service root is plain HTTP on loopback port
// 8080, and only the QQ OAuth host carries an explicit port, so a QQ address without ":8443"
// counts as another host.
mirel::ProviderAddresses Where() {
    mirel::ProviderAddresses where;
    where.service_root = "http://127.0.0.1:8080";
    where.weibo_oauth_host = "api.weibo.test";
    where.weibo_app_host = "app.weibo.test";
    where.qq_oauth_host = "graph.qq.test:8443";
    where.qq_open_host = "open.qq.test";
    where.product_site = "http://www.product.test/";
    return where;
}

// Each case pairs an address with a page kind and whether it must match. Per the cases, the scheme
// must be the page's own (https for the OAuth hosts, http for the QQ open and Weibo app hosts).
// The host is compared without regard to case, and the default port 443 may be written out. The
// first path segment is compared whole. A suffixed host, user-info before "@" or a provider
// address carried in a query or path all fail.
TEST(ProviderAddresses, ProviderPagesAreTheirSchemeHostPortAndPathNotTextTheyCarry) {
    using mirel::ProviderPage;
    struct Case {
        const char* url;
        ProviderPage page;
        bool expected;
    };
    const Case cases[] = {
        {"https://api.weibo.test/oauth2/authorize?client_id=1", ProviderPage::kWeiboAuthorize,
         true},
        {"https://API.Weibo.test:443/oauth2/authorize", ProviderPage::kWeiboAuthorize, true},
        {"https://api.weibo.test/oauth2/authorize", ProviderPage::kWeiboOAuth, true},
        {"http://api.weibo.test/oauth2/authorize", ProviderPage::kWeiboAuthorize, false},
        {"https://api.weibo.test.evil.test/oauth2/authorize", ProviderPage::kWeiboAuthorize, false},
        {"https://evil.test/oauth2/authorize?next=https://api.weibo.test/oauth2/authorize",
         ProviderPage::kWeiboAuthorize, false},
        {"https://evil.test/https://api.weibo.test/oauth2/authorize", ProviderPage::kWeiboOAuth,
         false},
        {"https://api.weibo.test@evil.test/oauth2/authorize", ProviderPage::kWeiboAuthorize, false},
        {"https://api.weibo.test/oauth2x/authorize", ProviderPage::kWeiboOAuth, false},
        {"https://api.weibo.test/oauth2.0/authorize", ProviderPage::kWeiboOAuth, false},
        {"https://graph.qq.test:8443/oauth2.0/authorize", ProviderPage::kQqOAuth, true},
        {"https://graph.qq.test/oauth2.0/authorize", ProviderPage::kQqOAuth, false},  // port
        {"http://open.qq.test/oauth/show?which=Login", ProviderPage::kQqOpen, true},
        {"https://open.qq.test/oauth/show", ProviderPage::kQqOpen, false},
        {"http://app.weibo.test/anything", ProviderPage::kWeiboApp, true},
        {"file:///oauth2/authorize", ProviderPage::kWeiboOAuth, false},
        {"", ProviderPage::kWeiboOAuth, false},
    };
    const mirel::ProviderAddresses where = Where();
    // The address is streamed into the failure message so a failing case names itself among the
    // seventeen.
    for (const Case& c : cases) {
        EXPECT_EQ(mirel::IsProviderPage(where, c.url, c.page), c.expected) << c.url;
    }
    // The authorize check accepts a QQ authorize address with a query but not another path on the
    // same host, nor a service address whose query holds a provider's authorize address.
    EXPECT_TRUE(mirel::IsProviderAuthorizeAddress(
        where, "https://graph.qq.test:8443/oauth2.0/authorize?a"));
    EXPECT_FALSE(
        mirel::IsProviderAuthorizeAddress(where, "https://graph.qq.test:8443/oauth2.0/me"));
    EXPECT_FALSE(mirel::IsProviderAuthorizeAddress(
        where, "http://127.0.0.1:8080/x?u=https://api.weibo.test/oauth2/authorize"));
}

// A redirect must be the service root's scheme, host and port (9090 fails) with its own path
// compared whole, so "/sinax" and a root host followed by a suffix both fail.
TEST(ProviderAddresses, TheServiceRedirectsAreTheServiceRootItself) {
    const mirel::ProviderAddresses where = Where();
    EXPECT_TRUE(mirel::IsWeiboCodeRedirect(where, "http://127.0.0.1:8080/sina?code=XYZ"));
    EXPECT_FALSE(mirel::IsWeiboCodeRedirect(where, "http://127.0.0.1:9090/sina?code=XYZ"));
    EXPECT_FALSE(mirel::IsWeiboCodeRedirect(where, "http://127.0.0.1:8080/sinax?code=XYZ"));
    EXPECT_FALSE(mirel::IsWeiboCodeRedirect(
        where, "http://evil.test/?r=http://127.0.0.1:8080/sina?code=XYZ"));
    // The error redirect and the code redirect share "/sina" and are told apart by what the query
    // holds: "error_uri" against "code".
    EXPECT_TRUE(mirel::IsWeiboErrorRedirect(where, "http://127.0.0.1:8080/sina?error_uri=%2F"));
    EXPECT_FALSE(mirel::IsWeiboErrorRedirect(where, "http://127.0.0.1:8080/sina?code=1"));
    // The QQ token arrives in the fragment after the root path "/", with or without an empty "?"
    // before it; "/page" is not the root and fails.
    EXPECT_TRUE(mirel::IsQqTokenRedirect(where, "http://127.0.0.1:8080/?#access_token=T&e=1"));
    EXPECT_TRUE(mirel::IsQqTokenRedirect(where, "http://127.0.0.1:8080/#access_token=T"));
    EXPECT_FALSE(mirel::IsQqTokenRedirect(where, "http://127.0.0.1:8080/page#access_token=T"));
    EXPECT_FALSE(mirel::IsQqTokenRedirect(where, "http://127.0.0.1.evil.test/?#access_token=T"));
}

// Values are read from wide strings, and an absent or empty value comes back as an empty string
// rather than an error.
TEST(ProviderProfile, AddressValuesDecodingAndGender) {
    using provider::ParseUrlQueryValue;
    EXPECT_EQ(ParseUrlQueryValue(L"http://s/sina?code=XYZ", L"code"), L"XYZ");
    EXPECT_EQ(ParseUrlQueryValue(L"http://s/sina?code=XYZ&state=1", L"code"), L"XYZ");
    // The first of "#key", "&key", "?key" found, in that order, wins.
    EXPECT_EQ(ParseUrlQueryValue(L"http://s/sina?code=Q&code=A#code=H", L"code"), L"H");
    // Without a fragment, "&code" is searched before "?code", so the later "A" is read rather than
    // the first "Q".
    EXPECT_EQ(ParseUrlQueryValue(L"http://s/sina?code=Q&code=A", L"code"), L"A");
    EXPECT_EQ(ParseUrlQueryValue(L"http://s/?#access_token=T1&expires_in=9", L"access_token"),
              L"T1");
    // "nocode" holds the key only after other letters, never after "?", "&" or "#", so nothing is
    // read.
    EXPECT_EQ(ParseUrlQueryValue(L"http://s/sina?nocode", L"code"), L"");
    EXPECT_EQ(ParseUrlQueryValue(L"http://s/sina?state=1", L"code"), L"");
    // Names are matched whole, and "#" ends the query: a name that only
    // begins with the key, or a fragment, reads as nothing of the query's.
    struct Case {
        const wchar_t* address;
        const wchar_t* code;
    };
    // For instance, "code=a=b&x" reads "a=b" because the value runs to the next "&". "#code=H#x"
    // reads "H#x" because inside the fragment no "#" ends it. "code&state=EVIL" reads "" because a
    // name without "=" borrows nothing from the next member.
    const Case cases[] = {
        {L"http://s/sina?a=1&codeX=EVIL&code=REAL", L"REAL"},
        {L"http://s/sina?codeX=EVIL&code=REAL", L"REAL"},
        {L"http://s/sina?xcode=EVIL", L""},
        {L"http://s/sina?code=REAL#tail", L"REAL"},
        {L"http://s/sina?code&state=EVIL", L""},
        {L"http://s/sina?code=a=b&x", L"a=b"},
        {L"http://s/sina?a=1#codeX=EVIL&code=H", L"H"},
        {L"http://s/sina#code=H#x", L"H#x"},
        {L"http://s/sina?code=", L""},
        {L"", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseUrlQueryValue(c.address, L"code"), c.code) << c.address;
    }

    // Hex digits of either case decode ("%4a" and "%4A" both give "J"), and "+" becomes a space. A
    // truncated or non-hex escape such as "%2", "%zz" or a lone "%" stays as text.
    EXPECT_EQ(provider::PercentDecode("%4a%4A+a%2"), "JJ a%2");
    EXPECT_EQ(provider::PercentDecode("%zz%"), "%zz%");

    // Gender is matched exactly: "0", "m" and "男" give "0", and every other text gives "1",
    // including an empty one and "M" in upper case.
    for (const char* male : {"0", "m", "男"}) {
        EXPECT_EQ(provider::MapGender(male), "0") << male;
    }
    for (const char* other : {"1", "f", "女", "", "M"}) {
        EXPECT_EQ(provider::MapGender(other), "1") << other;
    }
}

TEST(ProviderProfile, RepliesAreReadAsJson) {
    std::string uid;
    std::string token;
    // The numeric uid 5001 is read as its digits "5001". A body that is not JSON fails, and so
    // does a token reply without "uid".
    EXPECT_TRUE(provider::ReadWeiboToken(R"({"access_token":"T","uid":5001})", uid, token));
    EXPECT_EQ(uid, "5001");
    EXPECT_EQ(token, "T");
    EXPECT_FALSE(provider::ReadWeiboToken("<html>uid</html>", uid, token));
    EXPECT_FALSE(provider::ReadWeiboToken(R"({"access_token":"T"})", uid, token));

    std::string openid;
    // The openid is read from the JSON inside the callback wrapper, so parentheses within the
    // value survive. An error object, a non-JSON body or a bare ")(" all fail.
    EXPECT_TRUE(provider::ReadQqOpenId("callback( {\"openid\":\"O(1)\"} );\n", openid));
    EXPECT_EQ(openid, "O(1)");
    EXPECT_FALSE(provider::ReadQqOpenId("callback( {\"error\":100016} );", openid));
    EXPECT_FALSE(provider::ReadQqOpenId("callback( not json );", openid));
    EXPECT_FALSE(provider::ReadQqOpenId(")(", openid));

    provider::ProviderProfile profile;
    // The profile's key is the uid passed in, not a member of the reply. "m" maps to gender "0",
    // Weibo's source is "2", and the reply's "url" becomes the homepage.
    ASSERT_TRUE(provider::ReadWeiboUser(
        R"({"name":"N","gender":"m","province":"11","city":"8","location":"L","url":"U","profile_image_url":"P"})",
        "5001", profile));
    EXPECT_EQ(profile.authorkey, "5001");
    EXPECT_EQ(profile.gender, "0");
    EXPECT_EQ(profile.authorsource, "2");
    EXPECT_EQ(profile.homepage, "U");
    // An array is not an object, so the QQ user reader refuses it.
    EXPECT_FALSE(provider::ReadQqUser("[1]", "O", profile));
}

// A provider's reply with a member named twice (the last one counts), a
// trailing comma, a notice after it or a byte-order mark reads as jsoncpp
// reads it.
TEST(ProviderProfile, ToleratedRepliesReadAsTheirValue) {
    // Each tolerated variant of the same token reply must still yield token "T" and uid "5001";
    // the variant's name labels any failure.
    for (const mirel::test::HostileJson& tolerated :
         mirel::test::ToleratedJsonBodies(R"({"access_token":"T","uid":5001})")) {
        std::string uid;
        std::string token;
        EXPECT_TRUE(provider::ReadWeiboToken(tolerated.body, uid, token)) << tolerated.name;
        EXPECT_EQ(token, "T") << tolerated.name;
        EXPECT_EQ(uid, "5001") << tolerated.name;
    }
}

// The providers are outside services too: a hostile reply to any of the four
// requests is a failed provider sign-in, never an exception.
TEST(ProviderProfile, HostileRepliesAreFailures) {
    // One body holds every member each reader needs, so a hostile variant of it can fail only for
    // its hostility, not for a missing member.
    const std::string valid =
        R"({"access_token":"T","uid":5001,"openid":"O","nickname":"N","name":"N"})";
    for (const mirel::test::HostileJson& hostile : mirel::test::HostileJsonBodies(valid)) {
        std::string uid;
        std::string token;
        std::string openid;
        provider::ProviderProfile profile;
        Json::Value root;
        EXPECT_FALSE(provider::ParseJsonObject(hostile.body, root)) << hostile.name;
        EXPECT_FALSE(provider::ReadWeiboToken(hostile.body, uid, token)) << hostile.name;
        EXPECT_FALSE(provider::ReadWeiboUser(hostile.body, "5001", profile)) << hostile.name;
        EXPECT_FALSE(provider::ReadQqUser(hostile.body, "O", profile)) << hostile.name;
        EXPECT_FALSE(provider::ReadQqOpenId("callback( " + hostile.body + " );", openid))
            << hostile.name;
        // No failed reader may leave a partial profile behind: the key stays empty.
        EXPECT_TRUE(profile.authorkey.empty()) << hostile.name;
    }
}

// A member of another type reads as missing; a whole number within 64 bits
// (an id past int among them) reads as its digits.
TEST(ProviderProfile, MembersOfAnotherTypeOrRangeReadAsMissing) {
    using mirel::test::WithMember;
    for (const mirel::test::HostileValue& hostile : mirel::test::HostileValues()) {
        if (hostile.json.front() == '"') {
            continue;  // a text is a usable text
        }
        SCOPED_TRACE(hostile.name);
        // The expected digits are empty when the hostile value is not a whole number within 64
        // bits, and then every read of an id or token must fail.
        const std::string& digits = hostile.wholeNumber;
        const std::string token = R"({"access_token":"T","uid":5001})";
        // A non-text uid or token is required: a whole number is accepted as its digits, and any
        // other type or range makes the token read fail.
        for (const char* name : {"uid", "access_token"}) {
            std::string uid;
            std::string key;
            EXPECT_EQ(provider::ReadWeiboToken(WithMember(token, name, hostile.json), uid, key),
                      !digits.empty());
        }
        provider::ProviderProfile profile;
        // The user's name is optional: a name of another type still lets the read succeed, and it
        // gives the digits or an empty thirdName.
        ASSERT_TRUE(provider::ReadWeiboUser(WithMember(R"({"name":"N"})", "name", hostile.json),
                                            "5001", profile));
        EXPECT_EQ(profile.thirdName, digits);
        std::string openid;
        EXPECT_EQ(
            provider::ReadQqOpenId(
                "callback( " + WithMember(R"({"openid":"O"})", "openid", hostile.json) + " );",
                openid),
            !digits.empty());
        EXPECT_EQ(openid, digits);
        // The QQ picture member follows the same rule as the name, landing in imageUrl as its
        // digits or as empty.
        ASSERT_TRUE(provider::ReadQqUser(
            WithMember(R"({"nickname":"N"})", "figureurl_qq_1", hostile.json), "O", profile));
        EXPECT_EQ(profile.imageUrl, digits);
    }
}

TEST(ProviderProfile, EveryValueSentIsPercentEncoded) {
    provider::ProviderProfile profile;
    profile.authorkey = "5002";
    profile.thirdName = "新人&=+";
    profile.imageUrl = "http://tp.example/a?b=1&c=2";
    profile.gender = "1";
    profile.authorsource = "2";
    profile.homepage = "#x";
    // The lookup body carries only key, name and picture. Each value is percent-encoded byte by
    // byte from UTF-8, so "新人" becomes six escapes and "&", "=" and "+" become %26, %3D and %2B.
    EXPECT_EQ(provider::LinkLookupBody(profile),
              "authorkey=5002&thirdName=%E6%96%B0%E4%BA%BA%26%3D%2B"
              "&imageUrl=http%3A%2F%2Ftp.example%2Fa%3Fb%3D1%26c%3D2");
    provider::LinkChoice teacher;
    // A user type of 2 sends atype=2 followed by the education and the encoded subject.
    teacher.user_type = 2;
    teacher.education = 2;
    teacher.subject = "ab&c";
    const std::string body = provider::LinkRegisterBody(profile, teacher);
    EXPECT_NE(
        body.find("&homepage=%23x&gender=1&authorsource=2&atype=2&education=2&subject=ab%26c"),
        std::string::npos)
        << body;
    provider::LinkChoice student;
    // A choice with only a grade set is sent as atype=1 followed by that grade.
    student.grade = 4;
    EXPECT_NE(provider::LinkRegisterBody(profile, student).find("&atype=1&grade=4"),
              std::string::npos);
}

// A reply signs in only when it is a JSON object with a nonzero "mid", a "loginName" and an
// "authorkey" without spaces. Names found in HTML or inside an encoded value do not count, and
// neither do empty text or null.
TEST(ThirdPartyReply, OnlyAJsonMemberWithIdNameAndKeySignsIn) {
    struct Case {
        const char* reply;
        bool signs_in;
    };
    const Case cases[] = {
        {R"({"mid":7,"type":1,"loginName":"wb_1","authorkey":"AK1","grade":"4"})", true},
        {"", false},
        {"null", false},
        {"<html>\"loginName\" \"authorkey\" \"mid\":7</html>", false},
        {R"({"mid":0,"loginName":"x","authorkey":"AK1"})", false},
        {R"({"mid":7,"authorkey":"AK1"})", false},
        {R"({"mid":7,"loginName":"x"})", false},
        {R"({"mid":7,"loginName":"x","authorkey":"A K"})", false},
        // A member name that appears only inside an encoded value is none.
        {R"({"mid":7,"note":"%22loginName%22","authorkey":"AK1"})", false},
    };
    for (const Case& c : cases) {
        // Each case reads into a fresh reply so no value carries over from an earlier case.
        SignInReply read;
        EXPECT_EQ(ReadThirdPartyReply(c.reply, read), c.signs_in) << c.reply;
    }
}

// Texts are kept as sent ("03" keeps its zero, an empty nickname stays empty). A teacher (type 2)
// drops the grade and takes the level from "education" (1, not currentEdu 0). A student (type 1)
// keeps the grade, drops the subject and takes the level from "currentEdu" (2).
TEST(ThirdPartyReply, TextsAsTheyAreAndTheLevelFromTheEducation) {
    SignInReply teacher;
    ASSERT_TRUE(ReadThirdPartyReply(
        R"({"mid":8,"type":2,"loginName":"qq_B","authorkey":"AK2","grade":"9","subject":"03",)"
        R"("nickname":"","school":"","currentEdu":0,"education":1,"province":0})",
        teacher));
    EXPECT_EQ(teacher.user.subject, "03");
    EXPECT_EQ(teacher.user.grade, "");  // a teacher's grade is not taken
    EXPECT_EQ(teacher.user.nickname, "");
    EXPECT_EQ(teacher.level, 1);
    EXPECT_EQ(teacher.user.education, 1);
    EXPECT_EQ(teacher.authorKey, "AK2");

    SignInReply student;
    ASSERT_TRUE(ReadThirdPartyReply(
        R"({"mid":9,"type":1,"loginName":"wb_5","authorkey":"AK3","grade":"4","subject":"x","currentEdu":2})",
        student));
    EXPECT_EQ(student.user.grade, "4");
    EXPECT_EQ(student.user.subject, "");
    EXPECT_EQ(student.level, 2);
}

}  // namespace
