// A sign-in's application to the main window, on its thread.
#include "common/sysutil/text_conversion.h"
#include "desk/account/sign_in_reply.h"
#include "desk/browser/web_client.h"
#include "desk/shell/collaborators.h"

void ApplySignIn(AccountArea& frame, const SignInReply& reply) {
    frame.Account().SignIn(reply.user, Utf8ToWide(reply.authorKey));
    frame.GiveSessionKeyToPages();
    frame.OnMemberSignedIn(reply.level);
}

bool ParseSignInReply(AccountArea* frame, const std::string& reply, UserRecord& record) {
    SignInReply read;
    if (!frame || !ReadSignInReply(reply, read)) {
        return false;
    }
    CopyUserRecord(record, read.user);
    ApplySignIn(*frame, read);
    return true;
}
