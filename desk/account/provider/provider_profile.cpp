#include "desk/account/provider/provider_profile.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "common/json/json_reader.h"
#include "common/json/json_value.h"
#include "common/net/url_encode.h"

namespace provider {

std::string MapGender(const std::string& gender) {
    return gender == "0" || gender == "m" || gender == "男" ? "0" : "1";
}

std::wstring ParseUrlQueryValue(const std::wstring& url, const std::wstring& key) {
    size_t start = std::wstring::npos;
    for (const wchar_t* mark : {L"#", L"&", L"?"}) {
        start = url.find(mark + key);
        if (start != std::wstring::npos) {
            break;
        }
    }
    if (start == std::wstring::npos) {
        return std::wstring();
    }
    const size_t equals = url.find(L'=', start);
    if (equals == std::wstring::npos) {
        return std::wstring();
    }
    const size_t end = url.find(L'&', equals + 1);
    return url.substr(equals + 1,
                      end == std::wstring::npos ? std::wstring::npos : end - equals - 1);
}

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
    rules.maxBytes = mirel::kMaxJsonRecordBytes;
    return mirel::ReadJson(text, root, rules) == mirel::JsonStatus::kRead && root.isObject();
}

bool ParseQqCallback(const std::string& reply, Json::Value& root) {
    const size_t open = reply.find('(');
    const size_t close = reply.rfind(')');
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
    return !uid.empty() && !token.empty();
}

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
    if (choice.user_type == 1) {
        return body + "&atype=1&grade=" + std::to_string(choice.grade);
    }
    return body + "&atype=2&education=" + std::to_string(choice.education) +
           "&subject=" + mirel::UrlEncode(choice.subject);
}

}  // namespace provider
