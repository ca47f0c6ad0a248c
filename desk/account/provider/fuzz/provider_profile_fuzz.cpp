// The providers' replies (Weibo's token and user, QQ's "me" callback and
// user info) as the network hands them over. Must hold: no exception
// escapes; a reply read is strict JSON (no comment, no "-" without digits)
// and gives what its reader needs; what is read goes on to the service
// percent-encoded, its values unable to add a field of their own.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/json/fuzz/reply_oracle.h"
#include "desk/account/provider/provider_profile.h"

using mirel::fuzz::Require;

namespace {

// The form's fields are the names the body was built with, and only those.
void CheckBody(const std::string& body, std::size_t fields) {
    std::size_t separators = 0;
    for (char c : body) {
        separators += c == '&';
        Require(c > ' ' && c < 0x7F, "a body is percent-encoded");
    }
    Require(separators + 1 == fields, "a body holds its own fields only");
}

void CheckProfile(const std::string& json, const provider::ProviderProfile& profile) {
    Require(!mirel::fuzz::HasCommentOrBareMinus(json), "a profile read is strict JSON");
    Require(profile.gender == "0" || profile.gender == "1", "a gender is 0 or 1");
    CheckBody(provider::LinkLookupBody(profile), 3);
    provider::LinkChoice student;
    CheckBody(provider::LinkRegisterBody(profile, student), 11);
    provider::LinkChoice teacher;
    teacher.user_type = 2;
    teacher.subject = profile.city;
    CheckBody(provider::LinkRegisterBody(profile, teacher), 12);
}

void CheckReplies(const std::string& reply) {
    std::string uid;
    std::string token;
    if (provider::ReadWeiboToken(reply, uid, token)) {
        Require(!uid.empty() && !token.empty(), "a token reply gives a uid and a token");
        Require(!mirel::fuzz::HasCommentOrBareMinus(reply), "a token reply is strict JSON");
    }
    provider::ProviderProfile weibo;
    if (provider::ReadWeiboUser(reply, reply, weibo)) {
        Require(weibo.authorsource == "2" && weibo.authorkey == reply, "a Weibo profile");
        CheckProfile(reply, weibo);
    }

    std::string openid;
    if (provider::ReadQqOpenId(reply, openid)) {
        Require(!openid.empty(), "a callback gives an openid");
        const std::size_t open = reply.find('(');
        Require(!mirel::fuzz::HasCommentOrBareMinus(
                    reply.substr(open + 1, reply.rfind(')') - open - 1)),
                "a callback's object is strict JSON");
    }
    provider::ProviderProfile qq;
    if (provider::ReadQqUser(reply, openid, qq)) {
        Require(qq.authorsource == "1", "a QQ profile");
        CheckProfile(reply, qq);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string reply(reinterpret_cast<const char*>(data), size);
    return mirel::fuzz::NoExceptionEscapes([&] { CheckReplies(reply); });
}
