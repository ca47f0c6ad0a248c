/*
 * Recognises the provider pages and service redirects by parsing each address instead of matching
 * its text. FromSettings gathers the four provider hosts from their settings, together with the
 * service root and the product site. SplitWebAddress cuts a parsed address into scheme, path,
 * query and fragment. HasAddressPrefix adds an origin comparison, so scheme, host and port must
 * all agree before the path is looked at. The provider-page and redirect tests only choose a
 * scheme, host and path and hand them to these two helpers.
 */
#include "desk/browser/third_platform_client_addresses.h"

#include <algorithm>
#include <cctype>

#include "common/net/service_root.h"
#include "platform/win/settings.h"
#include "weburl/web_url.h"

namespace mirel {

namespace {

std::string Lower(std::string text) {
    // Each byte goes through unsigned char because std::tolower on a negative char is undefined.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    // With position 0, compare never throws; a text shorter than the prefix simply compares
    // unequal.
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool SameOrigin(const std::string& url, const std::string& base) {
    WebOrigin a;
    WebOrigin b;
    // Both addresses must parse, so an unparsable address is never the same origin as anything,
    // not even another unparsable one.
    return ParseWebOrigin(url, a) && ParseWebOrigin(base, b) && a == b;
}

// The redirect lands on the service root itself at `path`.
bool IsServicePath(const ProviderAddresses& where, const std::string& url, const std::string& path,
                   AddressParts& parts) {
    // SplitWebAddress runs only once the origin matches, and the path must equal `path` exactly:
    // "/sina/" is not "/sina".
    return SameOrigin(url, where.service_root) && SplitWebAddress(url, parts) && parts.path == path;
}

}  // namespace

ProviderAddresses ProviderAddresses::FromSettings() {
    ProviderAddresses where;
    where.service_root = ServiceRoot();
    where.weibo_oauth_host = GetSetting("weibo_oauth_host", "api.weibo.com");
    where.weibo_app_host = GetSetting("weibo_app_host", "app.weibo.com");
    where.qq_oauth_host = GetSetting("qq_oauth_host", "graph.qq.com");
    where.qq_open_host = GetSetting("qq_open_host", "openapi.qzone.qq.com");
    where.product_site = ProductSite();
    return where;
}

bool SplitWebAddress(const std::string& url, AddressParts& parts) {
    WebAddress address;
    if (!ParseWebAddress(url, address)) {
        return false;
    }
    const std::string& rest = address.rest;
    // The '?' is searched only before the '#', so a '?' inside the fragment stays in the fragment.
    // For "/sina?code=1#x": path "/sina", query "code=1", fragment "x".
    const size_t hash = rest.find('#');
    const std::string before_hash = rest.substr(0, hash);
    const size_t question = before_hash.find('?');
    parts.scheme = address.origin.scheme;
    parts.path = before_hash.substr(0, question);
    // Backslashes count as slashes, so "\sina" is tested as "/sina".
    std::replace(parts.path.begin(), parts.path.end(), '\\', '/');
    if (parts.path.empty()) {
        // An empty path becomes "/". Thus rest "#access_token=t" and rest "/?#access_token=t" both
        // split to path "/", an empty query and fragment "access_token=t".
        parts.path = "/";
    }
    parts.query = question == std::string::npos ? "" : before_hash.substr(question + 1);
    parts.fragment = hash == std::string::npos ? "" : rest.substr(hash + 1);
    return true;
}

bool HasAddressPrefix(const std::string& url, const std::string& scheme, const std::string& host,
                      const std::string& path_prefix) {
    AddressParts parts;
    // Only the scheme argument is lowered, since parts.scheme is already lower case. The origin
    // built from scheme and host also decides the port.
    if (!SplitWebAddress(url, parts) || parts.scheme != Lower(scheme) ||
        !SameOrigin(url, scheme + "://" + host)) {
        return false;
    }
    // With prefix "/oauth2", "/oauth2" and "/oauth2/authorize" pass, but "/oauth2.0/authorize"
    // fails. With the empty prefix of kWeiboApp, every path passes, because each path starts with
    // "/".
    return parts.path == path_prefix || StartsWith(parts.path, path_prefix + "/");
}

bool IsProviderPage(const ProviderAddresses& where, const std::string& url, ProviderPage page) {
    switch (page) {
        case ProviderPage::kWeiboOAuth:
            return HasAddressPrefix(url, "https", where.weibo_oauth_host, "/oauth2");
        case ProviderPage::kWeiboAuthorize:
            return HasAddressPrefix(url, "https", where.weibo_oauth_host, "/oauth2/authorize");
        case ProviderPage::kQqOAuth:
            return HasAddressPrefix(url, "https", where.qq_oauth_host, "/oauth2.0");
        case ProviderPage::kQqOpen:
            return HasAddressPrefix(url, "http", where.qq_open_host, "/oauth");
        case ProviderPage::kWeiboApp:
            return HasAddressPrefix(url, "http", where.weibo_app_host, "");
        case ProviderPage::kNone:
            break;
    }
    // kNone, and any value not listed, is no page.
    return false;
}

bool IsProviderAuthorizeAddress(const ProviderAddresses& where, const std::string& url) {
    // The Weibo side takes anything under "/oauth2", but the QQ side takes only
    // "/oauth2.0/authorize" and what lies below it.
    return IsProviderPage(where, url, ProviderPage::kWeiboOAuth) ||
           HasAddressPrefix(url, "https", where.qq_oauth_host, "/oauth2.0/authorize");
}

bool IsWeiboCodeRedirect(const ProviderAddresses& where, const std::string& url) {
    AddressParts parts;
    // "code=" must open the query, so "/sina?state=1&code=2" is no code redirect.
    return IsServicePath(where, url, "/sina", parts) && StartsWith(parts.query, "code=");
}

bool IsWeiboErrorRedirect(const ProviderAddresses& where, const std::string& url) {
    AddressParts parts;
    return IsServicePath(where, url, "/sina", parts) && StartsWith(parts.query, "error_uri=");
}

bool IsQqTokenRedirect(const ProviderAddresses& where, const std::string& url) {
    AddressParts parts;
    // The token has to be in the fragment with an empty query. "?access_token=..." in the query
    // does not count.
    return IsServicePath(where, url, "/", parts) && parts.query.empty() &&
           StartsWith(parts.fragment, "access_token=");
}

}  // namespace mirel
