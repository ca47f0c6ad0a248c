// Sign-in and member replies of the service: any text must either be
// refused or give a member other than 0 with a key that can stand as a
// cookie value, and a level of the school.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "desk/account/sign_in_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string reply(reinterpret_cast<const char*>(data), size);
    SignInReply read;
    if (ReadSignInReply(reply, read)) {
        if (read.user.mid == 0 || !IsValidAuthorKey(read.authorKey)) {
            std::abort();
        }
    }
    UserRecord user;
    if (ReadMemberReply(reply, user) && (user.mid == 0 || user.currentEdu == 0)) {
        std::abort();
    }
    return 0;
}
