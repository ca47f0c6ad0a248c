#pragma once

// What a sign-in through Sina Weibo or Tencent QQ learns of the user, how it
// is read from the providers' replies, and the forms it is sent to the
// service in. Every value is percent-encoded; replies are read as JSON as
// they arrive.

#include <json/json.h>

#include <string>

namespace provider {

// The provider's account, sent under these names.
struct ProviderProfile {
    std::string authorkey;     // Weibo "uid", QQ "openid"
    std::string thirdName;     // the provider's nickname
    std::string imageUrl;      // the provider's picture
    std::string gender;        // "0" or "1", mapped
    std::string authorsource;  // "2" Weibo, "1" QQ
    std::string province;      // Weibo only
    std::string city;
    std::string location;
    std::string homepage;
};

// "0", "m" and "男" give "0" (male), anything else "1".
std::string MapGender(const std::string& gender);

// The value of `key` in the query or fragment of an address, read as names
// and values (a name is matched whole; "#" ends the query): the fragment's
// first value named so, else the first one after a "&", else the query's
// first; the value runs from its "=" to the next "&" or the part's end.
// Empty when none is found or it has no "=".
std::wstring ParseUrlQueryValue(const std::wstring& url, const std::wstring& key);

// "+" as a blank and "%" with two hexadecimal digits as that byte; every
// other byte (a "%" without two digits too) as it is.
std::string PercentDecode(const std::string& text);

// A reply that is a JSON object; false for anything else.
bool ParseJsonObject(const std::string& text, Json::Value& root);
// QQ's "callback( {...} );": the object between the first "(" and the last ")".
bool ParseQqCallback(const std::string& reply, Json::Value& root);

// A member as text: a string as it is, a whole number as its decimal
// digits, anything else empty.
std::string TextOf(const Json::Value& root, const char* name);

// Weibo's token reply: the "uid" and "access_token", both present.
bool ReadWeiboToken(const std::string& reply, std::string& uid, std::string& token);
// The profile from Weibo's user reply (the uid from the token reply).
bool ReadWeiboUser(const std::string& reply, const std::string& uid, ProviderProfile& profile);
// QQ's "me" reply: the "openid".
bool ReadQqOpenId(const std::string& reply, std::string& openid);
// The profile from QQ's user-info reply.
bool ReadQqUser(const std::string& reply, const std::string& openid, ProviderProfile& profile);

// What the registration page adds: a student's grade or a teacher's stage
// (education 1 junior, 2 senior) and subject code.
struct LinkChoice {
    int user_type = 1;  // 1 student, 2 teacher
    int grade = 0;
    int education = 0;
    std::string subject;  // the subject's code
};

// The linking request: who the provider account is.
std::string LinkLookupBody(const ProviderProfile& profile);
// The registration request: the whole profile and the choice.
std::string LinkRegisterBody(const ProviderProfile& profile, const LinkChoice& choice);

}  // namespace provider
