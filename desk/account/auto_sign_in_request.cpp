/*
 * Carries out the sign-in request that the start-up wait runs. It reads the saved key and rejects
 * one that fails IsValidAuthorKey. It then asks the service for the member behind the key and
 * fills the record only from a reply that ReadMemberReply accepts.
 */
#include "desk/account/auto_sign_in_request.h"

#include <curl/curl.h>

#include <string>

#include "common/net/http_request.h"
#include "common/net/service_root.h"
#include "common/net/url_encode.h"
#include "common/sysutil/text_conversion.h"
#include "desk/account/session_file.h"
#include "desk/account/sign_in_reply.h"

namespace {

constexpr char kUserInfoByKeyPath[] = "/service/user/member/getUserinfoByKey";

}  // namespace

unsigned GetUserInfoThreadProc(SessionUserRecord* record) {
    if (!record) {
        return 0;
    }
    // Set first, so each early return leaves the record signed out.
    record->signedIn = 0;
    const std::wstring key = ReadSavedSessionKey();
    const std::string key_text = WideToUtf8(key);
    // A saved value that could not have come from a sign-in is not sent.
    if (!IsValidAuthorKey(key_text)) {
        return 0;
    }
    // The key is stored before the request, so a record whose request fails later still carries
    // the key, with signedIn 0.
    record->sessionKey = key;
    const std::string url =
        mirel::ServiceRoot() + kUserInfoByKeyPath + "?sessionKEY=" + mirel::UrlEncode(key_text);
    std::string reply;
    if (mirel::HttpGetUntraced(url, reply, curl_easy_init()) != CURLE_OK) {
        return 0;
    }
    UserRecord user;
    if (!ReadMemberReply(reply, user)) {
        return 0;
    }
    CopyUserRecord(*record, user);
    // Reached only after the member reply was read, so signedIn is 1 only for a complete record.
    record->signedIn = 1;
    return 0;
}

AutoSignInCalls AccountAutoSignInCalls() {
    AutoSignInCalls calls;
    calls.readSavedSessionKey = &ReadSavedSessionKey;
    calls.getUserInfo = &GetUserInfoThreadProc;
    return calls;
}
