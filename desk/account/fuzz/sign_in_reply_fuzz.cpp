// Sign-in and member replies of the service. Must hold: no exception
// escapes; a refused reply leaves the record as it was; a sign-in names a
// member other than 0 with a key that can stand as a cookie value, and a
// level of the school; a reply that is no strict JSON (a comment, a "-"
// without digits) signs nobody in.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/json/fuzz/reply_oracle.h"
#include "desk/account/sign_in_reply.h"

using mirel::fuzz::Require;

namespace {

void CheckSignIn(const std::string& reply, bool read, const SignInReply& out) {
    if (!read) {
        Require(out.user.mid == 42 && out.authorKey == "kept", "a refusal leaves the record");
        return;
    }
    Require(out.user.mid != 0, "a sign-in names a member");
    Require(IsValidAuthorKey(out.authorKey), "a sign-in brings a usable key");
    Require(out.level != 0, "a sign-in applies a level");
    Require(!mirel::fuzz::HasCommentOrBareMinus(reply), "a sign-in is strict JSON");
}

SignInReply Kept() {
    SignInReply kept;
    kept.user.mid = 42;
    kept.authorKey = "kept";
    return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string reply(reinterpret_cast<const char*>(data), size);
    return mirel::fuzz::NoExceptionEscapes([&] {
        SignInReply read = Kept();
        CheckSignIn(reply, ReadSignInReply(reply, read), read);
        SignInReply third = Kept();
        CheckSignIn(reply, ReadThirdPartyReply(reply, third), third);
        UserRecord user;
        user.mid = 42;
        if (ReadMemberReply(reply, user)) {
            Require(user.mid != 0 && user.currentEdu != 0, "a member reply names a member");
            Require(!mirel::fuzz::HasCommentOrBareMinus(reply), "a member reply is strict JSON");
        } else {
            Require(user.mid == 42, "a refusal leaves the record");
        }
    });
}
