// A sign-in's application to the main window, on its thread.
#include "common/logger/logger.h"
#include "common/sysutil/text_conversion.h"
#include "desk/account/sign_in_reply.h"
#include "desk/browser/session_cookie.h"
#include "desk/browser/web_client.h"
#include "desk/shell/account_area.h"

// No client yet means no browser pages exist, so the key is silently not given; a refused cookie
// is only logged and the sign-in goes on.
void GiveSessionKeyToPages(AccountArea& frame, const std::wstring& key) {
    WebClient* client = frame.GetWebClient();
    if (!client) {
        return;
    }
    // The cookie's value is the key wrapped in double quotes, which is why IsValidAuthorKey
    // rejects '"' in a key.
    if (!client->SetServiceCookie(Utf8ToWide(kSessionCookieName), L"\"" + key + L"\"")) {
        LogWarn(GetLogger(L"MirelDesk"), L"the session could not be given to the pages");
    }
}

void ApplySignIn(AccountArea& frame, const SignInReply& reply) {
    // The pages have the key before the sections open for the member.
    const std::wstring key = Utf8ToWide(reply.authorKey);
    GiveSessionKeyToPages(frame, key);
    // The reply's record is copied so its school level can be set in currentEdu without changing
    // the reply the caller holds.
    UserRecord user = reply.user;
    user.currentEdu = reply.level;
    frame.Account().SignIn(user, key);
}

// A null frame is rejected before anything is parsed, and `record` is filled only after a
// successful read, before the sign-in is applied.
bool ParseSignInReply(AccountArea* frame, const std::string& reply, UserRecord& record) {
    SignInReply read;
    if (!frame || !ReadSignInReply(reply, read)) {
        return false;
    }
    CopyUserRecord(record, read.user);
    ApplySignIn(*frame, read);
    return true;
}
