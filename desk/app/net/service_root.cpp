#include "desk/app/net/service_root.h"

#include "desk/app/net/reachability.h"
#include "desk/app/net/url_host.h"
#include "platform/win/settings.h"

namespace mirel {

std::string ServiceRoot() {
    std::string root = GetSetting("service_root", "http://127.0.0.1");
    while (!root.empty() && root.back() == '/') {
        root.pop_back();
    }
    return root;
}

std::string UploadHost() {
    std::string host = GetSetting("upload_host", "");
    return host.empty() ? UrlHostText(ServiceRoot()) : host;
}

}  // namespace mirel
