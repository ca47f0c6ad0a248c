// The provider sign-in browsers' address tests on any text a provider's
// page may navigate to: the reader of path, query and fragment, and the
// tests that take an address for the service's redirect with a code or a
// token, or for a provider's page. No exception escapes; an address the
// reader refuses is none of them, and each is taken only on its own origin.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "desk/browser/third_platform_client_addresses.h"
#include "weburl/web_url.h"

namespace {

const mirel::ProviderAddresses& Where() {
    static const mirel::ProviderAddresses where{"http://127.0.0.1:8080", "api.weibo.com",
                                                "app.weibo.com",         "graph.qq.com",
                                                "openapi.qzone.qq.com",  "http://127.0.0.1:8080/"};
    return where;
}

bool OnOrigin(const std::string& url, const std::string& base) {
    mirel::WebOrigin a;
    mirel::WebOrigin b;
    return mirel::ParseWebOrigin(url, a) && mirel::ParseWebOrigin(base, b) && a == b;
}

void CheckParts(const std::string& url) {
    mirel::AddressParts parts;
    mirel::WebAddress address;
    const bool split = mirel::SplitWebAddress(url, parts);
    if (split != mirel::ParseWebAddress(url, address)) {
        std::abort();
    }
    if (!split) {
        return;
    }
    if (parts.scheme != address.origin.scheme || parts.path.empty() || parts.path[0] != '/' ||
        parts.path.find_first_of("?#\\") != std::string::npos ||
        parts.query.find('#') != std::string::npos) {
        std::abort();
    }
}

void CheckTests(const std::string& url) {
    const mirel::ProviderAddresses& where = Where();
    const bool service = OnOrigin(url, where.service_root);
    if ((mirel::IsWeiboCodeRedirect(where, url) || mirel::IsWeiboErrorRedirect(where, url) ||
         mirel::IsQqTokenRedirect(where, url)) &&
        !service) {
        std::abort();
    }
    struct Page {
        mirel::ProviderPage page;
        std::string origin;
    };
    const Page pages[] = {
        {mirel::ProviderPage::kWeiboOAuth, "https://" + where.weibo_oauth_host},
        {mirel::ProviderPage::kWeiboAuthorize, "https://" + where.weibo_oauth_host},
        {mirel::ProviderPage::kQqOAuth, "https://" + where.qq_oauth_host},
        {mirel::ProviderPage::kQqOpen, "http://" + where.qq_open_host},
        {mirel::ProviderPage::kWeiboApp, "http://" + where.weibo_app_host},
    };
    for (const Page& page : pages) {
        if (mirel::IsProviderPage(where, url, page.page) && !OnOrigin(url, page.origin)) {
            std::abort();
        }
    }
    if (mirel::IsProviderPage(where, url, mirel::ProviderPage::kNone)) {
        std::abort();
    }
    if (mirel::IsProviderAuthorizeAddress(where, url) &&
        !OnOrigin(url, "https://" + where.weibo_oauth_host) &&
        !OnOrigin(url, "https://" + where.qq_oauth_host)) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string url(reinterpret_cast<const char*>(data), size);
    CheckParts(url);
    CheckTests(url);
    return 0;
}
