/*
 * Reads what the Weibo and QQ replies and redirect addresses carry, and builds the service's form
 * bodies from the resulting profile. Addresses are split into query and fragment values, and
 * replies are parsed as size-limited JSON objects (QQ's inside a callback wrapper). Members are
 * read as text whether they arrive as strings or as numbers. The Read functions fill a
 * ProviderProfile, which LinkLookupBody and LinkRegisterBody then turn into form bodies.
 */
#include "desk/account/provider/provider_profile.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "common/json/json_reader.h"
#include "common/json/json_value.h"
#include "common/net/url_encode.h"

namespace provider {

// Matching is exact, so "", "1", "M" or "f" all give "1". Mapping "0" or "1" again leaves it
// unchanged, which LinkRegisterBody relies on.
std::string MapGender(const std::string& gender) {
    return gender == "0" || gender == "m" || gender == "男" ? "0" : "1";
}

namespace {

// One "name=value" of an address's query or fragment.
struct AddressValue {
    // A view into the caller's address; it lives only as long as that string.
    std::wstring_view name;
    std::wstring_view value;
    bool has_equals = false;
    bool first = false;  // the first of its part ("?name" or "#name")
};

// The values of one part, split at "&"; a name runs to its first "=".
void SplitPart(std::wstring_view part, std::vector<AddressValue>& out) {
    bool first = true;
    for (size_t at = 0; at <= part.size(); first = false) {
        const size_t end = std::min(part.find(L'&', at), part.size());
        const std::wstring_view item = part.substr(at, end - at);
        const size_t equals = item.find(L'=');
        AddressValue value;
        value.name = item.substr(0, equals);
        value.has_equals = equals != std::wstring_view::npos;
        value.value = value.has_equals ? item.substr(equals + 1) : std::wstring_view();
        value.first = first;
        out.push_back(value);
        at = end + 1;
    }
}

}  // namespace

std::wstring ParseUrlQueryValue(const std::wstring& url, const std::wstring& key) {
    // The query ends at the first "#"; the fragment runs to the end.
    const std::wstring_view address(url);
    const size_t hash = address.find(L'#');
    // Only the text before "#" is searched, so a "?" inside the fragment starts no query.
    const size_t question = address.substr(0, hash).find(L'?');
    std::vector<AddressValue> query;
    std::vector<AddressValue> fragment;
    if (question != std::wstring_view::npos) {
        SplitPart(
            address.substr(question + 1, hash == std::wstring_view::npos ? std::wstring_view::npos
                                                                         : hash - question - 1),
            query);
    }
    if (hash != std::wstring_view::npos) {
        SplitPart(address.substr(hash + 1), fragment);
    }
    // The fragment's first value, then any value after a "&" in address
    // order, then the query's first: the order the providers' callbacks are
    // read in.
    const AddressValue* found = nullptr;
    auto named = [&](const AddressValue& value) { return value.name == key; };
    // For "cb?code=1#access_token=T&expires=9" and key access_token, the fragment's first value
    // matches and gives "T".
    if (!fragment.empty() && named(fragment.front())) {
        found = &fragment.front();
    }
    // Non-first values are scanned in address order, query before fragment. For key code in the
    // same address, none match here, so the query's first value below gives "1".
    for (const std::vector<AddressValue>* part : {&query, &fragment}) {
        for (const AddressValue& value : *part) {
            if (!found && !value.first && named(value)) {
                found = &value;
            }
        }
    }
    if (!found && !query.empty() && named(query.front())) {
        found = &query.front();
    }
    // The value is copied out of the view before returning. A match without "=" returns empty, the
    // same as no match.
    return found && found->has_equals ? std::wstring(found->value) : std::wstring();
}

// For example, "a%2Bb+c" becomes "a+b c", and "%G1" stays as it is because G is not a hexadecimal
// digit.
std::string PercentDecode(const std::string& text) {
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    std::string decoded;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            decoded += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && digit(text[i + 1]) >= 0 &&
                   digit(text[i + 2]) >= 0) {
            // Uppercase and lowercase digits are accepted alike, so "%2b" and "%2B" both give "+".
            decoded += static_cast<char>(digit(text[i + 1]) * 16 + digit(text[i + 2]));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

bool ParseJsonObject(const std::string& text, Json::Value& root) {
    mirel::JsonRules rules;
    // Text larger than kMaxJsonRecordBytes is not read, so the function returns false.
    rules.maxBytes = mirel::kMaxJsonRecordBytes;
    // Valid JSON that is not an object, such as an array or a number, also gives false.
    return mirel::ReadJson(text, root, rules) == mirel::JsonStatus::kRead && root.isObject();
}

bool ParseQqCallback(const std::string& reply, Json::Value& root) {
    const size_t open = reply.find('(');
    const size_t close = reply.rfind(')');
    // For "callback( {"openid":"X"} );", the text between the first "(" and the last ")" is
    // parsed. A ")" before the "(" gives false.
    if (open == std::string::npos || close == std::string::npos || close < open) {
        return false;
    }
    return ParseJsonObject(reply.substr(open + 1, close - open - 1), root);
}

std::string TextOf(const Json::Value& root, const char* name) {
    const Json::Value* value = mirel::JsonFind(root, name);
    if (!value) {
        return std::string();
    }
    // A string is tried first, then a 64-bit integer, then whatever JsonToIntegerText yields, or
    // empty when it yields nothing.
    if (std::optional<std::string> text = mirel::JsonToString(*value)) {
        return std::move(*text);
    }
    if (const std::optional<std::int64_t> number = mirel::JsonToInt64(*value)) {
        return std::to_string(*number);
    }
    return mirel::JsonToIntegerText(*value).value_or(std::string());
}

bool ReadWeiboToken(const std::string& reply, std::string& uid, std::string& token) {
    Json::Value root;
    if (!ParseJsonObject(reply, root)) {
        return false;
    }
    uid = TextOf(root, "uid");
    token = TextOf(root, "access_token");
    // Both values must be non-empty. A numeric uid passes as its digits.
    return !uid.empty() && !token.empty();
}

// Succeeds for any JSON object; absent members leave their fields empty. The uid comes from the
// token reply, not from this one.
bool ReadWeiboUser(const std::string& reply, const std::string& uid, ProviderProfile& profile) {
    Json::Value root;
    if (!ParseJsonObject(reply, root)) {
        return false;
    }
    profile.thirdName = TextOf(root, "name");
    profile.imageUrl = TextOf(root, "profile_image_url");
    profile.gender = MapGender(TextOf(root, "gender"));
    profile.province = TextOf(root, "province");
    profile.city = TextOf(root, "city");
    profile.location = TextOf(root, "location");
    profile.homepage = TextOf(root, "url");
    profile.authorkey = uid;
    profile.authorsource = "2";
    return true;
}

bool ReadQqOpenId(const std::string& reply, std::string& openid) {
    Json::Value root;
    if (!ParseQqCallback(reply, root)) {
        return false;
    }
    openid = TextOf(root, "openid");
    return !openid.empty();
}

// QQ gives no province, city, location or homepage; those fields keep their prior values, which
// BeginSignIn has just reset.
bool ReadQqUser(const std::string& reply, const std::string& openid, ProviderProfile& profile) {
    Json::Value root;
    if (!ParseJsonObject(reply, root)) {
        return false;
    }
    profile.authorkey = openid;
    profile.thirdName = TextOf(root, "nickname");
    profile.imageUrl = TextOf(root, "figureurl_qq_1");
    profile.gender = MapGender(TextOf(root, "gender"));
    profile.authorsource = "1";
    return true;
}

// The lookup sends only the key, the nickname and the picture.
std::string LinkLookupBody(const ProviderProfile& profile) {
    return mirel::FormBody({{"authorkey", profile.authorkey},
                            {"thirdName", profile.thirdName},
                            {"imageUrl", profile.imageUrl}});
}

std::string LinkRegisterBody(const ProviderProfile& profile, const LinkChoice& choice) {
    std::string body = mirel::FormBody({{"authorkey", profile.authorkey},
                                        {"thirdName", profile.thirdName},
                                        {"imageUrl", profile.imageUrl},
                                        {"province", profile.province},
                                        {"city", profile.city},
                                        {"location", profile.location},
                                        {"homepage", profile.homepage},
                                        {"gender", MapGender(profile.gender)},
                                        {"authorsource", profile.authorsource}});
    // Only user_type 1 takes the student form, e.g. grade 7 appends "&atype=1&grade=7". Every
    // other value is sent as a teacher's stage and URL-encoded subject.
    if (choice.user_type == 1) {
        return body + "&atype=1&grade=" + std::to_string(choice.grade);
    }
    return body + "&atype=2&education=" + std::to_string(choice.education) +
           "&subject=" + mirel::UrlEncode(choice.subject);
}

}  // namespace provider
