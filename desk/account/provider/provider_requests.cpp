/*
 * Builds the Weibo and QQ authorization addresses and turns a Weibo code or a QQ token into a
 * profile, each through two provider requests. It also posts the linking and registration forms to
 * the service. Provider requests return a FetchResult that separates failed requests from
 * unreadable replies. Service requests return the reply text, which is empty when the request
 * fails.
 */
#include "desk/account/provider/provider_requests.h"

#include <curl/curl.h>

#include "common/net/http_request.h"
#include "common/net/url_encode.h"
#include "platform/win/settings.h"

namespace provider {

namespace {

constexpr char kLookUpPath[] = "/service/user/cThirdlogin/getThirdLoginForC";
constexpr char kRegisterPath[] = "/service/user/cThirdlogin/addThirdLoginForC";

// A failed request and an empty reply both come back as an empty string, so callers cannot tell
// them apart.
std::string ServicePost(const ProviderConfig& config, const char* path, const std::string& body) {
    std::string reply;
    if (mirel::HttpPost(config.where.service_root + path, body, reply, curl_easy_init()) !=
        CURLE_OK) {
        return std::string();
    }
    return reply;
}

}  // namespace

// The service addresses and the app credentials are read from the settings.
ProviderConfig ProviderConfig::FromSettings() {
    ProviderConfig config;
    config.where = mirel::ProviderAddresses::FromSettings();
    config.weibo_app_key = mirel::GetSetting("weibo_app_key", "1000000001");
    config.weibo_app_secret =
        mirel::GetSetting("weibo_app_secret", "00000000000000000000000000000001");
    config.qq_app_id = mirel::GetSetting("qq_app_id", "100000001");
    return config;
}

// Weibo redirects to the service root plus "/sina". The key and the redirect are URL-encoded.
std::string WeiboAuthorizeUrl(const ProviderConfig& config) {
    return "https://" + config.where.weibo_oauth_host +
           "/oauth2/authorize?client_id=" + mirel::UrlEncode(config.weibo_app_key) +
           "&redirect_uri=" + mirel::UrlEncode(config.where.service_root + "/sina");
}

// With response_type=token, the token comes back in the redirect address, where BeginSignIn reads
// "access_token".
std::string QqAuthorizeUrl(const ProviderConfig& config) {
    return "https://" + config.where.qq_oauth_host +
           "/oauth2.0/authorize?client_id=" + mirel::UrlEncode(config.qq_app_id) +
           "&redirect_uri=" + mirel::UrlEncode(config.where.service_root) +
           "&response_type=token&scope=get_user_info&xhtml=2";
}

// The code is posted for the token and uid, and the token then fetches the user. A failed request
// gives kRequestFailed, and an unreadable reply gives kBadReply.
FetchResult FetchWeiboProfile(const ProviderConfig& config, const std::string& code,
                              ProviderProfile& profile) {
    const std::string host = "https://" + config.where.weibo_oauth_host;
    const std::string body = mirel::FormBody({{"client_id", config.weibo_app_key},
                                              {"client_secret", config.weibo_app_secret},
                                              {"grant_type", "authorization_code"},
                                              {"code", code},
                                              {"redirect_uri", config.where.service_root}});
    std::string reply;
    if (mirel::HttpsPost(host + "/oauth2/access_token", body, reply) != CURLE_OK) {
        return FetchResult::kRequestFailed;
    }
    std::string uid;
    std::string token;
    if (!ReadWeiboToken(reply, uid, token)) {
        return FetchResult::kBadReply;
    }
    // Cleared so the user reply is read on its own and not after the token reply's text.
    reply.clear();
    if (mirel::HttpsGet(host + "/2/users/show.json?access_token=" + mirel::UrlEncode(token) +
                            "&uid=" + mirel::UrlEncode(uid),
                        reply) != CURLE_OK) {
        return FetchResult::kRequestFailed;
    }
    return ReadWeiboUser(reply, uid, profile) ? FetchResult::kOk : FetchResult::kBadReply;
}

// The token first fetches the openid, wrapped in QQ's callback, and then the user info together
// with the app id.
FetchResult FetchQqProfile(const ProviderConfig& config, const std::string& token,
                           ProviderProfile& profile) {
    const std::string host = "https://" + config.where.qq_oauth_host;
    std::string reply;
    if (mirel::HttpsGet(host + "/oauth2.0/me?access_token=" + mirel::UrlEncode(token), reply) !=
        CURLE_OK) {
        return FetchResult::kRequestFailed;
    }
    std::string openid;
    if (!ReadQqOpenId(reply, openid)) {
        return FetchResult::kBadReply;
    }
    // Cleared for the same reason as in the Weibo fetch.
    reply.clear();
    if (mirel::HttpsGet(host + "/user/get_user_info?access_token=" + mirel::UrlEncode(token) +
                            "&oauth_consumer_key=" + mirel::UrlEncode(config.qq_app_id) +
                            "&openid=" + mirel::UrlEncode(openid),
                        reply) != CURLE_OK) {
        return FetchResult::kRequestFailed;
    }
    return ReadQqUser(reply, openid, profile) ? FetchResult::kOk : FetchResult::kBadReply;
}

// Returns the service's reply as it is, empty when the request fails.
std::string LookUpLinkedMember(const ProviderConfig& config, const ProviderProfile& profile) {
    return ServicePost(config, kLookUpPath, LinkLookupBody(profile));
}

std::string RegisterLinkedMember(const ProviderConfig& config, const ProviderProfile& profile,
                                 const LinkChoice& choice) {
    return ServicePost(config, kRegisterPath, LinkRegisterBody(profile, choice));
}

}  // namespace provider
