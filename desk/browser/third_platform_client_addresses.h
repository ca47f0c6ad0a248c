#pragma once

// The addresses the provider sign-in browsers recognise: the providers'
// authorisation pages and the service's redirects back with a Weibo code, a
// QQ token or a Weibo error. Each test parses the address and compares its
// scheme, host, port and path (a path prefix ends at a "/"), so an address
// that merely carries a provider's address in its query or path is none of
// them.

#include <string>

namespace mirel {

// Where the providers and the product live: settings ("weibo_oauth_host",
// "weibo_app_host", "qq_oauth_host", "qq_open_host", "product_site") and the
// service root. A host may carry a port ("127.0.0.2:8443").
struct ProviderAddresses {
    std::string service_root;  // "http://host[:port]", no trailing "/"
    std::string weibo_oauth_host;
    std::string weibo_app_host;
    std::string qq_oauth_host;
    std::string qq_open_host;
    std::string product_site;  // the product's web site (its home page)

    static ProviderAddresses FromSettings();
};

// The parts of an address after its scheme and authority.
struct AddressParts {
    std::string scheme;    // lower case
    std::string path;      // "/" when none is written
    std::string query;     // without "?"
    std::string fragment;  // without "#"
};

// False for an address that is not http or https with a usable host.
bool SplitWebAddress(const std::string& url, AddressParts& parts);

// True when the address is scheme://host (same host and port) and its path
// is `path_prefix` or goes on below it ("/oauth2" takes "/oauth2/authorize",
// not "/oauth2.0/authorize").
bool HasAddressPrefix(const std::string& url, const std::string& scheme, const std::string& host,
                      const std::string& path_prefix);

enum class ProviderPage {
    kNone,
    kWeiboOAuth,      // https, Weibo OAuth host, "/oauth2"
    kWeiboAuthorize,  // https, Weibo OAuth host, "/oauth2/authorize"
    kQqOAuth,         // https, QQ OAuth host, "/oauth2.0"
    kQqOpen,          // http, QQ open-platform host, "/oauth"
    kWeiboApp,        // http, Weibo application host
};

// True for the Weibo OAuth pages ("/oauth2") and the QQ authorisation page
// ("/oauth2.0/authorize"): a pop-up that opens one is kept inside the
// program.
bool IsProviderAuthorizeAddress(const ProviderAddresses& where, const std::string& url);

// The service's redirects: root + "/sina?code=...", root + "/sina?error_uri=...",
// root + "/?#access_token=..." (also root + "#access_token=...", the same
// address as the engine writes it).
bool IsWeiboCodeRedirect(const ProviderAddresses& where, const std::string& url);
bool IsWeiboErrorRedirect(const ProviderAddresses& where, const std::string& url);
bool IsQqTokenRedirect(const ProviderAddresses& where, const std::string& url);

// True when the address is that provider page (kNone: never).
bool IsProviderPage(const ProviderAddresses& where, const std::string& url, ProviderPage page);

}  // namespace mirel
