#pragma once

// The requests of a provider sign-in, each blocking for its time-out: the
// provider's (HTTPS, certificate and host checked, never traced: their
// addresses and bodies carry the code, the token and the application
// secret) and the service's linking and registration requests.
//
// The code is exchanged here, with the application secret, because that is
// how the service's contract has the client do it.

#include <string>

#include "desk/account/provider/provider_profile.h"
#include "desk/browser/third_platform_client_addresses.h"

namespace provider {

// The provider applications and where everything lives: the settings
// "weibo_app_key", "weibo_app_secret" and "qq_app_id" beside the addresses.
struct ProviderConfig {
    mirel::ProviderAddresses where;
    std::string weibo_app_key;
    std::string weibo_app_secret;
    std::string qq_app_id;

    static ProviderConfig FromSettings();
};

// The authorisation pages the pop-ups open.
std::string WeiboAuthorizeUrl(const ProviderConfig& config);
std::string QqAuthorizeUrl(const ProviderConfig& config);

enum class FetchResult {
    kOk,
    kRequestFailed,  // no answer, an error status or a time-out
    kBadReply,       // an answer that is not the expected JSON
};

// The Weibo code for a token, then the user: the profile on kOk.
FetchResult FetchWeiboProfile(const ProviderConfig& config, const std::string& code,
                              ProviderProfile& profile);
// The QQ token's openid, then the user.
FetchResult FetchQqProfile(const ProviderConfig& config, const std::string& token,
                           ProviderProfile& profile);

// The service's answers (empty on failure): which member the provider
// account is linked to, and the member a registration made.
std::string LookUpLinkedMember(const ProviderConfig& config, const ProviderProfile& profile);
std::string RegisterLinkedMember(const ProviderConfig& config, const ProviderProfile& profile,
                                 const LinkChoice& choice);

}  // namespace provider
