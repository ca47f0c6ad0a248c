// The providers' replies (Weibo's token and user, QQ's "me" callback and
// user info) as the network hands them over: any text is refused or read
// without a crash or an exception, and what is read goes on to the service
// percent-encoded, its values unable to add a field of their own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "desk/account/provider/provider_profile.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// The form's fields are the names the body was built with, and only those.
void CheckBody(const std::string& body, std::size_t fields) {
    std::size_t separators = 0;
    for (char c : body) {
        separators += c == '&';
        Check(c > ' ' && c < 0x7F);
    }
    Check(separators + 1 == fields);
}

void CheckProfile(const provider::ProviderProfile& profile) {
    Check(profile.gender == "0" || profile.gender == "1");
    CheckBody(provider::LinkLookupBody(profile), 3);
    provider::LinkChoice student;
    CheckBody(provider::LinkRegisterBody(profile, student), 11);
    provider::LinkChoice teacher;
    teacher.user_type = 2;
    teacher.subject = profile.city;
    CheckBody(provider::LinkRegisterBody(profile, teacher), 12);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string reply(reinterpret_cast<const char*>(data), size);

    std::string uid;
    std::string token;
    if (provider::ReadWeiboToken(reply, uid, token)) {
        Check(!uid.empty() && !token.empty());
    }
    provider::ProviderProfile weibo;
    if (provider::ReadWeiboUser(reply, reply, weibo)) {
        Check(weibo.authorsource == "2" && weibo.authorkey == reply);
        CheckProfile(weibo);
    }

    std::string openid;
    if (provider::ReadQqOpenId(reply, openid)) {
        Check(!openid.empty());
    }
    provider::ProviderProfile qq;
    if (provider::ReadQqUser(reply, openid, qq)) {
        Check(qq.authorsource == "1");
        CheckProfile(qq);
    }
    return 0;
}
